/*
 * Turns the recorded run held in GameData into one replay file and back. Saving caps the table
 * counts, writes a block of counts and then the frames kind by kind into a memory writer, and puts
 * the result on disk in one step. Loading walks the same layout, checks level, version and claimed
 * sizes first, and changes the tables only once those checks have passed. Paired write and read
 * functions define the bytes of each frame kind, so a pair, its stored size constant and the order
 * of kinds in both methods have to change together.
 */
#include "state/ReplayFiles.h"

#include "state/BinaryStream.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/SaveFailures.h"
#include "state/SaveFileFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace
{

// Versions from which each kind of frame is stored.
constexpr uint32_t kSoundsFromVersion = 13;
// The thresholds build on one another: a version 14 file holds poses, sounds and moving props,
// while pickups, controls and particles count as absent and none of their bytes are looked for.
constexpr uint32_t kMovingPropsFromVersion = 14;
constexpr uint32_t kPickupsAndControlsFromVersion = 15;
constexpr uint32_t kParticlesFromVersion = 16;

// Stored sizes of one frame of each kind.
constexpr uint64_t kPoseFrameBytes = 4 + kReplayStoredPoseCount * 12;
// Three four-byte values and one flag byte, 3 * 4 + 1 = 13. These sizes feed the length check in
// loadReplay, so a field added to a frame has to be added here too.
constexpr uint64_t kSoundFrameBytes = 13;
constexpr uint64_t kMovingPropFrameBytes = 20;
constexpr uint64_t kPickupFrameBytes = 8;
constexpr uint64_t kControlsFrameBytes = 9;
// Four bytes of frame_time, 24 for the two vectors, 16 for four floats and 8 for two ids: 4 + 24 +
// 16 + 8 = 52.
constexpr uint64_t kParticleFrameBytes = 52;
static_assert(kPoseFrameBytes == 160);

// Brings a frame count into 0..capacity. A negative count would otherwise become a huge number
// when cast to u32 for the file, and one above capacity would run the write loops past the table.
int32_t capped(int32_t count, int32_t capacity)
{
    return std::clamp(count, 0, capacity);
}

// The finish time in whole milliseconds, truncated; a time that is not a
// number or lies outside the u32 range gives its nearest end.
uint32_t finishTimeToStore(float ms)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, ends up
    // here with zero and the negative times.
    if (!(ms > 0.0f))
        return 0;
    // The bound is 2^32, the first float too large for a u32; converting such a value would be
    // undefined. Below it the cast truncates, so 61234.5 is stored as 61234.
    if (ms >= 4294967296.0f)
        return 0xffffffffu;
    return static_cast<uint32_t>(ms);
}

// A stored finish time above the int32 range would read as a negative time
// that no run can beat; it reads as the largest time, as when there is none.
int32_t finishTimeToLoad(uint32_t stored)
{
    return static_cast<int32_t>(std::min<uint32_t>(stored, 0x7fffffffu));
}

void writeVec3(BinaryWriter& w, const Vec3f& v)
{
    w.writeFloat(v.x);
    w.writeFloat(v.y);
    w.writeFloat(v.z);
}

// One statement for each component fixes the order of the reads. As arguments of a single call
// they could be evaluated in any order, and x, y and z might be swapped.
Vec3f readVec3(BinaryReader& r)
{
    Vec3f v;
    v.x = r.readFloat();
    v.y = r.readFloat();
    v.z = r.readFloat();
    return v;
}

// Writes 4 + 13 * 12 = 160 bytes. The order comes from kReplayStoredPoses, so reordering or
// extending that table changes the file format.
void writePoseFrame(BinaryWriter& w, const replay_position_frame& f)
{
    // Signed fields pass through u32 bit for bit: a value of -1 is stored as 0xffffffff and the
    // cast in the reader gives -1 again.
    w.writeU32(static_cast<uint32_t>(f.frame_time));
    for (const ReplayPoseMembers& pose : kReplayStoredPoses)
    {
        w.writeFloat((f.*pose.pos).x);
        w.writeFloat((f.*pose.pos).y);
        w.writeFloat(f.*pose.angle);
    }
}

// Reads one stored pose frame into the frame_time and stored poses of f; the
// suspension poses are not stored and keep what they held.
void readPoseFrame(BinaryReader& r, replay_position_frame& f)
{
    f.frame_time = static_cast<int32_t>(r.readU32());
    for (const ReplayPoseMembers& pose : kReplayStoredPoses)
    {
        (f.*pose.pos).x = r.readFloat();
        (f.*pose.pos).y = r.readFloat();
        f.*pose.angle = r.readFloat();
    }
}

