// The riding HUD without GL: its small decisions, then whole frames drawn on a
// canvas that records every sprite and text, over sprites of made-up sizes.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/GameStateTest.h"
#include "ui/Overlay.h"
#include "ui/RideHud.h"
#include "xt/gles2/Texture.h"

namespace
{

using namespace ridehud;

// ---- the small decisions --------------------------------------------------

TEST(RideHudFade, HudAlphaComesInOverTenRiddenFramesAndGoesAtTheFinish)
{
    // One row per sample: the ridden frame count, whether the race is finished, and the alpha
    // expected on the 0 to 255 scale.
    struct Case
    {
        int32_t t;
        bool finished;
        int32_t alpha;
    };
    // Each ridden frame adds a tenth of 255 and halves round up: 1 gives 25.5 and so 26, 5 gives
    // 127.5 and so 128, 9 gives 229.5 and so 230. Counts past ten stay at 255, a negative count
    // gives 0, and a finished race gives 0 even at a count that would otherwise be full.
    for (const Case& c : {Case{0, false, 0}, Case{1, false, 26}, Case{5, false, 128}, Case{9, false, 230},
                          Case{10, false, 255}, Case{400, false, 255}, Case{-3, false, 0}, Case{10, true, 0},
                          Case{0, true, 0}})
    {
        SCOPED_TRACE(testing::Message() << "t " << c.t << (c.finished ? " finished" : ""));
        EXPECT_EQ(hudAlpha(fadeByte(c.t, c.finished)), c.alpha);
    }
}

TEST(RideHudFade, HudMessageFadesInAndOutOverItsThirtyFrames)
{
    // The timer runs along half a sine wave, so 30 and 0 are its dark ends and 15 its peak.
    EXPECT_EQ(hudMessageAlpha(30), 0.0f);
    EXPECT_EQ(hudMessageAlpha(15), 1.0f);
    // The sine is cut down to a whole step of 255 before it becomes a fraction: sin(6 degrees) x
    // 255 is 26.65, which gives 26 / 255, about 0.102. Comparing with the bare sine, 0.1045, would
    // fail at this tolerance.
    EXPECT_NEAR(hudMessageAlpha(1), std::trunc(255 * std::sin(M_PI / 30)) / 255, 1e-6);
    EXPECT_GT(hudMessageAlpha(10), hudMessageAlpha(2));
}

TEST(RideHudTexts, RestartCounterUsesOrdinals)
{
    EXPECT_EQ(restartText(1), "1st RESTART");
    EXPECT_EQ(restartText(2), "2nd RESTART");
    EXPECT_EQ(restartText(3), "3rd RESTART");
    // 11 and 12 end in 1 and 2 but take "th", so the last digit alone cannot choose the ending; 22
    // below shows that the exception does not reach the later tens.
    EXPECT_EQ(restartText(11), "11th RESTART");
    EXPECT_EQ(restartText(12), "12th RESTART");
    EXPECT_EQ(restartText(22), "22nd RESTART");
}

TEST(RideHudBar, RiderShareIsClampedAndCheckpointsAreNot)
{
    // Start at x 10, finish at x 50.
    EXPECT_EQ(trackShare(20, 10, 50), 0.25f);
    // (-5 - 10) / 40 is negative and (80 - 10) / 40 is above 1; the rider's share is cut to the
    // ends of the bar in both cases.
    EXPECT_EQ(trackShare(-5, 10, 50), 0.0f);
    EXPECT_EQ(trackShare(80, 10, 50), 1.0f);
    // A position that is not a number must come out as 0 too. NaN fails ordinary comparisons, so a
    // clamp written without thought for it could let it through into the marker's place.
    EXPECT_EQ(trackShare(NAN, 10, 50), 0.0f);
    // The same division without the clamp: (70 - 10) / 40 is 1.5 and (0 - 10) / 40 is -0.25, so a
    // checkpoint outside the stretch from start to finish gets a mark beyond the bar's end.
    EXPECT_EQ(checkpointShare(70, 10, 50), 1.5f);
    EXPECT_EQ(checkpointShare(0, 10, 50), -0.25f);
    // A finish going left of the start still shares the way out.
    EXPECT_EQ(trackShare(0, 10, -30), 0.25f);
    // A finish at the start's x puts everything at the bar's left end.
    EXPECT_EQ(trackShare(20, 10, 10), 0.0f);
    // With start and finish at one x the divisor is zero; the unclamped share needs its own answer
    // for this, since no clamp would catch the infinity.
    EXPECT_EQ(checkpointShare(20, 10, 10), 0.0f);
}

TEST(RideHudBar, UncheckedCheckpointMarksStayDim)
{
    // An unchecked mark is capped at 150 and not scaled: a fade of 255 comes down to 150, while
    // 100 is below the cap and stays 100. A checked mark follows the fade as it is.
    EXPECT_EQ(checkpointAlpha(255, false), 150 / 255.0f);
    EXPECT_EQ(checkpointAlpha(100, false), 100 / 255.0f);
    EXPECT_EQ(checkpointAlpha(255, true), 1.0f);
    EXPECT_EQ(checkpointAlpha(0, true), 0.0f);
}

TEST(RideHudBar, MarkerSpriteFollowsTheRiderWithTheProtagonistForTheRest)
{
    EXPECT_EQ(riderMarkerSlot(0), sprites::slot("Minimap-Character-YoungOrvald.tga"));
    EXPECT_EQ(riderMarkerSlot(2), sprites::slot("Minimap-Character-Raruvur.tga"));
    EXPECT_EQ(riderMarkerSlot(3), sprites::slot("Minimap-Character-Raved.tga"));
    EXPECT_EQ(riderMarkerSlot(4), sprites::slot("Minimap-Character-Vuvedavi.tga"));
    EXPECT_EQ(riderMarkerSlot(5), sprites::slot("Minimap-Character-ZuZuvu.tga"));
    // Character 1 shares its sprite with numbers outside the known range, so a negative or too
    // large number still yields a drawable slot.
    for (int32_t other : {1, 6, -1, 99})
        EXPECT_EQ(riderMarkerSlot(other), sprites::slot("Minimap-Character-Zandrel.tga")) << other;
}

// ---- control layout -------------------------------------------------------

const ControlSprites kButtons{100, 80, 90, 70, 60, 60, 50, 60};

TEST(RideHudControls, LayoutsPutThePedalsAndLeansOnOppositeSides)
{
    // After the screen size, the scale and the sprite sizes come the tablet flag, the right-handed
    // flag, the controls' place and the pulse of the accelerate pedal. The expected values are
    // written out from the same fractions, so changing a fraction in the layout means changing it
    // here.
    const float W = 1024, H = 768;
    const Controls left = controlLayout(W, H, 1, kButtons, false, false, 0, 1);
    // All four controls are drawn 1.13 times their sprite size; the 100-point pedal becomes 113
    // points wide.
    const float k = 1.13f;
    EXPECT_FLOAT_EQ(left.accelerate.x, 0.92f * 100 * k);
    EXPECT_FLOAT_EQ(left.accelerate.y, 0.25f * H);
    EXPECT_FLOAT_EQ(left.accelerate.w, 100 * k);
    EXPECT_FLOAT_EQ(left.accelerate.h, 80 * k);
    // The brake's inset is measured by the accelerate sprite's width, 100, and not by its own 90:
    // 0.05 x 113 is 5.65 points. That makes the brake the outer pedal here, with accelerate
    // starting at 103.96.
    EXPECT_FLOAT_EQ(left.brake.x, 0.05f * 100 * k);
    EXPECT_FLOAT_EQ(left.brake.y, 0.30f * H);
    // Two lean-left widths and a margin of 2 % in from the right edge: 1024 - 135.6 - 20.48 is
    // 867.92. The other lean button starts one such width further on, at 935.72.
    EXPECT_FLOAT_EQ(left.leanLeft.x, W - 2 * 60 * k - 0.02f * W);
    EXPECT_FLOAT_EQ(left.leanRight.x, W - 0.02f * W - 60 * k); // placed by the lean-left width
    EXPECT_FLOAT_EQ(left.leanRight.w, 50 * k);
    EXPECT_FLOAT_EQ(left.leanLeft.y, 0.23f * H);

    // For the right hand the pedals also trade heights: accelerate becomes the outer one and takes
    // 0.30 H, the brake moves inside and takes 0.25 H. Accelerate starts at 1024 - 118.65, or
    // 905.35, and the brake 0.87 of its own drawn width further left, at about 816.87.
    const Controls right = controlLayout(W, H, 1, kButtons, false, true, 0, 1);
    EXPECT_FLOAT_EQ(right.accelerate.x, W - 1.05f * 100 * k);
    EXPECT_FLOAT_EQ(right.accelerate.y, 0.30f * H);
    EXPECT_FLOAT_EQ(right.brake.x, W - 1.05f * 100 * k - 0.87f * 90 * k);
    EXPECT_FLOAT_EQ(right.brake.y, 0.25f * H);
    EXPECT_FLOAT_EQ(right.leanLeft.x, 0.02f * W);
    EXPECT_FLOAT_EQ(right.leanRight.x, 0.02f * W + 60 * k);

    // The controls' place lifts all four alike.
    const Controls lifted = controlLayout(W, H, 1, kButtons, false, true, 0.5f, 1);
    // A place of 0.5 raises the controls by a tenth of the screen height, 76.8 points here.
    // Comparing differences keeps this check independent of the base heights tested above.
    EXPECT_FLOAT_EQ(lifted.accelerate.y - right.accelerate.y, 0.1f * H);
    EXPECT_FLOAT_EQ(lifted.leanRight.y - right.leanRight.y, 0.1f * H);
}

TEST(RideHudControls, TabletButtonsAreThreeQuartersAndSitLowerTheOuterPedalMost)
{
    const float W = 1024, H = 768;
    for (bool rightHanded : {false, true})
    {
        SCOPED_TRACE(rightHanded ? "right-handed" : "left-handed");
        const Controls phone = controlLayout(W, H, 1, kButtons, false, rightHanded, 0, 1);
        const Controls tablet = controlLayout(W, H, 1, kButtons, true, rightHanded, 0, 1);
        // Pairs each phone control with its tablet counterpart so that one body checks both sizes;
        // the structured binding holds references to the copies in the list.
        for (const auto& [p, t] : {std::pair{phone.accelerate, tablet.accelerate},
                                   {phone.brake, tablet.brake},
                                   {phone.leanLeft, tablet.leanLeft},
                                   {phone.leanRight, tablet.leanRight}})
        {
            EXPECT_FLOAT_EQ(t.w, 0.75f * p.w);
            EXPECT_FLOAT_EQ(t.h, 0.75f * p.h);
        }
        // Which pedal is outer depends on the hand, so the drop is picked by hand before it is
        // compared: the outer one goes from 0.30 H to 0.20 H, the inner one from 0.25 H to 0.17 H.
        // Heights grow upward, so phone minus tablet is positive when the tablet's control sits
        // lower.
        const float outerPedal =
            rightHanded ? phone.accelerate.y - tablet.accelerate.y : phone.brake.y - tablet.brake.y;
        const float innerPedal =
            rightHanded ? phone.brake.y - tablet.brake.y : phone.accelerate.y - tablet.accelerate.y;
        EXPECT_FLOAT_EQ(outerPedal, 0.10f * H);
        EXPECT_FLOAT_EQ(innerPedal, 0.08f * H);
        EXPECT_FLOAT_EQ(phone.leanLeft.y - tablet.leanLeft.y, 0.08f * H);
        EXPECT_FLOAT_EQ(phone.leanRight.y - tablet.leanRight.y, 0.08f * H);
    }
}

TEST(RideHudControls, AcceleratePulsesAboutItsCentreWhileTheRaceWaits)
{
    const StartHint none = StartHint::None, stillHint = StartHint::OverStillControls;
    const float pulse = acceleratePulse(true, false, false, 0, 8, none);
    // The pulse swings between 0.95 and 1.05: at tick 8, sin(1.6) is about 0.9996, which gives
    // nearly 1.05. The absolute value keeps the sine from taking it below 0.95.
    EXPECT_NEAR(pulse, std::fabs(std::sin(8 / 5.0f)) * 0.1f + 0.95f, 1e-6);
    for (int32_t i = 0; i < 100; ++i)
    {
        // Frame 9 is past the five frames of the start hint, so even the hint that stills the
        // controls leaves the pulse running; the loop checks its bounds over a hundred ticks.
        const float p = acceleratePulse(true, false, true, 9, i, stillHint);
        EXPECT_GE(p, 0.95f);
        EXPECT_LE(p, 1.05f);
    }
    EXPECT_EQ(acceleratePulse(false, false, false, 0, 8, none), 1.0f);    // riding
    EXPECT_EQ(acceleratePulse(true, true, false, 0, 8, none), 1.0f);      // camera
    EXPECT_EQ(acceleratePulse(true, false, true, 4, 8, stillHint), 1.0f); // under the start hint
    // Frame 4 lies within the hint's time, yet the pulse goes on: with no hint there is nothing to
    // hold it, and the plain Shown hint leaves the controls moving.
    EXPECT_NE(acceleratePulse(true, false, true, 4, 8, none), 1.0f);
    EXPECT_NE(acceleratePulse(true, false, true, 4, 8, StartHint::Shown), 1.0f) << "level 29's hint";

    const Controls still = controlLayout(1024, 768, 1, kButtons, false, false, 0, 1);
    const Controls big = controlLayout(1024, 768, 1, kButtons, false, false, 0, 1.05f);
    // The pedal grows from 113 to 118.65 points while its middle stays put. As y is the top edge
    // and the height hangs down from it, the vertical middle is y minus half the height. The brake
    // takes no part in the pulse.
    EXPECT_FLOAT_EQ(big.accelerate.w, 1.05f * still.accelerate.w);
    EXPECT_FLOAT_EQ(big.accelerate.x + big.accelerate.w / 2, still.accelerate.x + still.accelerate.w / 2);
    EXPECT_FLOAT_EQ(big.accelerate.y - big.accelerate.h / 2, still.accelerate.y - still.accelerate.h / 2);
    EXPECT_FLOAT_EQ(big.brake.x, still.brake.x);
}

TEST(RideHudHint, ShowsOnTheFirstLevelsRightHandedForFiveFrames)
{
    for (StartHint hint : {StartHint::Shown, StartHint::OverStillControls})
        EXPECT_TRUE(startHintShown(0, true, hint));
    EXPECT_TRUE(startHintShown(4, true, StartHint::Shown));
    // The count starts at 0, so 0 to 4 are the five frames and 5 is the first without the hint.
    // The alpha loses a fifth each frame, from 1 at frame 0 to 0.2 at frame 4.
    EXPECT_FALSE(startHintShown(5, true, StartHint::Shown));
    EXPECT_FALSE(startHintShown(0, false, StartHint::Shown));
    EXPECT_FALSE(startHintShown(0, true, StartHint::None));
    EXPECT_EQ(startHintAlpha(0), 1.0f);
    EXPECT_FLOAT_EQ(startHintAlpha(4), 0.2f);
}

// ---- whole frames on a recording canvas -----------------------------------

struct SpriteCall
{
    int32_t slot;
    // The caller's matrix is copied, so a test can read it after the frame has been drawn; x and y
    // below are relative to it.
    float matrix[16];
    float x, y, w, h, a, z;
    // The effect that was set when the sprite was drawn. A sprite call does not name one, so the
    // canvas stamps its current state on each record.
    int32_t effect;
};

struct TextCall
{
    std::string text;
    // The y is the top of the line, from which the text hangs down; size and alpha are what the
    // canvas had been set to at the moment of drawing.
    float x, y, size, a;
    int32_t font;
};

// Text is 0.5 of its size wide per character.
class RecordingCanvas final : public Canvas
{
  public:
    // The three unnamed floats are dropped, so tests on this canvas can check a sprite's alpha but
    // not those values.
    void sprite(int32_t slot, const float* matrix, float x, float y, float w, float h, float, float, float,
                float a, float z) override
    {
        SpriteCall c{slot, {}, x, y, w, h, a, z, effect};
        std::memcpy(c.matrix, matrix, sizeof c.matrix);
        sprites.push_back(c);
    }
    void setEffect(int32_t e) override { effect = e; }
    void setFont(int32_t f) override { font = f; }
    void setTextScale(float s) override { size = s; }
    float textScale() const override { return size; }
    void setTextColor(float, float, float, float a) override { alpha = a; }
    void setTextShadowOffset(float, float) override {}
    // A fixed width per character lets a test work out centred text by hand: five characters at
    // size 40 are 100 points wide. Whatever the HUD measures here must agree with the widths the
    // tests compute.
    float textWidth(const char* text) override { return 0.5f * size * float(std::strlen(text)); }
    void drawText(const char* text, float x, float y) override
    {
        texts.push_back({text, x, y, size, alpha, font});
    }

