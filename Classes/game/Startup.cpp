// The start-up on the first two ticks: initAll and the engine block on the
// first, the asset loader, the prop catalogue, the title music and the
// choice of where the game begins on the second.
#include "physics/Box2dAdapter.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "audio/SoundSystem.h"
#include "game/FrameDriver.h"
#include "game/FrameStages.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "state/Random.h"
#include "sys/DataFolders.h"
#include "world/OnlineLevelServices.h"
#include "world/PropCatalogue.h"
#include "world/Snapshot.h"
#include "xt/base/FileSystem.h"
#include "xt/base/Log.h"
#include "xt/base/Mat4.h"
#include "xt/resources/ResourceManager.h"

namespace
{

constexpr int32_t kNoTouch = -2147483648; // INT_MIN: no touch in the record

const char* const kDebrisFiles[EngineContext::kDebrisCount] = {
    "le_pumpkin_piece_01.pod", "le_pumpkin_piece_02.pod", "le_pumpkin_piece_03.pod",
    "le_ice_piece_01.pod",     "le_ice_piece_02.pod",     "le_ice_piece_03.pod",
};

// Rows of the catalogue, with the asset loader told of every row's model.
PropModelLoaders catalogueLoaders(EngineContext& ctx, const LoaderSteps& steps)
{
    PropModelLoaders loaders = podModelLoaders(ctx);
    if (steps.addLeObject)
        loaders.addLeObject = [&ctx, &steps](int32_t type, const std::string& path)
        { steps.addLeObject(ctx, type, path); };
    if (steps.loadStartFinish)
        loaders.loadStartFinish = [&ctx, &steps]() { steps.loadStartFinish(ctx); };
    return loaders;
}

} // namespace

void OpenGLRenderer::initAll(GameData& g)
{
    // 1. Data roots.
    const sys::DataFolders folders = sys::dataFolders();
    m_documentsRoot.assign(folders.documents.c_str());
    m_resourceRoot.assign(folders.bundle.c_str());

    // 2. One seed for the run; tests give their own.
    if (m_seed)
    {
        std::srand(*m_seed);
        setRandomState(*m_seed);
    }
    else
    {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        seedRandom();
    }

    // 3. Delegate of the callbacks.
    g._self = this;

    // The matrices, the clocks and the stored settings' defaults, which the
    // preferences read below may replace.
    g.setStartValues();

    // 4.-5. Touch record and controls.
    g.first_draw = true;
    g.madness = false;
    g.menu_touch_start_x = g.menu_touch_start_y = kNoTouch;
    g.menu_touch_end_x = g.menu_touch_end_y = kNoTouch;
    g.menu_touch_prev_x = g.menu_touch_prev_y = kNoTouch;
    g.acc_down = g.brake_down = g.left_down = g.right_down = g.was_key_down = false;
    g.key_up_count = g.key_down_count = g.previous_key_down_count = 0;
    g.slider_on = g.debug_on = g.debug_box2d_on = g.debug_enviro_on = false;

    // 6. Menus.
    g.le_view_angle = 60.0f;
    g.push_cam_enabled = true;
    g.easy_level_offset = g.medium_level_offset = g.hard_level_offset = g.extreme_level_offset = 0.0f;
    g.le_slots_offset = g.character_menu_offset = g.drag_fade = 0.0f;
    g.leaderboards_on = false;
    g.animate_level_unlock = false;
    g.level_unlock_timer = 0;
    g.level_unlock_slot_id = -1;
    g.les_max_count = 1000;

    // 7. Vehicle tuning.
    g.phv_motor_power = 2.35f;
    g.phv_lean_force = 1.91f;
    g.phv_friction = 10.0f;
    g.phv_weight = 0.73f;
    g.phv_damping_ratio = 0.7f;
    g.phv_frequency = 5.0f;
    g.phv_max_speed = 40.0f;
    g.phv_bike_weight = 1.25f;
    g.phv_brake_power = 1.0f;
    g.accelero_sensitivity = 0.5f;

    // 8.-10. Stored settings and progress, the first levels, the stars.
    initUserPrefs(g);
    for (int32_t luid : {1, 2, 3, 29})
        g.unlockLevel(luid);
    g.stars_total = 474;
    g.stars_unlocked = g.getUnlockedStarsCount(g.player_checkpoints);

    // 11.-13.
    g.actual_luid = 0;
    g.actual_level_name.clear();
    g.editlevel_creator.clear();
    g.editlevel_editor.clear();
    g.edgeBody = g.mainBody = g.frontWheelBody = g.backWheelBody = nullptr;
    g.driverCollisionBody = g.driverPickupBody = nullptr;
    g.motor_front = g.motor_back = nullptr;
    g.musicVolume = 0.5f;
    g.sfxVolume = 0.5f;
    g.is_skull = false;

    // 14. Projection; the camera fills the views every frame.
    const float aspect = g.screen_max_y > 0 ? float(g.screen_max_x) / float(g.screen_max_y) : 0.0f;
    const float zoom = 60.0f / g.le_view_angle;
    const xt::Matrix4 p = mat4Perspective(g.le_view_angle, aspect, 1.0f, 550.0f, zoom, zoom);
    const xt::Matrix4 identity = xt::Matrix4::identity();
    mat4Copy(g.m_projection, p.data());
    mat4Copy(g.m_unrotated_plane_projection, p.data());
    mat4Copy(g.m_view, identity.data());
    mat4Copy(g.m_view_unscaled, identity.data());
    mat4Copy(g.m_unrotated_view, identity.data());

    // 15.
    g.menu_pod_center = point{0.0, 0.0};
    g.le_cam_pos = point{0.0, 1.0};
    g.physics_debug_menu_on = g.ingame_debug_menu_on = false;
    g.le_cam_type = 0;
    g.le_prev_cam = g.le_cam_type;
    g.le_move_down = g.le_rotate_down = g.le_drag_down = false;

    // 16. The physics world lives for the whole run.
    if (!g.myWorld)
    {
        g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        g.myWorld->SetAllowSleeping(true);
        installContactListener(g);
    }

    // 17.-19.
    g.m_speed = 0.0f;
    g.shadow_pos1 = g.shadow_pos2 = g.shadow_pos3 = point{0.0, 0.0};
    g.shadow_angle1 = g.shadow_angle2 = g.shadow_angle3 = 0.0f;
    g.zooming = g.debug_cam = g.slow_device = false;
    g.resetReplay();
    g.replay_step = 2;
    for (int32_t i = 0; i < ElementTables::kSwayOffsetCount; ++i)
        g.setSwayOffset(i, rand_FloatRange(0.0f, 30.0f));

    // 20.-22. Panels and the featured level.
    g.game_state = GameState::Startup;
    g.settings_menu_on = g.moregames_menu_on = false;
    g.settings_menu_drag_on = 0;
    g.new_featured_level_ready = false;
    g.featured_ids.clear();
    g.featured_name = "DOWNLOADING..";
    download_featured_level_code(g);
    g.settings_pos_y = 0.0f;
    g.statistics_on = g.configuration_on = g.about_on = g.debug_menu_on = false;
    g.achievements_on = g.gc_leaderboards_on = false;
    g.configuration_capture_key = 0;

    // 23.-24. Clocks and HUD.
    g.animator->initAnimations();
    g.game_state_start = g.animator->getFrame();
    g.ianimator->initAnimations();
    g.initHudMessages();

    // 25. Black: there is no loader yet.
    render();

    // 26.-30.
    g.game_state = GameState::StartupMenu;
    g.game_state_start = g.animator->getFrame();
    g.isFinished = g.isCrashed = g.driverCreated = false;
    g.first_run = true;
    g.le_cam_change_timer = 0.0f;
    g.acc_down = g.brake_down = g.left_down = g.right_down = false;
    g.polaroid_width = static_cast<float>(g.screen_max_y * 0.55) * 0.69f;
    if (m_screens.initOverlayMetrics)
        m_screens.initOverlayMetrics(g);
    initSceneRenderer(m_scene);
    g.atLeastiOS5 = true;
}

