// The frame's control stages read the touches and pad buttons into the race:
// a finger on a pedal or a pressed button sets its flag, letting go of
// everything clears them, and a driving button keeps the screen awake.
#include <gtest/gtest.h>

#include <vector>

#include "assets/SpriteSlots.h"
#include "game/FrameDriver.h"
#include "game/FrameStages.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/draw/WorldDraw.h"
#include "xt/gles2/Texture.h"

namespace
{

struct Touch
{
    int32_t x, y;
};

class FakeInput final : public FrameInput
{
  public:
    int32_t getTouchCount() const override { return int32_t(touches.size()); }
    void getTouch(int32_t slot, int32_t* x, int32_t* y) const override
    {
        *x = touches[size_t(slot)].x;
        *y = touches[size_t(slot)].y;
    }
    int32_t getTouchTaps(int32_t) const override { return 1; }
    bool isGamePadButtonPressed(int32_t) const override { return false; }
    int32_t getGamePadPauseState() const override { return 0; }
    void setPowerSaveEnabled(bool enabled) const override { powerSave.push_back(enabled); }

    std::vector<Touch> touches;
    mutable std::vector<bool> powerSave;
};

class RaceControlStagesTest : public testing::Test
{
  protected:
    RaceControlStagesTest()
    {
        GameData::resetForTests();
        if (EngineContext::instance() != nullptr)
            EngineContext::destroy();
        ctx = &EngineContext::create();
        button.width = button.height = 100;
        for (int32_t slot : {sprites::slot("button_accelerate.tga"), sprites::slot("button_brake.tga"),
                             sprites::slot("button_lean_left.tga"), sprites::slot("button_lean_right.tga"),
                             sprites::slot("button_restart.tga")})
            ctx->uiSprites[slot] = &button;
        g().screen_max_x = g().touch_max_x = 1024;
        g().screen_max_y = g().touch_max_y = 768;
        g().setStartValues();
        g().game_state = GameState::Race;
        g().controls_enabled = true;
        g().replay_step = 2;
        g().right_handed = false; // pedals on the left
        locals.sx = 1024.0f;
        locals.sy = 768.0f;
        locals.S = 1.0f;
    }
    ~RaceControlStagesTest() override
    {
        for (TextureEntry*& e : ctx->uiSprites)
            e = nullptr;
        EngineContext::destroy();
        GameData::resetForTests();
    }

    static GameData& g() { return GameData::instance(); }

    void press(int32_t button, bool down) { buttons[button] = down ? 1 : 0; }

    void frame()
    {
        pad.setIsGamePadButtonPressed(buttons);
        updateControlRects(g(), *ctx, locals);
        skipCountdownAndHoldPowerSave(g(), *ctx, locals, pad, &input);
        if (g().game_state == GameState::Race && g().controls_enabled && !g().camera_mode)
            readRaceControls(g(), *ctx, locals, pad, &input, scene);
    }

    EngineContext* ctx = nullptr;
    TextureEntry button;
    FrameLocals locals;
    FakeInput input;
    GamePadSnapshot pad;
    uint8_t buttons[GamePadSnapshot::kButtonCount] = {};
    SceneRenderer scene;
};

TEST_F(RaceControlStagesTest, TouchesAndButtonsSetTheControlFlags)
{
    // A 100-point sprite at S = 1 on a phone: brake up to 103.96, accelerate
    // to 329.96, lean left from 664.52 and lean right from 890.52, all in the
    // lower half; touch y runs downward.
    struct Case
    {
        const char* what;
        std::vector<Touch> touches;
        int button;
        bool acc, brake, left, right;
    };
    const Case cases[] = {
        {"accelerate pedal", {{200, 700}}, -1, true, false, false, false},
        {"brake pedal", {{50, 700}}, -1, false, true, false, false},
        {"both pedals", {{50, 700}, {200, 700}}, -1, true, true, false, false},
        {"lean left area", {{700, 600}}, -1, false, false, true, false},
        {"lean right area", {{900, 600}}, -1, false, false, false, true},
        {"upper half", {{200, 200}}, -1, false, false, false, false},
        {"pad A", {}, 0, true, false, false, false},
        {"pad X", {}, 2, false, true, false, false},
        {"pad left", {}, 6, false, false, true, false},
        {"pad right", {}, 7, false, false, false, true},
        {"nothing", {}, -1, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        input.touches = c.touches;
        for (uint8_t& b : buttons)
            b = 0;
        if (c.button >= 0)
            press(c.button, true);
        frame();
        EXPECT_EQ(g().acc_down, c.acc);
        EXPECT_EQ(g().brake_down, c.brake);
        EXPECT_EQ(g().left_down, c.left);
        EXPECT_EQ(g().right_down, c.right);
    }

    // A crashed rider drives nothing.
    g().isCrashed = true;
    press(0, true);
    frame();
    EXPECT_FALSE(g().acc_down);
}

TEST_F(RaceControlStagesTest, PadStartsTheRaceAndKeepsTheScreenAwake)
{
    g().controls_enabled = false;
    // Whatever an earlier frame held, the hold has run out after 15 s.
    for (int k = 0; k < 450; ++k)
        frame();
    input.powerSave.clear();

    g().race_countdown = true;
    press(0, true);
    frame();
    EXPECT_TRUE(g().controls_enabled);
    EXPECT_FALSE(g().race_countdown);
    EXPECT_TRUE(g().go_countdown);
    EXPECT_EQ(g().go_countdown_length, 25);
    // The same frame already reads the button.
    EXPECT_TRUE(g().acc_down);
    ASSERT_EQ(input.powerSave, std::vector<bool>{false});

    frame(); // held: no second call
    press(0, false);
    for (int k = 0; k < 449; ++k)
        frame();
    EXPECT_EQ(input.powerSave.size(), 1u);
    frame();
    EXPECT_EQ(input.powerSave, (std::vector<bool>{false, true}));
}

} // namespace
