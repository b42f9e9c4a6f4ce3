// The race events on a real ride: a small level of our own (a run-up with a
// checkpoint, a ramp up to a platform, a kicker, a gap, a landing slope and a
// second checkpoint) built through the level's prop bodies and gates, ridden
// on the real rig and contact rules with the frame's race stages in their
// order. The rider holds the throttle all the way; to flip he leans back from
// the kicker's foot until the bike has come three quarters of the way round.

#include "RidingFixture.h"

#include "game/Camera.h"
#include "game/CheckpointPassing.h"
#include "game/FrameDriver.h"
#include "game/FrameStages.h"
#include "game/RidingStats.h"
#include "state/Animations.h"
#include "world/PropBodies.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

using ridingtest::RidingTest;

// A point of the level in screen metres: x along the track, y up.
struct At
{
    float x;
    float y;
};

// The track, in screen metres. The bike starts at x = 0 on the floor.
constexpr float kGate0 = 3.0f;       // on the run-up
constexpr float kRampFoot = 6.0f;    // rises 3 m over 12 m, easing off at the top
constexpr float kKickerFoot = 24.0f; // 4 m long, 1.66 m high, on the platform
constexpr float kLandingTop = 35.0f; // 7 m gap, then 3 m down over 12 m
constexpr float kGate1 = 55.0f;      // on the floor after the landing
constexpr float kFinish = 200.0f;

constexpr float kLeanBackUntil = 1.5f * b2_pi; // the bike's turn when the rider lets go

struct Ride
{
    int gate0Frame = -1;   // game clock frame of the frame that passed gate 0
    int landingFrame = -1; // first frame after the flip jump with a wheel down
    float landingTurn = 0; // the bike's turn at that frame, radians
    int gate1Frame = -1;
    int backflipsAtLanding = 0;
    std::string messageAtLanding; // the HUD message then showing
    bubble flipBubble;            // the bubble of type 2 (back flips) at landing
    bool crashed = false;
};

class RealRideEventsTest : public RidingTest
{
  protected:
    void SetUp() override
    {
        RidingTest::SetUp();
        GameData& g = game();
        g.screen_max_x = g.touch_max_x = 1024;
        g.screen_max_y = g.touch_max_y = 768;
        g.setStartValues();
        g.game_state = GameState::Race;
        g.replay_step = 2;
        g.actual_luid = 20;
        g.player_checkpoints = 0; // flips wait for the next checkpoint
        g.player_character = 0;
        g.sfx_volume = 1.0f;
        g.level_finish = point{kFinish, 0.0};
        installContactListener(g);
        buildLevel();
        rig.createMotorbike(g, 0.65f, 0.0f, 0.0f);
        g.driver_pos = point{1.0, 0.2}; // on the seat, as the level set-up puts him
        g.controls_enabled = true;
    }

    void TearDown() override
    {
        for (int32_t i = 0; i < game().propCount; ++i)
            if (myElement* e = game().getElement(i))
                e->bBody = nullptr;
        RidingTest::TearDown();
    }

    // A solid prop whose outline is given about its origin.
    void solid(At origin, std::initializer_list<At> outline)
    {
        auto* e = new myElement;
        e->name = "le_ramp";
        e->type = 46;
        e->user_data = props::kTagSolid;
        e->translation = Vec3f{100.0f * origin.x, 100.0f * origin.y, 0.0f};
        std::vector<b2Vec2> points;
        for (const At& p : outline) // the outline is kept in the physics frame
            points.emplace_back(p.y, -p.x);
        props::setOutline(*e, points.data(), int32_t(points.size()));
        ASSERT_NE(game().addElement(e), 0);
    }

    void buildLevel()
    {
        GameData& g = game();
        g.edgeBody = props::createWorldBoundary(world());
        solid({kRampFoot, 0.0f}, {{0, 0}, {12, 0}, {12, 3}, {8, 2.5f}});
        solid({kKickerFoot - 6.0f, 0.0f}, {{0, 0}, {6, 0}, {6, 3}, {0, 3}});
        solid({kKickerFoot, 3.0f}, {{0, 0}, {4, 0}, {4, 1.66f}});
        solid({kLandingTop, 0.0f}, {{0, 3}, {0, 0}, {12, 0}});
        props::addPropEdges(g, true);
        for (const float x : {kGate0, kGate1})
            ASSERT_TRUE(g.addCheckpoint(point{x, 0.8}, 0.0f, 0, 11)); // a post 0.8 m up, as generated
        g.recalculateCheckpointsEndPoints(true);
    }

    // One game frame's race stages, in the frame driver's order.
    void frame()
    {
        GameData& g = game();
        g.animator->incrementBy(1);
        g.ianimator->incrementBy(1);
        camera::tickPushTimer(g);
        g.updateParticles();
        camera::tickChangeTimer(g);
        updateWheelLives(g);
        trackFlips(g, *ctx);
        camera::updateCamera(g, *ctx);
        camera::updateVisibleCorners(g);
        if (!g.isCrashed)
            checkCheckpoints(g, *ctx);
        if (g.isCrashed)
            relaxRagdollArms(g);
        raceStep(g, *ctx, locals);
    }

    float bikeX() const { return -game().mainBody->GetPosition().y; }

