/*
 * Starts a test ride of the level being edited. startLevelTestRide saves first, then clears the
 * physics world, rebuilds the player, bike, boundary, prop edges and checkpoints, and finally
 * resets the race state, clocks and engine sound. The helpers fill the pickup totals and
 * checkpoints from the level's elements, skipping removed ones. All of it works through the shared
 * GameData, so the order of the steps matters.
 */
#include "game/TestRide.h"

#include "audio/SoundCues.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "world/BikeRig.h"
#include "world/ElementShadowCasters.h"
#include "world/LevelElementSnapshot.h"
#include "world/LevelFile.h"
#include "world/PhysicsDebugView.h"
#include "world/PropBodies.h"
#include "world/RaceReset.h"

#include <numbers>

namespace
{

constexpr int32_t kTypeCoin = 15;
constexpr int32_t kTypeCheckpoint = 11;
constexpr int32_t kTypeSecondCheckpoint = 58;

void countPickups(GameData& gd)
{
    gd.race_all_coins_count = 0;
    gd.race_all_pumpkins_count = 0;
    for (int32_t i = 0; i < gd.propCount; ++i)
    {
        const myElement* e = gd.getElement(i);
        if (!e || e->removed)
            continue;
        // The comparison adds 1 on a match and 0 otherwise.
        gd.race_all_coins_count += e->type == kTypeCoin;
        gd.race_all_pumpkins_count += e->type == props::kTypePumpkin;
    }
}

void addCheckpoints(GameData& gd)
{
    // Emptying the list first keeps a second test ride from adding every checkpoint twice.
    gd.clearCheckpoints();
    for (int32_t i = 0; i < gd.propCount; ++i)
    {
        const myElement* e = gd.getElement(i);
        if (!e || e->removed || (e->type != kTypeCheckpoint && e->type != kTypeSecondCheckpoint))
            continue;
        // Element translations are scaled by a hundredth, so 250 becomes 2.5.
        const point at{e->translation.x * 0.01, e->translation.y * 0.01};
        gd.addCheckpoint(at, e->angle, e->uid, e->type);
    }
    // Runs once the list is complete, so it works on all the checkpoints just added.
    gd.recalculateCheckpointsEndPoints(true);
}

void zeroRaceCounters(GameData& gd)
{
    // Only collected, queued and flip counts are cleared here; the level totals from countPickups
    // must survive.
    gd.removed_coins_count = 0;
    gd.removed_coins_queue_count = 0;
    gd.race_coins_count = gd.race_coins_queued_count = 0;
    gd.race_pumpkins_count = gd.race_pumpkins_queued_count = 0;
    gd.race_backflip_count = gd.race_backflip_queued_count = 0;
    gd.race_frontflip_count = gd.race_frontflip_queued_count = 0;
}

} // namespace

float testRideStartAngle(float degrees)
{
    return wrapStartAngleDegrees(degrees);
}

void startLevelTestRide(GameData& gd, EngineContext& engine)
{
    // Saving comes before clearWorld and the resets below, so the level is written while its
    // editing state is still intact.
    saveLevel(gd, engine, false, false);
    saveUserPrefs(gd);
    saveLevelState(gd);
    if (engine.shadowsOn)
    {
        engine.buildShadowCasters = 1;
        prepareLevelShadows(gd, engine);
    }

    // Every body goes, and with it every handle to one (rig, ragdoll,
    // boundary, each element's body), before anything is rebuilt.
    clearWorld(gd);

    gd.le_selected_element = -1;
    gd.element_selected_timer = 0;
    gd.le_move_down = gd.le_rotate_down = gd.le_drag_down = false;
    // recordControlsFrame and the sound recording stamp their replay frames with this count, so it
    // restarts along with the replay.
    gd.game_frame_count = 0;
    gd.race_retry_count = 0;

    const float a = testRideStartAngle(gd.level_start_angle);
    // The old player is freed before its replacement is made, so a pointer kept from an earlier
    // ride would dangle.
    delete gd.player;
    gd.player = new Player();
    Player& player = *gd.player;
    // The physics frame is the screen frame turned a quarter turn.
    player.pos_x = float(gd.level_start.y);
    // A start at (3, 5) becomes the physics position (5, -3); the camera line below undoes the
    // turn and gets (3, 5) again.
    player.pos_y = float(-gd.level_start.x);
    player.prev_pos_x = player.pos_x;
    player.prev_pos_y = player.pos_y;
    // The wrapped angle is still in degrees, while the player holds radians: 90 becomes pi/2.
    player.angle = a / 180.0f * std::numbers::pi_v<float>;
    gd.actual_cam_pos = {-double(player.pos_y), double(player.pos_x)};

    // Without a world the ride state is still set up, but there is no bike, boundary, prop edges
    // or debug view.
    if (gd.myWorld)
        BikeRig().createMotorbike(gd, player.pos_x, player.pos_y, player.angle);
    gd.driver_offset = {0.0, 0.0};
    gd.edgeBody = gd.myWorld ? props::createWorldBoundary(gd.myWorld) : nullptr;

    countPickups(gd);
    gd.initHudMessages();
    if (gd.myWorld)
        props::addPropEdges(gd, true);
    addCheckpoints(gd);
    if (gd.myWorld)
        physicsDebugView().attach(*gd.myWorld, PhysicsDebugView::kTestRideFlags);

    gd.was_impact = false;
    gd.was_impact_strong = 0;
    gd.was_impact_ragdoll = false;
    gd.was_impact_explode = false;
    gd.was_coin_pickup = gd.was_nitro_pickup = gd.was_destructible_pickup = false;

    // The editor's camera type is kept before it is overwritten; swapping these two lines would
    // lose it.
    gd.le_prev_cam = gd.le_cam_type;
    gd.le_cam_type = 0;
    gd.isFinished = false;
    gd.le_can_edit = true;

    gd.jump_angle_start = 0.0f;
    gd.jump_angle_total = 0.0f;
    gd.jump_angle_previous = gd.jump_angle_start;

    // countRidingStatistics needs the controls enabled as well as the Race state, so nothing is
    // counted until they are switched on.
    gd.controls_enabled = false;
    gd.race_starting = true;
    gd.race_finished = false;
    gd.race_countdown = true;
    gd.new_stars = 0;
    gd.nitro_fuel_amount = 0.0f;

    gd.clearParticles();
    zeroRaceCounters(gd);
    gd.physics_debug_menu_on = gd.ingame_debug_menu_on = false;
    gd.game_state = GameState::Race;

    if (!gd.animator)
        gd.animator = new Animations();
    // The clock is initialised before getFrame is read below, so game_state_start belongs to the
    // new ride and not to the editor's running time.
    gd.animator->initAnimations();
    gd.resetReplay();
    gd.game_state_start = gd.animator->getFrame();

    startEngineIdle(engine, gd.sfx_volume);
    releaseEngineThrottle(engine, false, gd.sfx_volume);
}
