/*
 * Runs the complete race step on a real bike, frame by frame, until it finishes or crashes. The
 * fixture's frame() does the work due before the step, advancing the animators, counting down the
 * wheel lives and holding the throttle, and then calls raceStep with locals kept from one frame to
 * the next. One test rides to the line and checks the recorded time; the other hits a beam and
 * follows the change from rider to ragdoll.
 */
#include "RidingFixture.h"

#include "game/FrameDriver.h"
#include "game/FrameStages.h"
#include "state/Animations.h"

#include <cmath>

namespace
{

using ridingtest::RidingTest;

// The race step on the real rig: a flat floor, the throttle held from the
// first frame, the contact listener installed as the start-up does.
class RaceStepTest : public RidingTest
{
  protected:
    void SetUp() override
    {
        RidingTest::SetUp();
        game().animator = new Animations();
        game().ianimator = new Animations();
        game().game_state = GameState::Race;
        game().replay_step = 2;
        game().actual_luid = 20;
        installContactListener(game());
        buildBike();
        game().controls_enabled = true;
    }

    void frame()
    {
        game().animator->incrementBy(1);
        game().ianimator->incrementBy(1);
        // Both wheel lives count down before the step and stop at zero, so they do not go negative
        // while a wheel is in the air.
        if (game().back_wheel_down_life > 0)
            --game().back_wheel_down_life;
        if (game().front_wheel_down_life > 0)
            --game().front_wheel_down_life;
        // The throttle is pressed here only while the race is on. After a finish or a crash, the
        // step itself decides what happens to it.
        if (!game().isCrashed && !game().isFinished)
            game().acc_down = true;
        raceStep(game(), *ctx, locals);
        // One bad number in the pose would spread through later frames, so it is caught in the
        // frame where it appears. A failed ASSERT leaves this helper only, not the test that
        // called it.
        for (double v :
             {game().driver_pos.x, game().driver_pos.y, game().armm.x, game().legm.y, game().head_pos.x})
            ASSERT_TRUE(std::isfinite(v));
    }

    FrameLocals locals;
};

TEST_F(RaceStepTest, ThrottleFromTheFirstFrameReachesTheFinish)
{
    game().level_finish = point{15.0, 0.0};
    int frames = 0;
    // The cap of 900 frames, 30 seconds of race, ends the loop if the bike gets stuck; the ASSERT
    // below then reports it.
    while (!game().isFinished && frames < 900)
    {
        frame();
        ++frames;
    }
    ASSERT_TRUE(game().isFinished);
    EXPECT_FALSE(game().isCrashed);
    EXPECT_GT(game().race_finished_time, 1000.0f);
    EXPECT_LT(game().race_finished_time, 15000.0f);
    // The table holds whole milliseconds, so the float time is cut to an integer before the two
    // are compared.
    EXPECT_EQ(game().getActualLevelInfo().best_time[0][0], int32_t(game().race_finished_time));
    EXPECT_GT(game().replay_position_frames_count, 10);
    // The world goes on after the finish, the throttle held by the frame.
    const float y = game().mainBody->GetPosition().y;
    frame();
    // Physics y is the direction along the track, so a changed y means the bike is still rolling.
    EXPECT_NE(game().mainBody->GetPosition().y, y);
}

TEST_F(RaceStepTest, RidingIntoAWallCrashesAndTheRagdollFollowsAFrameLater)
{
    // A beam 4 m ahead at the rider's height: the wheels pass under it.
    b2BodyDef def;
    b2Body* wall = world()->CreateBody(&def);
    b2PolygonShape shape;
    // Physics x is height and physics y is track distance negated, so the centre (2, -4) lies 2 m
    // up and 4 m ahead. The body definition is left at Box2D's default, a static body, so the beam
    // stays where it is.
    physics::setBox(shape, 1.0f, 0.2f, b2Vec2(2.0f, -4.0f), 0.0f);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.userData.pointer = physics::tagUserData(1);
    wall->CreateFixture(&fd);

    game().level_finish = point{100.0, 0.0};
    int frames = 0;
    while (!game().isCrashed && frames < 600)
    {
        frame();
        ++frames;
    }
    ASSERT_TRUE(game().isCrashed);
    EXPECT_EQ(game().total_times_crashed, 1);
    // The crashing frame leaves the ragdoll unbuilt and the next one creates it. Box2D cannot
    // create bodies while the world is locked in a step, so code that reacts to contacts has to
    // put this off.
    EXPECT_EQ(game().ragdollBody, nullptr);
    frame();
    EXPECT_TRUE(game().driverCreated);
    int parts = 0;
    for (const b2Body* b : {game().ragdollBody, game().ragdollHead, game().ragdollArmR1, game().ragdollArmR2,
                            game().ragdollArmL1, game().ragdollArmL2, game().ragdollLegR1,
                            game().ragdollLegR2, game().ragdollLegL1, game().ragdollLegL2})
        parts += b != nullptr;
    EXPECT_EQ(parts, 10);
    EXPECT_EQ(game().motor_back, nullptr);
    // One more second of frames lets the ragdoll move under the finite checks in frame().
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_TRUE(std::isfinite(game().ragdollHead->GetPosition().x));
}

} // namespace
