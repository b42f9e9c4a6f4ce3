#include "state/GameData.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <new>

#include "state/Animations.h"

namespace
{

std::mutex g_instanceLock;
GameData* g_instance = nullptr;
// Set by resetForTests: the next instance is built over storage filled with a
// pattern, so that a field which is not zeroed by creation shows up.
bool g_scribbleNextInstance = false;

// The matrices are 16 floats each, allocated once and kept for the run.
float* allocateMatrix(float* current)
{
    return current ? current : new float[16]();
}

void freeMatrix(float*& m)
{
    delete[] m;
    m = nullptr;
}

} // namespace

GameData& GameData::instance()
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_instance)
    {
        void* storage = ::operator new(sizeof(GameData));
        if (g_scribbleNextInstance)
            std::memset(storage, 0xA5, sizeof(GameData));
        g_scribbleNextInstance = false;
        g_instance = new (storage) GameData(); // value-initialised: every field zero
    }
    return *g_instance;
}

void GameData::resetForTests()
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (g_instance)
    {
        GameData& g = *g_instance;
        freeMatrix(g.m_projection);
        freeMatrix(g.m_view);
        freeMatrix(g.m_view_unscaled);
        freeMatrix(g.m_unrotated_view);
        freeMatrix(g.m_unrotated_plane_projection);
        delete g.animator;
        delete g.ianimator;
        delete g.player;
        delete g.le_start;
        delete g.le_finish;
        delete g_instance;
    }
    // The next instance() call makes the fresh one, as at process start.
    g_instance = nullptr;
    g_scribbleNextInstance = true;
}

void GameData::setStoredSettingDefaults()
{
    player_character = 0;
    player_checkpoints = 1;
    leaderboard_checkpoints = 1;
    slider_on = false;
    right_handed = true;
    controls_position = iPad ? 0.5f : 0.0f;
    accelero_sensitivity = 0.5f;
    accelerometer_on = 0;
    sfx_volume = 0.5f;
    music_volume = 0.5f;
    crowd_volume = 0.5f;
    le_snap_on = true;
    first_time_run = true;
    debug_on = false;
    debug_box2d_on = false;
    debug_enviro_on = false;
    ghost_on = false;
}

void GameData::setStartValues()
{
    // The tuning and tilt values must be in place before the preferences are
    // read, since an older file does not carry them. The tuning is written to
    // the file but never read back, so only the start-up sets it.
    setStoredSettingDefaults();
    lastFeaturedLevelCode.clear();
    phv_motor_power = 2.35f;
    phv_lean_force = 1.91f;
    phv_friction = 10.0f;
    phv_weight = 0.73f;
    phv_damping_ratio = 0.7f;
    phv_frequency = 5.0f;
    phv_max_speed = 40.0f;
    phv_bike_weight = 1.25f;
    phv_brake_power = 1.0f;

    atLeastiOS5 = true; // every platform we run on has the newer interfaces
    // The first product in double, the second in float, as the card layout
    // has always computed it.
    polaroid_width = static_cast<float>(screen_max_y * 0.55) * 0.69f;
    m_projection = allocateMatrix(m_projection);
    m_view = allocateMatrix(m_view);
    m_view_unscaled = allocateMatrix(m_view_unscaled);
    m_unrotated_view = allocateMatrix(m_unrotated_view);
    m_unrotated_plane_projection = allocateMatrix(m_unrotated_plane_projection);

    if (!animator)
        animator = new Animations();
    if (!ianimator)
        ianimator = new Animations();
    animator->initAnimations();
    ianimator->initAnimations();
    first_run = true;

    edgeBody = nullptr;
    mainBody = nullptr;
    frontWheelBody = nullptr;
    backWheelBody = nullptr;
    driverCollisionBody = nullptr;
    driverPickupBody = nullptr;
    motor_front = nullptr;
    motor_back = nullptr;

    menu_touch_start_x = INT_MIN;
    menu_touch_start_y = INT_MIN;
    menu_touch_prev_x = INT_MIN;
    menu_touch_prev_y = INT_MIN;
    menu_touch_end_x = INT_MIN;
    menu_touch_end_y = INT_MIN;

    actual_level_name.clear();
    editlevel_creator.clear();
    editlevel_editor.clear();
    featured_ids.clear();
    featured_name = "DOWNLOADING..";

    replay_step = 2;
    musicVolume = 0.5f;
    sfxVolume = 0.5f;
    first_draw = true;
    push_cam_enabled = true;

    menu_pod_center = point{0.0, 0.0};
    level_unlock_timer = 0;
    level_unlock_slot_id = -1;
    animate_level_unlock = false;

    les_max_count = 1000;
    le_cam_pos = point{0.0, 1.0};
    le_cam_type = 0;
    le_prev_cam = 0;
    le_view_angle = 60.0f;

    stars_total = 474; // three goals for each of the 158 built-in levels
}
