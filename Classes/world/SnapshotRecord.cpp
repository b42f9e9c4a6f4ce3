/*
 * Carries a suspended game between GameData, plain records and a signed key-value store. The take
 * functions copy the live game into a record; write and read then run the same visit template over
 * the store, with a Writer or a Reader as its io argument, so both directions share one list of
 * keys. The Reader notes a failure and carries on, so a record is fit for use only once read has
 * returned true. Key strings and array orders are the stored format: changing one makes existing
 * snapshots fail or load into the wrong fields.
 */
#include "world/SnapshotRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "state/GameData.h"
#include "sys/SignedStore.h"

namespace snapshot
{
namespace
{

// One key with its number filled in ("es%d.uid" and the like).
struct Key
{
    // Holds 63 characters and the terminator; snprintf would cut a longer key short, and two cut
    // keys could then collide. The buffer belongs to the temporary Key, which lives until the io
    // call it is passed to returns.
    char text[64];
    Key(const char* fmt, int32_t n) { std::snprintf(text, sizeof text, fmt, n); }
    // Joins two parts without formatting. The type of the second argument picks the constructor,
    // and an empty prefix leaves the suffix as the whole key.
    Key(const char* prefix, const char* suffix) { std::snprintf(text, sizeof text, "%s%s", prefix, suffix); }
    operator const char*() const { return text; }
};

// Writes each value under its key.
class Writer
{
  public:
    // The visit templates test this with if constexpr, so a step meant for one direction is left
    // out of the other.
    static constexpr bool kReading = false;
    explicit Writer(sys::SignedStore& store) : m_store(store) {}
    // The values come as non-const references because visit has to compile against the Reader too;
    // the Writer leaves them unchanged.
    void integer(const char* key, int32_t& v) { m_store.setInteger(key, v); }
    void integer(const char* key, bool& v) { m_store.setInteger(key, v ? 1 : 0); }
    void integer(const char* key, GameState& v) { m_store.setInteger(key, static_cast<int32_t>(v)); }
    void real(const char* key, float& v) { m_store.setFloat(key, v); }
    void flag(const char* key, bool& v) { m_store.setBool(key, v); }
    void text(const char* key, std::string& v) { m_store.setString(key, v); }
    // A table's count; the reader clamps it into [0, capacity].
    void count(const char* key, int32_t& n, int32_t) { m_store.setInteger(key, n); }
    // Whether an optional group is there: written when it is.
    void present(const char*, bool&) {}

  private:
    sys::SignedStore& m_store;
};

// Reads each value; any that is missing, fails its signature or is not a
// finite number spoils the whole read.
class Reader
{
  public:
    static constexpr bool kReading = true;
    explicit Reader(const sys::SignedStore& store) : m_store(store) {}
    void integer(const char* key, int32_t& v)
    {
        bool valid = false;
        // After a failure v still takes whatever the store returned, and the visit goes on. The
        // failure shows in ok() alone, so a caller must not use single fields of a failed read.
        v = m_store.getInteger(key, &valid);
        m_ok = m_ok && valid;
    }
    void integer(const char* key, bool& v)
    {
        int32_t i = 0;
        integer(key, i);
        v = i != 0;
    }
    void integer(const char* key, GameState& v)
    {
        int32_t i = 0;
        integer(key, i);
        v = static_cast<GameState>(i);
    }
    void real(const char* key, float& v)
    {
        bool valid = false;
        v = m_store.getFloat(key, &valid);
        // An infinity or NaN would spread through the physics once it was given to a body, so it
        // counts as a failure even when the store calls the value valid.
        m_ok = m_ok && valid && std::isfinite(v);
    }
    void flag(const char* key, bool& v)
    {
        bool valid = false;
        v = m_store.getBool(key, &valid);
        m_ok = m_ok && valid;
    }
    void text(const char* key, std::string& v)
    {
        bool valid = false;
        v = m_store.getString(key, &valid).value_or(std::string());
        m_ok = m_ok && valid;
    }
    void count(const char* key, int32_t& n, int32_t capacity)
    {
        // A missing or badly signed count has already failed the read here, but the clamp is still
        // needed because the visit goes on to size a table and loop with n. With a capacity of
        // 100, -3 becomes 0 and 250 becomes 100; clamping by itself does not fail the read.
        integer(key, n);
        n = std::clamp(n, 0, capacity);
    }
    // Whether an optional group is there: when its first key is.
    void present(const char* key, bool& has) { has = m_store.contains(key); }
    bool ok() const { return m_ok; }

