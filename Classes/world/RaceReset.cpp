/*
 * Takes the game out of a running race, either back onto the track or out to the menus and the
 * editor. The exits share endRace, which strips the rig and then empties the physics world, before
 * each sets up its own screen. resetGame instead calls tearDownRig and clearWorld itself, then
 * restores the level, rebuilds bodies and bike, and rearms the countdown. The crash and driver
 * flags in GameData steer these steps, so they are cleared only after the code that reads them has
 * run.
 */
#include "world/RaceReset.h"

#include "audio/SoundCues.h"
#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/BikeRig.h"
#include "world/LevelElementSnapshot.h"
#include "world/LevelLoadingAssets.h"
#include "world/PropBodies.h"

#include <cmath>

namespace
{

// The element type that resetGame marks as removed once the golden kostrel is unlocked.
constexpr int32_t kGoldenMascot = 59;
// How far out along its up direction a checkpoint puts the bike back, metres.
constexpr double kCheckpointLift = 0.65;

// Takes the handle by reference so that it is nulled even when there is no world to destroy the
// joint in.
template <typename T> void destroyJoint(b2World* world, T*& joint)
{
    if (joint && world)
        world->DestroyJoint(joint);
    joint = nullptr;
}

// Box2D destroys the joints attached to a body along with it, so joint handles have to be dealt
// with before their bodies come here.
void destroyBody(b2World* world, b2Body*& body)
{
    if (body && world)
        world->DestroyBody(body);
    body = nullptr;
}

// Every handle that may point at a body of the world, joints first.
void forgetHandles(GameData& g)
{
    // Nothing is destroyed here, the pointers are only dropped. That lets clearWorld delete bodies
    // straight from the world's list without matching each one to its handle.
    g.motor_front = nullptr;
    g.motor_back = nullptr;
    g.ragdollArmR = nullptr;
    g.ragdollArmL = nullptr;
    for (b2Body** body : {&g.edgeBody, &g.mainBody, &g.frontWheelBody, &g.backWheelBody,
                          &g.driverCollisionBody, &g.driverPickupBody, &g.ragdollBody, &g.ragdollHead,
                          &g.ragdollArmR1, &g.ragdollArmR2, &g.ragdollArmL1, &g.ragdollArmL2, &g.ragdollLegR1,
                          &g.ragdollLegR2, &g.ragdollLegL1, &g.ragdollLegL2, &g.kostrelBody})
        *body = nullptr;
    for (int32_t i = 0; i < g.propCount; ++i)
        if (g.elements[i])
            g.elements[i]->bBody = nullptr;
}

// A respawn angle in degrees, into (-180, 180], in radians.
float respawnAngle(float degrees)
{
    return float(wrapStartAngleDegrees(degrees) / 180.0 * M_PI);
}

// The first half of leaving a race, whichever way: rig gone, controls and
// engine off, the world empty.
void endRace(GameData& g, EngineContext& engine, bool engineDown)
{
    // The rig goes first, while its handles still point at live bodies; clearWorld then sweeps up
    // the rest, such as the bodies of the elements.
    tearDownRaceRig(g, engine, engineDown);
    clearWorld(g);
}

// The editor's own state as a test ride leaves it: nothing selected or
// dragged, no debug panel, the editor's camera back.
void leaveTestRideEditing(GameData& g)
{
    g.le_move_down = false;
    g.le_selected_element = -1;
    g.element_selected_timer = 0;
    g.physics_debug_menu_on = false;
    g.ingame_debug_menu_on = false;
    g.le_cam_type = g.le_prev_cam;
    g.le_locations_counter = 1;
    g.le_testing_level = false;
}

// Does nothing when no animator exists yet.
void restartClock(GameData& g)
{
    if (g.animator)
        g.animator->initAnimations();
}

} // namespace

// For leaving a race altogether. resetGame does not call this: it drops the queued counts itself
// and keeps the committed coins and pumpkins, and a checkpoint restart also keeps flips and
// retries.
void resetRaceCounters(GameData& g)
{
    g.race_retry_count = 0;
    g.new_stars = 0;
    g.removed_coins_count = 0;
    g.removed_coins_queue_count = 0;
    g.race_coins_count = 0;
    g.race_coins_queued_count = 0;
    g.race_pumpkins_count = 0;
    g.race_pumpkins_queued_count = 0;
    g.race_backflip_count = 0;
    g.race_backflip_queued_count = 0;
    g.race_frontflip_count = 0;
    g.race_frontflip_queued_count = 0;
}

float wrapStartAngleDegrees(float degrees)
{
    // Only one turn is added or taken off below, so larger angles rely on this call. A normalised
    // 270 becomes -90, and 180 stays as it is.
    float a = TimeTextsAndTouch::normalizeAngleDeg(degrees);
    if (a > 180.0f)
        a -= 360.0f;
    else if (a < -180.0f)
        a += 360.0f;
    return a;
}

