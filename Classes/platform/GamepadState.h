#pragma once
// The gamepad's buttons as the controller handlers write them, and the copies
// of the current and the previous frame that the frame compares.

#include <cstdint>

// Button indexes of the table (0 to 9 are the frame's buttons).
enum GamepadButton : int32_t
{
    kPadA = 0,
    kPadB = 1,
    kPadX = 2,
    kPadY = 3,
    kPadUp = 4,
    kPadDown = 5,
    kPadLeft = 6,
    kPadRight = 7,
    kPadLeftShoulder = 8,
    kPadRightShoulder = 9,
    kPadPauseToggle = 10, // flips on every press of the pause button
    kPadConnected = 11,
};

// Twelve bytes, all zero at start, written by the controller (and keyboard)
// handlers between frames.
struct GamepadButtonTable
{
    static constexpr int32_t kButtonCount = 10;
    uint8_t bytes[12] = {};

    void setButton(int32_t button, bool pressed) { bytes[button] = pressed ? 1 : 0; }
    void togglePause() { bytes[kPadPauseToggle] = bytes[kPadPauseToggle] ? 0 : 1; }
    // Every connected controller writes the same bytes; a disconnect of any of
    // them clears the connected flag and leaves the buttons as they were.
    void didGamePadConnect() { bytes[kPadConnected] = 1; }
    void didGamePadDisconnect() { bytes[kPadConnected] = 0; }
    void clearButtons()
    {
        for (int32_t i = 0; i < kButtonCount; ++i)
            bytes[i] = 0;
    }

    bool isGamePadConnected() const { return bytes[kPadConnected] != 0; }
    bool isGamePadButtonPressed(int32_t i) const { return bytes[i] != 0; }
    int32_t getGamePadPauseState() const { return bytes[kPadPauseToggle]; }
};

// The frame's copies: set once per frame, the old current becoming previous.
struct GamepadFrames
{
    bool isGamePadButtonPressed[GamepadButtonTable::kButtonCount] = {};
    bool isGamePadButtonPressedPrev[GamepadButtonTable::kButtonCount] = {};
    int32_t gamePadPauseState = 0;
    int32_t gamePadPauseStatePrev = 0;

    void setIsGamePadButtonPressed(const bool flags[GamepadButtonTable::kButtonCount])
    {
        for (int32_t i = 0; i < GamepadButtonTable::kButtonCount; ++i)
        {
            isGamePadButtonPressedPrev[i] = isGamePadButtonPressed[i];
            isGamePadButtonPressed[i] = flags[i];
        }
    }
    void setGamePadPauseState(int32_t s)
    {
        gamePadPauseStatePrev = gamePadPauseState;
        gamePadPauseState = s;
    }
    // Reads the live table into the copies, as the frame does first.
    void pollFrom(const GamepadButtonTable& table)
    {
        bool flags[GamepadButtonTable::kButtonCount];
        for (int32_t i = 0; i < GamepadButtonTable::kButtonCount; ++i)
            flags[i] = table.isGamePadButtonPressed(i);
        setIsGamePadButtonPressed(flags);
        setGamePadPauseState(table.getGamePadPauseState());
    }
    bool pauseToggled() const { return gamePadPauseState != gamePadPauseStatePrev; }
};
