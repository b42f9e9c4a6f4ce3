// Checkpoints on flat ground, ridden at full throttle on the real rig: the
// generated levels stand their posts 0.8 m above the floor, upright, and the
// bike passes under the post's top, so a gate that reached up from the post
// would never be crossed.

#include "RidingFixture.h"

#include "game/FrameDriver.h"
#include "game/FrameStages.h"
#include "game/RidingStats.h"
#include "state/Animations.h"
#include "world/PropBodies.h"

#include <vector>

namespace
{

using ridingtest::RidingTest;

struct Gate
{
    float lift;  // metres above the floor
    float angle; // degrees
};

class CheckpointGateRideTest : public RidingTest
{
  protected:
    void SetUp() override
    {
        RidingTest::SetUp();
        GameData& g = game();
        g.setStartValues();
        g.game_state = GameState::Race;
        g.player_checkpoints = 0;
        g.level_finish = point{1000.0, 0.0};
        installContactListener(g);
        g.edgeBody = props::createWorldBoundary(world());
        rig.createMotorbike(g, 0.65f, 0.0f, 0.0f);
        g.driver_pos = point{1.0, 0.2};
        g.controls_enabled = true;
    }

    float bikeX() const { return -game().mainBody->GetPosition().y; }

    // Rides at full throttle past the last gate; the gates stand from 40 m on,
    // where the bike has long reached its top speed.
    std::vector<bool> ridePast(const std::vector<Gate>& gates)
    {
        GameData& g = game();
        for (size_t i = 0; i < gates.size(); ++i)
            EXPECT_TRUE(
                g.addCheckpoint(point{40.0 + 10.0 * double(i), gates[i].lift}, gates[i].angle, 0, 11));
        g.recalculateCheckpointsEndPoints(true);
        const float until = 45.0f + 10.0f * float(gates.size());
        FrameLocals locals;
        for (int k = 0; k < 1500 && bikeX() < until && !g.isCrashed; ++k)
        {
            g.acc_down = true;
            g.animator->incrementBy(1);
            g.ianimator->incrementBy(1);
            updateWheelLives(g);
            checkCheckpoints(g, *ctx);
            raceStep(g, *ctx, locals);
        }
        EXPECT_FALSE(g.isCrashed);
        EXPECT_GE(bikeX(), until);
        std::vector<bool> passed;
        for (int32_t i = 0; i < g.checkpoint_count; ++i)
            passed.push_back(g.getCheckpoint(i).checked);
        return passed;
    }
};

TEST_F(CheckpointGateRideTest, ABikeAtTopSpeedPassesUnderEveryPost)
{
    // The generator's post (0.8 m, upright), then taller and leaning ones.
    const std::vector<Gate> gates = {{0.8f, 0.0f}, {0.8f, 0.0f},  {1.5f, 0.0f},
                                     {3.0f, 0.0f}, {0.8f, 20.0f}, {1.5f, -20.0f}};
    const std::vector<bool> passed = ridePast(gates);
    for (size_t i = 0; i < gates.size(); ++i)
        EXPECT_TRUE(passed[i]) << "gate " << i << " at " << gates[i].lift << " m, " << gates[i].angle
                               << " degrees";
}

} // namespace
