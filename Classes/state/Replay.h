#pragma once
// Replay and ghost frames in memory: a run is recorded as fixed-size frame
// records, each stamped with the race frame it was taken in. The best run of a
// level is copied into the ghost pose table, which the world renderer draws.

#include "state/Elements.h"
#include "state/GameDataTypes.h"
#include "state/ZeroPagedArray.h"

#include <cstdint>

struct ReplayVec2
{
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const ReplayVec2&) const = default;
};

// Poses of the bike and rider: positions in metres in the screen frame
// (x = -physics y, y = physics x), angles in degrees.
struct replay_position_frame
{
    int32_t frame_time = 0;
    ReplayVec2 bike_body_pos;
    float bike_body_angle = 0.0f;
    ReplayVec2 bike_fwheel_pos;
    float bike_fwheel_angle = 0.0f;
    ReplayVec2 bike_bwheel_pos;
    float bike_bwheel_angle = 0.0f;
    ReplayVec2 bike_fsusp_pos;
    float bike_fsusp_angle = 0.0f;
    ReplayVec2 bike_bsusp_pos;
    float bike_bsusp_angle = 0.0f;
    ReplayVec2 driver_body_pos;
    float driver_body_angle = 0.0f;
    ReplayVec2 driver_head_pos;
    float driver_head_angle = 0.0f;
    ReplayVec2 driver_rarms1_pos;
    float driver_rarms1_angle = 0.0f;
    ReplayVec2 driver_rarms2_pos;
    float driver_rarms2_angle = 0.0f;
    ReplayVec2 driver_larms1_pos;
    float driver_larms1_angle = 0.0f;
    ReplayVec2 driver_larms2_pos;
    float driver_larms2_angle = 0.0f;
    ReplayVec2 driver_rlegs1_pos;
    float driver_rlegs1_angle = 0.0f;
    ReplayVec2 driver_rlegs2_pos;
    float driver_rlegs2_angle = 0.0f;
    ReplayVec2 driver_llegs1_pos;
    float driver_llegs1_angle = 0.0f;
    ReplayVec2 driver_llegs2_pos;
    float driver_llegs2_angle = 0.0f;

    bool operator==(const replay_position_frame&) const = default;
};

// One pose of a pose frame, as a pair of member pointers.
struct ReplayPoseMembers
{
    ReplayVec2 replay_position_frame::*pos;
    float replay_position_frame::*angle;
};

// The thirteen poses that are blended and stored in replay files, in file
// order: bike, front wheel, back wheel, then the rider from body to left shin.
// The two suspension poses are carried but never filled, blended or stored.
inline constexpr int kReplayStoredPoseCount = 13;
inline constexpr ReplayPoseMembers kReplayStoredPoses[kReplayStoredPoseCount] = {
    {&replay_position_frame::bike_body_pos, &replay_position_frame::bike_body_angle},
    {&replay_position_frame::bike_fwheel_pos, &replay_position_frame::bike_fwheel_angle},
    {&replay_position_frame::bike_bwheel_pos, &replay_position_frame::bike_bwheel_angle},
    {&replay_position_frame::driver_body_pos, &replay_position_frame::driver_body_angle},
    {&replay_position_frame::driver_head_pos, &replay_position_frame::driver_head_angle},
    {&replay_position_frame::driver_rarms1_pos, &replay_position_frame::driver_rarms1_angle},
    {&replay_position_frame::driver_rarms2_pos, &replay_position_frame::driver_rarms2_angle},
    {&replay_position_frame::driver_larms1_pos, &replay_position_frame::driver_larms1_angle},
    {&replay_position_frame::driver_larms2_pos, &replay_position_frame::driver_larms2_angle},
    {&replay_position_frame::driver_rlegs1_pos, &replay_position_frame::driver_rlegs1_angle},
    {&replay_position_frame::driver_rlegs2_pos, &replay_position_frame::driver_rlegs2_angle},
    {&replay_position_frame::driver_llegs1_pos, &replay_position_frame::driver_llegs1_angle},
    {&replay_position_frame::driver_llegs2_pos, &replay_position_frame::driver_llegs2_angle},
};

struct replay_controls_frame
{
    int32_t frame_time = 0;
    bool acc_down = false;
    bool brake_down = false;
    bool left_down = false;
    bool right_down = false;
    bool reset_game = false;

    bool operator==(const replay_controls_frame&) const = default;
};

struct replay_sfx_frame
{
    int32_t frame_time = 0;
    int32_t sfx_id = 0;
    float sfx_volume = 0.0f;
    bool sfx_loop = false;

    bool operator==(const replay_sfx_frame&) const = default;
};

// A moving prop: position in metres in the physics frame, angle in radians.
struct replay_dynamic_frame
{
    int32_t frame_time = 0;
    int32_t prop_id = 0;
    ReplayVec2 position;
    float angle = 0.0f;

    bool operator==(const replay_dynamic_frame&) const = default;
};

