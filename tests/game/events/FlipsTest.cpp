/*
 * Checks how turning in the air becomes counted back and front flips, with their bubbles,
 * messages, voices and totals, and how riding time is added up. Tests feed the tracker one frame
 * at a time: frame() sets the body angle and the wheel contact, and jump() strings frames into a
 * take-off, a turn and a landing. The tracker adds up the turn while both wheels are off the
 * ground and judges it on landing, so the order of frames matters. No physics runs; the angles are
 * given directly.
 */
#include "game/Flips.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "RaceFixture.h"

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// Into (-pi, pi], as the physics adapter reports body angles.
float wrapped(float a)
{
    // For example 1.5 pi has sine -1 and cosine 0, which gives -0.5 pi.
    return std::atan2(std::sin(a), std::cos(a));
}

class FlipsTest : public RaceFixture
{
  protected:
    void frame(float angle, bool wheelsDown)
    {
        g.player->angle = angle;
        // Both wheels share one state here, as a count of frames with contact left: 3 is down and
        // 0 is in the air.
        g.front_wheel_down_life = g.back_wheel_down_life = wheelsDown ? 3 : 0;
        tracker.trackFlips(g, sound);
    }
    // A jump from start through rotation (positive: the angle falls, a back
    // flip) in steps of 0.01 pi, then a landing on both wheels.
    void jump(float start, float rotation)
    {
        frame(wrapped(start), true);
        // Rounded to whole steps: a turn of 1.1 pi takes 110 frames. The step keeps the sign of
        // the rotation.
        const int steps = int(std::lround(std::fabs(rotation) / (0.01f * kPi)));
        const float step = rotation / float(steps);
        for (int k = 1; k <= steps; ++k)
            frame(wrapped(start - step * float(k)), false);
        // The landing repeats the last angle, so it adds no turn of its own.
        frame(wrapped(start - rotation), true);
    }

    FlipTracker tracker;
};

TEST_F(FlipsTest, LandingCountsFlipsByTurn)
{
    // Starting at 0.005 pi puts the samples on either side of the seam at -0.995 pi and 0.995 pi,
    // whose sum is zero, so that step counts nothing. A turn of 4.1 pi passes the seam twice and
    // is measured as 4.08 pi.
    struct Case
    {
        float start, rotation;
        int back, front;
        // Null means that no text is expected. The HUD message comes with a single flip, while the
        // bubble appears for any number.
        const char* message;
        const char* line1;
        const char* line2;
        int voice;
    };
    // Each pass over the seam loses one step of 0.01 pi to the seam rule.
    const Case cases[] = {
        {0.45f * kPi, 0.9f * kPi, 0, 0, nullptr, nullptr, nullptr, -1},
        {0.005f * kPi, 1.1f * kPi, 1, 0, "BACKFLIP!", "1x", "BACKFLIP", 18},
        {0.005f * kPi, 2.8f * kPi, 2, 0, nullptr, "2x", "BACKFLIPS", 19},
        {0.005f * kPi, 4.1f * kPi, 3, 0, nullptr, "3x", "BACKFLIPS", 19},
        {0.005f * kPi, -2.5f * kPi, 0, 1, "FRONTFLIP!", "1x", "FRONTFLIP", 18},
        {0.005f * kPi, -3.05f * kPi, 0, 2, nullptr, "2x", "FRONTFLIPS", 19},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rotation / kPi);
        g.race_backflip_queued_count = g.race_frontflip_queued_count = 0;
        g.total_backflips = g.total_frontflips = 0;
        g.initHudMessages();
        g.resetBubbles();
        sound.played.clear();
        tracker.takeoffVoiceCooldown = 100; // no take-off voice in the way
        jump(c.start, c.rotation);

        EXPECT_EQ(g.race_backflip_queued_count, c.back);
        EXPECT_EQ(g.race_frontflip_queued_count, c.front);
        EXPECT_EQ(g.total_backflips, c.back);
        EXPECT_EQ(g.total_frontflips, c.front);
        EXPECT_FALSE(g.inAir);
        EXPECT_EQ(g.jump_angle_total, 0.0f);
        EXPECT_EQ(g.isHudMessage() != 0, c.message != nullptr);
        if (c.message)
        {
            EXPECT_EQ(g.getHudMessage(), c.message);
        }
        const bubble b = g.getBubble(0);
        EXPECT_EQ(b.active, c.line1 != nullptr);
        // The case without a flip ends here, because the checks below read the first sound played.
        if (c.voice < 0)
        {
            EXPECT_TRUE(sound.played.empty());
            continue;
        }
        EXPECT_EQ(b.type, c.back ? 2 : 3);
        EXPECT_EQ(b.line1, c.line1);
        EXPECT_EQ(b.line2, c.line2);
        ASSERT_EQ(sound.played.size(), 1u);
        EXPECT_EQ(sound.played[0].id, c.voice);
        EXPECT_FLOAT_EQ(sound.played[0].volume, 3.0f);
        const replay_sfx_frame rec = g.replay_sfx[g.replay_sfx_frames_count - 1];
        // Voices go into the replay with kReplayVoiceMark added to their id, so whoever reads the
        // entry has to take it off again.
        EXPECT_EQ(rec.sfx_id, kReplayVoiceMark + c.voice);
        EXPECT_EQ(rec.sfx_volume, 3.0f);
    }
}

