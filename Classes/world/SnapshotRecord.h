// The suspended-race snapshot as plain records, and their keys in the signed
// store. A snapshot is read whole before anything of the game changes, so a
// value that fails its signature, is missing or is not a finite number
// drops the snapshot as one; counts are clamped to the tables they fill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/GameState.h"

class GameData;
class b2Body;
namespace sys
{
class SignedStore;
}

namespace snapshot
{

// A body's position (metres), angle (radians, atan2 rule) and velocities.
struct BodyState
{
    float pos_x = 0.0f;
    float pos_y = 0.0f;
    float angle = 0.0f;
    float lin_x = 0.0f;
    float lin_y = 0.0f;
    float ang = 0.0f;
};

BodyState bodyState(const b2Body* body);
// Moves the body and gives it the velocities the Box2D way (a static body
// keeps zero, a moving one wakes).
void applyBodyState(b2Body* body, const BodyState& s);

// Group A: written in both resting states.
struct Common
{
    GameState game_state = GameState::Startup;
    bool race_starting = false;
    bool le_can_edit = false;
    int32_t le_cam_type = 0;
    bool isFinished = false;
    float jump_angle_start = 0.0f;
    float jump_angle_previous = 0.0f;
    float jump_angle_total = 0.0f;
    int32_t counters[8] = {}; // backflips, frontflips, coins, pumpkins, each with its queued count
    bool controls_enabled = false;
    bool race_finished = false;
    float race_finished_time = 0.0f;
    bool race_countdown = false;
    int32_t race_retry_count = 0;
    bool camera_mode = false;
};

struct EditorElement
{
    int32_t uid = 0;
    int32_t type = 0;
    float translation[3] = {};
    bool can_change_texture = false;
    int32_t texture_id = 0;
    bool mirrored = false;
    float angle = 0.0f;
};

// Group B: the level editor, closed into its menu.
struct Editor
{
    float camera[7] = {}; // from offsets x, y, z, to offsets x, y, z, view angle
    int32_t le_cam_type = 0;
    float le_cam_pos[2] = {};
    int32_t actual_les = 0;
    int32_t save_slots_count = 0;
    int32_t actual_luid = 0;
    int32_t level_theme = 0;
    int32_t levelDifficulty = 0;
    int32_t levelWeather = 0;
    std::string levelName;
    std::vector<EditorElement> elements;
};

struct MovingProp
{
    int32_t uid = 0;
    bool exploded = false;
    bool removed = false;
    int32_t type = 0;
    bool to_remove = false;
    float remove_timer = 0.0f;
    BodyState body;
};

// The ten ragdoll parts in their store order after the torso and head: right
// upper arm, right forearm, left upper arm, left forearm, right thigh, right
// shin, left thigh, left shin.
inline constexpr int kLimbCount = 8;

// Group C: the paused race.
struct Race
{
    bool save_ghost_replay = false;
    int32_t game_frame_count = 0;
    int32_t nitro_fuel_amount = 0;
    int32_t menu_levels_tab = 0;
    int32_t menu_levels_slot = 0;
    int32_t menu_levels_slot_orderd = 0;
    int32_t online_level = 0;
    int32_t online_unofficial_level = 0;
    int32_t online_level_id = 0;
    float actual_cam_pos[2] = {};
    std::vector<bool> checked; // one per checkpoint of the level at the time
    int32_t last_checked_checkpoint = 0;
    bool hasSplitTimes = false;
    int32_t checkpoint_times[50] = {};
    BodyState bike, frontWheel, backWheel;
    bool hasBike = false, hasFrontWheel = false, hasBackWheel = false; // the body existed
    bool isCrashed = false;
    bool ragdoll = false;   // the ragdoll was built (else the riding pose is stored)
    float pose[24] = {};    // the riding rider's pose, in key order
    bool hasMascot = false; // riders 0 and 1 carry the mascot
    BodyState mascot, torso, head;
    BodyState limbs[kLimbCount];
    float lowerJoints[4][2] = {}; // each forearm's and shin's last joint anchor
    std::vector<int32_t> removed_coins, removed_coins_queue, removed_elements;
    std::vector<MovingProp> props;
    int32_t animator_frame = 0;
    int32_t race_finished_frame = 0;
};

// Taking the records from the game and writing them (the store must have its
// secret). hasMascot follows player_character, ragdoll driverCreated.
Common takeCommon(const GameData& g);
Editor takeEditor(const GameData& g); // from elements_saved
Race takeRace(const GameData& g);
void write(sys::SignedStore& store, const Common& c);
void write(sys::SignedStore& store, const Editor& e);
void write(sys::SignedStore& store, const Race& r);

// Reading them back; false when any value read is not valid. The race's
// mascot keys are read when withMascot is set (riders 0 and 1), its split
// times when withSplitTimes is (a checkpoint mode that has them).
bool read(const sys::SignedStore& store, Common& c);
bool read(const sys::SignedStore& store, Editor& e);
bool read(const sys::SignedStore& store, Race& r, bool withMascot, bool withSplitTimes);

// The riding pose properties of GameData, in the order of Race::pose.
void applyPose(GameData& g, const float pose[24]);

} // namespace snapshot