void tearDownRig(GameData& g)
{
    b2World* world = g.myWorld;
    // Motors before wheels and frame: once a body is gone its joints are freed too, and destroying
    // them afterwards would touch freed memory.
    destroyJoint(world, g.motor_front);
    destroyJoint(world, g.motor_back);
    for (b2Body** body :
         {&g.frontWheelBody, &g.backWheelBody, &g.driverCollisionBody, &g.driverPickupBody, &g.mainBody})
        destroyBody(world, *body);
    // The ragdoll exists only once the driver was created. The flag is left set here, and the
    // callers clear it later.
    if (g.driverCreated)
    {
        // The shoulder joints go with the torso.
        g.ragdollArmR = nullptr;
        g.ragdollArmL = nullptr;
        for (b2Body** body :
             {&g.ragdollBody, &g.ragdollHead, &g.ragdollArmR1, &g.ragdollArmR2, &g.ragdollArmL1,
              &g.ragdollArmL2, &g.ragdollLegR1, &g.ragdollLegR2, &g.ragdollLegL1, &g.ragdollLegL2})
            destroyBody(world, *body);
    }
}

void tearDownRaceRig(GameData& g, EngineContext& engine, bool playEngineDown)
{
    // Must run before driverCreated is cleared below, since that flag decides whether the ragdoll
    // bodies are destroyed.
    tearDownRig(g);
    g.driver_offset = {0.0, 0.0};
    g.isCrashed = false;
    g.driverCreated = false;
    g.le_cam_change_timer = 0.0f;
    g.acc_down = g.brake_down = g.left_down = g.right_down = false;
    stopEngineIdle(engine);
    releaseEngineThrottle(engine, playEngineDown, g.sfx_volume);
    // Leaves the handle null, so the same call in clearWorld finds nothing to do.
    destroyBody(g.myWorld, g.edgeBody);
}

void clearWorld(GameData& g)
{
    b2World* world = g.myWorld;
    destroyBody(world, g.edgeBody);
    // Handles are cleared before the test for a world, so they end up null even without one. The
    // loop below then destroys the head of the body list until the list is empty.
    forgetHandles(g);
    if (!world)
        return;
    // Prop records live for the run, so no body owns its user data.
    while (b2Body* body = world->GetBodyList())
        world->DestroyBody(body);
}

void resetGame(GameData& g, EngineContext& engine)
{
    g.total_games_played += 1;
    if (!g.player)
        g.player = new Player();
    Player& player = *g.player;

    const int32_t index = g.last_checked_checkpoint;
    // A negative index, or one past the current checkpoints, falls back to the level start.
    const bool atCheckpoint = index >= 0 && index < g.checkpoint_count;
    float theta = 0.0f;
    double x = 0.0;
    double y = 0.0;
    if (atCheckpoint)
    {
        const checkpoint c = g.getCheckpoint(index);
        theta = respawnAngle(c.angle);
        // Level coordinates (x, y) become (y, -x) for the player. A checkpoint at (3, 10) with
        // angle 0 gives x = 10 + 0.65 = 10.65 and y = -3, so the lift runs along the rotated up
        // direction.
        x = c.position.y + kCheckpointLift * std::cos(theta);
        y = -c.position.x + kCheckpointLift * std::sin(theta);
        if (g.player_character == 2 && g.player_checkpoints == 1)
            g.updateAchievement("achievement.raruvur_restart", 100.0f);
    }
    else
    {
        // The start position is used without the lift, and only this branch zeroes the frame and
        // retry counts.
        theta = respawnAngle(g.level_start_angle);
        x = g.level_start.y;
        y = -g.level_start.x;
        g.game_frame_count = 0;
        g.race_retry_count = 0;
    }
    g.game_fade_timer = 0;
    g.game_crash_timer = 0;
    g.game_finished_timer = 0;

    player.pos_x = float(x);
    player.pos_y = float(y);
    // Equal previous and current positions keep the jump to the respawn point from looking like
    // movement.
    player.prev_pos_x = player.pos_x;
    player.prev_pos_y = player.pos_y;
    player.angle = theta;
    // Turns the player's position back into level coordinates: (10.65, -3) puts the camera at (3,
    // 10.65).
    g.actual_cam_pos = {-double(player.pos_y), double(player.pos_x)};

    // driverCreated still has its value from the race here, so a ragdoll left by a crash is
    // destroyed as well.
    tearDownRig(g);
    clearWorld(g);

    // The restore brings elements back as loaded, so collected coins and the unlocked mascot have
    // to be taken out after it.
    restoreLevelState(g);
    g.removeCollectedCoins();
    if (g.isActualGoldenKostrelUnlocked())
        for (int32_t i = 0; i < g.propCount; ++i)
            if (g.elements[i]->type == kGoldenMascot)
                g.markElementRemovedById(g.elements[i]->uid);

    // mainBody is null after clearWorld, so its angle can be read only once createMotorbike has
    // run. Without a world the player keeps the respawn angle.
    if (g.myWorld)
    {
        g.edgeBody = props::createWorldBoundary(g.myWorld);
        props::addPropEdges(g, true);
        BikeRig().createMotorbike(g, player.pos_x, player.pos_y, player.angle);
        // The player's angle is the negated frame angle, as the race loop keeps it.
        player.angle = -physics::bodyAngle(g.mainBody);
    }

    g.driver_offset = {0.0, 0.0};
    g.acc_down = g.brake_down = g.left_down = g.right_down = false;
    releaseEngineThrottle(engine, false, g.sfx_volume);
    startEngineIdle(engine, g.sfx_volume);

    // Read after the bike is rebuilt, so flip tracking starts from the angle the bike really has.
    g.jump_angle_start = player.angle;
    g.jump_angle_total = 0.0f;
    g.jump_angle_previous = g.jump_angle_start;

    if (atCheckpoint)
    {
        // The time spent lying crashed does not count.
        if (g.isCrashed && g.animator)
            g.animator->setFrame(g.race_finished_frame);
    }
    else
    {
        restartClock(g);
        g.resetReplay();
        g.race_backflip_count = 0;
        g.race_frontflip_count = 0;
    }

    // Cleared only now because the clock correction above reads isCrashed and tearDownRig reads
    // driverCreated.
    g.isCrashed = false;
    g.isFinished = false;
    g.driverCreated = false;
    g.le_cam_change_timer = 0.0f;
    g.mainMenuTimer = 20.0f;
    g.controls_enabled = false;
    g.race_starting = true;
    g.race_finished = false;
    g.race_countdown = true;
    g.camera_mode = false;
    g.removed_coins_queue_count = 0;
    g.race_coins_queued_count = 0;
    g.race_pumpkins_queued_count = 0;
    g.race_backflip_queued_count = 0;
    g.race_frontflip_queued_count = 0;
    g.clearParticles();
    g.initHudMessages();
    g.nitro_fuel_amount = 0.0f;
}

