#pragma once
// One scripted finger and a scripted gamepad for the frame driver, and the
// input phase of one frame as updateGame runs it. Header only: the tests that
// use it link the game library themselves.

#include <climits>

#include "game/FrameDriver.h"
#include "state/GameData.h"

namespace support
{

struct ScriptedInput : FrameInput
{
    int32_t touches = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t taps = 1;
    bool buttons[GamePadSnapshot::kButtonCount] = {};
    int32_t pause = 0;

    int32_t getTouchCount() const override { return touches; }
    void getTouch(int32_t, int32_t* ox, int32_t* oy) const override
    {
        *ox = x;
        *oy = y;
    }
    int32_t getTouchTaps(int32_t) const override { return taps; }
    bool isGamePadButtonPressed(int32_t i) const override { return buttons[i]; }
    int32_t getGamePadPauseState() const override { return pause; }
};

// Gamepad buttons held as a mask of the frame driver's button indexes, and
// the pause toggle; no touches.
struct ButtonMaskInput final : FrameInput
{
    uint32_t buttons = 0;
    int32_t pause = 0;

    int32_t getTouchCount() const override { return 0; }
    void getTouch(int32_t, int32_t* ox, int32_t* oy) const override { *ox = *oy = 0; }
    int32_t getTouchTaps(int32_t) const override { return 0; }
    bool isGamePadButtonPressed(int32_t i) const override { return (buttons >> i) & 1u; }
    int32_t getGamePadPauseState() const override { return pause; }
};

// The touch and gamepad edges, the handlers, and the start point cleared once
// no finger is down.
inline void runInputPhase(OpenGLRenderer& renderer, GameData& g, const ScriptedInput& input)
{
    renderer.trackTouchEdges(g);
    renderer.pollGamepadEdges();
    renderer.dispatchInputHandlers(g);
    if (input.touches < 1)
        g.menu_touch_start_x = g.menu_touch_start_y = INT_MIN;
}

} // namespace support
