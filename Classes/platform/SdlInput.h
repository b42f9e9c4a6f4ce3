#pragma once
// SDL's mouse, finger, controller, keyboard and window events onto the touch
// table and the gamepad button table.

#include <cstdint>
#include <map>

#include <SDL.h>

#include "game/FrameDriver.h"
#include "platform/GamepadState.h"
#include "platform/TouchTable.h"

class GameData;

// Also what the frame driver reads of the touches and the buttons.
class SdlInput final : public FrameInput
{
  public:
    // The touch identity of the mouse's left button; fingers use their own.
    static constexpr uint64_t kMouseTouchId = ~uint64_t(0);

    SdlInput() = default;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput() override;

    // The touch space (touch_max_x by touch_max_y), which finger positions
    // (0 to 1) scale to, and the window's size in points, which mouse
    // positions come in. Both are the same unless the display's scale is not
    // a whole number; without a window size the mouse is taken as is.
    void setTouchSpace(int32_t width, int32_t height, int32_t windowWidth = 0, int32_t windowHeight = 0)
    {
        touchWidth = width;
        touchHeight = height;
        mouseScaleX = windowWidth > 0 ? double(width) / windowWidth : 1.0;
        mouseScaleY = windowHeight > 0 ? double(height) / windowHeight : 1.0;
    }

    // Returns whether the event was one of the input's.
    bool handleEvent(GameData& g, const SDL_Event& e);
    // A frame has read the touches and buttons. A press that was released
    // before any frame saw it is shown to exactly one frame, and its release
    // to the next, so a tap shorter than a frame is never lost.
    void frameSeen();

    int32_t getTouchCount() const override { return touchTable.getTouchCount(); }
    void getTouch(int32_t slot, int32_t* x, int32_t* y) const override
    {
        touchTable.getTouch(uint32_t(slot), x, y);
    }
    int32_t getTouchTaps(int32_t slot) const override { return touchTable.getTouchTaps(uint32_t(slot)); }
    bool isGamePadButtonPressed(int32_t index) const override
    {
        return padTable.isGamePadButtonPressed(index);
    }
    int32_t getGamePadPauseState() const override { return padTable.getGamePadPauseState(); }
    // The screen saver may start only while power saving is on (the start:
    // on). SDL is called only when the wish changes.
    void setPowerSaveEnabled(bool on) const override;

    TouchTable& touches() { return touchTable; }
    const TouchTable& touches() const { return touchTable; }
    GamepadButtonTable& gamepad() { return padTable; }
    const GamepadButtonTable& gamepad() const { return padTable; }

  private:
    void setHeld(bool* held, int32_t button, bool down);
    void releaseKeys();
    // Whether the key is one of the game's.
    bool handleKey(const SDL_KeyboardEvent& key, bool down);
    void handleControllerButton(uint8_t button, bool down);

    TouchTable touchTable;
    GamepadButtonTable padTable;
    // A button is down while a key or a controller holds it.
    bool keyHeld[GamepadButtonTable::kButtonCount] = {};
    bool padHeld[GamepadButtonTable::kButtonCount] = {};
    bool freshPress[GamepadButtonTable::kButtonCount] = {};   // pressed since the last frame
    bool releaseWaits[GamepadButtonTable::kButtonCount] = {}; // released too, shown down until a frame
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    int32_t touchWidth = 1280;
    int32_t touchHeight = 720;
    double mouseScaleX = 1.0;
    double mouseScaleY = 1.0;
    // -1 before the first wish, then 0 or 1.
    mutable int8_t powerSave = -1;
};