    // Gives the first match in drawing order, or null if the slot was not drawn. The pointer leads
    // into the sprites vector, so it must not be used after another draw() has replaced the
    // canvas.
    const SpriteCall* find(int32_t slot) const
    {
        for (const SpriteCall& c : sprites)
            if (c.slot == slot)
                return &c;
        return nullptr;
    }
    int32_t count(int32_t slot) const
    {
        int32_t n = 0;
        for (const SpriteCall& c : sprites)
            n += c.slot == slot;
        return n;
    }
    // The match is on the whole string, and the result is a copy, so unlike a pointer from find()
    // it outlives the next frame. An empty result means no such text was drawn, which differs from
    // text drawn at alpha 0.
    std::optional<TextCall> text(const std::string& s) const
    {
        for (const TextCall& t : texts)
            if (t.text == s)
                return t;
        return std::nullopt;
    }

    std::vector<SpriteCall> sprites;
    std::vector<TextCall> texts;
    // Starts as the blending effect that the HUD expects to find set, and is read after a frame to
    // see that the HUD has put it back.
    int32_t effect = EffectDepthlessAlphaBlendColorize;
    int32_t font = 0;
    float size = 0;
    float alpha = 1;
};

constexpr float kW = 1024, kH = 768;

// Draws whole frames from a known game state: a ride under way, with full fade and no hint, on a
// 1024 x 768 screen. A test changes fields of g, ctx or entries and calls draw(), then reads what
// the canvas recorded.
class RideHudFrame : public support::GameStateTest
{
  protected:
    RideHudFrame() : g(game()), ctx(createEngine())
    {
        // Every sprite 40 x 20 points, the meter 300 x 30.
        for (int32_t i = 0; i < sprites::kNamedCount; ++i)
        {
            // The context holds pointers to these entries, so a test that changes an entry's size
            // sees the new size in the next frame without setting anything up again.
            entries[i].width = 40;
            entries[i].height = 20;
            ctx.uiSprites[i] = &entries[i];
        }
        entries[sprites::slot("button_meter.tga")].width = 300;
        entries[sprites::slot("button_meter.tga")].height = 30;
        g.screen_max_x = int32_t(kW);
        g.screen_max_y = int32_t(kH);
        g.touch_max_x = int32_t(kW);
        g.touch_max_y = int32_t(kH);
        // Must come after the screen and touch sizes, because the metrics are worked out from
        // them; tests that change the sizes call it again.
        initOverlayMetrics(g);
        g.animator = new Animations();
        g.ianimator = new Animations();
        // Riding for a while on a level from x 0 to x 100.
        g.game_state = GameState::Race;
        // Well past the ten frames of the fade-in, so alphas below full strength in a test come
        // from what that test sets.
        g.game_fade_timer = 40;
        g.controls_enabled = true;
        g.level_start = {0, 0};
        g.level_finish = {100, 0};
        g.actual_luid = 7;
        // Past the start hint's five frames; it also sets the running clock, where 90 frames read
        // as three seconds.
        g.animator->setFrame(90);
    }

