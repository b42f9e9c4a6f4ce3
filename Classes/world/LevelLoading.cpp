/*
 * Turns a level file into a race that is ready to start, and leads a failed load back to the main
 * menu. loadLevel empties the world before it reads, so a nonzero result leaves the old level gone
 * and processLevelFileError has to bring up another screen. After a good read the order matters:
 * the theme is settled before its scene loads, the rig is built from the player's pose, and the
 * race flags are cleared before the ghost is read and the restart snapshot taken. GameData carries
 * the state between the steps.
 */
#include "world/LevelLoading.h"

#include "audio/SoundCues.h"
#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/BikeRig.h"
#include "world/BuiltinLevels.h"
#include "world/LevelChecksums.h"
#include "world/LevelEditing.h"
#include "world/LevelElementSnapshot.h"
#include "world/LevelFile.h"
#include "world/LevelLoadingAssets.h"
#include "world/LevelTable.h"
#include "world/PhysicsDebugView.h"
#include "world/PropBodies.h"
#include "world/RaceReset.h"
#include "xt/base/Log.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{

constexpr int32_t kMoonTheme = 5;
constexpr int32_t kCrowdedTheme = 2;
constexpr int32_t kCrowdedPropCount = 1000;

// Only a file opened from the bundle's level folder under a table name is a
// built-in level; its stored checksum must match.
bool passesIntegrityCheck(const EngineContext& engine, const std::string& path)
{
    // A path outside the built-in table gives -1 and passes unchecked, while a table level with no
    // stored checksum fails.
    const int32_t index = builtinLevelIndexOfPath(engine, path);
    if (index < 0)
        return true;
    uint32_t stored = 0;
    if (!builtinLevelChecksum(builtinLevels()[size_t(index)].fileName, stored))
        return false;
    return getLevelFileHash(path) == stored;
}

void recordLevelPlayed(GameData& g)
{
    // The record is edited as a copy, so nothing is kept until setActualLevelInfo writes it back.
    // Only checkpoint modes 0 and 1 have a count slot, and the stored count is capped at
    // kSplitTimeCount.
    level_info r = g.getActualLevelInfo();
    if (g.player_checkpoints == 0 || g.player_checkpoints == 1)
        r.checkpoint_count[g.player_checkpoints] = std::min(g.checkpoint_count, kSplitTimeCount);
    r.played = true;
    g.setActualLevelInfo(r);
}

void applyThemeRule(GameData& g)
{
    // The count must exceed the limit: 1000 props keep the level's theme, 1001 switch it to theme
    // 2. Theme 5 is exempt, because it also selects the weaker gravity below.
    if (g.propCount > kCrowdedPropCount && g.level_theme != kMoonTheme)
        g.level_theme = kCrowdedTheme;
    // Gravity pulls along negative x because physics x is the screen's vertical axis.
    if (g.myWorld)
        g.myWorld->SetGravity(g.level_theme == kMoonTheme ? b2Vec2(-3.0f, 0.0f) : b2Vec2(-9.81f, 0.0f));
}

float startAngleDegrees(const GameData& g)
{
    // Brings the angle into -180 to 180, so a normalized 270 becomes -90, the same direction by
    // the shorter turn. Exactly 180 stays as it is.
    float a = TimeTextsAndTouch::normalizeAngleDeg(g.level_start_angle);
    if (a > 180.0f)
        a -= 360.0f;
    else if (a < -180.0f)
        a += 360.0f;
    return a;
}

void resetRaceState(GameData& g)
{
    g.was_impact = g.was_impact_ragdoll = g.was_impact_explode = false;
    g.le_can_edit = false;
    g.physics_debug_menu_on = g.ingame_debug_menu_on = false;
    g.isFinished = g.isCrashed = false;
    g.acc_down = g.brake_down = g.left_down = g.right_down = false;
    g.controls_enabled = false;
    g.race_finished = false;
    g.camera_mode = false;
    g.save_ghost_replay = false;
    g.race_starting = true;
    g.race_countdown = true;
    g.was_impact_strong = 0;
    g.le_cam_type = 0;
    g.jump_angle_previous = g.jump_angle_start = g.jump_angle_total = 0.0f;
    g.race_retry_count = 0;
    g.new_stars = 0;
    g.game_frame_count = 0;
    g.game_fade_timer = g.game_finished_timer = g.game_crash_timer = 0;
    g.nitro_fuel_amount = 0.0f;
    g.removed_coins_count = g.removed_coins_queue_count = 0;
    g.race_coins_count = g.race_coins_queued_count = 0;
    g.race_pumpkins_count = g.race_pumpkins_queued_count = 0;
    g.race_backflip_count = g.race_backflip_queued_count = 0;
    g.race_frontflip_count = g.race_frontflip_queued_count = 0;
    // Cleared before loadGhost runs, so a level without a ghost doesn't show the time of the
    // previous one.
    g.ghost_replay_time = kNoTime;
    g.total_games_played += 1;
    g.initHudMessages();
}

void loadGhost(GameData& g, const EngineContext& engine)
{
    // A negative id shares one "latest" file; id 12 reads level_replay_12.dat.
    const std::string name = g.actual_luid < 0 ? std::string("level_replay_latest.dat")
                                               : "level_replay_" + std::to_string(g.actual_luid) + ".dat";
    std::error_code ec;
    // The error_code overload makes a failed lookup count as "no ghost" instead of throwing, and
    // the file is loaded only if it exists.
    if (std::filesystem::exists(std::string(engine.documentsPath.c_str()) + name, ec) && g.loadActualGhost())
    {
        g.save_ghost_replay = false;
        return;
    }
    // With no ghost loaded, every frame count goes to zero so that frames recorded on another
    // level are not taken for this one's.
    g.replay_ghost_position_frames_count = 0;
    g.replay_position_frames_count = 0;
    g.replay_sfx_frames_count = 0;
    g.replay_dynamic_frames_count = 0;
    g.replay_pickup_frames_count = 0;
    g.replay_controls_frames_count = 0;
    g.replay_particle_frames_count = 0;
}

} // namespace

