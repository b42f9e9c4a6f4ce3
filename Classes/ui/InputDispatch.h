#pragma once
// The three touch-phase handlers the frame calls: each reads the screen size
// and its own touch point, then hands both to the input branch of the screen
// that game_state shows. Input is immediate-mode: a branch recomputes its
// buttons' rectangles from the screen size, as their drawing does, and tests
// the point with the button helpers of ScreenInput.h. Main thread only.

#include <cstdint>

#include "ui/ScreenInput.h"

class GameData;
struct EngineContext;
struct GamePadSnapshot;

using InputBranch = void (*)(ScreenInput&);

// One branch per screen and phase. Screens without a drag phase have no
// drag entry. A null entry takes no input.
struct ScreenBranches
{
    // game_state 3, by the overlay that owns the touch.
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
    // game_state 4
    InputBranch levelSelectPress;
    InputBranch levelSelectDrag;
    InputBranch levelSelectRelease;
    // game_state 5, the race and its level-complete screen; the drag only
    // while the camera mode is on.
    InputBranch racePress;
    InputBranch raceDrag;
    InputBranch raceRelease;
    // game_state 6
    InputBranch pausePress;
    InputBranch pauseRelease;
    // game_state 9
    InputBranch editorPress;
    InputBranch editorDrag; // moving, turning, snapping and placing elements
    InputBranch editorRelease;
    // game_state 10
    InputBranch editorMenuPress;
    InputBranch editorMenuRelease;
    // game_state 12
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