void leaveRaceToMenu(GameData& g, EngineContext& engine)
{
    endRace(g, engine, false);
    resetRaceCounters(g);
    g.le_move_down = false;
    g.le_selected_element = -1;
    g.element_selected_timer = 0;

    g.resetReplay();
    g.clearParticles();
    g.physics_debug_menu_on = false;
    g.ingame_debug_menu_on = false;
    g.le_cam_type = 0;
    g.le_cam_pos = g.menu_pod_center;

    LevelAssetSteps& assets = levelAssetSteps();
    assets.fillJitterTables(engine);
    assets.unloadLevelScene(engine, g.level_theme);
    if (racedLevelStartHint(g) != StartHint::None)
        assets.unloadTutorialScreens(engine);
    assets.loadLevelCards(engine, engine.lowRes != 0);

    const float w = g.polaroid_width;
    // Scrolls so that the slot just played is in view: with a width of 100 and slot 3 the offset
    // is -100 * 0.75 = -75. Online levels ignore the slot and use a fixed offset for their tab.
    const float slotOffset = -w * (float(g.menu_levels_slot_orderd) - 2.25f);
    const bool online = g.online_level != 0;
    switch (g.menu_levels_tab)
    {
    case 0:
        g.easy_level_offset = online ? -47.75f * w : slotOffset;
        break;
    case 1:
        g.medium_level_offset = online ? -46.75f * w : slotOffset;
        break;
    case 2:
        g.hard_level_offset = online ? -42.75f * w : slotOffset;
        break;
    case 3:
        g.extreme_level_offset = online ? -11.75f * w : slotOffset;
        break;
    case 4:
        // This tab has its own margin: width 100 and slot 3 give -275. An unofficial online level
        // scrolls to the beginning.
        g.le_slots_offset = g.online_unofficial_level != 0 ? 0.0f : -w * (float(g.editlevel_slot_id) - 0.25f);
        break;
    default:
        break;
    }
    g.game_state = g.online_unofficial_level != 0 ? GameState::UserLevels : GameState::LevelSelect;
    if (!g.user_music_on)
        assets.playMenuMusic(engine);
    restartClock(g);
}

void returnToLevelEditor(GameData& g, EngineContext& engine)
{
    endRace(g, engine, true);
    // Undoes what the test ride did to the elements, after the world is empty so that no old body
    // is still attached to them.
    restoreLevelState(g);
    g.uncheckCheckpoints();

    leaveTestRideEditing(g);
    g.online_level = 0;
    g.online_unofficial_level = 0;
    resetRaceCounters(g);

    levelAssetSteps().loadLevelEditorAssets(engine);
    g.game_state = GameState::LevelEditor;
    restartClock(g);
    g.resetReplay();
    engine.buildShadowCasters = 1;
}

void returnToEditorMenu(GameData& g, EngineContext& engine)
{
    // Unlike returnToLevelEditor, this leaves the race counters, the checked checkpoints and the
    // online level ids as they are.
    endRace(g, engine, true);
    restoreLevelState(g);
    g.game_frame_count = 0;
    g.nitro_fuel_amount = 0.0f;
    g.camera_mode = false;
    leaveTestRideEditing(g);
    g.resetReplay();
    levelAssetSteps().loadLevelEditorAssets(engine);
    g.game_state = GameState::EditorMenu;
    restartClock(g);
}