    void draw(const Recorder& recorder = {})
    {
        // A fresh canvas for each frame, so lookups cannot find leftovers of an earlier one. This
        // also ends the life of pointers taken from the previous frame.
        canvas = RecordingCanvas();
        drawRideHud(g, ctx, canvas, recorder);
    }

    static int32_t slot(const char* name) { return sprites::findSlot(name); }

    GameData& g;
    EngineContext& ctx;
    TextureEntry entries[sprites::kNamedCount];
    RecordingCanvas canvas;
};

// The bar's left end for the 300-point meter: (W - L) / 2 with L = 300 x 1.2.
constexpr float kBarLength = 360;
// With the 1024-point screen this is 332, so the bar runs from 332 to 692.
constexpr float kBarLeft = (kW - kBarLength) / 2;

TEST_F(RideHudFrame, FadingItemsWaitForTheFirstRiddenFrameAndTheRestartCounterDoesTheOpposite)
{
    g.race_retry_count = 3;
    g.game_fade_timer = 0;
    draw();
    // These stay in the frame at alpha 0 and are not left out, which is why find() can be
    // dereferenced for them below.
    const int32_t faded[] = {slot("button_meter.tga"), riderMarkerSlot(0), slot("button_restart.tga")};
    for (int32_t s : faded)
        EXPECT_EQ(canvas.find(s)->a, 0.0f) << sprites::kNames[s];
    // The clock is found by its position, as the first text drawn; 90 frames at 30 a second make
    // the three seconds.
    EXPECT_EQ(canvas.texts.at(0).text, "00:03.000"); // the clock
    EXPECT_EQ(canvas.texts.at(0).a, 0.0f);
    ASSERT_TRUE(canvas.text("3rd RESTART"));
    EXPECT_EQ(canvas.text("3rd RESTART")->a, 1.0f);
    // Always at full strength.
    EXPECT_EQ(canvas.find(slot("vignette01bottom.png"))->a, 1.0f);
    EXPECT_EQ(canvas.find(slot("button_pause.tga"))->a, 1.0f);

    g.game_fade_timer = 10;
    draw();
    for (int32_t s : faded)
        EXPECT_EQ(canvas.find(s)->a, 1.0f) << sprites::kNames[s];
    // The clock's own full strength is 0.95, not 1. The restart counter has gone the other way by
    // now: still drawn, but at alpha 0.
    EXPECT_FLOAT_EQ(canvas.texts.at(0).a, 0.95f);
    EXPECT_EQ(canvas.text("3rd RESTART")->a, 0.0f);

    // With no retry there is no counter at all, not even an invisible one.
    g.race_retry_count = 0;
    draw();
    EXPECT_FALSE(canvas.text("3rd RESTART"));
}

TEST_F(RideHudFrame, CameraModeAfterTheFinishKeepsOnlyTheSteadyItems)
{
    // The finish takes the fade to 0 although the timer stands at 40, which hides the bar, retry
    // button and clock and brings the restart counter to full strength.
    g.isFinished = true;
    g.camera_mode = true;
    g.race_retry_count = 1;
    // Milliseconds: 83456 is 1 minute, 23 seconds and 456 thousandths, the text looked up below.
    // After the finish the clock shows this value and not the animator's frame.
    g.race_finished_time = 83456;
    g.video_sharing_enabled = true;
    draw({true, false, false});
    EXPECT_EQ(canvas.find(slot("vignette01bottom.png"))->a, 1.0f);
    EXPECT_EQ(canvas.find(slot("button_pause.tga"))->a, 1.0f);
    EXPECT_EQ(canvas.find(slot("button_camera.tga"))->a, 1.0f);
    EXPECT_EQ(canvas.text("1st RESTART")->a, 1.0f);
    EXPECT_EQ(canvas.find(slot("button_meter.tga"))->a, 0.0f);
    EXPECT_EQ(canvas.find(slot("button_restart.tga"))->a, 0.0f);
    EXPECT_EQ(canvas.text("01:23.456")->a, 0.0f);
    // The driving controls are left out of the frame altogether, whereas the faded items above are
    // still drawn at alpha 0.
    EXPECT_EQ(canvas.find(slot("button_accelerate.tga")), nullptr);
    EXPECT_EQ(canvas.find(slot("button_lean_left.tga")), nullptr);
}

TEST_F(RideHudFrame, GamepadHidesTheFourControlsButKeepsRetryAndPause)
{
    draw();
    EXPECT_EQ(canvas.sprites.size(), 9u); // vignette, marker, meter, 4 controls, retry, pause
    for (const char* name :
         {"button_accelerate.tga", "button_brake.tga", "button_lean_left.tga", "button_lean_right.tga"})
        EXPECT_NE(canvas.find(slot(name)), nullptr) << name;

    g.gamepad_connected = true;
    draw();
    // The nine sprites less the four controls. The exact count also catches a pressed variant or
    // another stray sprite that the named checks would miss.
    EXPECT_EQ(canvas.sprites.size(), 5u);
    for (const char* name : {"button_accelerate.tga", "button_brake.tga", "button_lean_left.tga",
                             "button_lean_right.tga", "button_accelerate_pressed.tga"})
        EXPECT_EQ(canvas.find(slot(name)), nullptr) << name;
    EXPECT_NE(canvas.find(slot("button_restart.tga")), nullptr);
    EXPECT_NE(canvas.find(slot("button_pause.tga")), nullptr);
}

TEST_F(RideHudFrame, KeysCountAsAPadUntilATouchComesBack)
{
    g.last_input_was_pad = true; // the rider drives with the keyboard
    draw();
    for (const char* name :
         {"button_accelerate.tga", "button_brake.tga", "button_lean_left.tga", "button_lean_right.tga"})
        EXPECT_EQ(canvas.find(slot(name)), nullptr) << name;
    EXPECT_NE(canvas.find(slot("button_restart.tga")), nullptr);
    EXPECT_NE(canvas.find(slot("button_pause.tga")), nullptr);

    g.last_input_was_pad = false; // a click or a touch
    draw();
    EXPECT_NE(canvas.find(slot("button_accelerate.tga")), nullptr);
}

TEST_F(RideHudFrame, TheRestartCounterStandsClearOfTheRetryButton)
{
    g.race_retry_count = 1;
    g.game_fade_timer = 0;
    // Screens of the desktop and of old and new phones, with a large round button.
    for (const auto& [w, h] :
         {std::pair{1280.0f, 720.0f}, std::pair{1024.0f, 768.0f}, std::pair{2560.0f, 1440.0f}})
    {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        g.screen_max_x = g.touch_max_x = int32_t(w);
        g.screen_max_y = g.touch_max_y = int32_t(h);
        // The metrics still hold the previous screen until this call, so it has to follow the new
        // sizes and precede the draw.
        initOverlayMetrics(g);
        entries[slot("button_restart.tga")].width = 88;
        entries[slot("button_restart.tga")].height = 88;
        draw();
        const SpriteCall* button = canvas.find(slot("button_restart.tga"));
        const std::optional<TextCall> counter = canvas.text("1st RESTART");
        // Both are dereferenced below, so a missing one must end the test here. Since y grows
        // upward, being clear below means the counter's top is no higher than the button's bottom,
        // its y less its height.
        ASSERT_TRUE(button && counter);
        EXPECT_GE(counter->x, 0.0f) << "starts on the screen";
        // Text hangs down from its y; the button from its own.
        const bool besideOrBelow = counter->x >= button->x + button->w || counter->y <= button->y - button->h;
        EXPECT_TRUE(besideOrBelow) << "counter at " << counter->x << ", " << counter->y << "; button at "
                                   << button->x << ", " << button->y << " size " << button->w;
    }
}

TEST_F(RideHudFrame, HeldControlsShowTheirPressedSpritesAtTheUnpressedSize)
{
    entries[slot("button_brake_pressed.tga")].width = 400; // the pressed art's own size is not used
    g.brake_down = true;
    g.right_down = true;
    draw();
    EXPECT_NE(canvas.find(slot("button_accelerate.tga")), nullptr);
    EXPECT_EQ(canvas.find(slot("button_brake.tga")), nullptr);
    const SpriteCall* brake = canvas.find(slot("button_brake_pressed.tga"));
    ASSERT_NE(brake, nullptr);
    // The unpressed sprite's 40 points times 1.13, or 45.2; with the pressed art's 400 the control
    // would jump in size when held.
    EXPECT_FLOAT_EQ(brake->w, 40 * 1.13f);
    EXPECT_NE(canvas.find(slot("button_lean_right_pressed.tga")), nullptr);
    EXPECT_NE(canvas.find(slot("button_lean_left.tga")), nullptr);
    for (const SpriteCall& c : canvas.sprites)
    {
        // The vignette and the rider's marker have depths of their own; with no checkpoints in
        // this frame, everything else belongs to the layer at 6.8.
        if (c.slot != slot("vignette01bottom.png") && c.slot != riderMarkerSlot(g.player_character))
        {
            EXPECT_EQ(c.z, 6.8f) << sprites::kNames[c.slot];
        }
    }
}

TEST_F(RideHudFrame, CheckpointMarksAreDimUntilPassedAndNotClamped)
{
    g.checkpoint_count = 3;
    g.checkpoints[0].position = {25, 0};
    g.checkpoints[0].checked = true;
    g.checkpoints[1].position = {50, 0};
    // The checkpoint's type picks its mark: this one gets the yellow sprite, the untouched first
    // one the red.
    g.checkpoints[1].type = 58;
    g.checkpoints[2].position = {150, 0}; // past the finish
    draw();
    std::vector<const SpriteCall*> marks;
    // The marks are told apart by their depth, as no other sprite of this frame lies at 7.2. The
    // pointers gathered here hold until the next draw().
    for (const SpriteCall& c : canvas.sprites)
        if (c.z == 7.2f)
            marks.push_back(&c);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0]->slot, slot("Minimap-Checkpoint-Red.tga"));
    EXPECT_EQ(marks[1]->slot, slot("Minimap-Checkpoint-Yellow.tga"));
    EXPECT_EQ(marks[0]->a, 1.0f);
    EXPECT_EQ(marks[1]->a, 150 / 255.0f);
    const float cw = 40 * 0.8f * 0.5f, ch = 20 * 0.8f * 0.5f;
    EXPECT_FLOAT_EQ(marks[0]->w, cw);
    // The mark is 16 points wide and is set back by two thirds of that, not by half: 90 + 332 -
    // 10.67 is about 411.33. The third mark lands at about 861.33, beyond the bar's end at 692.
    EXPECT_FLOAT_EQ(marks[0]->x, 0.25f * kBarLength + kBarLeft - cw / 1.5f);
    EXPECT_FLOAT_EQ(marks[2]->x, 1.5f * kBarLength + kBarLeft - cw / 1.5f);
    EXPECT_FLOAT_EQ(marks[0]->y, 0.95f * kH + ch / 2);

    // On the half-size atlases the marks are drawn twice their points.
    ctx.lowRes = 1;
    draw();
    for (const SpriteCall& c : canvas.sprites)
    {
        if (c.z == 7.2f)
        {
            EXPECT_FLOAT_EQ(c.w, 2 * cw);
        }
    }
}

