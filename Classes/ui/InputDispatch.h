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
