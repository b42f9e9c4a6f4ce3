#pragma once
// The three touch-phase handlers the frame calls: each reads the screen size
// and its own touch point, then hands both to the input branch of the screen
// that game_state shows. Input is immediate-mode: a branch recomputes its
// buttons' rectangles from the screen size, as their drawing does, and tests
// the point with the button helpers below. Main thread only.

#include <cstdint>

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

using InputBranch = void (*)(ScreenInput&);

// One branch per screen and phase. Screens without a drag phase have no
// drag entry. A null entry takes no input.
struct ScreenBranches
{
    // GameState::MainMenu, by the overlay that owns the touch.
    InputBranch settingsPress; // the settings panel and its statistics and about pages
    InputBranch settingsDrag;  // an armed settings slider
    InputBranch settingsRelease;
    InputBranch chooserPress; // the rider chooser
    InputBranch chooserDrag;
    InputBranch chooserRelease;
    InputBranch moreGamesPress; // the more-games panel
    InputBranch moreGamesRelease;
    InputBranch mainMenuPress;
    InputBranch mainMenuDrag; // the checkpoint selector
    InputBranch mainMenuRelease;
    // GameState::LevelSelect
    InputBranch levelSelectPress;
    InputBranch levelSelectDrag;
    InputBranch levelSelectRelease;
    // GameState::Race, the race and its level-complete screen; the drag only
    // while the camera mode is on.
    InputBranch racePress;
    InputBranch raceDrag;
    InputBranch raceRelease;
    // GameState::Paused
    InputBranch pausePress;
    InputBranch pauseRelease;
    // GameState::LevelEditor
    InputBranch editorPress;
    InputBranch editorDrag; // moving, turning, snapping and placing elements
    InputBranch editorRelease;
    // GameState::EditorMenu
    InputBranch editorMenuPress;
    InputBranch editorMenuRelease;
    // GameState::UserLevels
    InputBranch userLevelsPress;
    InputBranch userLevelsDrag;
    InputBranch userLevelsRelease;
};

// The game's own table (ScreenBranchTable.cpp).
const ScreenBranches& screenBranches();

// The handlers. Each runs exactly one branch, chosen by game_state as it was
// on entry: a branch that changes screens does not hand the same touch to
// the next screen. While an alert is up its box takes every touch and pad
// edge instead (AlertInput.h). Any other state takes no input, except that the release
// still runs its tail (le_drag_start back to (0, 0)).
void handlePressInput(GameData& g, EngineContext& ctx, const GamePadSnapshot& pad,
                      const ScreenBranches& branches = screenBranches());
void handleDragInput(GameData& g, EngineContext& ctx, const GamePadSnapshot& pad,
                     const ScreenBranches& branches = screenBranches());
void handleReleaseInput(GameData& g, EngineContext& ctx, const GamePadSnapshot& pad,
                        const ScreenBranches& branches = screenBranches());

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