TEST_F(RideHudFrame, RiderMarkerStaysOnTheBar)
{
    b2World world(b2Vec2(-9.81f, 0));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    g.mainBody = world.CreateBody(&def);
    g.player_character = 1;
    // The marker's drawn width, 15 points.
    const float mw = 40 * 0.75f * 0.5f;
    // Draws a new frame and gives the marker's middle measured from the bar's left end, so results
    // compare directly with shares of the bar. A missing marker gives NaN, which fails every
    // comparison instead of passing as 0.
    const auto markerX = [&]
    {
        draw();
        const SpriteCall* m = canvas.find(slot("Minimap-Character-Zandrel.tga"));
        return m ? m->x + mw / 2 - kBarLeft : NAN;
    };

    // Track x is minus the physics y.
    g.mainBody->SetTransform(b2Vec2(0, -25), 0);
    // Physics y -25 is track position 25 of 100, a quarter of 360, so 90 points along the bar.
    EXPECT_FLOAT_EQ(markerX(), 0.25f * kBarLength);
    g.mainBody->SetTransform(b2Vec2(0, 30), 0); // behind the start
    EXPECT_FLOAT_EQ(markerX(), 0.0f);
    g.mainBody->SetTransform(b2Vec2(0, -130), 0); // past the finish
    EXPECT_FLOAT_EQ(markerX(), kBarLength);

    // Crashed with the rider apart from the bike: the rider's body counts.
    b2Body* rider = world.CreateBody(&def);
    // The bike is still at track position 130, which would pin the marker to the right end; the
    // 270 points expected below can come only from the rider's body at 75.
    rider->SetTransform(b2Vec2(0, -75), 0);
    g.ragdollBody = rider;
    g.isCrashed = true;
    g.driverCreated = true;
    EXPECT_FLOAT_EQ(markerX(), 0.75f * kBarLength);

    // A finish at the start's x.
    g.level_finish = g.level_start;
    EXPECT_FLOAT_EQ(markerX(), 0.0f);
    // Both pointers lead into the world declared in this test, so they are cleared before it goes;
    // that also sets up the case without a bike.
    g.mainBody = g.ragdollBody = nullptr;
    g.isCrashed = false;
    g.level_finish = {100, 0};
    g.level_start = {-100, 0};
    // Position 0 on a level from -100 to 100 is halfway, so the marker is 180 points along.
    EXPECT_FLOAT_EQ(markerX(), 0.5f * kBarLength); // no bike: track position 0

    g.player_character = 3;
    draw();
    EXPECT_NE(canvas.find(slot("Minimap-Character-Raved.tga")), nullptr);
}