int32_t loadLevel(GameData& g, EngineContext& engine, const std::string& path, bool initPosition,
                  bool addDynamic)
{
    // Everything from the previous level goes before the read, as the new elements are loaded into
    // the same GameData. The boundary is built anew after clearWorld. Without a physics world,
    // this and the later body steps are skipped.
    g.clearElements();
    g.clearParticles();
    clearWorld(g);
    if (g.myWorld)
        g.edgeBody = props::createWorldBoundary(g.myWorld);

    const int32_t read = loadLevelFile(g, engine, path);
    if (read != kLevelFileLoaded)
        return read;
    if (!passesIntegrityCheck(engine, path))
    {
        xt::logPrintf("%s line %d $ [ERROR] Level file %s does not match its checksum\n", __func__, __LINE__,
                      path.c_str());
        return kLevelCorrupted;
    }

    recordLevelPlayed(g);
    // Must come before loadLevelScene, which is given the theme that this call may change.
    applyThemeRule(g);
    LevelAssetSteps& assets = levelAssetSteps();
    assets.loadLevelScene(engine, g.level_theme, g.player_character);
    if (racedLevelStartHint(g) != StartHint::None)
        assets.loadTutorialScreens(engine);
    if (g.myWorld)
        props::addPropEdges(g, addDynamic);

    g.le_selected_element = -1;
    g.element_selected_timer = 0;
    g.le_move_down = g.le_rotate_down = g.le_drag_down = false;

    const float a = startAngleDegrees(g);
    if (!g.player)
        g.player = new Player();
    Player& player = *g.player;
    if (initPosition)
    {
        // A fresh start drops all of the old player record. A resumed race keeps it, and its
        // position and angle place the rig further down.
        player = Player();
        // The physics frame is the screen frame turned a quarter turn.
        player.pos_x = float(g.level_start.y);
        player.pos_y = float(-g.level_start.x);
    }
    // Previous and current position start out equal, so the first frame sees no jump from the old
    // place.
    player.prev_pos_x = player.pos_x;
    player.prev_pos_y = player.pos_y;
    // Degrees become radians here: -90 gives about -1.571.
    if (initPosition)
        player.angle = float(a / 180.0 * M_PI);
    // Undoes the quarter turn: a start at (300, 50) is physics (50, -300), and the camera comes
    // back to (300, 50).
    g.actual_cam_pos = {-double(player.pos_y), double(player.pos_x)};

    if (g.myWorld)
    {
        BikeRig().createMotorbike(g, player.pos_x, player.pos_y, player.angle);
        // The angle is read back from the finished body, with the sign flipped because the player
        // record and the body count angles in opposite directions.
        player.angle = -physics::bodyAngle(g.mainBody);
    }
    g.driver_offset = {0.0, 0.0};
    if (g.myWorld)
        physicsDebugView().attach(*g.myWorld, PhysicsDebugView::kLevelFlags);

    resetRaceState(g);
    loadGhost(g, engine);
    // Taken once the rig stands at the start and the race state is reset, so that the snapshot
    // holds a race not yet begun.
    saveLevelState(g);

    g.game_state = GameState::Race;
    // The animator is created once and kept for later levels; only its animations are set up again
    // on each load.
    if (!g.animator)
        g.animator = new Animations();
    g.animator->initAnimations();
    g.resetReplay();

    // Tab 0 (Easy) plays the extreme cue and tab 3 the easy one.
    if (g.menu_levels_tab >= 0 && g.menu_levels_tab <= 3)
        playSfx(engine, 65 - g.menu_levels_tab, 0, g.sfx_volume / 1.85f);
    startEngineIdle(engine, g.sfx_volume);
    releaseEngineThrottle(engine, false, g.sfx_volume);
    return 0;
}

void processLevelFileError(GameData& g, EngineContext& engine, int32_t code)
{
    if (code == 0)
        return;
    xt::logPrintf("%s line %d $ processLevelFileError: %d\n", __func__, __LINE__, code);
    // Camera, debug menus and game state are put back before the message is chosen, so a code
    // without a text below still ends in the main menu, just without an alert.
    g.le_cam_pos = g.menu_pod_center;
    g.physics_debug_menu_on = false;
    g.ingame_debug_menu_on = false;
    g.le_cam_type = 0;
    // The low resolution set is for an iPad without a Retina screen.
    levelAssetSteps().loadMainMenuScene(engine, g.iPad && !g.iRetina);
    g.game_state = GameState::MainMenu;
    xt::logPrintf("%s line %d $ main menu loaded\n", __func__, __LINE__);

    const char* message = nullptr;
    switch (code)
    {
    case kLevelFileUnreadable:
        message =
            "Can't find level file. Please try again, or if the problem persist, try downloading the game "
            "again.";
        break;
    case kLevelFileTooNew:
        message = "Level was created using newer version of the game. Please update from AppStore.";
        break;
    case kLevelCorrupted:
        message =
            "Level file is corrupted. Please try again, or if the problem persist, try downloading the game "
            "again.";
        break;
    case kEditNoFreeSlot:
        message = "There is no room for another level. Please delete one of your levels and try again.";
        break;
    default:
        break;
    }
    if (message)
    {
        g.ui_alert_action = -1;
        g.showAlertDialogue("Level Load Failed", message);
    }
}

void set_loadlevel_a_file_path(GameData& g, const std::string& path)
{
    g.loadlevel_a_file_path = path;
}