void OpenGLRenderer::createEngine(GameData& g)
{
    m_loaderHeld = true;
    EngineContext& ctx = m_loader.createEngineContext(g);
    ctx.lowRes = (g.iPad && !g.iRetina) ? 1 : 0;
    ctx.shadowsOn = g.shadows_on ? 1 : 0;
    ctx.useDataFolders(sys::dataFolders());
    ctx.resourcePath = m_resourceRoot;
    ctx.documentsPath = m_documentsRoot;
    if (!ctx.resources)
        ctx.resources = new xt::ResourceManager(&xt::IOSFileSystem::instance(), m_resourceRoot.c_str());
    // The sound device's client libraries may draw from rand() while they
    // open it, and not alike from run to run: a given seed starts the game's
    // own draws afresh once the engine block stands.
    if (m_seed)
        std::srand(*m_seed + 1u);
}

void OpenGLRenderer::failStartup()
{
    xt::logPrintf("Could not init game.\n");
    if (m_loader.destroy)
        m_loader.destroy();
    m_loaderHeld = false;
    m_startupFailed = true;
}

void OpenGLRenderer::startGame(GameData& g)
{
    EngineContext* ctx = EngineContext::instance();
    if (!m_loaderHeld || !ctx || !m_loader.init || !m_loader.init(*ctx, g.shadows_on))
    {
        failStartup();
        return;
    }

    // The title never starts louder than the player's setting.
    if (g.musicVolume > g.music_volume)
        g.musicVolume = g.music_volume;
    if (ctx->sound)
        ctx->sound->setMusicVolume(g.musicVolume);

    // Catalogue rows, markers between rows 32 and 33, debris.
    g.le_objects_count = 0;
    registerLeObjects(g, catalogueLoaders(*ctx, m_loader));
    for (int32_t i = 0; i < EngineContext::kDebrisCount; ++i)
        if (m_loader.addParticleObject)
            m_loader.addParticleObject(*ctx, i, std::string("Constant/") + kDebrisFiles[i]);

    if (ctx->sound)
    {
        const std::string music = std::string(ctx->resourcePath.c_str()) + "mus/Tavern.mp3";
        ctx->menuMusic = ctx->sound->loadMusic(music.c_str());
        ctx->sound->playMusic(ctx->menuMusic, true, false);
        ctx->sound->setMusicVolume(g.music_volume);
    }

    loadGameState(g, ctx, snapshotServices(g, *ctx));

    g.gameStarted = true;
    m_startupComplete = true;
    render();
}