TEST_F(RideHudFrame, CrashShowsTheSignAndTheTiltedPlate)
{
    g.isCrashed = true;
    g.race_finished_time = 5000;
    // Half of the fade-in, so the sign comes out at 128 / 255 while the plate, which does not
    // follow the fade, stays at 1.
    g.game_fade_timer = 5;
    draw();
    const SpriteCall* sign = canvas.find(slot("button_retry.tga"));
    ASSERT_NE(sign, nullptr);
    // Half of what the bar leaves free, less half of 0.93 times the sprite's width: (664 - 37.2) /
    // 2 is 313.4, which puts the middle of a sign that wide on the bar's left end, 332.
    EXPECT_FLOAT_EQ(sign->x, ((kW - kBarLength) - 0.93f * 40) / 2);
    EXPECT_FLOAT_EQ(sign->y, 0.99f * kH - 0.75f * 20);
    EXPECT_EQ(sign->a, 128 / 255.0f);
    EXPECT_TRUE(canvas.text("00:05.000")); // the stopped clock

    const SpriteCall* plate = canvas.find(slot("Plate-Crashed.tga"));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->z, 110.0f);
    EXPECT_EQ(plate->a, 1.0f);
    // Half of the 40 x 20 sprite to the left and above: the rectangle is centred on the origin so
    // that the matrix turns it about its own middle. The place on the screen comes from the matrix
    // alone.
    EXPECT_FLOAT_EQ(plate->x, -20);
    EXPECT_FLOAT_EQ(plate->y, 10);
    // Centred on (0.5 W, 0.7 H), turned 5 degrees counter-clockwise.
    EXPECT_FLOAT_EQ(plate->matrix[12], 0.5f * kW);
    EXPECT_FLOAT_EQ(plate->matrix[13], 0.7f * kH);
    // The matrix is stored by columns: elements 0 and 1 are the turned x axis and 12 and 13 the
    // shift. A positive sine in element 1 with y upward is the counter-clockwise tilt.
    EXPECT_NEAR(plate->matrix[0], std::cos(5 * M_PI / 180), 1e-6);
    EXPECT_NEAR(plate->matrix[1], std::sin(5 * M_PI / 180), 1e-6);

    g.camera_mode = true;
    draw();
    EXPECT_NE(canvas.find(slot("button_retry.tga")), nullptr);
    EXPECT_EQ(canvas.find(slot("Plate-Crashed.tga")), nullptr);
}

