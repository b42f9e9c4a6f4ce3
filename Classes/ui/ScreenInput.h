#pragma once
// What an input branch works on, and the button convention every branch
// follows. Main thread only.

class GameData;
struct EngineContext;
struct GamePadSnapshot;

// What a screen branch works on. The point is the phase's own: where the
// touch began (press), where it is now (drag) or where it was last seen
// (release), in touch units with y measured up from the bottom edge. An x of
// INT_MIN means no such point is recorded (a gamepad edge); no rectangle
// holds it, so only branches that read the pad act on such edges.
struct ScreenInput
{
    GameData& g;
    EngineContext& ctx;
    const GamePadSnapshot& pad;
    float W; // screen_max_x
    float H; // screen_max_y
    float S; // H / 768, the overlay scale
    double x;
    double y;
};

// The button convention every branch follows. Rectangles are overlay pixels:
// (x, y) the top-left corner with y measured up, strictly containing
// x < X < x + w and y - h < Y < y.
bool isInputInRect(const ScreenInput& in, double x, double y, double w, double h);
// Cue 51 at the effects volume, for a press on a button.
void playPressClick(const ScreenInput& in);
// Cue 50 at 0.3 x the effects volume, for a release on a button.
void playReleaseClick(const ScreenInput& in);
// A press inside the rectangle plays the press click; true when it did. A
// button that drags arms its drag mode on true; no other action belongs here.
bool pressButton(const ScreenInput& in, double x, double y, double w, double h);
// A release inside the rectangle plays the release click; true when it did,
// and the caller then performs the button's action.
bool releaseButton(const ScreenInput& in, double x, double y, double w, double h);
