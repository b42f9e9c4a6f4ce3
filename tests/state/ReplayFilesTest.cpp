// Replay files: a recorded run saved and read back whole or as the ghost,
// the reader's error codes, the version gates and counts beyond the tables.

#include "state/ReplayFiles.h"

#include "ReplayTestBodies.h"
#include "state/BinaryStream.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/SaveFileFormat.h"
#include "support/GameStateTest.h"
#include "support/TempDataRoots.h"
#include "sys/DataFolders.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Proves that a run survives the trip through a replay file and that a bad file changes nothing in
// memory. The fixture steps a small Box2D world, records it into the game state's tables, saves
// them, swaps in a fresh state and loads the file back; Recording holds copies that outlast the
// swap. Files of old versions or with impossible counts are built by hand with writeReplayFile,
// and StoredPayload reads a saved file field by field without the loader. A load succeeds only if
// actual_luid agrees with the level id inside the file, so tests set it first.
class ReplayFiles : public support::GameStateTest
{
  protected:
    // The documents path comes from the engine block, and without that block saveReplay writes
    // nothing and loadReplay cannot open a file.
    void SetUp() override { createEngine(); }

    // A fresh game state, as after a restart of the program.
    void freshState() { g = &restart(); }

    b2Body* makeBody(float x, float y, float angle, b2BodyType type = b2_dynamicBody)
    {
        return makeReplayTestBody(world, x, y, angle, type);
    }

    // Half a second of a falling bike, rider and crate, recorded as the race
    // loop does, with sounds, a pickup and particles along the way.
    void recordShortRun()
    {
        // The bodies start apart, and the main body also spins, so positions and angles differ
        // from frame to frame and a frame restored to the wrong row would not compare equal.
        g->mainBody = makeBody(0.0f, 2.0f, 0.2f);
        g->frontWheelBody = makeBody(0.8f, 1.5f, 0.0f);
        g->backWheelBody = makeBody(-0.8f, 1.5f, 0.0f);
        g->mainBody->SetAngularVelocity(3.0f);
        // One moving prop puts one row in the dynamic table beside each pose frame, which is why
        // the whole-run test expects 8 of both.
        myElement* crate = new myElement();
        crate->dynamic = true;
        crate->bBody = makeBody(4.0f, 3.0f, 1.0f);
        crate->bBody->SetAngularVelocity(-2.0f);
        g->addElement(crate);

        for (int32_t t = 1; t <= 15; ++t)
        {
            world.Step(1.0f / 30.0f, 8, 3);
            // The rider is not simulated: its points are derived from the bike's position after
            // the step or from t, so they must be set before the frame is recorded below.
            g->driver_pos = {g->mainBody->GetPosition().x, g->mainBody->GetPosition().y + 0.5};
            g->head_pos = {g->driver_pos.x, g->driver_pos.y + 0.4};
            g->armb = {t * 0.1, 1.0};
            g->armm = {t * 0.1 + 0.2, 0.8};
            g->arme = {t * 0.1 + 0.4, 0.7};
            g->legb = {t * 0.1, 0.5};
            g->legm = {t * 0.1 + 0.3, 0.3};
            g->lege = {t * 0.1 + 0.3, 0.0};
            g->driver_angle = 0.01f * t;
            g->head_angle = -0.02f * t;
            g->driver_angle_arm_r_s1 = 0.1f;
            g->driver_angle_arm_r_s2 = 0.2f * t;
            g->driver_angle_leg_r_s1 = -0.3f;
            g->driver_angle_leg_r_s2 = 0.05f * t;
            // Poses are taken at t = 1 and at the even steps 2, 4, 6, 8, 10, 12 and 14, which
            // makes the 8 frames the tests count on. Controls are recorded at the same steps, with
            // the first flag giving way to the second from t = 8.
            if (t == 1 || t % 2 == 0)
            {
                g->addReplayFrame(t);
                g->addControlsReplayFrame(t, t < 8, t >= 8, t % 4 == 0, false, false);
            }
            // Sounds fall at t = 5, 10 and 15, and the flag is set for the middle one alone, so a
            // flag stored with the wrong row is noticed.
            if (t % 5 == 0)
                g->addSfxReplayFrame(t, t, 0.1f * t, t == 10);
            if (t == 7)
                g->addPickupReplayFrame(t, 42);
            // Particles come at t = 3, 6, 9, 12 and 15; the last argument alternates between 1 and
            // 0, so neighbouring rows differ in more than their time.
            if (t % 3 == 0)
                g->addParticleReplayFrame(t, {0.5f * t, 1, 2}, {0, 1, 0}, 1.5f, 2.5f, 0.25f, 0.75f, 3, t % 2);
        }
        // Level 12 must be set again in the state that loads the file. The fraction in the finish
        // time is there to show truncation: 45678.9 comes back as 45678.
        g->actual_luid = 12;
        g->race_finished_time = 45678.9f;
    }

    // The folder string already ends in a separator, so the file name is appended directly.
    std::string path(int32_t levelId) const { return roots.documents() + replayFileName(levelId); }