TEST_F(RideHudFrame, RecordingButtonShowsTheServiceState)
{
    g.video_sharing_enabled = true;
    // The three flags say whether recording is available, whether it is under way and whether it
    // is paused. Without the first no button is drawn even though the setting is on.
    draw({false, false, false}); // the desktop's recorder
    EXPECT_EQ(canvas.find(slot("button_camera.tga")), nullptr);
    EXPECT_EQ(canvas.find(slot("button_camera_pressed.tga")), nullptr);

    draw({true, true, true}); // paused
    EXPECT_NE(canvas.find(slot("button_camera.tga")), nullptr);
    EXPECT_FALSE(canvas.text("REC"));

    // The label blinks with the second animator: at frame 44 it is at full strength, at 45 it is
    // still drawn but at alpha 0.
    g.ianimator->setFrame(44);
    draw({true, true, false});
    const SpriteCall* live = canvas.find(slot("button_camera_pressed.tga"));
    ASSERT_NE(live, nullptr);
    EXPECT_FLOAT_EQ(live->x, 0.01f * kW + 1.3f * 40);
    ASSERT_TRUE(canvas.text("REC"));
    EXPECT_EQ(canvas.text("REC")->a, 1.0f);
    EXPECT_FLOAT_EQ(canvas.text("REC")->x, 0.01f * kW + 2.4f * 40);
    EXPECT_EQ(canvas.text("REC")->font, 0);
    g.ianimator->setFrame(45);
    draw({true, true, false});
    EXPECT_EQ(canvas.text("REC")->a, 0.0f);

    // The setting overrides the recorder: a recording under way shows no button once sharing is
    // turned off.
    g.video_sharing_enabled = false;
    draw({true, true, false});
    EXPECT_EQ(canvas.find(slot("button_camera_pressed.tga")), nullptr);
}

