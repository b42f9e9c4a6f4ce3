// The replay tables on their own: the ghost pose lookup with its blending,
// moving-prop lookups, the per-frame lookups and the capacity caps.

#include "state/Replay.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{

// A ghost frame whose every stored pose is offset from the bike's.
replay_position_frame ghostFrame(int32_t time, float x, float y, float angle)
{
    // Starts from the type's own defaults, so only the time and the poses listed in
    // kReplayStoredPoses are set on purpose.
    replay_position_frame f{};
    f.frame_time = time;
    int i = 0;
    // Pose number i is stored at (x + i, y - i), so a lookup that mixes up two poses gives a wrong
    // position. For ghostFrame(2, 10, 20, 20) the third pose sits at (12, 18). The angle is the
    // same in every pose, so swapped angle members would not show.
    for (const ReplayPoseMembers& pose : kReplayStoredPoses)
    {
        f.*pose.pos = {x + i, y - i};
        f.*pose.angle = angle;
        ++i;
    }
    return f;
}

class ReplayLookup : public ::testing::Test
{
  protected:
    // GoogleTest builds a new fixture for each test, so each one begins with fresh tables. They
    // live on the heap because the tables are arrays of fixed capacity held inside the object.
    std::unique_ptr<ReplayTables> r = std::make_unique<ReplayTables>();

    // Fills the ghost table from slot 0 and then sets the count, so a second call replaces the
    // first. Slots past the new count keep their old frames, and nothing checks the list against
    // the table's capacity.
    void setGhost(std::initializer_list<replay_position_frame> frames)
    {
        int32_t n = 0;
        for (const replay_position_frame& f : frames)
            r->replay_ghost_position[n++] = f;
        r->replay_ghost_position_frames_count = n;
    }

    // Appends straight to the table without the recorder. There is no capacity check here, and the
    // tests add their records in rising time order, with the props interleaved as a recording
    // would leave them.
    void addDynamic(int32_t t, int32_t uid, float x, float y, float angle)
    {
        r->replay_dynamic[r->replay_dynamic_frames_count++] = {t, uid, {x, y}, angle};
    }
};

TEST_F(ReplayLookup, GhostBlendsBetweenFramesAndHoldsItsLastFrame)
{
    setGhost({ghostFrame(1, 0, 0, 10), ghostFrame(2, 10, 20, 20), ghostFrame(4, 30, 40, 40)});

    // Frame 3 lies halfway between the frames at 2 and 4.
    replay_position_frame mid = r->getReplayFrame(2);
    // The lookup answers for the frame after its argument: 2 asks for frame 3. The first pose
    // blends from (10, 20) at frame 2 to (30, 40) at frame 4, so it lands on (20, 30) with angle
    // 30.
    EXPECT_EQ(mid.frame_time, 3);
    int i = 0;
    for (const ReplayPoseMembers& pose : kReplayStoredPoses)
    {
        // The offset i is the same in both frames, so it passes through the blend unchanged.
        EXPECT_FLOAT_EQ((mid.*pose.pos).x, 20.0f + i) << "pose " << i;
        EXPECT_FLOAT_EQ((mid.*pose.pos).y, 30.0f - i) << "pose " << i;
        EXPECT_FLOAT_EQ(mid.*pose.angle, 30.0f) << "pose " << i;
        ++i;
    }

    // On a frame itself the blend lands exactly on it.
    replay_position_frame on = r->getReplayFrame(1);
    EXPECT_EQ(on.frame_time, 2);
    EXPECT_FLOAT_EQ(on.bike_body_pos.x, 10.0f);
    EXPECT_FLOAT_EQ(on.driver_llegs2_angle, 20.0f);

    // At and past the last frame the ghost stays on its last pose.
    for (int32_t t : {4, 5, 1000})
    {
        // Argument 4 already asks for frame 5, one past the end. The result carries the last
        // frame's own time, 4, and not the time asked for.
        replay_position_frame held = r->getReplayFrame(t);
        EXPECT_EQ(held.frame_time, 4) << "t " << t;
        EXPECT_FLOAT_EQ(held.bike_body_pos.x, 30.0f) << "t " << t;
        EXPECT_FLOAT_EQ(held.driver_head_angle, 40.0f) << "t " << t;
    }

    // This check compares the argument itself with the last frame's time, without the step ahead.
    // It is what tells that the ghost's run is over, since getReplayFrame(5) still returns a pose.
    EXPECT_TRUE(r->isGhostForFrame(4));
    EXPECT_FALSE(r->isGhostForFrame(5));
}