TEST_F(FlipsTest, SeamStepIsMinusTheSumOfTheTwoAngles)
{
    frame(2.0f, true);
    frame(2.5f, false);
    frame(3.0f, false);
    frame(-3.0f, false); // across the seam: -(3.0 + -3.0) = 0, not -(2 pi - 6)
    frame(-2.5f, false);
    // The steps are -0.5, -0.5, 0 and -0.5, including the one from the ground into the air. A
    // rising angle gives a negative total, the direction of a front flip.
    EXPECT_FLOAT_EQ(g.jump_angle_total, -1.5f);
}

TEST_F(FlipsTest, GoalBubbleAndCommitByMode)
{
    level_info info = g.getActualLevelInfo();
    // With this goal the bubble shows progress: two flips counted before plus this one make 3 out
    // of 5.
    info.goal_type[1][1] = 3;
    info.goal_value[1][1] = 5.0f;
    g.setActualLevelInfo(info);
    g.player_checkpoints = 1;
    g.race_backflip_count = 2;
    jump(0.005f * kPi, 1.1f * kPi);
    EXPECT_EQ(g.race_backflip_count, 3);
    EXPECT_EQ(g.race_backflip_queued_count, 0);
    EXPECT_EQ(g.getBubble(0).line1, "3/5");
    EXPECT_EQ(g.getBubble(0).line2, "BACKFLIPS");

    // In mode 0 the flip waits in the queue and the race count stays at 3. In mode 1 it was
    // counted on landing.
    g.player_checkpoints = 0;
    jump(0.005f * kPi, 1.1f * kPi);
    EXPECT_EQ(g.race_backflip_count, 3);
    EXPECT_EQ(g.race_backflip_queued_count, 1);
}

TEST_F(FlipsTest, TestRidesAndDownloadedLevelsLeaveTheTotals)
{
    for (int variant = 0; variant < 2; ++variant)
    {
        // One variant is a ride from the editor, the other a downloaded level. Each makes one back
        // flip and one front flip, so the queues reach 2 while the lifetime totals stay at 0.
        g.le_can_edit = variant == 0;
        g.online_unofficial_level = variant == 1;
        jump(0.005f * kPi, 1.1f * kPi);
        jump(0.005f * kPi, -1.5f * kPi);
    }
    EXPECT_EQ(g.race_backflip_queued_count, 2);
    EXPECT_EQ(g.race_frontflip_queued_count, 2);
    EXPECT_EQ(g.total_backflips, 0);
    EXPECT_EQ(g.total_frontflips, 0);
}