// Carried for completeness; nothing records, reads or stores bubble frames.
struct replay_bubble_frame
{
    int32_t frame_time = 0;
    const char* s1 = nullptr;
    const char* s2 = nullptr;
    ReplayVec2 position;
};

struct replay_pickup_frame
{
    int32_t frame_time = 0;
    int32_t prop_id = 0;

    bool operator==(const replay_pickup_frame&) const = default;
};

struct replay_particle_frame
{
    int32_t frame_time = 0;
    Vec3f position;
    Vec3f direction;
    float life = 0.0f;
    float speed = 0.0f;
    float growth_speed = 0.0f;
    float size = 0.0f;
    int32_t texture_id = 0;
    int32_t type = 0;
};

// The player's own position record, held by GameData as player: the spawn
// set by level loading and the race reset, then the current and previous
// position, angle and speed written by the race loop every frame.
class Player
{
  public:
    float pos_x = 0.0f; // physics frame, metres
    float pos_y = 0.0f;
    float prev_pos_x = 0.0f;
    float prev_pos_y = 0.0f;
    float angle = 0.0f; // radians
    float speed = 0.0f;
    point prev_pos;    // carried, read by nothing
    bool draw = false; // carried, read by nothing
};

struct ReplayTables
{
    static constexpr int32_t kPositionCapacity = 10000;
    static constexpr int32_t kControlsCapacity = 10000;
    static constexpr int32_t kSfxCapacity = 5000;
    static constexpr int32_t kDynamicCapacity = 10000;
    static constexpr int32_t kBubbleCapacity = 5000;
    static constexpr int32_t kPickupCapacity = 5000;
    static constexpr int32_t kParticleCapacity = 10000;

    ZeroPagedArray<replay_position_frame, kPositionCapacity> replay_position;
    ZeroPagedArray<replay_position_frame, kPositionCapacity> replay_ghost_position;
    ZeroPagedArray<replay_controls_frame, kControlsCapacity> replay_controls;
    ZeroPagedArray<replay_sfx_frame, kSfxCapacity> replay_sfx;
    ZeroPagedArray<replay_dynamic_frame, kDynamicCapacity> replay_dynamic;
    ZeroPagedArray<replay_bubble_frame, kBubbleCapacity> replay_bubble;
    ZeroPagedArray<replay_pickup_frame, kPickupCapacity> replay_pickup;
    ZeroPagedArray<replay_particle_frame, kParticleCapacity> replay_particle;

    int32_t replay_position_frames_count = 0;
    int32_t replay_ghost_position_frames_count = 0;
    int32_t replay_controls_frames_count = 0;
    int32_t replay_sfx_frames_count = 0;
    int32_t replay_dynamic_frames_count = 0;
    int32_t replay_bubbles_frames_count = 0;
    int32_t replay_pickup_frames_count = 0;
    int32_t replay_particle_frames_count = 0;
    bool replay_on = false; // carried, read by nothing

    // Recording. t is the race frame number (game_frame_count). Starting a
    // recording and taking the poses, and the replay files, read the rig and
    // the race, so those are GameData's (GameData.h).
    void addControlsReplayFrame(int32_t t, bool acc, bool brake, bool left, bool right, bool reset);
    void addSfxReplayFrame(int32_t t, int32_t sfxId, float volume, bool loop);
    void addPickupReplayFrame(int32_t t, int32_t uid);
    void addParticleReplayFrame(int32_t t, Vec3f position, Vec3f direction, float life, float speed,
                                float growthSpeed, float size, int32_t textureId, int32_t type);
    void addReplayFrameElementRemoved(int32_t t, int32_t uid);

    // The frame_time of the last recorded pose frame; 0 without one.
    int32_t replayLength() const;

    // Whether a ghost is to be drawn in frame t: it needs at least two frames
    // and must not have ended before t.
    bool isGhostForFrame(int32_t t) const;
    // The ghost pose for frame t + 1, blended between the two frames around it.
    // At or past the ghost's last frame that frame itself is returned; with
    // fewer than two frames, or no frames around t, the empty frame
    // (frame_time -1, all else zero).
    replay_position_frame getReplayFrame(int32_t t) const;
    // The pose of moving prop uid for frame t + 1; the empty frame (frame_time
    // -1) when the recording does not bracket that frame for the prop.
    replay_dynamic_frame getDynamicReplayFrame(int32_t t, int32_t uid) const;

    // How many frames of a kind were recorded in frame t, and the n-th of them
    // in table order (frame_time -1 and all else zero when there is none).
    int32_t getSfxReplayFrameCount(int32_t t) const;
    int32_t getPickupReplayFrameCount(int32_t t) const;
    int32_t getControlsReplayFrameCount(int32_t t) const;
    int32_t getParticleReplayFrameCount(int32_t t) const;
    replay_sfx_frame getSfxReplayFrame(int32_t t, int32_t n) const;
    replay_pickup_frame getPickupReplayFrame(int32_t t, int32_t n) const;
    replay_controls_frame getControlsReplayFrame(int32_t t, int32_t n) const;
    replay_particle_frame getParticleReplayFrame(int32_t t, int32_t n) const;
};