void writeFrame(BinaryWriter& w, const replay_sfx_frame& f)
{
    w.writeU32(static_cast<uint32_t>(f.frame_time));
    w.writeU32(static_cast<uint32_t>(f.sfx_id));
    w.writeFloat(f.sfx_volume);
    w.writeBool(f.sfx_loop);
}

void readFrame(BinaryReader& r, replay_sfx_frame& f)
{
    f.frame_time = static_cast<int32_t>(r.readU32());
    f.sfx_id = static_cast<int32_t>(r.readU32());
    f.sfx_volume = r.readFloat();
    f.sfx_loop = r.readBool();
}

void writeFrame(BinaryWriter& w, const replay_dynamic_frame& f)
{
    w.writeU32(static_cast<uint32_t>(f.frame_time));
    w.writeU32(static_cast<uint32_t>(f.prop_id));
    w.writeFloat(f.position.x);
    w.writeFloat(f.position.y);
    w.writeFloat(f.angle);
}

void readFrame(BinaryReader& r, replay_dynamic_frame& f)
{
    f.frame_time = static_cast<int32_t>(r.readU32());
    f.prop_id = static_cast<int32_t>(r.readU32());
    f.position.x = r.readFloat();
    f.position.y = r.readFloat();
    f.angle = r.readFloat();
}

void writeFrame(BinaryWriter& w, const replay_pickup_frame& f)
{
    w.writeU32(static_cast<uint32_t>(f.frame_time));
    w.writeU32(static_cast<uint32_t>(f.prop_id));
}

void readFrame(BinaryReader& r, replay_pickup_frame& f)
{
    f.frame_time = static_cast<int32_t>(r.readU32());
    f.prop_id = static_cast<int32_t>(r.readU32());
}

void writeFrame(BinaryWriter& w, const replay_controls_frame& f)
{
    w.writeU32(static_cast<uint32_t>(f.frame_time));
    w.writeBool(f.acc_down);
    w.writeBool(f.brake_down);
    w.writeBool(f.left_down);
    w.writeBool(f.right_down);
    w.writeBool(f.reset_game);
}

// Takes the five flags in the order the matching writeFrame stores them. They all have the same
// size, so a swap would pass the length check and exchange the controls unnoticed.
void readFrame(BinaryReader& r, replay_controls_frame& f)
{
    f.frame_time = static_cast<int32_t>(r.readU32());
    f.acc_down = r.readBool();
    f.brake_down = r.readBool();
    f.left_down = r.readBool();
    f.right_down = r.readBool();
    f.reset_game = r.readBool();
}

void writeFrame(BinaryWriter& w, const replay_particle_frame& f)
{
    w.writeU32(static_cast<uint32_t>(f.frame_time));
    writeVec3(w, f.position);
    writeVec3(w, f.direction);
    w.writeFloat(f.life);
    w.writeFloat(f.speed);
    w.writeFloat(f.growth_speed);
    w.writeFloat(f.size);
    w.writeU32(static_cast<uint32_t>(f.texture_id));
    w.writeU32(static_cast<uint32_t>(f.type));
}

void readFrame(BinaryReader& r, replay_particle_frame& f)
{
    f.frame_time = static_cast<int32_t>(r.readU32());
    f.position = readVec3(r);
    f.direction = readVec3(r);
    f.life = r.readFloat();
    f.speed = r.readFloat();
    f.growth_speed = r.readFloat();
    f.size = r.readFloat();
    f.texture_id = static_cast<int32_t>(r.readU32());
    f.type = static_cast<int32_t>(r.readU32());
}

// The type of the table picks the writeFrame overload. Count is trusted to lie within the table,
// which saveReplay ensures by capping first.
template <typename Frame> void writeFrames(BinaryWriter& w, const Frame* table, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        writeFrame(w, table[i]);
}

