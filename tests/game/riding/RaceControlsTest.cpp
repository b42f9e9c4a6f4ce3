/*
 * Checks the touch layout, the lean slider and the control helpers around recording and the
 * finish, using plain numbers and no bike or physics world. The layout and slider tests pass in a
 * screen size and compare the areas or force that come back. The last test works on the shared
 * GameData instance, which it resets at both ends so that no state passes between tests.
 */
#include "game/RaceControls.h"
#include "state/GameData.h"

#include <gtest/gtest.h>

namespace
{

TEST(ControlLayout, PedalsAndLeanAreasAdjoinInBothLayouts)
{
    const controls::SpriteWidths sprites{100, 100, 100, 100};
    // The brake's width is 0.92 * 113 = 103.96, and the accelerate area starts where it ends. The
    // lean areas fill the right side up to the screen edge at 480.
    const controls::Layout l = controls::controlLayout(480, 320, 1.0, sprites, false, false);
    EXPECT_NEAR(l.brake.x, 0.0, 1e-9);
    EXPECT_NEAR(l.brake.w, 103.96, 1e-9);
    EXPECT_NEAR(l.accelerate.x + l.accelerate.w, 329.96, 1e-9);
    EXPECT_NEAR(l.leanLeft.x + l.leanLeft.w, l.leanRight.x, 1e-9);
    EXPECT_NEAR(l.leanRight.x + l.leanRight.w, 480.0, 1e-9);
    EXPECT_EQ(l.brake.y, 160.0);
    EXPECT_EQ(l.brake.h, 160.0);

    // Strict edges: the border between brake and accelerate hits neither,
    // and neither does the screen's middle line.
    EXPECT_FALSE(l.brake.contains(103.96, 80));
    EXPECT_FALSE(l.accelerate.contains(103.96, 80));
    // A touch at height 80 hits and one at 160, the middle of 320, does not, so the pedal takes
    // the y values below the middle.
    EXPECT_TRUE(l.accelerate.contains(104, 80));
    EXPECT_FALSE(l.accelerate.contains(200, 160));

    // The last flag swaps the sides: the pedals now end at the right edge and leaning starts at x
    // = 0.
    const controls::Layout r = controls::controlLayout(480, 320, 1.0, sprites, false, true);
    EXPECT_NEAR(r.accelerate.x + r.accelerate.w, 480.0, 1e-9);
    EXPECT_NEAR(r.brake.x + r.brake.w, r.accelerate.x, 1e-9);
    EXPECT_NEAR(r.leanLeft.x + r.leanLeft.w, r.leanRight.x, 1e-9);
    EXPECT_EQ(r.leanLeft.x, 0.0);

    // Tablets draw the buttons at three quarters.
    const controls::Layout t = controls::controlLayout(1024, 768, 1.0, sprites, true, false);
    EXPECT_NEAR(t.brake.w, 0.92 * 113 * 0.75, 1e-9);
}

TEST(ControlLayout, SliderRunsFromMinusToPlusHundred)
{
    // The force is linear between 5% and 35% of the screen height and clamped outside. For a
    // height of 320 that is 16 to 112, with the middle at 64 giving 0.
    const struct
    {
        double y;
        float force;
    } cases[] = {{0, -100}, {16, -100}, {64, 0}, {112, 100}, {320, 100}};
    for (const auto& c : cases)
        EXPECT_NEAR(controls::sliderLeanForce(c.y, 320), c.force, 1e-4) << c.y;
}

TEST(RaceControls, ControlsFramesOnFrameOneAndEveryStepAndThrottleAfterFinish)
{
    GameData::resetForTests();
    GameData& g = GameData::instance();
    g.replay_step = 2;
    for (int f = 0; f <= 5; ++f)
    {
        g.game_frame_count = f;
        controls::recordControlsFrame(g);
    }
    EXPECT_EQ(g.replay_controls_frames_count, 4); // 0, 1, 2 and 4
    g.game_state = GameState::Race;
    g.isFinished = true;
    controls::holdThrottleAfterFinish(g);
    EXPECT_TRUE(g.acc_down);
    // The flag is cleared by hand, since the call above set it. It stays false only if a crashed
    // bike gets no throttle, even when finished.
    g.acc_down = false;
    g.isCrashed = true;
    controls::holdThrottleAfterFinish(g);
    EXPECT_FALSE(g.acc_down);
    GameData::resetForTests();
}

} // namespace