    // freshState points this at another game state, so a test must go through g again after a
    // restart and keep older rows as copies.
    GameData* g = &game();
    b2World world{b2Vec2(0.0f, -10.0f)};
};

// Copies of every recording table, to compare a state with.
struct Recording
{
    std::vector<replay_position_frame> poses;
    std::vector<replay_position_frame> ghost;
    std::vector<replay_sfx_frame> sounds;
    std::vector<replay_dynamic_frame> props;
    std::vector<replay_pickup_frame> pickups;
    std::vector<replay_controls_frame> controls;
    std::vector<replay_particle_frame> particles;
    int32_t ghostTime = 0;

    // Copies just the rows below each count, so the counts have to lie between zero and the
    // table's capacity when this is called. Rows past a count are leftovers and take no part in a
    // comparison.
    static Recording of(const GameData& g)
    {
        Recording r;
        r.poses.assign(g.replay_position.data(), g.replay_position.data() + g.replay_position_frames_count);
        r.ghost.assign(g.replay_ghost_position.data(),
                       g.replay_ghost_position.data() + g.replay_ghost_position_frames_count);
        r.sounds.assign(g.replay_sfx.data(), g.replay_sfx.data() + g.replay_sfx_frames_count);
        r.props.assign(g.replay_dynamic.data(), g.replay_dynamic.data() + g.replay_dynamic_frames_count);
        r.pickups.assign(g.replay_pickup.data(), g.replay_pickup.data() + g.replay_pickup_frames_count);
        r.controls.assign(g.replay_controls.data(),
                          g.replay_controls.data() + g.replay_controls_frames_count);
        r.particles.assign(g.replay_particle.data(),
                           g.replay_particle.data() + g.replay_particle_frames_count);
        r.ghostTime = g.ghost_replay_time;
        return r;
    }
};

void expectSameParticles(const std::vector<replay_particle_frame>& a,
                         const std::vector<replay_particle_frame>& b)
{
    // A size mismatch ends the helper here, since the loop indexes both vectors by the size of the
    // first. ASSERT leaves this function alone, not the test that called it.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].frame_time, b[i].frame_time) << i;
        EXPECT_EQ(a[i].position.x, b[i].position.x) << i;
        EXPECT_EQ(a[i].position.z, b[i].position.z) << i;
        EXPECT_EQ(a[i].direction.y, b[i].direction.y) << i;
        EXPECT_EQ(a[i].life, b[i].life) << i;
        EXPECT_EQ(a[i].speed, b[i].speed) << i;
        EXPECT_EQ(a[i].growth_speed, b[i].growth_speed) << i;
        EXPECT_EQ(a[i].size, b[i].size) << i;
        EXPECT_EQ(a[i].texture_id, b[i].texture_id) << i;
        EXPECT_EQ(a[i].type, b[i].type) << i;
    }
}

// Comparing the vectors checks the row counts as well as the rows. Floats are compared exactly,
// because a file stores them as they are and a round trip must not change a bit of their value.
void expectSameTables(const Recording& a, const Recording& b)
{
    EXPECT_EQ(a.poses, b.poses);
    EXPECT_EQ(a.ghost, b.ghost);
    EXPECT_EQ(a.sounds, b.sounds);
    EXPECT_EQ(a.props, b.props);
    EXPECT_EQ(a.pickups, b.pickups);
    EXPECT_EQ(a.controls, b.controls);
    expectSameParticles(a.particles, b.particles);
    EXPECT_EQ(a.ghostTime, b.ghostTime);
}

// Writes a replay file of any version by hand, for old and damaged files.
void writeReplayFile(const std::string& path, uint32_t version,
                     const std::function<void(BinaryWriter&)>& payload)
{
    // The header must come first and the closing call last, with the payload between them. The
    // result is a properly sealed file of the given version, so when the loader refuses it, the
    // cause is the version or the payload and not a check value.
    BinaryWriter w;
    beginSaveFile(w, version, 0x1234u);
    payload(w);
    endSaveFile(w);
    ASSERT_TRUE(w.saveToFile(path.c_str()));
}

// The counts of a version-37 payload, after its level id and before the frames.
struct StoredCounts
{
    uint32_t poses = 0, sounds = 0, props = 0, pickups = 0, controls = 0, particles = 0;
};

// Writes the eight 32-bit values that open a version-37 payload, 32 bytes in all. The finish time
// sits between the pose count and the other five counts, so the counts are not one unbroken run.
void writeLatestHead(BinaryWriter& w, uint32_t levelId, uint32_t finishTime, const StoredCounts& c)
{
    w.writeU32(levelId);
    w.writeU32(c.poses);
    w.writeU32(finishTime);
    for (uint32_t count : {c.sounds, c.props, c.pickups, c.controls, c.particles})
        w.writeU32(count);
}

// A stored pose frame whose 39 values run first, first + step, ...
void writePose(BinaryWriter& w, uint32_t time, float first, float step)
{
    // The time and 39 floats make 160 bytes. The floats are 13 poses of x, y and angle, so with
    // first 0 and step 1 the second pose holds 3, 4 and 5.
    w.writeU32(time);
    for (int i = 0; i < 39; ++i)
        w.writeFloat(first + step * static_cast<float>(i));
}

