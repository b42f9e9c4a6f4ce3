/*
 * Checks when the bike passes a checkpoint gate and what follows from it: the split time, the
 * bubble, the cheer and the commit of queued pickups and flips. The bike is three bare bodies in a
 * Box2D world that no test steps, so positions and speeds stay as set. A test places gates, may
 * store best times, calls checkCheckpoints() and reads the results from the fixture's shared g and
 * sound. The last test covers the arms of a crashed rider instead.
 */
#include "game/CheckpointPassing.h"

#include <box2d/box2d.h>
#include <memory>

#include "RaceFixture.h"
#include "state/Animations.h"

namespace
{

class CheckpointPassingTest : public RaceFixture
{
  protected:
    CheckpointPassingTest()
    {
        g.myWorld = &world;
        g.mainBody = body(0.0f, 0.0f);
        // Wheels 1.4 m apart along physics y: world x from -0.7 to 0.7 at height 0.3.
        g.frontWheelBody = body(0.3f, -0.7f);
        // World x is minus physics y, and height is physics x. The front wheel at (0.3, -0.7) is
        // therefore at world x 0.7, height 0.3, and this one at world x -0.7.
        g.backWheelBody = body(0.3f, 0.7f);
        // Frame 300 at 30 frames a second is 10 s, the base of the split times below.
        g.animator->setFrame(300);
        g.player_character = 0;
    }
    // The world is a member of this class, so g has to drop its pointer before the world is
    // destroyed and before the base class cleans up.
    ~CheckpointPassingTest() override { g.myWorld = nullptr; }

    b2Body* body(float x, float y)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        return world.CreateBody(&def);
    }
    // A vertical gate at world x from height 0 up to height 2.
    void gate(float x)
    {
        // A failed assert leaves this helper but not the test that called it. The uid grows with
        // the count, so each gate gets its own.
        ASSERT_TRUE(g.addCheckpoint({x, 0.0}, 0.0f, 1000 + g.checkpoint_count, 0));
        checkpoint c = g.getCheckpoint(g.checkpoint_count - 1);
        c.end_point = {x, 2.0};
        // getCheckpoint() filled a local copy, so the new upper end counts only once it is written
        // back.
        g.setCheckpoint(g.checkpoint_count - 1, c);
    }
    void setBest(int32_t index, int32_t ms)
    {
        level_info info = g.getActualLevelInfo();
        // Best times are kept per checkpoint mode and gate, so player_checkpoints must be set
        // before this is called.
        info.checkpoint_times[g.player_checkpoints][index] = ms;
        g.setActualLevelInfo(info);
    }

    b2World world{b2Vec2(-10.0f, 0.0f)};
    CheckpointPassing passing;
};

TEST_F(CheckpointPassingTest, SplitTimeMovesBackWithSpeed)
{
    // The shift is 0 ms at rest, 17 ms at 10 m/s and 34 ms at 25 m/s, about half a frame and one
    // whole frame. Two and a half times the speed merely doubles it, so it isn't proportional
    // throughout.
    EXPECT_EQ(splitTimeMs(300, 0.0f), 10000);
    EXPECT_EQ(splitTimeMs(300, 10.0f), 9983);
    EXPECT_EQ(splitTimeMs(300, 25.0f), 9966);

    gate(0.0f);
    // Speed is the length of the vector, sqrt(36 + 64) = 10, whatever the direction.
    g.mainBody->SetLinearVelocity(b2Vec2(6.0f, 8.0f)); // 10 m/s
    passing.checkCheckpoints(g, sound);
    EXPECT_TRUE(g.getCheckpoint(0).checked);
    EXPECT_EQ(g.getCheckpointTimeFromQueue(0), 9983);
}