TEST_F(RideHudFrame, EditorButtonLooksPressedUnderTheTouch)
{
    g.le_can_edit = true;
    overlayMetrics().touchX = 0.7 * kW + 10;
    // Touch heights count upward too: the button hangs from 768 down to 748, so 763 is on it and
    // the 743 tried further down is not.
    overlayMetrics().touchY = kH - 5;
    draw();
    EXPECT_EQ(canvas.find(slot("Level-Editor-Item-EditLevel.tga")), nullptr);
    const SpriteCall* pressed = canvas.find(slot("Level-Editor-Item-EditLevel-Pressed.tga"));
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->z, 6.0f);
    EXPECT_FLOAT_EQ(pressed->y, kH);

    overlayMetrics().touchY = kH - 25; // below the 20-point button
    draw();
    EXPECT_NE(canvas.find(slot("Level-Editor-Item-EditLevel.tga")), nullptr);
    g.le_can_edit = false;
    draw();
    EXPECT_EQ(canvas.find(slot("Level-Editor-Item-EditLevel.tga")), nullptr);
}

TEST_F(RideHudFrame, MessagesAndBubblesGoThroughTheTextBufferAsTheyStand)
{
    // The percent signs here and in the bubble are the point of the test: text used as a format
    // string would lose or change them.
    g.addHudMessage("100% AIR");
    // The middle of the message's thirty frames, where its alpha peaks at 1.
    g.hud_message_timer = 15;
    g.addBubble({300, 200, 0}, 1, "+%d", "COINS", 255, 0, 0, 30);
    draw();
    const auto message = canvas.text("100% AIR");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->a, 1.0f);
    EXPECT_FLOAT_EQ(message->size, 1.3f * 0.06f * kH);
    // Centred: the size is 59.904, so eight characters take 239.616 points and the text starts at
    // about 392.19.
    EXPECT_FLOAT_EQ(message->x, (kW - 0.5f * message->size * 8) / 2);
    EXPECT_EQ(message->font, 1);
    const auto line1 = canvas.text("+%d"), line2 = canvas.text("COINS");
    ASSERT_TRUE(line1 && line2);
    // The two lines stand a third of their size above and below the bubble's position.
    EXPECT_FLOAT_EQ(line1->y, 200 + line1->size / 3);
    EXPECT_FLOAT_EQ(line2->y, 200 - line2->size / 3);
    EXPECT_FLOAT_EQ(line2->x, 300 - 0.5f * line2->size * 5 / 2);
    EXPECT_FLOAT_EQ(line1->a, 0.85f);

    // No message while crashed; a text too long for the buffer is drawn empty.
    g.isCrashed = true;
    // Both lines are affected differently: this one is replaced by an empty text but the draw call
    // still happens, which is how the check below finds it.
    g.bubbles[0].line1 = std::string(300, 'x');
    draw();
    EXPECT_FALSE(canvas.text("100% AIR"));
    EXPECT_TRUE(canvas.text(""));
}

// ---- pop-ups and the controls ----------------------------------------------

