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

    // The window's size in points, which finger positions (0 to 1) scale to.
    void setTouchSpace(int32_t width, int32_t height)
    {
        touchWidth = width;
        touchHeight = height;
    }

    // Returns whether the event was one of the input's.
    bool handleEvent(GameData& g, const SDL_Event& e);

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

    TouchTable& touches() { return touchTable; }
    const TouchTable& touches() const { return touchTable; }
    GamepadButtonTable& gamepad() { return padTable; }
    const GamepadButtonTable& gamepad() const { return padTable; }

  private:
    void setHeld(bool* held, int32_t button, bool down);
    void releaseKeys();
    void handleKey(const SDL_KeyboardEvent& key, bool down);
    void handleControllerButton(uint8_t button, bool down);

    TouchTable touchTable;
    GamepadButtonTable padTable;
    // A button is down while a key or a controller holds it.
    bool keyHeld[GamepadButtonTable::kButtonCount] = {};
    bool padHeld[GamepadButtonTable::kButtonCount] = {};
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    int32_t touchWidth = 1280;
    int32_t touchHeight = 720;
};