TEST_F(CheckpointPassingTest, SplitAgainstBestGivesColourAndCheer)
{
    // At 10 m/s the run's split is 9983 ms. A best of 9984 gives -0.001 and a best of 9982 gives
    // +0.001. A tie shows no sign and counts as a success, with the green tint and a cheer.
    struct Case
    {
        int32_t best;
        bool cheer;
        uint8_t red, green;
        const char* text;
    };
    const Case cases[] = {
        {9983, true, 150, 255, "0.000"},
        {9984, true, 150, 255, "-0.001"},
        {9982, false, 255, 150, "+0.001"},
    };
    std::srand(3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.best);
        // Gates and bubbles are emptied for each case, so index 0 is the new one in both lists.
        g.clearCheckpoints();
        g.resetBubbles();
        sound.played.clear();
        gate(0.0f);
        setBest(0, c.best);
        g.mainBody->SetLinearVelocity(b2Vec2(0.0f, 10.0f));
        passing.checkCheckpoints(g, sound);
        const bubble b = g.getBubble(0);
        ASSERT_TRUE(b.active);
        EXPECT_EQ(b.type, 0);
        EXPECT_EQ(b.line1, c.text);
        EXPECT_EQ(b.line2, "");
        EXPECT_EQ(b.c_r, c.red);
        EXPECT_EQ(b.c_g, c.green);
        ASSERT_EQ(sound.count("voice"), c.cheer ? 1 : 0);
        if (c.cheer)
        {
            EXPECT_GE(sound.played[0].id, 20);
            EXPECT_LE(sound.played[0].id, 22);
            // The field keeps the choice as an index from 0 to 2, not as the sound id.
            EXPECT_EQ(sound.played[0].id - 20, passing.lastCheckpointVoice);
        }
    }
}