// A drawn rectangle, y up.
struct Area
{
    float left, bottom, right, top;
    bool overlaps(const Area& o) const
    {
        // Strict comparisons, so areas that merely share an edge do not count as overlapping.
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

// Lets a failed overlap check print both rectangles in its message.
std::ostream& operator<<(std::ostream& out, const Area& a)
{
    return out << "[" << a.left << ", " << a.bottom << " .. " << a.right << ", " << a.top << "]";
}

// The capitals and figures of a recorded line: 10/64 to 51/64 of the size
// under its y, half the size wide a character.
Area glyphs(const TextCall& t)
{
    // For a five-character line of size 64 at y 100 this is 160 points wide and reaches from 49 to
    // 90. Using the inked band and not the full line height lets a pop-up stand close to a control
    // without a false overlap.
    return {t.x, t.y - 51.0f / 64 * t.size, t.x + 0.5f * t.size * float(t.text.size()),
            t.y - 10.0f / 64 * t.size};
}

// Gives the frame sprites of realistic size, since 40 x 20 buttons would leave so much room that a
// clash with a pop-up could go unseen.
class RideHudPopUps : public RideHudFrame
{
  protected:
    RideHudPopUps()
    {
        // Sprites at about the game's own sizes.
        const auto size = [&](const char* name, int w, int h)
        {
            entries[slot(name)].width = w;
            entries[slot(name)].height = h;
        };
        for (const char* round : {"button_restart.tga", "button_pause.tga", "button_camera.tga"})
            size(round, 96, 96);
        for (const char* pedal : {"button_accelerate.tga", "button_brake.tga"})
            size(pedal, 130, 130);
        for (const char* lean : {"button_lean_left.tga", "button_lean_right.tga"})
            size(lean, 128, 128);
        size("button_meter.tga", 480, 26);
        g.race_retry_count = 2;
        g.game_fade_timer = 0; // the restart counter at full strength
    }

    void screen(float w, float h)
    {
        g.screen_max_x = g.touch_max_x = int32_t(w);
        g.screen_max_y = g.touch_max_y = int32_t(h);
        // Has to follow the size changes above, or the next frame would be laid out for the old
        // screen.
        initOverlayMetrics(g);
    }

    // What a pop-up must keep clear of in the last frame: the retry and
    // pause buttons, the bar, the clock, the restart counter and the four
    // on-screen controls.
    std::vector<Area> controls() const
    {
        std::vector<Area> out;
        for (const char* name :
             {"button_restart.tga", "button_pause.tga", "button_meter.tga", "button_accelerate.tga",
              "button_brake.tga", "button_lean_left.tga", "button_lean_right.tga"})
        {
            // A missing sprite is reported and skipped, so the rest of the list is still gathered
            // and checked.
            const SpriteCall* c = canvas.find(slot(name));
            EXPECT_TRUE(c) << name;
            if (c)
                out.push_back({c->x, c->y - c->h, c->x + c->w, c->y});
        }
        // The clock is recognised by its colon because its text changes with time; pop-up texts
        // used with this helper must therefore contain none.
        for (const TextCall& t : canvas.texts)
            if (t.text == "2nd RESTART" || t.text.find(':') != std::string::npos)
                out.push_back(glyphs(t));
        // Seven sprites and two texts. The count keeps the overlap checks honest, because a
        // control that was not drawn could not be overlapped. Bar and clock are counted although
        // they are at alpha 0 here.
        EXPECT_EQ(out.size(), 9u) << "the clock and the restart counter";
        return out;
    }

    // The drawn glyphs of the pop-up's two lines together.
    Area popUp(const char* line1, const char* line2) const
    {
        const auto a = canvas.text(line1), b = canvas.text(line2);
        EXPECT_TRUE(a && b);
        // The failure is already recorded; returning an empty area avoids reading a text that was
        // not found.
        if (!a || !b)
            return {};
        const Area x = glyphs(*a), y = glyphs(*b);
        // The smallest rectangle around both lines. It includes the space beside the shorter line,
        // so the overlap checks are slightly stricter than the letters themselves.
        return {std::min(x.left, y.left), std::min(x.bottom, y.bottom), std::max(x.right, y.right),
                std::max(x.top, y.top)};
    }
};

// A rider anywhere on the screen, in its corners and along its edges, puts
// the count over the bike: its text stays on the screen and off every
// control, at 16:9 and 4:3, for either hand; where the place given is
// already clear, the pop-up stands exactly there.
TEST_F(RideHudPopUps, CountsStandOnTheScreenAndClearOfTheControls)
{
    for (const auto& [w, h] : {std::pair{1280.0f, 720.0f}, std::pair{1024.0f, 768.0f}})
    {
        screen(w, h);
        for (bool rightHanded : {true, false})
        {
            g.right_handed = rightHanded;
            for (float fx : {0.0f, 0.02f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 0.98f, 1.0f})
            {
                for (float fy : {0.0f, 0.05f, 0.2f, 0.3f, 0.5f, 0.8f, 0.9f, 0.95f, 1.0f})
                {
                    SCOPED_TRACE(testing::Message() << w << " x " << h << (rightHanded ? " right" : " left")
                                                    << "-handed, pop-up at " << fx << " W, " << fy << " H");
                    // Clears the pop-up of the previous position, as lookups by text return the
                    // first match and could otherwise pick the old one.
                    g.resetBubbles();
                    g.addBubble({fx * w, fy * h, 10}, 1, "12/16", "PUMPKINS", 242, 208, 136, 30);
                    draw();
                    const Area text = popUp("12/16", "PUMPKINS");
                    EXPECT_GE(text.left, 0.0f);
                    EXPECT_LE(text.right, w);
                    EXPECT_GE(text.bottom, 0.0f);
                    EXPECT_LE(text.top, h);
                    for (const Area& c : controls())
                        EXPECT_FALSE(text.overlaps(c)) << "text " << text << " over " << c;
                }
            }
            // In the open the pop-up keeps its place.
            g.resetBubbles();
            g.addBubble({0.5f * w, 0.6f * h, 10}, 1, "1/16", "COINS", 242, 208, 36, 30);
            draw();
            const auto line1 = canvas.text("1/16"), line2 = canvas.text("COINS");
            ASSERT_TRUE(line1 && line2);
            // Four characters of half the size each are two sizes wide, so the line starts one
            // size left of the middle; the five of the second line start 1.25 sizes left of it.
            EXPECT_FLOAT_EQ(line1->x, 0.5f * w - 0.5f * line1->size * 4 / 2);
            EXPECT_FLOAT_EQ(line1->y, 0.6f * h + line1->size / 3);
            EXPECT_FLOAT_EQ(line2->x, 0.5f * w - 0.5f * line2->size * 5 / 2);
            EXPECT_FLOAT_EQ(line2->y, 0.6f * h - line2->size / 3);
        }
    }
}

// A pop-up sliding away goes on leaving by the left edge, frame by frame
// as it was set to, but steps over the lean buttons rather than across them.
TEST_F(RideHudPopUps, SlidingAwayKeepsItsMotionButNotOverTheControls)
{
    for (const auto& [w, h] : {std::pair{1280.0f, 720.0f}, std::pair{1024.0f, 768.0f}})
    {
        screen(w, h);
        g.right_handed = true; // the leans on the left, where it leaves
        g.resetBubbles();
        g.addBubble({0.5f * w, 0.2f * h, 10}, 1, "3/16", "COINS", 242, 208, 36, 30);
        g.bubbles[0].timer = 1000; // sent away by a pop-up of another kind
        // Beyond the right edge, so the first frame passes the moving-left check whatever its
        // place.
        float lastX = 2 * w;
        // The limit of 40 frames keeps a pop-up that never leaves from looping for ever; the check
        // after the loop then reports it.
        for (int32_t frame = 0; frame < 40 && g.bubbles[0].active; ++frame)
        {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", frame " << frame);
            draw();
            const Area text = popUp("3/16", "COINS");
            EXPECT_LT(text.left, lastX) << "still moving left";
            lastX = text.left;
            // The text's middle must stay on the bubble's own x to within half a point, so room
            // for the controls may be made by moving up or down but not sideways.
            EXPECT_NEAR(text.left + (text.right - text.left) / 2, g.bubbles[0].position.x, 0.5f);
            for (const Area& c : controls())
                EXPECT_FALSE(text.overlaps(c)) << "text " << text << " over " << c;
            // Moves the pop-up on after the frame has been checked. Once this makes it inactive
            // the loop ends before drawing, so popUp() is not asked for a text that has gone.
            g.updateBubbles();
        }
        EXPECT_FALSE(g.bubbles[0].active) << "gone past the left edge";
    }
}

TEST_F(RideHudFrame, StartHintMultipliesTheScreenOnTheFirstLevels)
{
    g.right_handed = true;
    g.actual_luid = 29;
    // The hint's first frame, at full strength; the fixture's frame 90 would show none.
    g.animator->setFrame(0);
    draw();
    const SpriteCall* gradient = canvas.find(slot("Tutorial-Gradient-01.tga"));
    ASSERT_NE(gradient, nullptr);
    // The gradient is multiplied over the whole width of the screen, while the two pictures are
    // blended as usual. The HUD must therefore switch effects partway through the hint.
    EXPECT_EQ(gradient->effect, EffectDepthlessMultiplyColorize);
    EXPECT_EQ(gradient->w, kW);
    EXPECT_EQ(canvas.find(slot("Tutorial-Screen-01.tga"))->effect, EffectDepthlessAlphaBlendColorize);
    // The two pictures stand on either side of the middle, starting at 470 and 514.
    EXPECT_FLOAT_EQ(canvas.find(slot("Tutorial-Screen-01.tga"))->x, 0.5f * kW - 1.05f * 40);
    EXPECT_FLOAT_EQ(canvas.find(slot("Tutorial-Screen-02.tga"))->x, 0.5f * kW + 0.05f * 40);
    // The blending effect has to be back after the frame, or whatever is drawn next would be
    // multiplied onto the screen as well.
    EXPECT_EQ(canvas.effect, EffectDepthlessAlphaBlendColorize);

    g.animator->setFrame(5);
    draw();
    EXPECT_EQ(canvas.find(slot("Tutorial-Gradient-01.tga")), nullptr);
}

} // namespace