    // Throttle held; with flip set, lean back from the kicker's foot while
    // the bike has turned less than kLeanBackUntil.
    Ride ride(bool flip, float untilX)
    {
        GameData& g = game();
        Ride r;
        bool leftKicker = false;
        for (int k = 0; k < 600 && bikeX() < untilX && !g.isCrashed; ++k)
        {
            g.acc_down = true;
            const float turn = g.mainBody->GetAngle();
            g.left_down = flip && bikeX() > kKickerFoot && r.landingFrame < 0 && turn < kLeanBackUntil;
            const bool gate0 = g.getCheckpoint(0).checked;
            const bool gate1 = g.getCheckpoint(1).checked;
            frame();
            const int clock = g.animator->getFrame();
            if (!gate0 && g.getCheckpoint(0).checked)
                r.gate0Frame = clock;
            if (!gate1 && g.getCheckpoint(1).checked)
                r.gate1Frame = clock;
            leftKicker = leftKicker || (g.inAir && bikeX() > kKickerFoot + 4.0f);
            if (leftKicker && r.landingFrame < 0 && !g.inAir)
            {
                r.landingFrame = clock;
                r.landingTurn = g.mainBody->GetAngle();
                r.backflipsAtLanding = g.race_backflip_queued_count;
                r.messageAtLanding = g.isHudMessage() ? g.getHudMessage() : "";
                for (int32_t i = 0; i < HudTables::kBubbleCount; ++i)
                    if (g.getBubble(i).active && g.getBubble(i).type == 2)
                        r.flipBubble = g.getBubble(i);
            }
        }
        r.crashed = g.isCrashed;
        return r;
    }

    int voicesRecorded(int32_t voice) const
    {
        int n = 0;
        for (int32_t i = 0; i < game().replay_sfx_frames_count; ++i)
            n += game().replay_sfx[i].sfx_id == kReplayVoiceMark + voice;
        return n;
    }

    FrameLocals locals;
};

TEST_F(RealRideEventsTest, TheGateOnTheRunUpRecordsTheSplitOfTheFrameItWasPassedIn)
{
    level_info info = game().getActualLevelInfo();
    info.checkpoint_times[0][0] = 2000; // a slower best split
    game().setActualLevelInfo(info);

    const Ride r = ride(false, kGate0 + 2.0f);
    ASSERT_GT(r.gate0Frame, 0);
    EXPECT_FALSE(game().getCheckpoint(1).checked);
    EXPECT_EQ(game().last_checked_checkpoint, 0);
    // Passed in the step of the frame before, so the split lies within the
    // last frame, moved back by the bike's speed. Measured on this machine.
    const int32_t split = game().getCheckpointTimeFromQueue(0);
    EXPECT_EQ(split, 787);
    EXPECT_GE(split, (r.gate0Frame - 1) * 1000 / 30);
    EXPECT_LT(split, r.gate0Frame * 1000 / 30);
    const bubble b = game().getBubble(0);
    ASSERT_TRUE(b.active);
    EXPECT_EQ(b.c_r, 150); // green: faster than the best
    EXPECT_EQ(b.c_g, 255);
    EXPECT_EQ(voicesRecorded(20) + voicesRecorded(21) + voicesRecorded(22), 1); // the cheer
}

TEST_F(RealRideEventsTest, ABackflipOverTheGapIsCountedOnLandingAndCommittedAtTheNextGate)
{
    const Ride r = ride(true, kGate1 + 2.0f);
    ASSERT_FALSE(r.crashed);
    ASSERT_GT(r.landingFrame, 0);
    EXPECT_EQ(r.landingFrame, 141); // measured on this machine; the same on every run
    // Round once and a little more, landing nose first on the slope.
    EXPECT_GT(r.landingTurn, 1.75f * b2_pi);
    EXPECT_LT(r.landingTurn, 2.25f * b2_pi);
    EXPECT_EQ(r.backflipsAtLanding, 1);
    EXPECT_EQ(r.messageAtLanding, "BACKFLIP!");
    EXPECT_TRUE(r.flipBubble.active);
    EXPECT_EQ(r.flipBubble.line1, "1x");
    EXPECT_EQ(r.flipBubble.line2, "BACKFLIP");
    EXPECT_EQ(voicesRecorded(18), 1);
    EXPECT_EQ(game().total_backflips, 1);
    EXPECT_EQ(game().total_frontflips, 0);

    // Held back until the gate after the landing, then committed there.
    ASSERT_GT(r.gate1Frame, r.landingFrame);
    EXPECT_EQ(game().race_backflip_count, 1);
    EXPECT_EQ(game().race_backflip_queued_count, 0);
    EXPECT_GT(game().getCheckpointTimeFromQueue(1), game().getCheckpointTimeFromQueue(0));
}

TEST_F(RealRideEventsTest, TheSameJumpWithoutLeaningLandsUprightAndCountsNoFlip)
{
    const Ride r = ride(false, kGate1 + 2.0f);
    EXPECT_FALSE(r.crashed);
    ASSERT_GT(r.landingFrame, 0);
    EXPECT_LT(std::fabs(r.landingTurn), 0.5f * b2_pi);
    EXPECT_EQ(game().total_backflips + game().total_frontflips, 0);
    EXPECT_EQ(voicesRecorded(18), 0);
    EXPECT_GT(r.gate1Frame, r.landingFrame);
}

} // namespace
