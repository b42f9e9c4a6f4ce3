/*
 * Records a run into fixed-capacity tables of timed frames and reads it back by frame time.
 * GameData samples the bike, rider and moving props, while the other add methods append single
 * events; a full table drops what comes next. Resetting empties the recording tables and, when
 * save_ghost_replay is set, first copies the bike and rider poses to the ghost table. Bike and
 * rider playback interpolates that ghost table, whereas prop and event playback reads the
 * recording tables. Lookups that find nothing return a frame whose time is -1, which callers must
 * check.
 */
#include "state/Replay.h"

#include "physics/Box2dAdapter.h"
#include "state/GameData.h"

#include <algorithm>

namespace
{

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegreesPerRadian = 180.0f / kPi;

// A count as far as it can be trusted to index its table.
int32_t usable(int32_t count, int32_t capacity)
{
    return std::clamp(count, 0, capacity);
}

// Fraction of the way from frame time a to b at time at. Two frames of the
// same time give the later one. Frame times come from files too, so the
// differences are taken in 64 bits.
float blendFraction(int32_t at, int32_t a, int32_t b)
{
    // Also keeps the division below from having a zero span.
    if (b == a)
        return 1.0f;
    const int64_t along = int64_t{at} - a;
    const int64_t span = int64_t{b} - a;
    // For a frame at 10, the next at 14 and a wanted time of 11, this gives 1 / 4 = 0.25. Callers
    // pick a and b on either side of the wanted time, so the fraction stays between 0 and 1.
    return static_cast<float>(along) / static_cast<float>(span);
}

ReplayVec2 blend(ReplayVec2 a, ReplayVec2 b, float f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

// The shorter way round from a to b, for angles within one turn of each other.
float blendAngle(float a, float b, float f, float halfTurn)
{
    // With halfTurn 180, going from 170 to -170 gives d = -340, corrected to 20, so halfway is 180
    // and not 0. One correction is enough only because of the one-turn limit. The result isn't
    // wrapped back into range.
    float d = b - a;
    if (d > halfTurn)
        d -= 2.0f * halfTurn;
    else if (d < -halfTurn)
        d += 2.0f * halfTurn;
    return a + f * d;
}

// Scans the whole table and doesn't stop at a later time, since frame times can fall back within a
// recording. The count is the exclusive upper limit for n in nthAt.
template <typename Frame> int32_t countAt(const Frame* table, int32_t count, int32_t capacity, int32_t t)
{
    int32_t found = 0;
    for (int32_t i = 0; i < usable(count, capacity); ++i)
        if (table[i].frame_time == t)
            ++found;
    return found;
}

// Here n counts from 0 among the frames of exactly time t, in table order. Asking for one too many
// gives a frame of time -1.
template <typename Frame>
Frame nthAt(const Frame* table, int32_t count, int32_t capacity, int32_t t, int32_t n)
{
    int32_t seen = 0;
    for (int32_t i = 0; i < usable(count, capacity); ++i)
    {
        if (table[i].frame_time != t)
            continue;
        if (seen == n)
            return table[i];
        ++seen;
    }
    Frame none{};
    none.frame_time = -1;
    return none;
}

// The count moves only after a successful store, so a refused frame leaves the table as it was. A
// negative count is refused too, which keeps the index in bounds.
template <typename Frame> bool append(Frame* table, int32_t& count, int32_t capacity, const Frame& frame)
{
    if (count < 0 || count >= capacity)
        return false;
    table[count++] = frame;
    return true;
}

// A physics-frame point (metres) as a screen-frame pose position.
ReplayVec2 toScreen(double x, double y)
{
    // A quarter turn: physics (3, 2) becomes screen (-2, 3).
    return {static_cast<float>(-y), static_cast<float>(x)};
}

// Only the position is turned to screen axes; the angle is converted to degrees with no quarter
// turn added.
void recordBody(const b2Body* body, ReplayVec2& pos, float& angle)
{
    const b2Vec2 p = body->GetPosition();
    pos = toScreen(p.x, p.y);
    angle = physics::bodyAngle(body) * kDegreesPerRadian;
}

// The average is taken in physics axes and turned afterwards: (0, 0) and (2, 4) meet at (1, 2),
// stored as (-2, 1).
ReplayVec2 midpointToScreen(const point& a, const point& b)
{
    return toScreen((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
}

// The riding rider's pose, from the pose GameData keeps up to date.
void recordRider(const GameData& g, float bikeAngle, replay_position_frame& f)
{
    const float halfPi = kPi * 0.5f;
    f.driver_body_pos = toScreen(g.driver_pos.x, g.driver_pos.y);
    // driver_angle is added to the bike's angle, while head_angle below is used alone.
    f.driver_body_angle = (bikeAngle + g.driver_angle) * kDegreesPerRadian;
    f.driver_head_pos = toScreen(g.head_pos.x, g.head_pos.y);
    f.driver_head_angle = g.head_angle * kDegreesPerRadian;

    // armm is the joint shared by both arm segments, as legm is for the leg, and each segment is
    // stored by its midpoint.
    const ReplayVec2 upperArm = midpointToScreen(g.armb, g.armm);
    const ReplayVec2 foreArm = midpointToScreen(g.armm, g.arme);
    const float upperArmAngle = g.driver_angle_arm_r_s1 * kDegreesPerRadian;
    const float foreArmAngle = g.driver_angle_arm_r_s2 * kDegreesPerRadian;
    // Only one arm is worked out and both sides receive it; the legs are treated the same way.
    f.driver_rarms1_pos = f.driver_larms1_pos = upperArm;
    f.driver_rarms1_angle = f.driver_larms1_angle = upperArmAngle;
    f.driver_rarms2_pos = f.driver_larms2_pos = foreArm;
    f.driver_rarms2_angle = f.driver_larms2_angle = foreArmAngle;

    const ReplayVec2 thigh = midpointToScreen(g.legb, g.legm);
    const ReplayVec2 shin = midpointToScreen(g.legm, g.lege);
    // Leg angles get an extra quarter turn that the arm angles don't: a leg angle of 0 is stored
    // as 90 degrees.
    const float thighAngle = (g.driver_angle_leg_r_s1 + halfPi) * kDegreesPerRadian;
    const float shinAngle = (g.driver_angle_leg_r_s2 + halfPi) * kDegreesPerRadian;
    f.driver_rlegs1_pos = f.driver_llegs1_pos = thigh;
    f.driver_rlegs1_angle = f.driver_llegs1_angle = thighAngle;
    f.driver_rlegs2_pos = f.driver_llegs2_pos = shin;
    f.driver_rlegs2_angle = f.driver_llegs2_angle = shinAngle;
}

} // namespace

void GameData::resetReplay()
{
    // The copy must come before the counts are cleared, or the ghost would end up empty.
    // keepRunAsGhost raises the flag just around its call, after saving the replay.
    if (save_ghost_replay)
    {
        const int32_t n = usable(replay_position_frames_count, kPositionCapacity);
        std::copy_n(replay_position.data(), n, replay_ghost_position.data());
        replay_ghost_position_frames_count = n;
    }
    // Only the counts are cleared. Old frames stay in the arrays, so a slot that is later filled
    // in part still shows values from an earlier run.
    replay_position_frames_count = 0;
    replay_sfx_frames_count = 0;
    replay_dynamic_frames_count = 0;
    replay_pickup_frames_count = 0;
    replay_controls_frames_count = 0;
    replay_particle_frames_count = 0;
}

// Once the pose table is full this returns before the props as well, so neither is recorded any
// more. Without a main body the frame still takes a slot, but only its time is written.
void GameData::addReplayFrame(int32_t t)
{
    if (replay_position_frames_count < 0 || replay_position_frames_count >= kPositionCapacity)
        return;

    // A crashed rider's poses are not written; the slot keeps what it held.
    replay_position_frame& f = replay_position[replay_position_frames_count];
    f.frame_time = t;
    if (mainBody)
    {
        recordBody(mainBody, f.bike_body_pos, f.bike_body_angle);
        if (frontWheelBody)
            recordBody(frontWheelBody, f.bike_fwheel_pos, f.bike_fwheel_angle);
        if (backWheelBody)
            recordBody(backWheelBody, f.bike_bwheel_pos, f.bike_bwheel_angle);
        if (!isCrashed)
            recordRider(*this, physics::bodyAngle(mainBody), f);
    }
    ++replay_position_frames_count;

    const int32_t props = usable(propCount, ElementTables::kElementCapacity);
    for (int32_t i = 0; i < props; ++i)
    {
        const myElement* e = elements[i];
        if (!e || e->removed || !e->dynamic || !e->bBody)
            continue;
        // Props are stored in physics axes and radians, unlike the bike and rider, which are
        // stored in screen axes and degrees. getDynamicReplayFrame returns them in those same
        // units.
        const b2Vec2 p = e->bBody->GetPosition();
        const replay_dynamic_frame frame{t, e->uid, {p.x, p.y}, physics::bodyAngle(e->bBody)};
        // After one refusal the table is full, so trying the remaining props would be pointless.
        // The last recorded time may therefore cover only some of them.
        if (!append(replay_dynamic.data(), replay_dynamic_frames_count, kDynamicCapacity, frame))
            break;
    }
}

// Like the other event methods below, this ignores the result of append, so a full table loses the
// event without telling the caller.
void ReplayTables::addControlsReplayFrame(int32_t t, bool acc, bool brake, bool left, bool right, bool reset)
{
    append(replay_controls.data(), replay_controls_frames_count, kControlsCapacity,
           replay_controls_frame{t, acc, brake, left, right, reset});
}

void ReplayTables::addSfxReplayFrame(int32_t t, int32_t sfxId, float volume, bool loop)
{
    append(replay_sfx.data(), replay_sfx_frames_count, kSfxCapacity,
           replay_sfx_frame{t, sfxId, volume, loop});
}

void ReplayTables::addPickupReplayFrame(int32_t t, int32_t uid)
{
    append(replay_pickup.data(), replay_pickup_frames_count, kPickupCapacity, replay_pickup_frame{t, uid});
}

void ReplayTables::addParticleReplayFrame(int32_t t, Vec3f position, Vec3f direction, float life, float speed,
                                          float growthSpeed, float size, int32_t textureId, int32_t type)
{
    append(replay_particle.data(), replay_particle_frames_count, kParticleCapacity,
           replay_particle_frame{t, position, direction, life, speed, growthSpeed, size, textureId, type});
}

void ReplayTables::addReplayFrameElementRemoved(int32_t t, int32_t /*uid*/)
{
    // Leaves a gap in the pose table rather than recording anything.
    const int32_t next = replay_position_frames_count;
    // This reads the slot after the last recorded one, so the index must stay below the capacity
    // even though the count itself may reach it.
    if (next >= 0 && next <= kPositionCapacity - 1 && replay_position[next].frame_time != t)
        ++replay_position_frames_count;
}

int32_t ReplayTables::replayLength() const
{
    const int32_t count = usable(replay_position_frames_count, kPositionCapacity);
    // This is the time of the last frame, which is not necessarily the largest, as times can fall
    // back after a checkpoint restart.
    return count > 0 ? replay_position[count - 1].frame_time : 0;
}

bool ReplayTables::isGhostForFrame(int32_t t) const
{
    const int32_t count = replay_ghost_position_frames_count;
    // Interpolation needs two frames, so a shorter ghost counts as none. A count above the
    // capacity is rejected here, not clamped.
    if (count < 2 || count > kPositionCapacity)
        return false;
    return replay_ghost_position[count - 1].frame_time >= t;
}

// Gives the ghost's pose for time t + 1, not t. At or past the end it returns the last frame with
// its own time, so the ghost stays where it finished.
replay_position_frame ReplayTables::getReplayFrame(int32_t t) const
{
    replay_position_frame result{};
    result.frame_time = -1;
    const int32_t count = replay_ghost_position_frames_count;
    if (count < 2 || count > kPositionCapacity)
        return result;
    const replay_position_frame& last = replay_ghost_position[count - 1];
    if (last.frame_time <= t)
        return last;

    // After a restart at a checkpoint the frame times fall back; the later
    // part of the table wins.
    int32_t match = -1;
    // There is no early exit, so the last matching pair is kept. With times 10, 20, 12, 22 and t =
    // 14, both 10-20 and 12-22 match and the second is used, giving a fraction of (15 - 12) / 10 =
    // 0.3.
    for (int32_t k = 0; k + 1 < count; ++k)
        if (replay_ghost_position[k].frame_time <= t + 1 && replay_ghost_position[k + 1].frame_time > t)
            match = k;
    // Reached, for instance, when the recording starts later than t + 1.
    if (match < 0)
        return result;

    const replay_position_frame& a = replay_ghost_position[match];
    const replay_position_frame& b = replay_ghost_position[match + 1];
    const float f = blendFraction(t + 1, a.frame_time, b.frame_time);
    result.frame_time = t + 1;
    // Poses are blended through the table of member pointers, so a pose that isn't listed there
    // keeps its initial value in the result.
    for (const ReplayPoseMembers& pose : kReplayStoredPoses)
    {
        result.*pose.pos = blend(a.*pose.pos, b.*pose.pos, f);
        result.*pose.angle = blendAngle(a.*pose.angle, b.*pose.angle, f, 180.0f);
    }
    return result;
}

// Gives a prop's pose for time t + 1, and needs a frame of that prop on both sides of it. Unlike
// getReplayFrame, it doesn't hold the last pose at the end of the table but returns time -1.
replay_dynamic_frame ReplayTables::getDynamicReplayFrame(int32_t t, int32_t uid) const
{
    replay_dynamic_frame result{};
    result.frame_time = -1;
    const int32_t count = usable(replay_dynamic_frames_count, kDynamicCapacity);
    if (count < 2 || replay_dynamic[count - 1].frame_time <= t)
        return result;

    // The first frame of this prop after t + 1 (the table's last frame left
    // out), and the latest frame of the prop before it.
    int32_t prev = -1;
    int32_t next = -1;
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        if (replay_dynamic[i].prop_id != uid)
            continue;
        // Stops at the first later frame, so where times fall back the earlier stretch decides,
        // the reverse of getReplayFrame. For a prop with frames at 10, 12 and 14 and t = 12, prev
        // is 12, next is 14 and the fraction is 0.5.
        if (replay_dynamic[i].frame_time > t + 1)
        {
            next = i;
            break;
        }
        prev = i;
    }
    if (next < 0 || prev < 0)
        return result;

    const replay_dynamic_frame& a = replay_dynamic[prev];
    const replay_dynamic_frame& b = replay_dynamic[next];
    const float f = blendFraction(t + 1, a.frame_time, b.frame_time);
    result.frame_time = t + 1;
    result.position = blend(a.position, b.position, f);
    // Prop angles are in radians, hence kPi as the half turn where the bike and rider use 180.
    result.angle = blendAngle(a.angle, b.angle, f, kPi);
    return result;
}

// Call this first, then getSfxReplayFrame with n from 0 to the count minus 1. Only an exact time
// matches, so a playback step that skips a time also skips its events; the other event getters
// work alike.
int32_t ReplayTables::getSfxReplayFrameCount(int32_t t) const
{
    return countAt(replay_sfx.data(), replay_sfx_frames_count, kSfxCapacity, t);
}

int32_t ReplayTables::getPickupReplayFrameCount(int32_t t) const
{
    return countAt(replay_pickup.data(), replay_pickup_frames_count, kPickupCapacity, t);
}

int32_t ReplayTables::getControlsReplayFrameCount(int32_t t) const
{
    return countAt(replay_controls.data(), replay_controls_frames_count, kControlsCapacity, t);
}

int32_t ReplayTables::getParticleReplayFrameCount(int32_t t) const
{
    return countAt(replay_particle.data(), replay_particle_frames_count, kParticleCapacity, t);
}

replay_sfx_frame ReplayTables::getSfxReplayFrame(int32_t t, int32_t n) const
{
    return nthAt(replay_sfx.data(), replay_sfx_frames_count, kSfxCapacity, t, n);
}

replay_pickup_frame ReplayTables::getPickupReplayFrame(int32_t t, int32_t n) const
{
    return nthAt(replay_pickup.data(), replay_pickup_frames_count, kPickupCapacity, t, n);
}

replay_controls_frame ReplayTables::getControlsReplayFrame(int32_t t, int32_t n) const
{
    return nthAt(replay_controls.data(), replay_controls_frames_count, kControlsCapacity, t, n);
}

// If a time occurs more than once in the recording, the particles of each occurrence are numbered
// together in the order they were added.
replay_particle_frame ReplayTables::getParticleReplayFrame(int32_t t, int32_t n) const
{
    return nthAt(replay_particle.data(), replay_particle_frames_count, kParticleCapacity, t, n);
}