TEST_F(CheckpointPassingTest, NoBubbleWithoutBestOrInModeTwoButCountsCommit)
{
    // No best time is stored in either round. The two queued coins must still move to the race
    // count.
    for (int32_t mode : {0, 2})
    {
        g.clearCheckpoints();
        g.resetBubbles();
        g.player_checkpoints = mode;
        g.race_coins_queued_count = 2;
        g.race_coins_count = 0;
        gate(0.0f);
        passing.checkCheckpoints(g, sound);
        EXPECT_TRUE(g.getCheckpoint(0).checked);
        EXPECT_EQ(g.race_coins_count, 2);
        EXPECT_EQ(g.race_coins_queued_count, 0);
        EXPECT_FALSE(g.getBubble(0).active);
    }
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(CheckpointPassingTest, TwoGatesInOneFrameCommitOnceEachInOrder)
{
    // Both gates stand between the wheels, at world x -0.7 to 0.7, so a single call passes them
    // both.
    gate(-0.3f);
    gate(0.3f);
    gate(5.0f); // out of reach
    g.race_coins_queued_count = 3;
    g.race_pumpkins_queued_count = 1;
    g.race_backflip_queued_count = 2;
    g.race_frontflip_queued_count = 1;
    // Bests of 20 s make both 10 s splits a gain, so each gate cheers.
    setBest(0, 20000);
    setBest(1, 20000);
    passing.checkCheckpoints(g, sound);
    EXPECT_TRUE(g.getCheckpoint(0).checked);
    EXPECT_TRUE(g.getCheckpoint(1).checked);
    EXPECT_FALSE(g.getCheckpoint(2).checked);
    EXPECT_EQ(g.last_checked_checkpoint, 1);
    EXPECT_EQ(g.race_coins_count, 3);
    EXPECT_EQ(g.race_pumpkins_count, 1);
    EXPECT_EQ(g.race_backflip_count, 2);
    EXPECT_EQ(g.race_frontflip_count, 1);
    // The first gate empties the queues, so the second one has nothing left to add and the counts
    // above aren't doubled.
    EXPECT_EQ(g.race_coins_queued_count + g.race_backflip_queued_count + g.race_frontflip_queued_count, 0);
    EXPECT_EQ(g.getCheckpointTimeFromQueue(0), 10000);
    EXPECT_EQ(g.getCheckpointTimeFromQueue(1), 10000);
    EXPECT_EQ(sound.count("voice"), 2);
    EXPECT_NE(sound.played[0].id, sound.played[1].id);

    // Passed gates are not passed again; their animation runs to frame 14.
    sound.played.clear();
    for (int k = 0; k < 20; ++k)
        passing.checkCheckpoints(g, sound);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(g.getCheckpoint(0).anim_frame, 14);
}

// The bike flies 1.3 m over a post on the ground: the gate's upper reach
// takes it; a record whose gates were never worked out has no upper reach.
TEST_F(CheckpointPassingTest, BikeFlyingOverThePostPassesIt)
{
    ASSERT_TRUE(g.addCheckpoint({0.0, -1.0}, 0.0f, 1000, 0));
    passing.checkCheckpoints(g, sound);
    EXPECT_FALSE(g.getCheckpoint(0).checked);

    // The bike hasn't moved since the failed check, so the new end points alone make the
    // difference.
    g.recalculateCheckpointsEndPoints(true);
    passing.checkCheckpoints(g, sound);
    EXPECT_TRUE(g.getCheckpoint(0).checked);
}

TEST_F(CheckpointPassingTest, BikeOnItsNoseCrossesByTheCrossSegment)
{
    // Wheels one above the other at world x 0: the wheel segment lies along
    // a gate at x 0.5, the cross segment reaches over it.
    g.frontWheelBody->SetTransform(b2Vec2(1.5f, 0.0f), 0.0f);
    g.backWheelBody->SetTransform(b2Vec2(0.1f, 0.0f), 0.0f);
    gate(0.5f);
    passing.checkCheckpoints(g, sound);
    EXPECT_TRUE(g.getCheckpoint(0).checked);
}

TEST_F(CheckpointPassingTest, CrashedBikeOrOtherStatePassesNothing)
{
    gate(0.0f);
    // The crash and the editor state are tried one at a time on the same gate. The passing case
    // has to come last, because a gate once checked stays checked.
    g.isCrashed = true;
    passing.checkCheckpoints(g, sound);
    EXPECT_FALSE(g.getCheckpoint(0).checked);
    g.isCrashed = false;
    g.game_state = GameState::LevelEditor;
    passing.checkCheckpoints(g, sound);
    EXPECT_FALSE(g.getCheckpoint(0).checked);
    g.game_state = GameState::ReplayViewing;
    passing.checkCheckpoints(g, sound);
    EXPECT_TRUE(g.getCheckpoint(0).checked);
}

TEST_F(CheckpointPassingTest, GatesFromFiftyOnHaveNoSplitTime)
{
    // The first 51 gates stand 50 m away, out of reach. The last, index 51, is the one at the
    // bike.
    for (int k = 0; k < 52; ++k)
        gate(k == 51 ? 0.0f : 50.0f);
    level_info info = g.getActualLevelInfo();
    // Best times of 1 ms everywhere would give a slow split a bubble if this gate were compared at
    // all, so its absence means something.
    for (int32_t& t : info.checkpoint_times[0])
        t = 1;
    g.setActualLevelInfo(info);
    passing.checkCheckpoints(g, sound);
    EXPECT_TRUE(g.getCheckpoint(51).checked);
    EXPECT_EQ(g.last_checked_checkpoint, 51);
    EXPECT_FALSE(g.getBubble(0).active);
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(CheckpointPassingTest, ArmsGoLimpOnceTheRiderLiesStill)
{
    b2Body* torso = body(0.0f, 3.0f);
    b2Body* arm = body(0.0f, 3.5f);
    b2RevoluteJointDef def;
    def.Initialize(torso, arm, b2Vec2(0.0f, 3.2f));
    def.enableMotor = true;
    auto* shoulder = static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
    g.ragdollBody = torso;
    g.ragdollArmR = shoulder;
    g.isCrashed = true;
    g.driverCreated = true;

    // 3.0 m/s still counts as moving and 2.9 as lying still, so the limit itself keeps the motor
    // on.
    torso->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
    relaxRagdollArms(g);
    EXPECT_TRUE(shoulder->IsMotorEnabled());
    torso->SetLinearVelocity(b2Vec2(2.9f, 0.0f));
    relaxRagdollArms(g);
    EXPECT_FALSE(shoulder->IsMotorEnabled());
}

} // namespace