// One kind of frame as stored in a file: its count, whether the file's
// version holds it, and where it goes.
template <typename Frame> struct StoredKind
{
    // Set from the file's version. While false, count stays 0 and the kind takes up no bytes.
    bool present = false;
    uint32_t count = 0;
    Frame* table = nullptr;
    int32_t capacity = 0;
    // The table's own frame count in GameData, written only by readFrames, so a refused file
    // leaves it alone.
    int32_t* tableCount = nullptr;
    uint64_t frameBytes = 0;

    // The count is widened before multiplying: 400,000,000 sound frames make 5,200,000,000 bytes,
    // which would wrap in 32 bits and slip under the length check.
    uint64_t bytes() const { return present ? uint64_t{count} * frameBytes : 0; }

    void readCount(BinaryReader& r)
    {
        if (present)
            count = r.readU32();
    }

    // Frames past the table's capacity are read and dropped.
    void readFrames(BinaryReader& r) const
    {
        // A kind the file lacks leaves its table and count as they were.
        if (!present)
            return;
        *tableCount = static_cast<int32_t>(std::min<uint32_t>(count, static_cast<uint32_t>(capacity)));
        // Takes the surplus frames. They still have to be read, since the next kind starts right
        // after the last stored frame, not after the last one kept.
        Frame dropped{};
        for (uint32_t i = 0; i < count; ++i)
            readFrame(r, i < static_cast<uint32_t>(capacity) ? table[i] : dropped);
    }
};

} // namespace

std::string replayFileName(int32_t levelId)
{
    if (levelId < 0)
        return "level_replay_latest.dat";
    // The longest name, with id 2147483647, takes 27 characters and the terminator, so it fits.
    char name[40];
    std::snprintf(name, sizeof name, "level_replay_%d.dat", levelId);
    return name;
}

std::string replayFilePath(int32_t levelId)
{
    // Without a documents folder a bare name would land in whatever folder the
    // game was started from.
    const EngineContext* engine = EngineContext::instance();
    if (!engine || engine->documentsPath.text[0] == '\0')
        return {};
    // No separator is put in between, so the folder text has to bring its own at the end.
    return std::string(engine->documentsPath.c_str()) + replayFileName(levelId);
}

// Without a path it returns before touching anything. When the write fails, errno is handed on at
// once, because a library call in between could replace the reason that reportFailedSave logs.
void GameData::saveReplay(int32_t levelId)
{
    const std::string path = replayFilePath(levelId);
    if (path.empty())
        return;

    // The capped values are stored back into the object, so the counts in the header and the loops
    // below use the same numbers.
    replay_position_frames_count = capped(replay_position_frames_count, kPositionCapacity);
    replay_dynamic_frames_count = capped(replay_dynamic_frames_count, kDynamicCapacity);
    replay_controls_frames_count = capped(replay_controls_frames_count, kControlsCapacity);
    replay_particle_frames_count = capped(replay_particle_frames_count, kParticleCapacity);
    replay_sfx_frames_count = capped(replay_sfx_frames_count, kSfxCapacity);
    replay_pickup_frames_count = capped(replay_pickup_frames_count, kPickupCapacity);

    BinaryWriter w;
    beginSaveFile(w);
    // All counts come ahead of the first frame, which lets loadReplay work out the full length
    // before it reads a single one. The pose count and finish time precede the other counts and
    // are present in every version loadReplay accepts.
    w.writeU32(static_cast<uint32_t>(actual_luid));
    w.writeU32(static_cast<uint32_t>(replay_position_frames_count));
    w.writeU32(finishTimeToStore(race_finished_time));
    w.writeU32(static_cast<uint32_t>(replay_sfx_frames_count));
    w.writeU32(static_cast<uint32_t>(replay_dynamic_frames_count));
    w.writeU32(static_cast<uint32_t>(replay_pickup_frames_count));
    w.writeU32(static_cast<uint32_t>(replay_controls_frames_count));
    w.writeU32(static_cast<uint32_t>(replay_particle_frames_count));
    for (int32_t i = 0; i < replay_position_frames_count; ++i)
        writePoseFrame(w, replay_position[i]);
    writeFrames(w, replay_sfx.data(), replay_sfx_frames_count);
    writeFrames(w, replay_dynamic.data(), replay_dynamic_frames_count);
    writeFrames(w, replay_pickup.data(), replay_pickup_frames_count);
    writeFrames(w, replay_controls.data(), replay_controls_frames_count);
    writeFrames(w, replay_particle.data(), replay_particle_frames_count);
    endSaveFile(w);
    // A failed write leaves the old file whole.
    if (!w.saveToFile(path.c_str()))
        reportFailedSave(*this, path, errno);
}