// Ghost angles are in degrees. A difference of more than half a turn is shortened by a full turn
// before blending, and the result is not brought back into a fixed range, so both 180 and -180 can
// come out.
TEST_F(ReplayLookup, GhostAnglesTakeTheShortWayRound)
{
    struct Case
    {
        float from, to, expected;
    };
    // First row: -170 - 170 = -340, which becomes +20 after adding a full turn; half of that on
    // top of 170 gives 180. Last row: the difference is exactly 180 and stays as it is, so the
    // middle is 180, where folding it would give 0.
    const Case cases[] = {
        {170.0f, -170.0f, 180.0f}, // through 180, not through 0
        {-170.0f, 170.0f, -180.0f},
        {10.0f, -10.0f, 0.0f},
        {90.0f, 270.0f, 180.0f}, // exactly half a turn is not folded
    };
    for (const Case& c : cases)
    {
        // Argument 0 asks for frame 1, halfway between the frames at 0 and 2. The frame at 10
        // takes no part in the blend.
        setGhost({ghostFrame(0, 0, 0, c.from), ghostFrame(2, 0, 0, c.to), ghostFrame(10, 0, 0, 0)});
        EXPECT_FLOAT_EQ(r->getReplayFrame(0).bike_body_angle, c.expected) << c.from << " -> " << c.to;
    }
}

TEST_F(ReplayLookup, GhostWithoutTwoFramesOrOutsideItsFramesIsEmpty)
{
    // An empty result is marked by a frame_time of -1, which is what callers have to test for.
    EXPECT_FALSE(r->isGhostForFrame(0));
    EXPECT_EQ(r->getReplayFrame(0).frame_time, -1);

    // One frame is still no ghost. Even past its time, with argument 9, its pose is not held the
    // way the last of several frames is.
    setGhost({ghostFrame(5, 1, 1, 1)});
    EXPECT_FALSE(r->isGhostForFrame(0));
    EXPECT_EQ(r->getReplayFrame(0).frame_time, -1);
    EXPECT_EQ(r->getReplayFrame(9).frame_time, -1);

    // Before the first frame nothing brackets the lookup.
    setGhost({ghostFrame(5, 1, 1, 1), ghostFrame(7, 2, 2, 2)});
    // True here only means that the ghost has not ended yet. The lookup can still come back empty,
    // as the next lines show, so one check does not replace the other.
    EXPECT_TRUE(r->isGhostForFrame(0));
    replay_position_frame before = r->getReplayFrame(2);
    EXPECT_EQ(before.frame_time, -1);
    EXPECT_FLOAT_EQ(before.bike_body_pos.x, 0.0f);

    // A count beyond the table is never trusted.
    r->replay_ghost_position_frames_count = ReplayTables::kPositionCapacity + 1;
    // The two frames are still in their slots, but both calls answer as they do for an empty
    // table. Walking that many frames would read past the array.
    EXPECT_FALSE(r->isGhostForFrame(0));
    EXPECT_EQ(r->getReplayFrame(5).frame_time, -1);
}