  private:
    const sys::SignedStore& m_store;
    // Starts true and is combined with each result by and, so one bad value keeps it false for the
    // rest of the read.
    bool m_ok = true;
};

// The suffix order is fixed: position x and y, angle, linear velocity x and y, angular velocity.
// Every six-entry key table passed here must follow it, or values land in the wrong field without
// any error.
template <class Io> void visitBody(Io& io, const char* prefix, const char* const suffixes[6], BodyState& b)
{
    io.real(Key(prefix, suffixes[0]), b.pos_x);
    io.real(Key(prefix, suffixes[1]), b.pos_y);
    io.real(Key(prefix, suffixes[2]), b.angle);
    io.real(Key(prefix, suffixes[3]), b.lin_x);
    io.real(Key(prefix, suffixes[4]), b.lin_y);
    io.real(Key(prefix, suffixes[5]), b.ang);
}

// A body's six keys only when the body exists; a store without them reads
// as no body.
template <class Io>
void visitOptionalBody(Io& io, const char* prefix, const char* const suffixes[6], BodyState& b, bool& has)
{
    // When writing, present does nothing and has keeps what takeRace found. When reading, the
    // first key alone decides: if it is there and one of the other five is missing, the read fails
    // instead of falling back to no body.
    io.present(Key(prefix, suffixes[0]), has);
    if (has)
        visitBody(io, prefix, suffixes, b);
}

const char* const kBodySuffixes[6] = {".pos_x", ".pos_y", ".angle", ".lin_vel.x", ".lin_vel.y", ".ang_vel"};

template <class Io> void visitNamedBody(Io& io, const char* name, BodyState& b)
{
    visitBody(io, name, kBodySuffixes, b);
}

// A table of values stored as a count and one key per entry.
template <class Io>
void visitList(Io& io, const char* countKey, const char* entryKey, std::vector<int32_t>& list,
               int32_t capacity)
{
    // When reading, this starting size is replaced by the stored count.
    int32_t n = int32_t(list.size());
    io.count(countKey, n, capacity);
    // The list must have its full size before the loop, which writes through list[i]. A stored
    // count of 3 gives three zeros, then fills them from entries 0, 1 and 2; higher-numbered keys
    // left by a longer list are not looked at.
    if constexpr (Io::kReading)
        list.assign(size_t(n), 0);
    for (int32_t i = 0; i < n; ++i)
        io.integer(Key(entryKey, i), list[size_t(i)]);
}

// In the order of Common::counters, which takeCommon fills from a matching array. All three places
// must change together.
const char* const kCounterKeys[8] = {"race_backflip_count",  "race_backflip_queued_count",
                                     "race_frontflip_count", "race_frontflip_queued_count",
                                     "race_coins_count",     "race_coins_queued_count",
                                     "race_pumpkins_count",  "race_pumpkins_queued_count"};

template <class Io> void visit(Io& io, Common& c)
{
    // A marker for the presence of a snapshot, written as 1. The read skips it, so its absence
    // does not fail a record.
    int32_t saved = 1;
    if constexpr (!Io::kReading)
        io.integer("saved", saved);
    io.integer("game_state", c.game_state);
    io.integer("race_starting", c.race_starting);
    io.integer("le_can_edit", c.le_can_edit);
    io.integer("le_cam_type", c.le_cam_type);
    io.integer("isFinished", c.isFinished);
    io.real("jump_angle_start", c.jump_angle_start);
    io.real("jump_angle_previous", c.jump_angle_previous);
    io.real("jump_angle_total", c.jump_angle_total);
    for (int i = 0; i < 8; ++i)
        io.integer(kCounterKeys[i], c.counters[i]);
    io.integer("controls_enabled", c.controls_enabled);
    io.integer("race_finished", c.race_finished);
    io.real("race_finished_time", c.race_finished_time);
    io.integer("race_countdown", c.race_countdown);
    io.integer("race_retry_count", c.race_retry_count);
    io.integer("camera_mode", c.camera_mode);
}

// In the order of Editor::camera as takeEditor fills it.
const char* const kCameraKeys[7] = {"le_cam_from_off_x", "le_cam_from_off_y", "le_cam_from_off_z",
                                    "le_cam_to_off_x",   "le_cam_to_off_y",   "le_cam_to_off_z",
                                    "le_view_angle"};

template <class Io> void visit(Io& io, Editor& e)
{
    for (int i = 0; i < 7; ++i)
        io.real(kCameraKeys[i], e.camera[i]);
    io.integer("le_cam_type", e.le_cam_type);
    io.real("le_cam_pos_x", e.le_cam_pos[0]);
    io.real("le_cam_pos_y", e.le_cam_pos[1]);
    io.integer("actual_les", e.actual_les);
    // Written for the store but not read back, so after a read the record keeps the value it had
    // before.
    if constexpr (!Io::kReading)
        io.integer("save_slots_count", e.save_slots_count);
    io.integer("actual_luid", e.actual_luid);
    io.integer("level_theme", e.level_theme);
    io.integer("levelDifficulty", e.levelDifficulty);
    io.integer("levelWeather", e.levelWeather);
    io.text("levelName", e.levelName);
    // The count is that of the elements in the record, which can be lower than the game's
    // propCountSaved because takeEditor leaves out null entries.
    int32_t n = int32_t(e.elements.size());
    io.count("propCountSaved", n, ElementTables::kElementCapacity);
    if constexpr (Io::kReading)
        e.elements.assign(size_t(n), EditorElement{});
    for (int32_t i = 0; i < n; ++i)
    {
        // The reference stays valid through the iteration because the vector got its final size
        // before the loop.
        EditorElement& el = e.elements[size_t(i)];
        // The stored uid and texture flag are only written: the restore
        // numbers the elements afresh and takes the flag from the template.
        if constexpr (!Io::kReading)
        {
            io.integer(Key("es%d.uid", i), el.uid);
        }
        io.integer(Key("es%d.type", i), el.type);
        io.real(Key("es%d.translation_x", i), el.translation[0]);
        io.real(Key("es%d.translation_y", i), el.translation[1]);
        io.real(Key("es%d.translation_z", i), el.translation[2]);
        if constexpr (!Io::kReading)
            io.integer(Key("es%d.can_change_texture", i), el.can_change_texture);
        io.integer(Key("es%d.texture_id", i), el.texture_id);
        io.flag(Key("es%d.mirrored", i), el.mirrored);
        io.real(Key("es%d.angle", i), el.angle);
    }
}

// Whole keys, used with an empty prefix: the bike's position and angle sit under "boat.", its
// velocities under bare names. The wheels use a prefix instead, giving keys such as
// "frontWheelBody.pos_x".
const char* const kBikeKeys[6] = {"boat.pos_x", "boat.pos_y", "boat.angle",
                                  "lin_vel.x",  "lin_vel.y",  "ang_vel"};
const char* const kBikeSuffixes[6] = {".pos_x", ".pos_y", ".angle", ".lin_vel.x", ".lin_vel.y", ".ang_vel"};

// Entry i names the value in Race::pose[i] and must match kPoseFields[i]. For example, index 3 is
// driver_pos.y in both tables and index 7 is head_angle.
const char* const kPoseKeys[24] = {"driver_offset.x",
                                   "driver_offset.y",
                                   "driver_pos.x",
                                   "driver_pos.y",
                                   "driver_angle",
                                   "head_pos.x",
                                   "head_pos.y",
                                   "head_angle",
                                   "armb.x",
                                   "armb.y",
                                   "armm.x",
                                   "armm.y",
                                   "arme.x",
                                   "arme.y",
                                   "driver_angle_arm_r_s1",
                                   "driver_angle_arm_r_s2",
                                   "legb.x",
                                   "legb.y",
                                   "legm.x",
                                   "legm.y",
                                   "lege.x",
                                   "lege.y",
                                   "driver_angle_leg_r_s1",
                                   "driver_angle_leg_r_s2"};

// The same order as limbBody. Upper and lower parts alternate, so an odd index is a forearm or a
// shin; the joint code relies on that.
const char* const kLimbNames[kLimbCount] = {"ragdollArmR1", "ragdollArmR2", "ragdollArmL1", "ragdollArmL2",
                                            "ragdollLegR1", "ragdollLegR2", "ragdollLegL1", "ragdollLegL2"};

// The torso and head share the riding pose's position and angle keys.
const char* const kTorsoKeys[6] = {"driver_pos.x",          "driver_pos.y",          "driver_angle",
                                   "ragdollBody.lin_vel.x", "ragdollBody.lin_vel.y", "ragdollBody.ang_vel"};
const char* const kHeadKeys[6] = {
    "head_pos.x",         "head_pos.y", "head_angle", "ragdollHead.lin_vel.x", "ragdollHead.lin_vel.y",
    "ragdollHead.ang_vel"};
const char* const kMascotKeys[6] = {"kostrel_pos.x",         "kostrel_pos.y",         "kostrel_angle",
                                    "kostrelBody.lin_vel.x", "kostrelBody.lin_vel.y", "kostrelBody.ang_vel"};
const char* const kNoSuffixes[6] = {"", "", "", "", "", ""};

// Writes or reads the crashed rider. withMascot must be the same in both directions: asking for
// the mascot's keys in a snapshot stored without them fails the read.
template <class Io> void visitRagdoll(Io& io, Race& r, bool withMascot)
{
    if (withMascot)
        visitBody(io, "", kMascotKeys, r.mascot);
    visitBody(io, "", kTorsoKeys, r.torso);
    visitBody(io, "", kHeadKeys, r.head);
    for (int i = 0; i < kLimbCount; ++i)
    {
        visitNamedBody(io, kLimbNames[i], r.limbs[i]);
        // Only the lower half of each limb has a stored joint anchor, and i / 2 packs the odd
        // indexes together: 1, 3, 5 and 7 go to lowerJoints 0, 1, 2 and 3.
        if (i % 2 == 1)
        {
            io.real(Key(kLimbNames[i], ".j.pos_x"), r.lowerJoints[i / 2][0]);
            io.real(Key(kLimbNames[i], ".j.pos_y"), r.lowerJoints[i / 2][1]);
        }
    }
}

// The order of steps matters when reading, because later steps depend on earlier values: the
// checkpoint count sizes the flags, and isCrashed and driverCreated choose between ragdoll and
// pose.
template <class Io> void visit(Io& io, Race& r, bool withMascot)
{
    io.flag("save_ghost_replay", r.save_ghost_replay);
    io.integer("game_frame_count", r.game_frame_count);
    io.integer("nitro_fuel_amount", r.nitro_fuel_amount);
    io.integer("menu_levels_tab", r.menu_levels_tab);
    io.integer("menu_levels_slot", r.menu_levels_slot);
    io.integer("menu_levels_slot_orderd", r.menu_levels_slot_orderd);
    io.integer("online_level", r.online_level);
    io.integer("online_unofficial_level", r.online_unofficial_level);
    io.integer("online_level_id", r.online_level_id);
    io.real("actual_cam_pos_x", r.actual_cam_pos[0]);
    io.real("actual_cam_pos_y", r.actual_cam_pos[1]);
    // How many checkpoint flags follow, so they can be read before the level is.
    int32_t checkpoints = int32_t(r.checked.size());
    io.count("chkpnt_count", checkpoints, CheckpointTables::kCheckpointCapacity);
    if constexpr (Io::kReading)
        r.checked.assign(size_t(checkpoints), false);
    for (int32_t i = 0; i < checkpoints; ++i)
    {
        // vector<bool> packs its bits and cannot give a bool reference, so the flag passes through
        // a local and is put back. When writing, this stores the same value again.
        bool checked = r.checked[size_t(i)];
        io.flag(Key("chkpnt_%d_checked", i), checked);
        r.checked[size_t(i)] = checked;
    }
    io.integer("last_checked_checkpoint", r.last_checked_checkpoint);
    // hasSplitTimes has no key of its own, so read must set it from its caller before the visit.
    // If it is set for a snapshot written without split times, the missing keys fail the read.
    if (r.hasSplitTimes)
        for (int32_t i = 0; i < 50; ++i)
            io.integer(Key("checkpoint_times_queue_%d", i), r.checkpoint_times[i]);
    visitOptionalBody(io, "", kBikeKeys, r.bike, r.hasBike);
    visitOptionalBody(io, "frontWheelBody", kBikeSuffixes, r.frontWheel, r.hasFrontWheel);
    visitOptionalBody(io, "backWheelBody", kBikeSuffixes, r.backWheel, r.hasBackWheel);
    io.integer("isCrashed", r.isCrashed);
    io.integer("driverCreated", r.ragdoll);
    // The torso and head reuse the pose's position keys, so one of the two layouts is stored.
    // After reading a ragdoll, r.pose still holds what it held before. A crash whose ragdoll was
    // not yet built takes the pose branch.
    if (r.isCrashed && r.ragdoll)
    {
        visitRagdoll(io, r, withMascot);
    }
    else
    {
        for (int i = 0; i < 24; ++i)
            io.real(kPoseKeys[i], r.pose[i]);
    }
    visitList(io, "removed_coins_count", "removed_coins.%d", r.removed_coins,
              ElementTables::kRemovedCoinCapacity);
    visitList(io, "removed_coins_queue_count", "removed_coins_queue.%d", r.removed_coins_queue,
              ElementTables::kRemovedCoinCapacity);
    visitList(io, "removed_elements_count", "removed_elements.%d", r.removed_elements,
              ElementTables::kRemovedElementCapacity);
    int32_t n = int32_t(r.props.size());
    io.count("dynamic_elements_count", n, ElementTables::kElementCapacity);
    // Fresh entries also settle the fields that are not read: type stays 0 in a prop that came
    // from the store.
    if constexpr (Io::kReading)
        r.props.assign(size_t(n), MovingProp{});
    for (int32_t m = 0; m < n; ++m)
    {
        MovingProp& p = r.props[size_t(m)];
        // The number m is the place in this list, not in the game's element table, so the uid is
        // what ties a stored prop to its element.
        io.integer(Key("de%d.uid", m), p.uid);
        io.flag(Key("de%d.exploded", m), p.exploded);
        io.flag(Key("de%d.removed", m), p.removed);
        if constexpr (!Io::kReading)
            io.integer(Key("de%d.type", m), p.type);
        io.flag(Key("de%d.to_remove", m), p.to_remove);
        io.real(Key("de%d.remove_timer", m), p.remove_timer);
        io.real(Key("de%d.pos_x", m), p.body.pos_x);
        io.real(Key("de%d.pos_y", m), p.body.pos_y);
        io.real(Key("de%d.angle", m), p.body.angle);
        io.real(Key("de%d.lin_x", m), p.body.lin_x);
        io.real(Key("de%d.lin_y", m), p.body.lin_y);
        io.real(Key("de%d.lin_angle", m), p.body.ang);
    }
    io.integer("animator_frame", r.animator_frame);
    io.integer("race_finished_frame", r.race_finished_frame);
}

// The riding pose's properties in key order: a point's two halves, or a float.
struct PoseField
{
    point GameData::*p;
    int axis; // 0 x, 1 y
    float GameData::*f;
};

const PoseField kPoseFields[24] = {
    {&GameData::driver_offset, 0, nullptr},
    {&GameData::driver_offset, 1, nullptr},
    {&GameData::driver_pos, 0, nullptr},
    {&GameData::driver_pos, 1, nullptr},
    {nullptr, 0, &GameData::driver_angle},
    {&GameData::head_pos, 0, nullptr},
    {&GameData::head_pos, 1, nullptr},
    {nullptr, 0, &GameData::head_angle},
    {&GameData::armb, 0, nullptr},
    {&GameData::armb, 1, nullptr},
    {&GameData::armm, 0, nullptr},
    {&GameData::armm, 1, nullptr},
    {&GameData::arme, 0, nullptr},
    {&GameData::arme, 1, nullptr},
    {nullptr, 0, &GameData::driver_angle_arm_r_s1},
    {nullptr, 0, &GameData::driver_angle_arm_r_s2},
    {&GameData::legb, 0, nullptr},
    {&GameData::legb, 1, nullptr},
    {&GameData::legm, 0, nullptr},
    {&GameData::legm, 1, nullptr},
    {&GameData::lege, 0, nullptr},
    {&GameData::lege, 1, nullptr},
    {nullptr, 0, &GameData::driver_angle_leg_r_s1},
    {nullptr, 0, &GameData::driver_angle_leg_r_s2},
};

// The index must lie in 0 to kLimbCount - 1; it is not checked. The result can be null, which
// bodyState accepts.
b2Body* limbBody(const GameData& g, int i)
{
    b2Body* const bodies[kLimbCount] = {g.ragdollArmR1, g.ragdollArmR2, g.ragdollArmL1, g.ragdollArmL2,
                                        g.ragdollLegR1, g.ragdollLegR2, g.ragdollLegL1, g.ragdollLegL2};
    return bodies[i];
}

// Drops the fraction: 12.9 gives 12 and -3.7 gives -3. Converting a float outside the int32_t
// range is undefined in C++, so such values give 0.
int32_t truncated(float v)
{
    // Written as a negated test so that NaN, for which both comparisons are false, also ends up as
    // 0. The upper bound is 2 to the power 31, the first value that no longer fits.
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    return int32_t(v);
}

} // namespace

// A null body gives all zeros, which looks just like a resting body at the origin. Callers that
// must tell them apart keep a separate flag, as takeRace does with hasBike.
BodyState bodyState(const b2Body* body)
{
    BodyState s;
    if (!body)
        return s;
    const b2Vec2 p = body->GetPosition();
    const b2Vec2 v = body->GetLinearVelocity();
    // The values are matched to BodyState by position, so this order must follow the struct's
    // fields.
    s = {p.x, p.y, physics::bodyAngle(body), v.x, v.y, body->GetAngularVelocity()};
    return s;
}

// Undoes bodyState; a null body is ignored. Box2D does not allow SetTransform while the world is
// stepping, so call this between steps.
void applyBodyState(b2Body* body, const BodyState& s)
{
    if (!body)
        return;
    body->SetTransform(b2Vec2(s.pos_x, s.pos_y), s.angle);
    body->SetLinearVelocity(b2Vec2(s.lin_x, s.lin_y));
    body->SetAngularVelocity(s.ang);
}

Common takeCommon(const GameData& g)
{
    Common c;
    c.game_state = g.game_state;
    c.race_starting = g.race_starting;
    c.le_can_edit = g.le_can_edit;
    c.le_cam_type = g.le_cam_type;
    c.isFinished = g.isFinished;
    c.jump_angle_start = g.jump_angle_start;
    c.jump_angle_previous = g.jump_angle_previous;
    c.jump_angle_total = g.jump_angle_total;
    // Must list the counters in the order of kCounterKeys, since the index is the only link
    // between a value and its key.
    const int32_t counters[8] = {g.race_backflip_count,  g.race_backflip_queued_count,
                                 g.race_frontflip_count, g.race_frontflip_queued_count,
                                 g.race_coins_count,     g.race_coins_queued_count,
                                 g.race_pumpkins_count,  g.race_pumpkins_queued_count};
    std::copy(counters, counters + 8, c.counters);
    c.controls_enabled = g.controls_enabled;
    c.race_finished = g.race_finished;
    c.race_finished_time = g.race_finished_time;
    c.race_countdown = g.race_countdown;
    c.race_retry_count = g.race_retry_count;
    c.camera_mode = g.camera_mode;
    return c;
}

Editor takeEditor(const GameData& g)
{
    Editor e;
    const float camera[7] = {g.le_cam_from_off_x, g.le_cam_from_off_y, g.le_cam_from_off_z, g.le_cam_to_off_x,
                             g.le_cam_to_off_y,   g.le_cam_to_off_z,   g.le_view_angle};
    std::copy(camera, camera + 7, e.camera);
    e.le_cam_type = g.le_cam_type;
    e.le_cam_pos[0] = float(g.le_cam_pos.x);
    e.le_cam_pos[1] = float(g.le_cam_pos.y);
    e.actual_les = g.actual_les;
    e.save_slots_count = g.save_slots_count;
    e.actual_luid = g.actual_luid;
    e.level_theme = g.level_theme;
    e.levelDifficulty = g.levelDifficulty;
    e.levelWeather = g.levelWeather;
    e.levelName = g.levelName;
    // Keeps the loop inside elements_saved even if the count is out of range; a negative count
    // gives no elements.
    const int32_t n = std::clamp(g.propCountSaved, 0, ElementTables::kElementCapacity);
    for (int32_t i = 0; i < n; ++i)
    {
        const myElement* s = g.elements_saved[i];
        // Skipping a gap closes up the numbering: five saved entries with one null give a stored
        // count of 4 and keys es0 to es3, with no hole for the reader to fail on.
        if (!s)
            continue;
        e.elements.push_back({s->uid,
                              s->type,
                              {s->translation.x, s->translation.y, s->translation.z},
                              s->can_change_texture,
                              s->texture_id,
                              s->mirrored,
                              s->angle});
    }
    return e;
}

Race takeRace(const GameData& g)
{
    Race r;
    r.save_ghost_replay = g.save_ghost_replay;
    r.game_frame_count = g.game_frame_count;
    // The record keeps whole units of fuel, so a fraction is lost across a suspend.
    r.nitro_fuel_amount = truncated(g.nitro_fuel_amount);
    r.menu_levels_tab = g.menu_levels_tab;
    r.menu_levels_slot = g.menu_levels_slot;
    r.menu_levels_slot_orderd = g.menu_levels_slot_orderd;
    r.online_level = g.online_level;
    r.online_unofficial_level = g.online_unofficial_level;
    r.online_level_id = g.online_level_id;
    r.actual_cam_pos[0] = float(g.actual_cam_pos.x);
    r.actual_cam_pos[1] = float(g.actual_cam_pos.y);
    const int32_t checkpoints = std::clamp(g.checkpoint_count, 0, CheckpointTables::kCheckpointCapacity);
    for (int32_t i = 0; i < checkpoints; ++i)
        r.checked.push_back(g.checkpoints[i].checked);
    r.last_checked_checkpoint = g.last_checked_checkpoint;
    // A null row means there are no split times for this checkpoint setting, and then no split
    // keys are written. A row that is returned must hold at least 50 entries.
    if (const int32_t* row = g.splitRow(g.player_checkpoints))
    {
        r.hasSplitTimes = true;
        std::copy(row, row + 50, r.checkpoint_times);
    }
    r.bike = bodyState(g.mainBody);
    r.frontWheel = bodyState(g.frontWheelBody);
    r.backWheel = bodyState(g.backWheelBody);
    // bodyState has already turned a missing body into zeros, so existence is recorded on its own.
    // These flags decide whether the six keys of each body are written.
    r.hasBike = g.mainBody != nullptr;
    r.hasFrontWheel = g.frontWheelBody != nullptr;
    r.hasBackWheel = g.backWheelBody != nullptr;
    r.isCrashed = g.isCrashed;
    // Between a crash and the building of the ragdoll the riding pose is
    // stored; the race loop builds the ragdoll when the race resumes.
    r.ragdoll = g.isCrashed && g.driverCreated;
    // The pose is taken even when a ragdoll exists, but visit stores it only without one. Points
    // are narrowed to float here.
    for (int i = 0; i < 24; ++i)
        r.pose[i] = kPoseFields[i].p
                        ? float(kPoseFields[i].axis == 0 ? (g.*kPoseFields[i].p).x : (g.*kPoseFields[i].p).y)
                        : g.*kPoseFields[i].f;
    if (r.ragdoll)
    {
        // Stays false without a ragdoll, where no mascot keys are written anyway. The caller of
        // read has to apply the same character test for withMascot.
        r.hasMascot = g.player_character == 0 || g.player_character == 1;
        r.mascot = bodyState(g.kostrelBody);
        r.torso = bodyState(g.ragdollBody);
        r.head = bodyState(g.ragdollHead);
        for (int i = 0; i < kLimbCount; ++i)
        {
            b2Body* limb = limbBody(g, i);
            r.limbs[i] = bodyState(limb);
            if (i % 2 == 1 && limb)
                for (const b2JointEdge* j = limb->GetJointList(); j; j = j->next)
                {
                    const b2Vec2 a = j->joint->GetAnchorA();
                    r.lowerJoints[i / 2][0] = a.x;
                    r.lowerJoints[i / 2][1] = a.y;
                }
        }
    }
    // Copies the used front part of a fixed table. Clamping keeps the end pointer inside the
    // table, and a negative count gives an empty list.
    auto list = [](const int32_t* table, int32_t count, int32_t capacity)
    { return std::vector<int32_t>(table, table + std::clamp(count, 0, capacity)); };
    r.removed_coins = list(g.removed_coins, g.removed_coins_count, ElementTables::kRemovedCoinCapacity);
    r.removed_coins_queue =
        list(g.removed_coins_queue, g.removed_coins_queue_count, ElementTables::kRemovedCoinCapacity);
    r.removed_elements =
        list(g.removed_elements, g.removed_elements_count, ElementTables::kRemovedElementCapacity);
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        const myElement* e = g.elements[i];
        // Keeps just the elements whose state physics can change: dynamic, still present and with
        // a body. The removed flag in a taken prop is therefore false.
        if (!e || !e->dynamic || e->removed || !e->bBody)
            continue;
        r.props.push_back(
            {e->uid, e->exploded, e->removed, e->type, e->to_remove, e->remove_timer, bodyState(e->bBody)});
    }
    // Without an animator the frame is stored as 0, so the key is there and the read does not
    // fail.
    r.animator_frame = g.animator ? g.animator->getFrame() : 0;
    r.race_finished_frame = g.race_finished_frame;
    return r;
}

