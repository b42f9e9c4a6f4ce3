#pragma once
// The gamepad's buttons as the controller and keyboard handlers write them
// between frames; the frame driver copies them once per frame.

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