TEST_F(ReplayLookup, GhostAfterACheckpointRestartUsesTheLaterFrames)
{
    // Times fall back from 20 to 10 after a restart; frame 12 lies in both
    // runs and the later one wins.
    setGhost({ghostFrame(10, 0, 0, 0), ghostFrame(20, 100, 0, 0), ghostFrame(10, 500, 0, 0),
              ghostFrame(14, 900, 0, 0), ghostFrame(30, 0, 0, 0)});
    // Argument 11 asks for frame 12. The first run would give 20 there (two tenths of the way to
    // 100); the second gives 500 + 400 * 2/4 = 700.
    replay_position_frame later = r->getReplayFrame(11);
    EXPECT_EQ(later.frame_time, 12);
    EXPECT_FLOAT_EQ(later.bike_body_pos.x, 700.0f);
}

TEST_F(ReplayLookup, GhostFramesAtTheSameTimeGiveTheLaterFrame)
{
    // Argument 13 asks for frame 14, which two frames share. The blend from 10 would end on 900,
    // but the later frame's 950 is wanted. The two frames at 14 have no time between them, so a
    // plain blend of that pair would divide by zero.
    setGhost({ghostFrame(10, 0, 0, 0), ghostFrame(14, 900, 0, 50), ghostFrame(14, 950, 0, 60)});
    replay_position_frame same = r->getReplayFrame(13);
    EXPECT_EQ(same.frame_time, 14);
    EXPECT_FLOAT_EQ(same.bike_body_pos.x, 950.0f);
    EXPECT_FLOAT_EQ(same.driver_body_angle, 60.0f);
}

// Frame times from a file can lie as far apart as the int32 range allows; the
// blend still lands between the two frames.
TEST_F(ReplayLookup, FramesFarApartInTimeStillBlend)
{
    // The two times are 2^32 - 2 apart, which does not fit in an int32, so the span has to be
    // worked out in a wider type. The last time stops one short of the maximum to leave room for
    // last + 1 below.
    const int32_t first = std::numeric_limits<int32_t>::min();
    const int32_t last = std::numeric_limits<int32_t>::max() - 1;
    setGhost({ghostFrame(first, 0, 0, 0), ghostFrame(last, 100, 0, 0)});
    // Argument -1 asks for frame 0, which lies almost exactly in the middle of the range, hence 50
    // within a small tolerance.
    replay_position_frame ghost = r->getReplayFrame(-1);
    EXPECT_EQ(ghost.frame_time, 0);
    EXPECT_NEAR(ghost.bike_body_pos.x, 50.0f, 1e-3f);

    addDynamic(first, 7, 0.0f, 0.0f, 0.0f);
    addDynamic(last, 7, 100.0f, 0.0f, 0.0f);
    // This record of another prop only closes the table. The table's last record is never used as
    // the frame to blend towards, so without it prop 7 would have no second frame.
    addDynamic(last + 1, 8, 0.0f, 0.0f, 0.0f);
    replay_dynamic_frame prop = r->getDynamicReplayFrame(-1, 7);
    EXPECT_EQ(prop.frame_time, 0);
    EXPECT_NEAR(prop.position.x, 50.0f, 1e-3f);
}