int32_t GameData::loadReplay(int32_t levelId, bool ghostOnly)
{
    const std::string path = replayFilePath(levelId);
    if (path.empty())
        return kReplayCannotOpen;

    BinaryReader r(path.c_str());
    uint32_t version = 0;
    // Results other than these three, such as a version or check value that is not accepted, are
    // merged into kReplayBadFile.
    switch (openSaveFile(r, version))
    {
    case kSaveFileOk:
        break;
    case kSaveFileCannotOpen:
        return kReplayCannotOpen;
    case kSaveFileBadMagic:
        return kReplayBadMagic;
    default:
        return kReplayBadFile;
    }

    // The stored id decides, not the file name: the "latest" file has the same name whatever level
    // was run.
    if (static_cast<int32_t>(r.readU32()) != actual_luid)
        return kReplayOtherLevel;
    const uint32_t poseCount = r.readU32();
    const uint32_t finishTime = r.readU32();

    // Values are given in member order; the count starts at 0 and is filled in by readCount below.
    StoredKind<replay_sfx_frame> sounds{version >= kSoundsFromVersion,
                                        0,
                                        replay_sfx,
                                        kSfxCapacity,
                                        &replay_sfx_frames_count,
                                        kSoundFrameBytes};
    StoredKind<replay_dynamic_frame> props{version >= kMovingPropsFromVersion,
                                           0,
                                           replay_dynamic,
                                           kDynamicCapacity,
                                           &replay_dynamic_frames_count,
                                           kMovingPropFrameBytes};
    StoredKind<replay_pickup_frame> pickups{version >= kPickupsAndControlsFromVersion,
                                            0,
                                            replay_pickup,
                                            kPickupCapacity,
                                            &replay_pickup_frames_count,
                                            kPickupFrameBytes};
    StoredKind<replay_controls_frame> controls{version >= kPickupsAndControlsFromVersion,
                                               0,
                                               replay_controls,
                                               kControlsCapacity,
                                               &replay_controls_frames_count,
                                               kControlsFrameBytes};
    StoredKind<replay_particle_frame> particles{version >= kParticlesFromVersion,
                                                0,
                                                replay_particle,
                                                kParticleCapacity,
                                                &replay_particle_frames_count,
                                                kParticleFrameBytes};
    // Same order as the counts in saveReplay. An absent kind reads nothing, so in an older file
    // the first frame follows directly after the last count present.
    sounds.readCount(r);
    props.readCount(r);
    pickups.readCount(r);
    controls.readCount(r);
    particles.readCount(r);

    // Counts that claim more frames than the file holds are refused before
    // anything changes, so a damaged count can neither run the tables over
    // nor keep the reader busy for billions of frames.
    const int32_t payloadEnd = r.data.size - kSaveFileTrailerSize;
    // Has to come before the subtraction below, where a negative difference cast to u64 would look
    // like an enormous amount of room.
    if (r.position > payloadEnd)
        return kReplayBadFile;
    // The sum cannot overflow: even with all six counts at the u32 maximum it is about 2^32 * 262
    // bytes, far below 2^64.
    const uint64_t framesClaimed = uint64_t{poseCount} * kPoseFrameBytes + sounds.bytes() + props.bytes() +
                                   pickups.bytes() + controls.bytes() + particles.bytes();
    if (framesClaimed > static_cast<uint64_t>(payloadEnd - r.position))
        return kReplayBadFile;

    // Caps what is kept, not what is read: with 10003 stored poses, kept is 10000 and the last
    // three go to dropped in the loop.
    const int32_t kept = static_cast<int32_t>(std::min<uint32_t>(poseCount, kPositionCapacity));
    replay_ghost_position_frames_count = kept;
    // With ghostOnly the player's own recorded poses and their count stay, and only the ghost is
    // replaced.
    if (!ghostOnly)
        replay_position_frames_count = kept;
    ghost_replay_time = finishTimeToLoad(finishTime);

    replay_position_frame dropped{};
    for (uint32_t k = 0; k < poseCount; ++k)
    {
        if (k >= static_cast<uint32_t>(kPositionCapacity))
        {
            readPoseFrame(r, dropped);
            continue;
        }
        readPoseFrame(r, replay_ghost_position[k]);
        if (!ghostOnly)
        {
            // Copied member by member instead of as a whole frame, so the suspension poses in
            // replay_position keep what they held.
            replay_position[k].frame_time = replay_ghost_position[k].frame_time;
            for (const ReplayPoseMembers& pose : kReplayStoredPoses)
            {
                replay_position[k].*pose.pos = replay_ghost_position[k].*pose.pos;
                replay_position[k].*pose.angle = replay_ghost_position[k].*pose.angle;
            }
        }
    }
    // Follows the order of the writeFrames calls in saveReplay. These tables are filled whether or
    // not ghostOnly is set.
    sounds.readFrames(r);
    props.readFrames(r);
    pickups.readFrames(r);
    controls.readFrames(r);
    particles.readFrames(r);
    return kReplayLoaded;
}
