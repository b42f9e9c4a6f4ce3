// The frame's own stages on a bare GameData: touch and gamepad edges, the
// editor pan, the clocks, the menu scrolling, the fades and the ambient
// effects. No GL, no sound.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "game/AmbientEffects.h"
#include "game/FrameDriver.h"
#include "game/MenuFrames.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Random.h"
#include "support/FreshGame.h"
#include "support/ScriptedInput.h"
#include "support/TempDataRoots.h"

namespace
{

// Drives single stages of the frame on a fresh game with scripted input. The member order matters:
// the renderer is declared last and so destroyed first, while the input it was given and the game
// it refers to still exist.
class FrameStages : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g().screen_max_x = 1024;
        g().screen_max_y = 768;
        g().setStartValues();
        renderer.setInput(&input);
    }
    static GameData& g() { return GameData::instance(); }

    // Stages 3 to 8 and 14 of one frame, as updateGame runs them.
    void inputFrame() { support::runInputPhase(renderer, g(), input); }

    support::TempDataRoots roots; // the fades save the preferences
    support::ScriptedInput input;
    support::FreshGame fresh; // before the driver, which keeps the game
    OpenGLRenderer renderer{g(), 0};
};

TEST_F(FrameStages, OneTouchGivesOnePressAndOneReleaseAtItsLastPosition)
{
    std::vector<int> presses;
    std::vector<int> releases;
    const struct
    {
        // The touch count goes 0, 1, 1, 2, 1, 0, 0. A press comes just on the step from 0 to 1 and
        // a release just when the count returns to 0, so the second finger causes neither. The
        // release is placed at (31, 41), the last touched position, not at the (0, 0) of the frame
        // without touches. INT_MIN then marks the start and previous positions as unset.
        int32_t touches, x, y;
    } frames[] = {{0, 0, 0}, {1, 10, 20}, {1, 15, 25}, {2, 30, 40}, {1, 31, 41}, {0, 0, 0}, {0, 0, 0}};
    for (const auto& f : frames)
    {
        input.touches = f.touches;
        input.x = f.x;
        input.y = f.y;
        inputFrame();
        presses.push_back(renderer.frameLocals().pressed);
        releases.push_back(renderer.frameLocals().released);
    }
    EXPECT_EQ(presses, (std::vector<int>{0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(releases, (std::vector<int>{0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(g().menu_touch_end_x, 31);
    EXPECT_EQ(g().menu_touch_end_y, 41);
    EXPECT_EQ(g().menu_touch_start_x, INT_MIN);
    EXPECT_EQ(g().menu_touch_prev_x, INT_MIN);
}

TEST_F(FrameStages, DoubleTapLastsOneFrame)
{
    input.touches = 1;
    input.taps = 2;
    inputFrame();
    EXPECT_TRUE(g().double_tap);
    // The scripted touch and tap count are not changed between the frames, so the flag has to
    // clear although the input still says two taps.
    inputFrame();
    EXPECT_FALSE(g().double_tap);
}

TEST_F(FrameStages, GamepadEdgesAndPauseToggle)
{
    struct Step
    {
        bool a;
        int32_t pause;
        bool press, release, pauseChanged;
    };
    // Button 0 is pressed, held and released, then pause goes to 1, stays there and goes back to
    // 0. A held state gives no edge, and pauseChanged is raised in both directions.
    const Step steps[] = {
        {true, 0, true, false, false},  {true, 0, false, false, false},  {false, 0, false, true, false},
        {false, 1, false, false, true}, {false, 1, false, false, false}, {false, 0, false, false, true},
    };
    for (const Step& s : steps)
    {
        input.buttons[0] = s.a;
        input.pause = s.pause;
        renderer.pollGamepadEdges();
        EXPECT_EQ(renderer.frameLocals().padPressEdge, s.press);
        EXPECT_EQ(renderer.frameLocals().padReleaseEdge, s.release);
        EXPECT_EQ(renderer.frameLocals().pauseChanged, s.pauseChanged);
    }
    EXPECT_EQ(renderer.gamePad().isGamePadButtonPressedPrev[0], 0);
}

TEST_F(FrameStages, EditorPanMovesSmallStepsAndIgnoresJumps)
{
    // The previous sample is set by hand so that the first call already has a distance to measure.
    // The camera moves against the finger: 2 pixels to the right give x = -0.1.
    g().le_cam_type = 1;
    g().le_cam_pos = point{0.0, 5.0};
    g().le_2fingers_prev = point{100.0, 100.0};
    input.touches = 1;

    // 2 pixels at 0.05 a pixel: a pan of 0.1, not enough to make the drag no tap.
    input.x = 102;
    input.y = 100;
    renderer.panEditorCamera(g());
    EXPECT_NEAR(g().le_cam_pos.x, -0.1, 1e-6);
    EXPECT_FALSE(g().le_ignore_touch_ended);

    // 6 units in both axes is a new finger: no pan, but the sample is kept.
    input.x = 222;
    // From 102 to 222 is 120 pixels, or 6 units at 0.05 each, and y jumps by the same amount.
    input.y = 220;
    renderer.panEditorCamera(g());
    EXPECT_NEAR(g().le_cam_pos.x, -0.1, 1e-6);
    EXPECT_DOUBLE_EQ(g().le_2fingers_prev.x, 222.0);

    // Measured from the kept sample at 222, this is 10 pixels or 0.5 units, taking x from -0.1 to
    // -0.6. Had the jump not been stored, the distance would be 130 pixels and would look like
    // another jump. This step is also large enough to stop the drag from counting as a tap.
    input.x = 232;
    renderer.panEditorCamera(g());
    EXPECT_NEAR(g().le_cam_pos.x, -0.6, 1e-6);
    EXPECT_TRUE(g().le_ignore_touch_ended);
    EXPECT_EQ(g().le_selected_element, -1);
}

TEST_F(FrameStages, EditorCameraMinimumHeights)
{
    const struct
    {
        bool iPad;
        int32_t type;
        double minimum;
    } cases[] = {{false, 1, 1.0}, {false, 2, 2.5}, {false, 3, 0.0},
                 {true, 1, 2.5},  {true, 2, 7.0},  {true, 3, 1.0}};
    // Each case starts at height -3 with no finger down, so the minimum must be enforced on every
    // call and not just while panning.
    for (const auto& c : cases)
    {
        g().iPad = c.iPad;
        g().le_cam_type = c.type;
        g().le_cam_pos = point{0.0, -3.0};
        input.touches = 0;
        renderer.panEditorCamera(g());
        EXPECT_DOUBLE_EQ(g().le_cam_pos.y, c.minimum) << c.iPad << " " << c.type;
    }
}

TEST_F(FrameStages, GameClockStopsWhilePausedButRunningTimeCounts)
{
    g().game_state = GameState::Paused;
    // 61 updates reach running frame 60 before the last step, which is what makes the third count.
    // The game clock stays at 0 until the state becomes Race, then advances by one.
    for (int i = 0; i < 61; ++i)
        renderer.updateClocks(g());
    EXPECT_EQ(g().animator->getFrame(), 0);
    EXPECT_EQ(g().ianimator->getFrame(), 61);
    EXPECT_EQ(g().total_time_spent, 3); // frames 0, 30 and 60
    g().game_state = GameState::Race;
    renderer.updateClocks(g());
    EXPECT_EQ(g().animator->getFrame(), 1);
}

TEST_F(FrameStages, LevelListFlingAndSpringBack)
{
    FrameLocals f;
    f.sx = 1024.0f;
    f.sy = 768.0f;
    g().menu_levels_tab = 0;
    // The fling is added before it is slowed, and it keeps two thirds of its speed each frame:
    // steps of 30, 20 and 13.333 take -100 to -130, -150 and -163.333.
    g().easy_level_offset = -100.0f;
    g().drag_fade = -30.0f;
    std::vector<float> offsets;
    for (int i = 0; i < 3; ++i)
    {
        stepLevelSelect(g(), f);
        offsets.push_back(g().easy_level_offset);
    }
    EXPECT_NEAR(offsets[0], -130.0f, 1e-3);
    EXPECT_NEAR(offsets[1], -150.0f, 1e-3);
    EXPECT_NEAR(offsets[2], -163.333f, 1e-3);

    // The leftover fling is cleared so that just the spring moves the list. From 120 the steps are
    // 20, 17 and 14, about a sixth of the offset in whole units, which is why the results can be
    // compared exactly.
    g().drag_fade = 0.0f;
    g().easy_level_offset = 120.0f;
    std::vector<float> back;
    for (int i = 0; i < 3; ++i)
    {
        stepLevelSelect(g(), f);
        back.push_back(g().easy_level_offset);
    }
    EXPECT_EQ(back, (std::vector<float>{100.0f, 83.0f, 69.0f}));
}

TEST_F(FrameStages, AUserLevelRowShorterThanTheScreenComesToRestAtItsLeftEnd)
{
    FrameLocals f;
    f.sx = 1024.0f;
    f.sy = 768.0f;
    g().menu_levels_tab = 4;
    g().polaroid_width = 290.0f; // one card: the row is far shorter than the screen
    g().le_slots_offset = 0.0f;
    // A row already at its left end must not move at all, so the comparison is exact on every
    // frame; a spring pulling towards two ends at once would show up here as jitter.
    for (int i = 0; i < 5; ++i)
    {
        stepUserLevels(g(), f);
        EXPECT_EQ(g().le_slots_offset, 0.0f) << "frame " << i;
    }
    g().le_slots_offset = -200.0f; // pushed left past its end
    // Sixty frames give the spring time to settle. One more step must then change nothing, while
    // the resting place itself may be up to 6 units from 0.
    for (int i = 0; i < 60; ++i)
        stepUserLevels(g(), f);
    const float rest = g().le_slots_offset;
    stepUserLevels(g(), f);
    EXPECT_EQ(g().le_slots_offset, rest) << "at rest";
    EXPECT_NEAR(rest, 0.0f, 6.0f);
}

TEST_F(FrameStages, ChooserSnapsToTheNearerSlotAndPicksTheRider)
{
    FrameLocals f;
    f.sy = 100.0f / 0.35f; // slot spacing 100
    g().character_menu_on = true;
    // The nearest slot is at 300, and each frame covers a third of the remaining distance: 40 / 3
    // takes 340 to 326.667, then 26.667 / 3 takes it to 317.778. From 370 the nearer slot is 400,
    // so the first step is 30 / 3 to 380.
    g().character_menu_offset = 340.0f;
    stepMainMenu(g(), f);
    EXPECT_NEAR(g().character_menu_offset, 326.667f, 1e-2);
    stepMainMenu(g(), f);
    EXPECT_NEAR(g().character_menu_offset, 317.778f, 1e-2);

    g().character_menu_offset = 370.0f;
    stepMainMenu(g(), f);
    EXPECT_NEAR(g().character_menu_offset, 380.0f, 1e-2);

    g().le_drag_down = true; // no snapping while dragging, the rider still follows
    // An offset left of the first slot still picks rider 0 rather than a negative number.
    g().character_menu_offset = -50.0f;
    stepMainMenu(g(), f);
    EXPECT_EQ(g().player_character, 0);
    g().character_menu_offset = 150.0f;
    stepMainMenu(g(), f);
    EXPECT_EQ(g().player_character, 1);
}

TEST_F(FrameStages, FadeDarkensSixFramesThenBrightensFive)
{
    EngineContext& ctx = EngineContext::create();
    g().fadeIn(0);
    std::vector<int> timers;
    std::vector<int> fadingIn;
    for (int i = 0; i < 12; ++i)
    {
        // The fades run just while one of the flags is set. Calls 1 to 5 raise the timer to 5;
        // call 6 resets it to 0 and turns darkening into brightening. Calls 7 to 10 count to 4 and
        // call 11 ends the fade, so the twelfth pass makes no call and the timer stays 0.
        if (g().fade_in || g().fade_out)
            runFades(g(), ctx);
        timers.push_back(g().fade_timer);
        fadingIn.push_back(g().fade_in);
    }
    // Destroyed before the checks, so the context does not outlast this test.
    EngineContext::destroy();
    EXPECT_EQ(timers, (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(fadingIn, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(g().fade_out);
}

TEST_F(FrameStages, BarrelsSmokeStaggeredAndExplodedOnesStopSparking)
{
    for (int i = 0; i < 3; ++i)
    {
        auto* e = new myElement();
        e->type = 10;
        e->user_data = 3;
        e->visible = true;
        // The last barrel alone has exploded. The two frames chosen fit a stagger of one frame per
        // barrel: 10 + 0 for the first and 8 + 2 for the last.
        e->exploded = i == 2;
        ASSERT_NE(g().addElement(e), 0);
    }
    // Frame 10: barrel 0 smokes and sparks; barrels 1 and 2 wait.
    g().ianimator->setFrame(10);
    emitBarrelSmoke(g());
    ASSERT_EQ(g().particle_count, 2);
    EXPECT_EQ(g().getParticleTextureId(0), 93);
    EXPECT_EQ(g().getParticleTextureId(1), 92);

    // Empties the list so that the next count covers the second call alone. One particle of type 1
    // then shows that an exploded barrel still smokes.
    g().clearParticles();
    g().ianimator->setFrame(8); // barrel 2's smoke frame: no sparks, it has exploded
    emitBarrelSmoke(g());
    ASSERT_EQ(g().particle_count, 1);
    EXPECT_EQ(g().getParticleType(0), 1);
}

TEST_F(FrameStages, NoExhaustDuringBoost)
{
    g().mainBody = reinterpret_cast<b2Body*>(&input); // only tested for presence
    g().player = new Player();
    // A negative amount stands for a running boost and suppresses the exhaust; 0, meaning no
    // boost, lets one particle out.
    g().nitro_fuel_amount = -1.0f;
    emitExhaust(g());
    EXPECT_EQ(g().particle_count, 0);
    g().nitro_fuel_amount = 0.0f;
    emitExhaust(g());
    EXPECT_EQ(g().particle_count, 1);
    // The pointer really leads to the scripted input, so it is cleared before teardown could treat
    // it as a physics body.
    g().mainBody = nullptr;
}

TEST_F(FrameStages, MusicSwellsOnEveryTenthFrameUpToTheSetting)
{
    EngineContext& ctx = EngineContext::create();
    // music_volume is the setting and musicVolume the current level. Frame 95 is no multiple of
    // ten and changes nothing. Frame 100 gives sin(100 / 600), about 0.166, still below the
    // setting; frame 900 gives sin(1.5), about 0.997, which is capped at 0.3.
    g().music_volume = 0.3f;
    g().musicVolume = 0.0f;
    g().ianimator->setFrame(95);
    updateMusicLevel(g(), ctx);
    EXPECT_EQ(g().musicVolume, 0.0f);
    g().ianimator->setFrame(100);
    updateMusicLevel(g(), ctx);
    EXPECT_NEAR(g().musicVolume, std::fabs(std::sin(100.0 / 600.0)), 1e-6);
    g().ianimator->setFrame(900);
    updateMusicLevel(g(), ctx);
    EXPECT_FLOAT_EQ(g().musicVolume, 0.3f);
    EngineContext::destroy();
}

TEST_F(FrameStages, CountdownDisplayClearsAfterItsLength)
{
    g().go_countdown = true;
    g().go_countdown_length = 25;
    // With a length of 25, the display survives 24 updates and is cleared by the 25th, which fixes
    // the limit to the exact frame.
    for (int i = 0; i < 24; ++i)
        updateCountdownDisplay(g());
    EXPECT_TRUE(g().go_countdown);
    updateCountdownDisplay(g());
    EXPECT_FALSE(g().go_countdown);
}

} // namespace