TEST_F(ReplayLookup, MovingPropBlendsWithinItsOwnFrames)
{
    // Prop angles are in radians, unlike the ghost's degrees. The records of props 7 and 8
    // alternate, so the lookup has to skip the other prop's records on both sides of the time
    // asked for.
    addDynamic(2, 7, 0.0f, 0.0f, 3.1f);
    addDynamic(2, 8, 50.0f, 50.0f, 0.0f);
    addDynamic(4, 7, 2.0f, 4.0f, -3.1f);
    addDynamic(4, 8, 60.0f, 60.0f, 1.0f);
    addDynamic(6, 7, 4.0f, 8.0f, -3.1f);
    addDynamic(6, 8, 70.0f, 70.0f, 2.0f);

    // Frame 3 for prop 7: halfway from 3.1 to -3.1 rad, through pi.
    replay_dynamic_frame f = r->getDynamicReplayFrame(2, 7);
    EXPECT_EQ(f.frame_time, 3);
    // Prop 7 goes from (0, 0) to (2, 4) between frames 2 and 4, so frame 3 is (1, 2). Its angle
    // difference of -6.2 becomes about 0.083 after adding 2 pi, and half of that on top of 3.1 is
    // pi.
    EXPECT_FLOAT_EQ(f.position.x, 1.0f);
    EXPECT_FLOAT_EQ(f.position.y, 2.0f);
    EXPECT_NEAR(f.angle, 3.14159265f, 1e-5f);

    replay_dynamic_frame other = r->getDynamicReplayFrame(2, 8);
    EXPECT_EQ(other.frame_time, 3);
    EXPECT_FLOAT_EQ(other.position.x, 55.0f);
    EXPECT_FLOAT_EQ(other.angle, 0.5f);

    // The table's last frame is never a "next" frame, an unknown prop has no
    // frames, and nothing lies at or past the last recorded time.
    EXPECT_EQ(r->getDynamicReplayFrame(3, 8).frame_time, -1);
    // The check above asks for frame 4, where prop 8 does have a record, but the one after it is
    // the table's last, so the result is empty.
    EXPECT_EQ(r->getDynamicReplayFrame(2, 9).frame_time, -1);
    EXPECT_EQ(r->getDynamicReplayFrame(6, 7).frame_time, -1);
    // Before the prop's first frame there is nothing to blend from.
    EXPECT_EQ(r->getDynamicReplayFrame(0, 7).frame_time, -1);
}

TEST_F(ReplayLookup, PerFrameLookupsCountAndPickInTableOrder)
{
    // The times are out of order on purpose: a second record for 40 follows the one for 41. A scan
    // that stopped at the first later time would miss it.
    r->addSfxReplayFrame(39, 1, 0.5f, false);
    r->addSfxReplayFrame(40, 2, 0.6f, true);
    r->addSfxReplayFrame(41, 3, 0.7f, false);
    r->addSfxReplayFrame(40, 4, 0.8f, false);

    EXPECT_EQ(r->getSfxReplayFrameCount(40), 2);
    // These lookups take the frame itself, not the one before it. The index counts only the
    // records of that frame, so index 1 skips the record for 41 and finds sound 4.
    EXPECT_EQ(r->getSfxReplayFrame(40, 0).sfx_id, 2);
    EXPECT_TRUE(r->getSfxReplayFrame(40, 0).sfx_loop);
    replay_sfx_frame second = r->getSfxReplayFrame(40, 1);
    EXPECT_EQ(second.frame_time, 40);
    EXPECT_EQ(second.sfx_id, 4);
    EXPECT_FLOAT_EQ(second.sfx_volume, 0.8f);

    // Frame 40 has two records, so index 2 is past the end and gives an empty record: time -1 and
    // the other fields zero.
    replay_sfx_frame none = r->getSfxReplayFrame(40, 2);
    EXPECT_EQ(none.frame_time, -1);
    EXPECT_EQ(none.sfx_id, 0);
    EXPECT_FLOAT_EQ(none.sfx_volume, 0.0f);

    r->addPickupReplayFrame(7, 1234);
    r->addControlsReplayFrame(7, true, false, true, false, false);
    // Position and direction differ in every component, so swapping them would be noticed below.
    r->addParticleReplayFrame(7, {1, 2, 3}, {4, 5, 6}, 0.5f, 2.0f, 0.1f, 0.3f, 9, 2);
    EXPECT_EQ(r->getPickupReplayFrameCount(7), 1);
    EXPECT_EQ(r->getPickupReplayFrame(7, 0).prop_id, 1234);
    EXPECT_EQ(r->getPickupReplayFrame(8, 0).frame_time, -1);
    EXPECT_EQ(r->getControlsReplayFrameCount(7), 1);
    replay_controls_frame c = r->getControlsReplayFrame(7, 0);
    EXPECT_TRUE(c.acc_down && c.left_down);
    EXPECT_FALSE(c.brake_down || c.right_down || c.reset_game);
    EXPECT_EQ(r->getParticleReplayFrameCount(7), 1);
    replay_particle_frame p = r->getParticleReplayFrame(7, 0);
    EXPECT_FLOAT_EQ(p.position.z, 3.0f);
    EXPECT_FLOAT_EQ(p.direction.x, 4.0f);
    EXPECT_FLOAT_EQ(p.growth_speed, 0.1f);
    EXPECT_EQ(p.texture_id, 9);
    EXPECT_EQ(p.type, 2);
}

