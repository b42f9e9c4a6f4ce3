// The frame's race stages reach the race rules: a jump ridden through the
// wheel-lives and flip stages, as the frame calls them, counts its flip and
// its time in the air.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "game/FrameStages.h"
#include "game/RidingStats.h"
#include "state/EngineContext.h"
#include "state/GameData.h"

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

class RaceStagesTest : public testing::Test
{
  protected:
    RaceStagesTest()
    {
        GameData::resetForTests();
        if (EngineContext::instance() != nullptr)
            EngineContext::destroy();
        ctx = &EngineContext::create();
        g().screen_max_x = g().touch_max_x = 1024;
        g().screen_max_y = g().touch_max_y = 768;
        g().setStartValues();
        g().player = new Player;
        g().game_state = GameState::Race;
        g().controls_enabled = true;
        g().player_checkpoints = 0;
    }
    ~RaceStagesTest() override
    {
        EngineContext::destroy();
        GameData::resetForTests();
    }

    static GameData& g() { return GameData::instance(); }

    // Stages 23 and 26 of one frame; a wheel on the ground was refreshed by
    // the contact rules during the previous step.
    void frame(float angle, bool grounded)
    {
        if (grounded)
            g().front_wheel_down_life = g().back_wheel_down_life = 3;
        g().player->angle = angle;
        updateWheelLives(g());
        trackFlips(g(), *ctx);
    }

    EngineContext* ctx = nullptr;
};

TEST_F(RaceStagesTest, JumpThroughTheFrameStagesCountsItsFlip)
{
    struct Case
    {
        float rotation;
        int back, front;
    };
    const Case cases[] = {{0.9f * kPi, 0, 0}, {1.2f * kPi, 1, 0}, {-1.2f * kPi, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rotation / kPi);
        g().race_backflip_queued_count = g().race_frontflip_queued_count = 0;
        g().total_time_in_air = 0;
        frame(0.0f, true);
        // The lives run out over three frames before the bike counts as airborne.
        for (int k = 0; k < 3; ++k)
            frame(0.0f, false);
        ASSERT_EQ(g().front_wheel_down_life, 0);
        ASSERT_EQ(g().back_wheel_down_life, 0);
        EXPECT_TRUE(g().inAir);

        const int steps = 60;
        for (int k = 1; k <= steps; ++k)
        {
            const float a = -c.rotation * float(k) / float(steps);
            frame(std::atan2(std::sin(a), std::cos(a)), false);
        }
        frame(std::atan2(std::sin(-c.rotation), std::cos(-c.rotation)), true);

        EXPECT_FALSE(g().inAir);
        EXPECT_EQ(g().race_backflip_queued_count, c.back);
        EXPECT_EQ(g().race_frontflip_queued_count, c.front);
        // The statistics read the previous frame's inAir: the last run-out
        // frame, the turning frames and the landing frame itself.
        EXPECT_EQ(g().total_time_in_air, steps + 2);
    }
}

} // namespace
