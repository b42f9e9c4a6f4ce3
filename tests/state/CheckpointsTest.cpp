#include "state/Checkpoints.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "state/GameData.h"
#include "support/GameStateTest.h"

namespace
{

class CheckpointsTest : public support::GameStateTest
{
  protected:
    // A level element with an outline, in render units; returns its uid.
    int32_t addOutline(int32_t type, float x, float y, float angle, std::vector<std::vector<float>> segments,
                       bool visible = true)
    {
        myElement* e = new myElement;
        e->type = type;
        e->translation = {x, y, 0};
        e->angle = angle;
        e->visible = visible;
        e->initEdge(int32_t(4 * segments.size()));
        for (size_t k = 0; k < segments.size(); ++k)
            e->setEdge(int32_t(k), segments[k][0], segments[k][1], segments[k][2], segments[k][3]);
        e->edge_count = int32_t(segments.size());
        const int32_t uid = g.addElement(e);
        EXPECT_NE(uid, 0);
        return uid;
    }
    myElement& element(int32_t uid) { return *g.getElementById(uid); }

    GameData& g = game();
};

TEST_F(CheckpointsTest, AddedRecordsStartUncheckedWithAnUncutGate)
{
    ASSERT_TRUE(g.addCheckpoint({3, 4}, 15, 77, 2));
    const checkpoint c = g.getCheckpoint(0);
    EXPECT_EQ(c.position.x, 3);
    EXPECT_EQ(c.position.y, 4);
    EXPECT_EQ(c.angle, 15);
    EXPECT_EQ(c.prop_id, 77);
    EXPECT_EQ(c.type, 2);
    EXPECT_FALSE(c.checked);
    EXPECT_EQ(c.anim_frame, 0);
    EXPECT_EQ(c.end_point.x, 3);
    EXPECT_EQ(c.end_point.y, 4);
    EXPECT_EQ(c.end_point_distance, 2147483648.0f);

    // The table holds 200; the 201st is refused and nothing moves.
    for (int32_t i = 1; i < CheckpointTables::kCheckpointCapacity; ++i)
        ASSERT_TRUE(g.addCheckpoint({double(i), 0}, 0, 100 + i, 0));
    EXPECT_FALSE(g.addCheckpoint({999, 0}, 0, 999, 0));
    EXPECT_EQ(g.checkpoint_count, 200);
    EXPECT_EQ(g.getCheckpoint(199).prop_id, 299);
}

TEST_F(CheckpointsTest, OrderingRemovalAndLookupsById)
{
    const double xs[] = {30, 10, 20, 10, 5};
    for (int32_t i = 0; i < 5; ++i)
        g.addCheckpoint({xs[i], double(i)}, 0, i + 1, 0);
    g.orderCheckpoints();
    std::vector<double> ordered;
    for (int32_t i = 0; i < g.checkpoint_count; ++i)
        ordered.push_back(g.getCheckpoint(i).position.x);
    EXPECT_EQ(ordered, (std::vector<double>{5, 10, 10, 20, 30}));
    EXPECT_EQ(g.getCheckpoint(0).prop_id, 5); // whole records move
    EXPECT_EQ(g.getCheckpoint(4).prop_id, 1);

    int32_t index = 42;
    checkpoint c = g.getCheckpointByPropUid(3, &index);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(c.position.x, 20);
    c = g.getCheckpointByPropUid(404, &index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(c.prop_id, 5); // the record at index 0

    g.removeCheckpointByPropId(3);
    g.removeCheckpointByPropId(404);
    ASSERT_EQ(g.checkpoint_count, 4);
    EXPECT_EQ(g.getCheckpoint(2).position.x, 10);
    EXPECT_EQ(g.getCheckpoint(3).prop_id, 1);
}

TEST_F(CheckpointsTest, PassedCheckpointsAnimateUpToTheLastFrame)
{
    g.addCheckpoint({0, 0}, 0, 1, 0);
    g.addCheckpoint({5, 0}, 0, 2, 0);
    checkpoint passed = g.getCheckpoint(1);
    passed.checked = true;
    g.setCheckpoint(1, passed);
    for (int i = 0; i < 20; ++i)
        g.updateCheckpoints();
    EXPECT_EQ(g.getCheckpointFrameByPropUid(2), 14);
    EXPECT_EQ(g.getCheckpointFrameByPropUid(1), 0);
    EXPECT_EQ(g.getCheckpointFrameByPropUid(99), 0);
    EXPECT_TRUE(g.isCheckpointCheckedByPropUid(2));
    EXPECT_FALSE(g.isCheckpointCheckedByPropUid(1));

    g.last_checked_checkpoint = 1;
    g.uncheckCheckpoints();
    EXPECT_FALSE(g.isCheckpointCheckedByPropUid(2));
    EXPECT_EQ(g.getCheckpointFrameByPropUid(2), 0);
    EXPECT_EQ(g.last_checked_checkpoint, -1);
    EXPECT_EQ(g.checkpoint_count, 2);
    g.last_checked_checkpoint = 0;
    g.clearCheckpoints();
    EXPECT_EQ(g.checkpoint_count, 0);
    EXPECT_EQ(g.last_checked_checkpoint, -1);
}

TEST_F(CheckpointsTest, SplitTimesKeepOneRowPerModeAndNoneInModeTwo)
{
    for (int32_t i = 0; i < 3; ++i)
        g.addCheckpoint({double(i), 0}, 0, i + 1, 0);
    g.player_checkpoints = 0;
    g.addCheckpointTimeToQueue(1, 1111);
    g.player_checkpoints = 1;
    g.addCheckpointTimeToQueue(1, 2222);
    EXPECT_EQ(g.getCheckpointTimeFromQueue(1), 2222);
    g.player_checkpoints = 0;
    EXPECT_EQ(g.getCheckpointTimeFromQueue(1), 1111);

    g.player_checkpoints = 2;
    g.addCheckpointTimeToQueue(1, 3333);
    EXPECT_EQ(g.getCheckpointTimeFromQueue(1), 0);
    g.uncheckCheckpoints(); // clears no row in mode 2
    g.player_checkpoints = 1;
    EXPECT_EQ(g.getCheckpointTimeFromQueue(1), 2222);

    // A restart clears the current mode's times of the checkpoints in use only.
    g.addCheckpointTimeToQueue(5, 5555);
    g.uncheckCheckpoints();
    EXPECT_EQ(g.getCheckpointTimeFromQueue(1), 0);
    EXPECT_EQ(g.getCheckpointTimeFromQueue(5), 5555);
    g.player_checkpoints = 0;
    EXPECT_EQ(g.getCheckpointTimeFromQueue(1), 1111);
}

// A mode the game does not know keeps no split times, like mode 2, and
// reaches into neither row nor the level's record.
TEST_F(CheckpointsTest, UnknownModesKeepNoSplitTimes)
{
    for (int32_t i = 0; i < 3; ++i)
        g.addCheckpoint({double(i), 0}, 0, i + 1, 0);
    g.actual_luid = 12;
    level_info record = g.getActualLevelInfo();
    record.checkpoint_count[0] = record.checkpoint_count[1] = 3;
    g.setActualLevelInfo(record);
    g.player_checkpoints = 0;
    g.addCheckpointTimeToQueue(1, 1111);
    g.player_checkpoints = 1;
    g.addCheckpointTimeToQueue(1, 2222);

    for (int32_t mode : {3, -1, 1000})
    {
        g.player_checkpoints = mode;
        g.addCheckpointTimeToQueue(1, 9999);
        EXPECT_EQ(g.getCheckpointTimeFromQueue(1), 0) << mode;
        g.uncheckCheckpoints();
        g.flushCheckpointTimesQueue();
        EXPECT_EQ(g.checkpoint_times_queue[0][1], 1111) << mode;
        EXPECT_EQ(g.checkpoint_times_queue[1][1], 2222) << mode;
        record = g.getLevelInfo(12);
        EXPECT_EQ(record.checkpoint_times[0][1], 0) << mode;
        EXPECT_EQ(record.checkpoint_times[1][1], 0) << mode;
    }
}

TEST_F(CheckpointsTest, FlushCommitsTheStoredCountOfSplitsToTheLevel)
{
    g.actual_luid = 12;
    g.player_checkpoints = 1;
    level_info record = g.getActualLevelInfo();
    record.checkpoint_count[1] = 2;
    record.checkpoint_times[1][2] = 999;
    g.setActualLevelInfo(record);
    for (int32_t i = 0; i < 3; ++i)
        g.addCheckpointTimeToQueue(i, 1000 * (i + 1));
    g.flushCheckpointTimesQueue();
    record = g.getLevelInfo(12);
    EXPECT_EQ(record.checkpoint_times[1][0], 1000);
    EXPECT_EQ(record.checkpoint_times[1][1], 2000);
    EXPECT_EQ(record.checkpoint_times[1][2], 999); // beyond the stored count

    g.player_checkpoints = 2;
    g.addCheckpointTimeToQueue(0, 1);
    g.flushCheckpointTimesQueue();
    EXPECT_EQ(g.getLevelInfo(12).checkpoint_times[1][0], 1000);
}

// A level may hold up to 200 checkpoints but a split-time row only 50: the
// times of checkpoints from index 50 on are neither stored nor read, and none
// of them lands in the other mode's row or outside the tables.
TEST_F(CheckpointsTest, SixtyCheckpointsStayWithinTheFiftySplitTimes)
{
    for (int32_t i = 0; i < 60; ++i)
        ASSERT_TRUE(g.addCheckpoint({double(i), 0}, 0, i + 1, 0));
    g.player_checkpoints = 1;
    for (int32_t i = 0; i < 60; ++i)
        g.addCheckpointTimeToQueue(i, 7);
    g.player_checkpoints = 0;
    for (int32_t i = -1; i < 60; ++i)
        g.addCheckpointTimeToQueue(i, 100 + i);
    EXPECT_EQ(g.getCheckpointTimeFromQueue(49), 149);
    EXPECT_EQ(g.getCheckpointTimeFromQueue(50), 0);
    EXPECT_EQ(g.getCheckpointTimeFromQueue(59), 0);
    EXPECT_EQ(g.getCheckpointTimeFromQueue(-1), 0);
    for (int32_t i = 0; i < 50; ++i)
        ASSERT_EQ(g.checkpoint_times_queue[1][i], 7) << i;

    g.actual_luid = 3;
    level_info record = g.getActualLevelInfo();
    record.checkpoint_count[0] = 60;
    g.setActualLevelInfo(record);
    g.flushCheckpointTimesQueue();
    record = g.getLevelInfo(3);
    EXPECT_EQ(record.checkpoint_times[0][49], 149);
    for (int32_t i = 0; i < 50; ++i)
        ASSERT_EQ(record.checkpoint_times[1][i], 0) << i;

    g.uncheckCheckpoints();
    for (int32_t i = 0; i < 50; ++i)
    {
        ASSERT_EQ(g.checkpoint_times_queue[0][i], 0) << i;
        ASSERT_EQ(g.checkpoint_times_queue[1][i], 7) << i;
    }
}

// The gate of a checkpoint at angle 0 hangs from half a unit below it straight
// down (-y) for 100 units. Outline floats are stored negated; an element at
// angle 90 keeps them unturned.
TEST_F(CheckpointsTest, GatesAreCutAtTheNearestOutline)
{
    g.addCheckpoint({0, 0}, 0, 500, 0);
    g.recalculateCheckpointsEndPoints(true);
    checkpoint c = g.getCheckpoint(0);
    EXPECT_NEAR(c.end_point.x, 0, 1e-9);
    EXPECT_NEAR(c.end_point.y, -100, 1e-9);
    EXPECT_EQ(c.end_point_distance, 100);

    // Ledges across the gate at y -10 and, in a second element, at y -5.
    addOutline(1, 0, -1000, 90, {{5, 0, -5, 0}});
    g.recalculateCheckpointsEndPoints(true);
    c = g.getCheckpoint(0);
    EXPECT_NEAR(c.end_point.y, -10, 1e-4);
    EXPECT_NEAR(c.end_point_distance, 0.095, 1e-6);

    addOutline(1, 0, -500, 90, {{5, 0, -5, 0}, {5, -30, -5, -30}});
    g.recalculateCheckpointsEndPoints(true);
    c = g.getCheckpoint(0);
    EXPECT_NEAR(c.end_point.x, 0, 1e-5);
    EXPECT_NEAR(c.end_point.y, -5, 1e-4);
    EXPECT_NEAR(c.end_point_distance, 0.045, 1e-6);
}

// The gate also reaches up from the post, for a bike that flies over it: 100
// units straight up (+y), cut at the nearest outline above; what lies below
// never cuts it.
TEST_F(CheckpointsTest, GatesAlsoReachUpToTheNearestOutlineAbove)
{
    g.addCheckpoint({0, 0}, 0, 500, 0);
    g.recalculateCheckpointsEndPoints(true);
    checkpoint c = g.getCheckpoint(0);
    EXPECT_NEAR(c.top_point.x, 0, 1e-9);
    EXPECT_NEAR(c.top_point.y, 100, 1e-9);

    addOutline(1, 0, -1000, 90, {{5, 0, -5, 0}}); // a ledge below: the lower end only
    addOutline(1, 0, 800, 90, {{5, 0, -5, 0}});   // a roof 8 units up
    g.recalculateCheckpointsEndPoints(true);
    c = g.getCheckpoint(0);
    EXPECT_NEAR(c.end_point.y, -10, 1e-4);
    EXPECT_NEAR(c.top_point.x, 0, 1e-5);
    EXPECT_NEAR(c.top_point.y, 8, 1e-4);
    EXPECT_NEAR(c.top_point_distance, 0.08, 1e-6);
}

TEST_F(CheckpointsTest, OnlySolidStandingOutlinesCutGates)
{
    g.addCheckpoint({0, 0}, 0, 500, 0);
    const int32_t ledge = addOutline(1, 0, -1000, 90, {{5, 0, -5, 0}});
    struct Case
    {
        const char* what;
        void (*change)(myElement&);
        bool all;
        bool cut;
    };
    const Case cases[] = {
        {"solid", [](myElement&) {}, false, true},
        {"a coin", [](myElement& e) { e.type = 15; }, true, false},
        {"a checkpoint", [](myElement& e) { e.type = 11; }, true, false},
        {"the golden mascot", [](myElement& e) { e.type = 59; }, true, false},
        {"dynamic", [](myElement& e) { e.dynamic = true; }, true, false},
        {"removed", [](myElement& e) { e.removed = true; }, true, false},
        {"hidden", [](myElement& e) { e.visible = false; }, false, false},
        {"hidden, all asked", [](myElement& e) { e.visible = false; }, true, true},
        {"no outline", [](myElement& e) { e.edge_count = 0; }, true, false},
        {"count beyond the outline", [](myElement& e) { e.edge_count = 9; }, true, true},
    };
    for (const Case& c : cases)
    {
        myElement& e = element(ledge);
        e.type = 1, e.dynamic = false, e.removed = false, e.visible = true, e.edge_count = 1;
        c.change(e);
        g.recalculateCheckpointsEndPoints(c.all);
        EXPECT_EQ(g.getCheckpoint(0).end_point_distance < 1.0f, c.cut) << c.what;
    }
}

TEST_F(CheckpointsTest, OutlinesTurnMirrorAndMoveWithTheirElement)
{
    g.addCheckpoint({2, 0}, 0, 500, 0);
    // Angle 0 turns the outline a quarter turn: the upright (0, -5)-(0, 5),
    // stored negated, becomes a ledge at y -20 across the gate.
    const int32_t turned = addOutline(1, 0, -2000, 0, {{0, 5, 0, -5}});
    g.recalculateCheckpointsEndPoints(true);
    EXPECT_NEAR(g.getCheckpoint(0).end_point.y, -20, 1e-4);
    element(turned).removed = true;

    // A slope from (1, 0) to (3, -8) crosses x = 2 at y -4, -14 once moved down 10.
    const int32_t slope = addOutline(1, 0, -1000, 90, {{-1, 0, -3, 8}});
    g.recalculateCheckpointsEndPoints(true);
    checkpoint c = g.getCheckpoint(0);
    EXPECT_NEAR(c.end_point.x, 2, 1e-5);
    EXPECT_NEAR(c.end_point.y, -14, 1e-4);
    EXPECT_NEAR(c.end_point_distance, 0.135, 1e-6);

    // Mirrored, the slope lies at negative x and misses the gate.
    element(slope).mirrored = true;
    g.recalculateCheckpointsEndPoints(true);
    c = g.getCheckpoint(0);
    EXPECT_EQ(c.end_point_distance, 100);
    EXPECT_NEAR(c.end_point.y, -100, 1e-9);
}

TEST_F(CheckpointsTest, DraggedCheckpointUsesItsSnappedPlace)
{
    // The checkpoint's own element is selected and dragged with snapping on:
    // its stored place runs one unit (100 render units) ahead in x.
    const int32_t own = addOutline(11, 200, 0, 0, {});
    g.addCheckpoint({2, 0}, 0, own, 0);
    addOutline(1, 0, -1000, 90, {{-1, 0, -3, 8}});
    g.le_selected_element = 0;
    g.le_snap_on = true;
    g.le_selected_element_snap_position = {100, 0};

    g.game_state = GameState::Race; // racing: no drag correction
    g.recalculateCheckpointsEndPoints(true);
    EXPECT_NEAR(g.getCheckpoint(0).end_point.y, -14, 1e-4);

    g.game_state = GameState::LevelEditor;
    g.recalculateCheckpointsEndPoints(true);
    const checkpoint c = g.getCheckpoint(0);
    EXPECT_NEAR(c.end_point.x, 1, 1e-5);
    EXPECT_NEAR(c.end_point.y, -10, 1e-4);

    // Turning by the snap angle: the same drag with a half-turn gate points up, past nothing.
    g.le_selected_element_snap_angle = 180;
    g.recalculateCheckpointsEndPoints(true);
    EXPECT_EQ(g.getCheckpoint(0).end_point_distance, 100);
    EXPECT_NEAR(g.getCheckpoint(0).end_point.y, 100, 1e-6);
}

} // namespace