TEST_F(FlipsTest, CrashOrFinishInTheAirCountsNothing)
{
    frame(0.0f, true);
    frame(-1.0f, false);
    frame(-2.0f, false);
    frame(-3.0f, false);
    g.player->angle = 2.8f;
    // The turn comes to 1 + 1 + 1 + 0.2 = 3.2 rad, the last step across the seam. The crash is set
    // before the landing frame, which therefore throws the turn away.
    g.isCrashed = true;
    frame(2.8f, true);
    EXPECT_EQ(g.race_backflip_queued_count, 0);
    EXPECT_FALSE(g.inAir);
    EXPECT_EQ(g.jump_angle_total, 0.0f);
}

TEST_F(FlipsTest, TakeoffVoiceWaitsForItsCooldownOnTheGround)
{
    std::srand(7);
    g.player_character = 0;
    frame(0.0f, true);
    // A frame on the ground followed by one in the air is what the tracker takes for a take-off.
    frame(0.0f, false);
    ASSERT_EQ(sound.count("voice"), 1);
    const int first = sound.played[0].id;
    EXPECT_GE(first, 23);
    EXPECT_LE(first, 25);
    // At 30 frames a second this is a whole number of seconds from 5 to 19.
    EXPECT_GE(tracker.takeoffVoiceCooldown, 150);
    EXPECT_LE(tracker.takeoffVoiceCooldown, 570);
    EXPECT_EQ(tracker.takeoffVoiceCooldown % 30, 0);

    // Cooldown runs only with a wheel down; a second take-off within it is silent.
    const int cooldown = tracker.takeoffVoiceCooldown;
    frame(0.0f, false);
    frame(0.0f, true);
    frame(0.0f, false);
    EXPECT_EQ(tracker.takeoffVoiceCooldown, cooldown - 1);
    EXPECT_EQ(sound.count("voice"), 1);

    // One frame has already been used up, so this many on the ground are enough to bring the
    // cooldown to zero.
    for (int k = 0; k < cooldown; ++k)
        frame(0.0f, true);
    frame(0.0f, false);
    ASSERT_EQ(sound.count("voice"), 2);
    // The same line isn't spoken twice in a row.
    EXPECT_NE(sound.played[1].id, first);

    // Rider 5 has no voice, but its flips are counted and bubbled.
    g.player_character = 5;
    // Set to zero so that the silence is due to the rider and not to the cooldown.
    tracker.takeoffVoiceCooldown = 0;
    jump(0.005f * kPi, 1.1f * kPi);
    EXPECT_EQ(sound.count("voice"), 2);
    EXPECT_EQ(g.race_backflip_queued_count, 1);
    EXPECT_TRUE(g.getBubble(0).active);
}

TEST_F(FlipsTest, StatisticsOfAirAndWheelies)
{
    struct Case
    {
        bool inAir;
        int front, back;
        int air, frontWheelie, backWheelie;
    };
    // Time in the air counts for itself. A wheelie counts for the wheel that is down while the
    // other is up, and with both down nothing is added.
    const Case cases[] = {
        {true, 0, 0, 1, 0, 0},
        {false, 2, 0, 0, 1, 0},
        {false, 0, 1, 0, 0, 1},
        {false, 3, 3, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        g.total_time_in_air = g.total_front_wheelie_time = g.total_back_wheelie_time = 0;
        g.inAir = c.inAir;
        g.front_wheel_down_life = c.front;
        g.back_wheel_down_life = c.back;
        countRidingStatistics(g);
        g.controls_enabled = false;
        countRidingStatistics(g); // controls off: nothing counts
        g.controls_enabled = true;
        EXPECT_EQ(g.total_time_in_air, c.air);
        EXPECT_EQ(g.total_front_wheelie_time, c.frontWheelie);
        EXPECT_EQ(g.total_back_wheelie_time, c.backWheelie);
    }
    // One life is used up and the other is already at zero, where it must stay and not go
    // negative.
    g.front_wheel_down_life = 1;
    g.back_wheel_down_life = 0;
    updateWheelLives(g);
    EXPECT_EQ(g.front_wheel_down_life, 0);
    EXPECT_EQ(g.back_wheel_down_life, 0);
}

} // namespace