TEST_F(ReplayLookup, FullTablesDropFurtherRecords)
{
    // The one record too many carries time 3 while all the others carry 1. It can then be shown to
    // be missing, rather than to have overwritten an earlier record.
    for (int32_t i = 0; i < ReplayTables::kSfxCapacity + 1; ++i)
        r->addSfxReplayFrame(i == ReplayTables::kSfxCapacity ? 3 : 1, 0, 1.0f, false);
    EXPECT_EQ(r->replay_sfx_frames_count, ReplayTables::kSfxCapacity);
    EXPECT_EQ(r->getSfxReplayFrameCount(3), 0);
    EXPECT_EQ(r->getSfxReplayFrameCount(1), ReplayTables::kSfxCapacity);

    // One row per remaining table. The count is a pointer into the fixture's tables, so it is read
    // after the adds, and the lambdas capture nothing, so they convert to a plain function
    // pointer.
    struct Table
    {
        const char* name;
        int32_t capacity;
        const int32_t* count;
        void (*add)(ReplayTables&);
    };
    const Table tables[] = {
        {"pickups", ReplayTables::kPickupCapacity, &r->replay_pickup_frames_count,
         [](ReplayTables& t) { t.addPickupReplayFrame(1, 2); }},
        {"controls", ReplayTables::kControlsCapacity, &r->replay_controls_frames_count,
         [](ReplayTables& t) { t.addControlsReplayFrame(1, true, true, true, true, false); }},
        {"particles", ReplayTables::kParticleCapacity, &r->replay_particle_frames_count,
         [](ReplayTables& t) { t.addParticleReplayFrame(1, {}, {}, 1, 1, 1, 1, 1, 1); }},
    };
    for (const Table& table : tables)
    {
        // Goes three past the capacity, so a count that keeps growing after the table is full
        // would show.
        for (int32_t i = 0; i < table.capacity + 3; ++i)
            table.add(*r);
        EXPECT_EQ(*table.count, table.capacity) << table.name;
    }
}

TEST_F(ReplayLookup, ReplayLengthIsTheLastPoseFramesTime)
{
    // Without frames the length is 0. With times 1, 8 and 4 it is 4: the last frame counts, not
    // the largest time.
    EXPECT_EQ(r->replayLength(), 0);
    r->replay_position[0].frame_time = 1;
    r->replay_position[1].frame_time = 8;
    r->replay_position[2].frame_time = 4; // fallen back after a checkpoint restart
    r->replay_position_frames_count = 3;
    EXPECT_EQ(r->replayLength(), 4);
}

TEST_F(ReplayLookup, RemovedElementLeavesAGapOnlyForANewFrame)
{
    // The count is still 0, so slot 0 is the one the next pose frame would take. Its time already
    // being 6, a removal at frame 6 leaves the count alone, while one at frame 7 moves it on by
    // one.
    r->replay_position[0].frame_time = 6;
    r->addReplayFrameElementRemoved(6, 11);
    EXPECT_EQ(r->replay_position_frames_count, 0);
    r->addReplayFrameElementRemoved(7, 11);
    EXPECT_EQ(r->replay_position_frames_count, 1);

    // With the table full there is no slot at the count to compare with, and the count must not
    // pass the capacity.
    r->replay_position_frames_count = ReplayTables::kPositionCapacity;
    r->addReplayFrameElementRemoved(7, 11);
    EXPECT_EQ(r->replay_position_frames_count, ReplayTables::kPositionCapacity);
}

} // namespace
