// A real bike ridden along a floor and recorded as the race loop records it,
// saved as a replay file and read back as the ghost: the ghost's poses are
// where the bodies were, in the screen frame and in degrees.

#include "BikeRigFixture.h"

#include "state/EngineContext.h"
#include "state/ReplayFiles.h"
#include "support/TempDataRoots.h"

#include <cmath>
#include <vector>

namespace
{

constexpr int32_t kLevel = 7;

// One recorded pose as the bodies and the rider pose stood at that moment:
// screen frame (x = -physics y, y = physics x), angles in degrees.
struct Seen
{
    int32_t time;
    b2Vec2 frame, front, back, rider;
    float frameAngle, frontAngle, backAngle;
};

b2Vec2 screen(const b2Vec2& p)
{
    return b2Vec2(-p.y, p.x);
}
float degrees(const b2Body* body)
{
    return physics::bodyAngle(body) * (180.0f / b2_pi);
}

class ReplayOnRig : public rigtest::RigTest
{
  protected:
    void SetUp() override
    {
        RigTest::SetUp();
        createEngine();
    }

    // Rides for three seconds with the throttle open, recording on frame 1 and
    // every second frame, and returns what the bodies showed at each record.
    std::vector<Seen> rideAndRecord(float spawnAngle)
    {
        GameData& g = game();
        addFloor();
        rig.createMotorbike(game(), 0.7f, 0.0f, spawnAngle);
        g.replay_step = 2;
        std::vector<Seen> seen;
        for (int32_t frame = 1; frame <= 90; ++frame)
        {
            g.game_frame_count = frame;
            physics::setMaxMotorTorque(g.motor_back, 2.0f);
            physics::setMotorSpeed(g.motor_back, -20.0f);
            // The rider pose follows the rider's collision body.
            const b2Vec2 rider = g.driverCollisionBody->GetPosition();
            g.driver_pos = point{rider.x, rider.y};
            if (frame == 1 || frame % g.replay_step == 0)
            {
                g.addReplayFrame(frame);
                seen.push_back({frame, screen(g.mainBody->GetPosition()),
                                screen(g.frontWheelBody->GetPosition()),
                                screen(g.backWheelBody->GetPosition()), screen(rider), degrees(g.mainBody),
                                degrees(g.frontWheelBody), degrees(g.backWheelBody)});
            }
            step(1);
        }
        return seen;
    }
};

void expectPoseOf(const replay_position_frame& f, const Seen& s)
{
    EXPECT_EQ(f.frame_time, s.time);
    EXPECT_EQ(f.bike_body_pos.x, s.frame.x);
    EXPECT_EQ(f.bike_body_pos.y, s.frame.y);
    EXPECT_EQ(f.bike_fwheel_pos.x, s.front.x);
    EXPECT_EQ(f.bike_fwheel_pos.y, s.front.y);
    EXPECT_EQ(f.bike_bwheel_pos.x, s.back.x);
    EXPECT_EQ(f.bike_bwheel_pos.y, s.back.y);
    EXPECT_EQ(f.driver_body_pos.x, s.rider.x);
    EXPECT_EQ(f.driver_body_pos.y, s.rider.y);
    EXPECT_FLOAT_EQ(f.bike_body_angle, s.frameAngle);
    EXPECT_FLOAT_EQ(f.bike_fwheel_angle, s.frontAngle);
    EXPECT_FLOAT_EQ(f.bike_bwheel_angle, s.backAngle);
}

TEST_F(ReplayOnRig, GhostReadBackFromTheFileHoldsTheRecordedBodyPoses)
{
    // Spawned a full turn round: the sweep angle is past 2 pi, the stored
    // angles are the wrapped ones.
    const std::vector<Seen> seen = rideAndRecord(2.0f * b2_pi + 0.05f);
    ASSERT_EQ(seen.size(), 46u);
    // The bike went somewhere and the wheels turned past a half turn.
    EXPECT_GT(std::fabs(seen.back().frame.x - seen.front().frame.x), 1.0f);
    float smallest = 0.0f, largest = 0.0f;
    for (const Seen& s : seen)
    {
        EXPECT_LT(std::fabs(s.frameAngle), 30.0f) << "frame " << s.time;
        smallest = std::fmin(smallest, s.backAngle);
        largest = std::fmax(largest, s.backAngle);
    }
    EXPECT_LT(smallest, -90.0f);
    EXPECT_GT(largest, 90.0f);

    GameData& g = game();
    g.actual_luid = kLevel;
    g.race_finished_time = 3.0f;
    g.saveReplay(kLevel);

    // As after a restart of the game.
    freshWorld();
    GameData& fresh = game();
    fresh.actual_luid = kLevel;
    ASSERT_EQ(fresh.loadReplay(kLevel, true), kReplayLoaded);
    EXPECT_EQ(fresh.replay_position_frames_count, 0);
    ASSERT_EQ(fresh.replay_ghost_position_frames_count, static_cast<int32_t>(seen.size()));
    for (size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "ghost frame " << i);
        expectPoseOf(fresh.replay_ghost_position[i], seen[i]);
    }

    // Drawn on a recorded frame, the ghost stands where the bike stood.
    ASSERT_TRUE(fresh.isGhostForFrame(40));
    for (size_t i : {size_t{5}, size_t{20}, size_t{33}})
    {
        SCOPED_TRACE(testing::Message() << "ghost drawn at frame " << seen[i].time);
        expectPoseOf(fresh.getReplayFrame(seen[i].time - 1), seen[i]);
    }
}

} // namespace
