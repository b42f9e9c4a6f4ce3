#pragma once
// The input of a race's screens: the riding HUD and the level-complete screen
// (GameState::Race) and the pause screen (GameState::Paused), as the input dispatch
// calls them. The end screens take touches where their buttons are drawn.
//
// Gamepad buttons act on their release (A the right-hand button, B restart
// from the checkpoint, Y play again), but only after a press that the same
// screen took: a button held across the finish or into a pause does nothing
// when it comes up.

#include <cstdint>

struct ScreenInput;
class GameData;
struct EngineContext;

void racePress(ScreenInput& in);
void raceDrag(ScreenInput& in);
void raceRelease(ScreenInput& in);

enum class TouchPhase
{
    Press,
    Release,
};
// The pause screen (GameState::Paused): the press gives the clicks and resumes
// from the top-right button; the release does the rest. It has no drag.
void handlePauseTouch(ScreenInput& in, TouchPhase phase);

// Leaves the pause screen for the race: held as before its start, unless the
// rider lies crashed or the race is over.
void resumeRace(GameData& g, EngineContext& ctx);

namespace raceinput
{

// The gamepad buttons the end screens read.
inline constexpr int32_t kPadA = 0;
inline constexpr int32_t kPadB = 1;
inline constexpr int32_t kPadY = 3;

// The interface frame of the last press of A, B and Y that a race screen saw,
// and of the pause's start; what a release is checked against.
struct PadPresses
{
    int32_t pressedAt[4] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    int32_t pauseSince = INT32_MIN;
};
PadPresses& padPresses();

// Notes this frame's press edges of A, B and Y.
void notePadPresses(const ScreenInput& in);
// Whether a button has just come up after a press made on or after frame
// `since`; the press is used up.
bool releasedAfterPress(const ScreenInput& in, int32_t button, int32_t since);
bool pressEdge(const ScreenInput& in, int32_t button);

// The two corner buttons of the HUD and the pause screen: their drawn sprite
// with the margin to the screen's edge, so a touch in the corner counts.
struct CornerRect
{
    double x, y, w, h;
};
CornerRect restartCorner(const ScreenInput& in);
// The pause button of the HUD.
CornerRect pauseCorner(const ScreenInput& in, int32_t spriteSlot);

// The video button of the end screens at a release: play the last recording
// or open the recorder's view. Nothing where recording is not offered.
void videoButtonRelease(const ScreenInput& in);

} // namespace raceinput