void write(sys::SignedStore& store, const Common& c)
{
    Writer w(store);
    // visit takes its record by non-const reference because the Reader fills it, so a const record
    // has to be copied first. The other two write functions do the same.
    Common copy = c;
    visit(w, copy);
}

void write(sys::SignedStore& store, const Editor& e)
{
    Writer w(store);
    Editor copy = e;
    visit(w, copy);
}

void write(sys::SignedStore& store, const Race& r)
{
    Writer w(store);
    Race copy = r;
    // The record's own flag decides about the mascot keys, while read has to be told by its
    // caller.
    visit(w, copy, r.hasMascot);
}

// On false, c may be partly overwritten and should be thrown away. The other two read functions
// follow the same rule.
bool read(const sys::SignedStore& store, Common& c)
{
    Reader r(store);
    visit(r, c);
    return r.ok();
}

bool read(const sys::SignedStore& store, Editor& e)
{
    Reader r(store);
    visit(r, e);
    return r.ok();
}

bool read(const sys::SignedStore& store, Race& race, bool withMascot, bool withSplitTimes)
{
    Reader r(store);
    // Both flags are set before the visit, which tests hasSplitTimes to decide whether to read
    // those keys.
    race.hasMascot = withMascot;
    race.hasSplitTimes = withSplitTimes;
    visit(r, race, withMascot);
    return r.ok();
}

// The reverse of the pose loop in takeRace, through the same kPoseFields table. Use it only with a
// pose that was really stored: a record read with a ragdoll leaves its pose unfilled, and applying
// that would overwrite the rider's points with zeros or old values.
void applyPose(GameData& g, const float pose[24])
{
    for (int i = 0; i < 24; ++i)
    {
        if (kPoseFields[i].p)
            (kPoseFields[i].axis == 0 ? (g.*kPoseFields[i].p).x : (g.*kPoseFields[i].p).y) = pose[i];
        else
            g.*kPoseFields[i].f = pose[i];
    }
}

} // namespace snapshot
