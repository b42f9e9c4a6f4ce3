#pragma once
// The frame's input phase on a bare GameData at 1024 x 768, driven by one
// scripted finger and a scripted gamepad.

#include <gtest/gtest.h>

#include "state/GameData.h"
#include "support/FreshGame.h"
#include "support/ScriptedInput.h"
#include "ui/InputDispatch.h"

namespace uitest
{

class InputFrames : public testing::Test
{
  protected:
    InputFrames()
    {
        g().screen_max_x = g().touch_max_x = 1024;
        g().screen_max_y = g().touch_max_y = 768;
        g().setStartValues();
        g().sfx_volume = 0.8f;
        renderer.setInput(&input);
    }
    static GameData& g() { return GameData::instance(); }

    // The frame's three handlers run these branches instead of the game's.
    void routeTo(EngineContext& ctx, const ScreenBranches& branches)
    {
        ScreenSteps& s = renderer.screenSteps();
        s.handlePress = [&ctx, &branches](GameData& gd, const GamePadSnapshot& pad)
        { handlePressInput(gd, ctx, pad, branches); };
        s.handleDrag = [&ctx, &branches](GameData& gd, const GamePadSnapshot& pad)
        { handleDragInput(gd, ctx, pad, branches); };
        s.handleRelease = [&ctx, &branches](GameData& gd, const GamePadSnapshot& pad)
        { handleReleaseInput(gd, ctx, pad, branches); };
    }

    void frame() { support::runInputPhase(renderer, g(), input); }
    void fingerAt(int32_t x, int32_t y)
    {
        input.touches = 1;
        input.x = x;
        input.y = y;
        frame();
    }
    void lift()
    {
        input.touches = 0;
        frame();
    }

    support::ScriptedInput input;
    support::FreshGame fresh; // before the driver, which keeps the game
    OpenGLRenderer renderer{g(), 0};
};

} // namespace uitest