std::string readBytes(const std::string& path)
{
    return support::TempDataRoots::readFile(path);
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the bytes exact, and opening for writing empties an existing file, so a
    // shorter damaged copy carries no tail of the longer one.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

// The fifteen poses of a pose frame in record order, and the thirteen a file
// stores, in the order it stores them (the suspensions, 3 and 4, are left out).
struct PoseField
{
    const char* name;
    // Pointers to members let one loop set or read the same pose in whichever frame it is given;
    // the name serves the failure messages.
    ReplayVec2 replay_position_frame::*pos;
    float replay_position_frame::*angle;
};
// The index in this table gives each pose its own test values, so the order of the rows matters to
// the writer test as well as to the list of stored indices below.
const PoseField kPosesInRecordOrder[15] = {
    {"bike_body", &replay_position_frame::bike_body_pos, &replay_position_frame::bike_body_angle},
    {"bike_fwheel", &replay_position_frame::bike_fwheel_pos, &replay_position_frame::bike_fwheel_angle},
    {"bike_bwheel", &replay_position_frame::bike_bwheel_pos, &replay_position_frame::bike_bwheel_angle},
    {"bike_fsusp", &replay_position_frame::bike_fsusp_pos, &replay_position_frame::bike_fsusp_angle},
    {"bike_bsusp", &replay_position_frame::bike_bsusp_pos, &replay_position_frame::bike_bsusp_angle},
    {"driver_body", &replay_position_frame::driver_body_pos, &replay_position_frame::driver_body_angle},
    {"driver_head", &replay_position_frame::driver_head_pos, &replay_position_frame::driver_head_angle},
    {"driver_rarms1", &replay_position_frame::driver_rarms1_pos, &replay_position_frame::driver_rarms1_angle},
    {"driver_rarms2", &replay_position_frame::driver_rarms2_pos, &replay_position_frame::driver_rarms2_angle},
    {"driver_larms1", &replay_position_frame::driver_larms1_pos, &replay_position_frame::driver_larms1_angle},
    {"driver_larms2", &replay_position_frame::driver_larms2_pos, &replay_position_frame::driver_larms2_angle},
    {"driver_rlegs1", &replay_position_frame::driver_rlegs1_pos, &replay_position_frame::driver_rlegs1_angle},
    {"driver_rlegs2", &replay_position_frame::driver_rlegs2_pos, &replay_position_frame::driver_rlegs2_angle},
    {"driver_llegs1", &replay_position_frame::driver_llegs1_pos, &replay_position_frame::driver_llegs1_angle},
    {"driver_llegs2", &replay_position_frame::driver_llegs2_pos, &replay_position_frame::driver_llegs2_angle},
};
// The gap from 2 to 5 leaves out the suspensions, so driver_body, index 5 here, is the fourth pose
// in a file and begins at its tenth float.
const int kStoredPoseIndices[13] = {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// A written replay file opened past its header, to read the payload field by
// field as it is stored.
struct StoredPayload
{
    BinaryReader r;
    uint32_t version = 0;

    explicit StoredPayload(const std::string& path) : r(path.c_str()) {}
    // Must succeed before a field is read: it checks the file and leaves the reader at the first
    // payload value, the level id.
    bool open() { return openSaveFile(r, version) == kSaveFileOk; }
    // Goes through the reader instead of moving its position, because the decoding of later bytes
    // depends on how many were read before them.
    void skip(int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            r.readU8(); // one keystream step per byte
    }
};

TEST_F(ReplayFiles, ARunSavedAndLoadedWholeComesBackUnchanged)
{
    recordShortRun();
    ASSERT_EQ(g->replay_position_frames_count, 8);
    ASSERT_EQ(g->replay_dynamic_frames_count, 8);
    g->saveReplay(12);
    ASSERT_TRUE(std::filesystem::exists(path(12)));

    // The expected result is the recorded run with two changes: a whole load fills the ghost table
    // from the same frames as the live one, and it sets the ghost's time.
    Recording saved = Recording::of(*g);
    saved.ghost = saved.poses;
    saved.ghostTime = 45678; // the finish time is kept in whole milliseconds

    freshState();
    g->actual_luid = 12;
    EXPECT_EQ(g->loadReplay(12, false), kReplayLoaded);
    expectSameTables(Recording::of(*g), saved);

    // The loaded ghost plays back between the recorded poses.
    EXPECT_TRUE(g->isGhostForFrame(14));
    // Argument 2 asks for time 3, which was not recorded. It lies halfway between the frames at
    // times 2 and 4, rows 1 and 2 of the table, so the position must be their mean.
    replay_position_frame between = g->getReplayFrame(2);
    EXPECT_EQ(between.frame_time, 3);
    EXPECT_FLOAT_EQ(between.bike_body_pos.x,
                    (saved.poses[1].bike_body_pos.x + saved.poses[2].bike_body_pos.x) / 2);
}

TEST_F(ReplayFiles, GhostOnlyLoadKeepsTheLivePosesAndReplacesTheRest)
{
    recordShortRun();
    g->saveReplay(12);
    const Recording saved = Recording::of(*g);

    // Another run is being recorded when the ghost is read.
    freshState();
    g->actual_luid = 12;
    // Five rows with times 501 to 505 cannot be mistaken for the file's eight rows with times 1 to
    // 14, so both a replaced table and a partly overwritten one would show.
    for (int32_t t = 1; t <= 5; ++t)
        g->replay_position[t - 1].frame_time = 500 + t;
    g->replay_position_frames_count = 5;
    // Two live sounds stand against the file's own; unlike the poses, they must be gone after the
    // load, even though it is a ghost load.
    g->addSfxReplayFrame(501, 9, 1.0f, false);
    g->addSfxReplayFrame(502, 9, 1.0f, false);
    const std::vector<replay_position_frame> live(g->replay_position.data(), g->replay_position.data() + 5);

    EXPECT_EQ(g->loadReplay(12, true), kReplayLoaded);
    Recording loaded = Recording::of(*g);
    EXPECT_EQ(loaded.poses, live);
    EXPECT_EQ(loaded.ghost, saved.poses);
    EXPECT_EQ(loaded.sounds, saved.sounds);
    EXPECT_EQ(loaded.props, saved.props);
    EXPECT_EQ(loaded.pickups, saved.pickups);
    EXPECT_EQ(loaded.controls, saved.controls);
    expectSameParticles(loaded.particles, saved.particles);
}

TEST_F(ReplayFiles, NegativeLevelIdUsesTheLatestFile)
{
    EXPECT_EQ(replayFileName(0), "level_replay_0.dat");
    EXPECT_EQ(replayFileName(314), "level_replay_314.dat");
    EXPECT_EQ(replayFileName(-1), "level_replay_latest.dat");

    recordShortRun();
    g->saveReplay(-1);
    EXPECT_TRUE(std::filesystem::exists(roots.documents() + "level_replay_latest.dat"));
    freshState();
    g->actual_luid = 12;
    // The argument merely picks the file: -7 finds what was saved under -1, since negative ids
    // share one name. The level check still passes, as it goes by actual_luid, which is 12 in both
    // states.
    EXPECT_EQ(g->loadReplay(-7, false), kReplayLoaded);
    EXPECT_EQ(g->replay_position_frames_count, 8);
}

TEST_F(ReplayFiles, WithoutAnEngineBlockNothingIsWrittenOrRead)
{
    recordShortRun();
    g->saveReplay(12);
    const std::string before = readBytes(path(12));
    EngineContext::destroy();

    // Changes what a save would store, so that a file written in spite of the missing engine block
    // would differ from the bytes read before.
    g->race_finished_time = 1.0f;
    g->saveReplay(12);
    EXPECT_EQ(readBytes(path(12)), before);
    g->replay_ghost_position_frames_count = 0;
    EXPECT_EQ(g->loadReplay(12, false), kReplayCannotOpen);
    EXPECT_EQ(g->replay_ghost_position_frames_count, 0);
    EXPECT_EQ(replayFilePath(12), "");
}

TEST_F(ReplayFiles, EveryReaderErrorLeavesTheTablesAlone)
{
    recordShortRun();
    g->saveReplay(12);
    const std::string good = readBytes(path(12));
    ASSERT_GT(good.size(), 100u);

    // Bit 2 of the version byte turns 37 into the older 33, which only the
    // check values can reject.
    auto flipped = [&](size_t at)
    {
        std::string bytes = good;
        // Flips one bit at the given offset. Bytes 0 to 3 are the magic, 4 to 7 the version, 8 to
        // 11 the seed, and the last 16 are the trailer. The middle of this file falls in the pose
        // frames, which start at offset 44 and take 8 * 160 = 1280 bytes.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x04);
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::function<void()> make; // puts the file in place
        int32_t luid;
        int32_t expected;
    };
    const std::string file = path(12);
    // Each entry starts from the good bytes or writes a file of its own, so no case depends on the
    // damage done by the one before. The newer version is sealed correctly and is refused for its
    // number alone, while the last file is intact and fails on the level id.
    const Case cases[] = {
        {"missing file", [&] { std::filesystem::remove(file); }, 12, kReplayCannotOpen},
        {"wrong magic", [&] { writeBytes(file, flipped(2)); }, 12, kReplayBadMagic},
        {"empty file", [&] { writeBytes(file, ""); }, 12, kReplayBadMagic},
        {"newer version",
         [&] { writeReplayFile(file, kSaveFileVersion + 1, [](BinaryWriter& w) { w.writeU32(12); }); }, 12,
         kReplayBadFile},
        {"short file", [&] { writeBytes(file, good.substr(0, 20)); }, 12, kReplayBadFile},
        {"truncated file", [&] { writeBytes(file, good.substr(0, good.size() - 1)); }, 12, kReplayBadFile},
        {"version byte", [&] { writeBytes(file, flipped(4)); }, 12, kReplayBadFile},
        {"seed byte", [&] { writeBytes(file, flipped(9)); }, 12, kReplayBadFile},
        {"payload byte", [&] { writeBytes(file, flipped(good.size() / 2)); }, 12, kReplayBadFile},
        {"check value byte", [&] { writeBytes(file, flipped(good.size() - 3)); }, 12, kReplayBadFile},
        {"another level's file", [&] { writeBytes(file, good); }, 13, kReplayOtherLevel},
    };

    for (const Case& c : cases)
    {
        freshState();
        // The counts run from 1 to 7 and the ghost row has a time of its own, so a loader that
        // cleared, swapped or partly filled a table before finding the error would be caught by
        // the comparison.
        g->replay_ghost_position[0].frame_time = 777;
        g->replay_ghost_position_frames_count = 1;
        g->replay_position_frames_count = 2;
        g->replay_sfx_frames_count = 3;
        g->replay_dynamic_frames_count = 4;
        g->replay_pickup_frames_count = 5;
        g->replay_controls_frames_count = 6;
        g->replay_particle_frames_count = 7;
        g->ghost_replay_time = 0x7fffffff;
        // Taken before the load, for these counts cover rows that were not filled in and are
        // compared as they stand.
        const Recording before = Recording::of(*g);

        c.make();
        g->actual_luid = c.luid;
        EXPECT_EQ(g->loadReplay(12, false), c.expected) << c.name;
        expectSameTables(Recording::of(*g), before);
    }
}

// Old files hold fewer kinds of frames; the counts of the kinds they lack
// keep their values.
TEST_F(ReplayFiles, OlderVersionsLoadTheKindsTheyHold)
{
    struct Case
    {
        uint32_t version;
        int32_t sounds, props, pickups, controls, particles; // 9 means kept
    };
    // Each version adds to the one before: 13 brings sounds, 14 props, 15 pickups and controls
    // together, and 16 particles. A 1 is the count read from the file, a 9 the count set before
    // the load.
    const Case cases[] = {
        {12, 9, 9, 9, 9, 9}, {13, 1, 9, 9, 9, 9}, {14, 1, 1, 9, 9, 9},
        {15, 1, 1, 1, 1, 9}, {16, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        freshState();
        g->actual_luid = 5;
        // No file here holds nine rows, so a 9 after the load means the count was left alone,
        // whereas 0 would mean it was cleared.
        g->replay_sfx_frames_count = 9;
        g->replay_dynamic_frames_count = 9;
        g->replay_pickup_frames_count = 9;
        g->replay_controls_frames_count = 9;
        g->replay_particle_frames_count = 9;
        writeReplayFile(path(5), c.version,
                        [&](BinaryWriter& w)
                        {
                            const uint32_t v = c.version;
                            w.writeU32(5);    // level id
                            w.writeU32(1);    // pose frames
                            w.writeU32(3210); // finish time
                            // One entry per count in file order, giving the version that
                            // introduced it; 15 appears twice because pickups and controls arrived
                            // together. A version-14 file therefore gets two counts after the
                            // finish time.
                            for (uint32_t from : {13u, 14u, 15u, 15u, 16u})
                                if (v >= from)
                                    w.writeU32(1);
                            // The values run from 0 to 38, so each float names its own place in
                            // the frame.
                            writePose(w, 88, 0.0f, 1.0f);
                            if (v >= 13)
                            {
                                w.writeU32(21), w.writeU32(4), w.writeFloat(0.5f), w.writeU8(1);
                            }
                            if (v >= 14)
                            {
                                w.writeU32(22), w.writeU32(77), w.writeFloat(1), w.writeFloat(2),
                                    w.writeFloat(3);
                            }
                            if (v >= 15)
                            {
                                w.writeU32(23), w.writeU32(78);
                                w.writeU32(24), w.writeU8(1), w.writeU8(0), w.writeU8(1), w.writeU8(0),
                                    w.writeU8(0);
                            }
                            if (v >= 16)
                            {
                                w.writeU32(25);
                                // The ten floats are position, direction, life, speed, growth
                                // speed and size, so the size checked below is the last of them,
                                // 9.
                                for (int i = 0; i < 10; ++i)
                                    w.writeFloat(static_cast<float>(i));
                                w.writeU32(6), w.writeU32(2);
                            }
                        });

        ASSERT_EQ(g->loadReplay(5, false), kReplayLoaded) << c.version;
        EXPECT_EQ(g->replay_position_frames_count, 1);
        EXPECT_EQ(g->replay_ghost_position[0].frame_time, 88);
        // The front wheel is the second stored pose, and its angle is value 3 + 2 = 5. The last
        // pose, the thirteenth, ends with value 38.
        EXPECT_FLOAT_EQ(g->replay_ghost_position[0].bike_fwheel_angle, 5.0f);
        EXPECT_FLOAT_EQ(g->replay_position[0].driver_llegs2_angle, 38.0f);
        // Every stored value lands in its pose, in file order.
        float value = 0.0f;
        for (int pose : kStoredPoseIndices)
        {
            const PoseField& p = kPosesInRecordOrder[pose];
            // Both tables are checked because a whole load puts each frame in the ghost table and
            // in the live one.
            for (const replay_position_frame* f : {&g->replay_ghost_position[0], &g->replay_position[0]})
            {
                EXPECT_FLOAT_EQ((f->*p.pos).x, value) << p.name;
                EXPECT_FLOAT_EQ((f->*p.pos).y, value + 1) << p.name;
                EXPECT_FLOAT_EQ(f->*p.angle, value + 2) << p.name;
            }
            value += 3;
        }
        EXPECT_EQ(g->ghost_replay_time, 3210);
        EXPECT_EQ(g->replay_sfx_frames_count, c.sounds) << c.version;
        EXPECT_EQ(g->replay_dynamic_frames_count, c.props) << c.version;
        EXPECT_EQ(g->replay_pickup_frames_count, c.pickups) << c.version;
        EXPECT_EQ(g->replay_controls_frames_count, c.controls) << c.version;
        EXPECT_EQ(g->replay_particle_frames_count, c.particles) << c.version;
        if (c.version >= 16)
        {
            EXPECT_EQ(g->replay_sfx[0], (replay_sfx_frame{21, 4, 0.5f, true}));
            EXPECT_EQ(g->replay_dynamic[0], (replay_dynamic_frame{22, 77, {1, 2}, 3}));
            EXPECT_EQ(g->replay_pickup[0], (replay_pickup_frame{23, 78}));
            EXPECT_EQ(g->replay_controls[0], (replay_controls_frame{24, true, false, true, false, false}));
            EXPECT_EQ(g->replay_particle[0].frame_time, 25);
            EXPECT_FLOAT_EQ(g->replay_particle[0].size, 9.0f);
            EXPECT_EQ(g->replay_particle[0].texture_id, 6);
            EXPECT_EQ(g->replay_particle[0].type, 2);
        }
    }
}

TEST_F(ReplayFiles, FramesBeyondTheTablesAreReadAndDropped)
{
    g->actual_luid = 3;
    writeReplayFile(path(3), kSaveFileVersion,
                    [](BinaryWriter& w)
                    {
                        // The counts exceed the capacities by 2000 poses and 3 sounds, and the
                        // file really holds that many frames. The single prop comes after both
                        // surpluses, so it reads correctly only if the dropped frames were
                        // consumed in full.
                        writeLatestHead(w, 3, 100, {.poses = 12000, .sounds = 5003, .props = 1});
                        // A step of 0 gives all 39 values of frame k the number k, so checking one
                        // field of row 9999 is enough to tell which frame landed there.
                        for (uint32_t k = 0; k < 12000; ++k)
                            writePose(w, k, static_cast<float>(k), 0.0f);
                        for (uint32_t k = 0; k < 5003; ++k)
                            w.writeU32(k), w.writeU32(1), w.writeFloat(1.0f), w.writeU8(0);
                        w.writeU32(40), w.writeU32(41), w.writeFloat(1), w.writeFloat(2), w.writeFloat(3);
                    });

    ASSERT_EQ(g->loadReplay(3, false), kReplayLoaded);
    EXPECT_EQ(g->replay_position_frames_count, ReplayTables::kPositionCapacity);
    EXPECT_EQ(g->replay_ghost_position_frames_count, ReplayTables::kPositionCapacity);
    EXPECT_EQ(g->replay_ghost_position[9999].frame_time, 9999);
    EXPECT_FLOAT_EQ(g->replay_position[9999].driver_head_angle, 9999.0f);
    EXPECT_EQ(g->replay_sfx_frames_count, ReplayTables::kSfxCapacity);
    EXPECT_EQ(g->replay_sfx[4999].frame_time, 4999);
    // The frames after the dropped ones are still read in step.
    EXPECT_EQ(g->replay_dynamic_frames_count, 1);
    EXPECT_EQ(g->replay_dynamic[0], (replay_dynamic_frame{40, 41, {1, 2}, 3}));
}

TEST_F(ReplayFiles, CountsBeyondWhatTheFileHoldsAreRefused)
{
    struct Case
    {
        const char* name;
        uint32_t poses, sounds, particles;
    };
    // The huge counts test the size arithmetic too: 0x80000000 particles of 52 bytes are 26 *
    // 2^32, which would wrap to 0 in 32 bits and seem to fit. The third case claims two poses, 320
    // bytes, where the file holds 160.
    const Case cases[] = {
        {"pose count", 0xffffffffu, 0, 0},
        {"sound count", 1, 0x7fffffffu, 0},
        {"one frame too many", 2, 0, 0},
        {"particle count", 1, 0, 0x80000000u},
    };
    for (const Case& c : cases)
    {
        freshState();
        g->actual_luid = 3;
        // Counts that match no claim in the files show whether the loader touched the tables
        // before it had checked the sizes.
        g->replay_position_frames_count = 2;
        g->replay_sfx_frames_count = 2;
        g->replay_ghost_position_frames_count = 2;
        writeReplayFile(path(3), kSaveFileVersion,
                        [&](BinaryWriter& w)
                        {
                            writeLatestHead(w, 3, 100,
                                            {.poses = c.poses, .sounds = c.sounds, .particles = c.particles});
                            writePose(w, 1, 1.0f, 0.0f); // the one pose frame the file really holds
                        });
        EXPECT_EQ(g->loadReplay(3, false), kReplayBadFile) << c.name;
        EXPECT_EQ(g->replay_position_frames_count, 2) << c.name;
        EXPECT_EQ(g->replay_ghost_position_frames_count, 2) << c.name;
        EXPECT_EQ(g->replay_sfx_frames_count, 2) << c.name;
        // The file says 100, so 0 shows that the finish time too is taken over only once the
        // counts have been accepted.
        EXPECT_EQ(g->ghost_replay_time, 0) << c.name;
    }
}

TEST_F(ReplayFiles, TheWriterStoresEveryFieldInItsPlace)
{
    g->actual_luid = 9;
    g->race_finished_time = 1234.5f;
    replay_position_frame& pose = g->replay_position[0];
    pose.frame_time = 11;
    for (int j = 0; j < 15; ++j)
    {
        // Pose j gets 10j + 1, 10j + 2 and 10j + 3, so a value tells both its pose and its part.
        // The suspensions hold 31 to 33 and 41 to 43, numbers that must not turn up in the file.
        pose.*kPosesInRecordOrder[j].pos = {10.0f * j + 1, 10.0f * j + 2};
        pose.*kPosesInRecordOrder[j].angle = 10.0f * j + 3;
    }
    g->replay_position_frames_count = 1;
    // Each kind has a count of its own, so that no two can trade places unseen.
    g->replay_sfx[0] = {21, 4, 0.5f, true};
    // Larger than the one row filled in above; the further rows are written as they are and
    // skipped over when the file is read back.
    g->replay_sfx_frames_count = 2;
    g->replay_dynamic[0] = {23, 77, {1.0f, 2.0f}, 3.0f};
    g->replay_dynamic_frames_count = 3;
    g->replay_pickup[0] = {24, 78};
    g->replay_pickup_frames_count = 4;
    g->replay_controls[0] = {25, true, false, true, false, true};
    g->replay_controls_frames_count = 5;
    g->replay_particle[0] = {26, {1, 2, 3}, {4, 5, 6}, 7, 8, 9, 10, 11, 12};
    g->replay_particle_frames_count = 6;
    g->saveReplay(9);

    const std::string bytes = readBytes(path(9));
    // The version is stored low byte first, 0x25 being 37. The explicit length of 8 is needed
    // because the string would otherwise end at the first zero byte.
    EXPECT_EQ(bytes.substr(0, 8), std::string("ZORS\x25\0\0\0", 8));
    StoredPayload p(path(9));
    ASSERT_TRUE(p.open());
    BinaryReader& r = p.r;
    // Level id, pose count, finish time with 1234.5 cut to 1234, then the counts of sounds, props,
    // pickups, controls and particles.
    const uint32_t expectedHead[8] = {9, 1, 1234, 2, 3, 4, 5, 6};
    for (uint32_t expected : expectedHead)
        EXPECT_EQ(r.readU32(), expected);

    EXPECT_EQ(r.readU32(), 11u);
    for (int j : kStoredPoseIndices)
    {
        EXPECT_EQ(r.readFloat(), 10.0f * j + 1) << kPosesInRecordOrder[j].name;
        EXPECT_EQ(r.readFloat(), 10.0f * j + 2) << kPosesInRecordOrder[j].name;
        EXPECT_EQ(r.readFloat(), 10.0f * j + 3) << kPosesInRecordOrder[j].name;
    }

    EXPECT_EQ(r.readU32(), 21u);
    EXPECT_EQ(r.readU32(), 4u);
    EXPECT_EQ(r.readFloat(), 0.5f);
    EXPECT_EQ(r.readU8(), 1);
    // One of the two sounds has been read; the other takes 4 + 4 + 4 + 1 = 13 bytes. The skips
    // below follow the same pattern, the count less one times the size of a row.
    p.skip(1 * 13);

    EXPECT_EQ(r.readU32(), 23u);
    EXPECT_EQ(r.readU32(), 77u);
    for (float expected : {1.0f, 2.0f, 3.0f})
        EXPECT_EQ(r.readFloat(), expected);
    p.skip(2 * 20);

    EXPECT_EQ(r.readU32(), 24u);
    EXPECT_EQ(r.readU32(), 78u);
    p.skip(3 * 8);

    EXPECT_EQ(r.readU32(), 25u);
    for (uint8_t expected : {1, 0, 1, 0, 1})
        EXPECT_EQ(r.readU8(), expected);
    p.skip(4 * 9);

    EXPECT_EQ(r.readU32(), 26u);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(r.readFloat(), static_cast<float>(i));
    EXPECT_EQ(r.readU32(), 11u);
    EXPECT_EQ(r.readU32(), 12u);
    // A particle row is its time, ten floats and two 32-bit ids, 4 + 40 + 8 = 52 bytes.
    p.skip(5 * 52);

    // The reader must now stand exactly at the trailer, which proves that the writer stored
    // nothing beyond the fields and rows counted here.
    EXPECT_EQ(r.position, static_cast<int32_t>(bytes.size()) - kSaveFileTrailerSize);
}

// The finish time is stored as whole milliseconds; one beyond the int32 range
// reads back as no ghost time rather than as a negative one.
TEST_F(ReplayFiles, FinishTimeIsStoredTruncatedAndReadWithinRange)
{
    struct Case
    {
        float finished;
        uint32_t stored;
        int32_t loaded;
    };
    // In C++ converting NaN or an out-of-range float to an integer is undefined, so the writer has
    // to settle these cases first. 3.0e9 fits an unsigned 32-bit value but not int32, and loads as
    // 0x7fffffff; 1.0e10 fits neither and is stored as the largest unsigned value.
    const Case cases[] = {
        {45678.9f, 45678u, 45678},
        {0.99f, 0u, 0},
        {-5.0f, 0u, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0u, 0},
        {3.0e9f, 3000000000u, 0x7fffffff},
        {1.0e10f, 0xffffffffu, 0x7fffffff},
    };
    for (const Case& c : cases)
    {
        freshState();
        g->actual_luid = 6;
        g->race_finished_time = c.finished;
        g->saveReplay(6);

        StoredPayload p(path(6));
        ASSERT_TRUE(p.open());
        p.skip(8); // level id, pose count
        EXPECT_EQ(p.r.readU32(), c.stored) << c.finished;

        // A ghost-only load is enough, since it sets the ghost's time as well.
        EXPECT_EQ(g->loadReplay(6, true), kReplayLoaded);
        EXPECT_EQ(g->ghost_replay_time, c.loaded) << c.finished;
    }
}

TEST_F(ReplayFiles, SavingCapsTheCountsAndReplacesTheFileWhole)
{
    g->actual_luid = 4;
    // Saving also corrects the counts in the game state itself: the surplus is cut to the capacity
    // and the negative count becomes 0.
    g->replay_position_frames_count = 10005;
    g->replay_sfx_frames_count = 5001;
    g->replay_pickup_frames_count = -3;
    g->saveReplay(4);
    EXPECT_EQ(g->replay_position_frames_count, ReplayTables::kPositionCapacity);
    EXPECT_EQ(g->replay_sfx_frames_count, ReplayTables::kSfxCapacity);
    EXPECT_EQ(g->replay_pickup_frames_count, 0);
    const auto bigSize = std::filesystem::file_size(path(4));
    // Header, the eight head values, 10000 poses, 5000 sounds and the trailer add up to 1665060
    // bytes.
    EXPECT_EQ(bigSize, 12u + 32u + 10000u * 160u + 5000u * 13u + 16u);

    // A smaller save replaces the file, leaving nothing else in the folder.
    g->replay_position_frames_count = 1;
    g->replay_sfx_frames_count = 0;
    g->saveReplay(4);
    // One pose leaves 220 bytes, so none of the larger file remains behind it.
    EXPECT_EQ(std::filesystem::file_size(path(4)), 12u + 32u + 160u + 16u);
    // Counting the regular files would also reveal a temporary file left over from saving.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(roots.documents()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// A documents folder too long for the engine block is no folder: replays are
// then neither written nor read as bare names in the working folder.
TEST_F(ReplayFiles, WithoutADocumentsFolderNothingLandsInTheWorkingFolder)
{
    recordShortRun();
    g->saveReplay(12);
    const std::string saved = readBytes(path(12));
    ASSERT_FALSE(saved.empty());

    setenv("ZANDREL_DOCUMENTS", ("/" + std::string(600, 'd')).c_str(), 1);
    // The folders must be looked up again after the variable changes, because the engine block
    // still holds the path it was given earlier.
    EngineContext::instance()->useDataFolders(sys::dataFolders());
    ASSERT_STREQ(EngineContext::instance()->documentsPath.c_str(), "");

    // The working folder belongs to the whole process, so it is remembered here and put back
    // before the checks. No ASSERT stands in between, as one that failed would return and leave
    // later tests in the wrong folder.
    const std::filesystem::path before = std::filesystem::current_path();
    const std::string working = roots.documents() + "working/";
    std::filesystem::create_directories(working);
    std::filesystem::current_path(working);
    g->saveReplay(13);
    const bool wroteBareName = std::filesystem::exists("level_replay_13.dat");
    // Puts an intact replay where a bare file name would find it, so a loader that fell back to
    // the working folder would succeed instead of reporting that it cannot open the file. The save
    // above uses id 13 to keep the two files apart.
    support::TempDataRoots::writeFile(working, "level_replay_12.dat", saved);
    g->replay_ghost_position_frames_count = 0;
    const int32_t loaded = g->loadReplay(12, true);
    std::filesystem::current_path(before);

    EXPECT_FALSE(wroteBareName);
    EXPECT_EQ(loaded, kReplayCannotOpen);
    EXPECT_EQ(g->replay_ghost_position_frames_count, 0);
    EXPECT_EQ(replayFilePath(12), "");
}

} // namespace
