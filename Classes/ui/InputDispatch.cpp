#include "ui/InputDispatch.h"

#include "state/GameData.h"
#include "ui/AlertInput.h"

namespace
{

// The point in doubles, y turned to run up from the bottom edge. Taken apart
// from the integers so the INT_MIN marker cannot overflow.
ScreenInput makeInput(GameData& g, EngineContext& ctx, const GamePadSnapshot& pad, int32_t x, int32_t y)
{
    const float W = float(g.screen_max_x);
    const float H = float(g.screen_max_y);
    return ScreenInput{g, ctx, pad, W, H, H / 768.0f, double(x), double(g.touch_max_y) - double(y)};
}

void run(InputBranch branch, ScreenInput& in)
{
    if (branch)
        branch(in);
}

// On the main menu the first open overlay owns a press or a release.
InputBranch mainMenuBranch(const GameData& g, InputBranch settings, InputBranch chooser,
                           InputBranch moreGames, InputBranch menu)
{
    if (g.settings_menu_on)
        return settings;
    if (g.character_menu_on)
        return chooser;
    // The achievements and leaderboard panels share the more-games branch.
    if (g.moregames_menu_on || g.achievements_on || g.gc_leaderboards_on)
        return moreGames;
    return menu;
}

InputBranch pressBranch(const GameData& g, const ScreenBranches& b)
{
    switch (g.game_state)
    {
    case GameState::Paused:
        return b.pausePress;
    case GameState::Race:
        return b.racePress;
    case GameState::LevelEditor:
        return b.editorPress;
    case GameState::EditorMenu:
        return b.editorMenuPress;
    case GameState::UserLevels:
        return b.userLevelsPress;
    case GameState::LevelSelect:
        return b.levelSelectPress;
    case GameState::MainMenu:
        return mainMenuBranch(g, b.settingsPress, b.chooserPress, b.moreGamesPress, b.mainMenuPress);
    default:
        return nullptr;
    }
}

InputBranch dragBranch(const GameData& g, const ScreenBranches& b)
{
    switch (g.game_state)
    {
    case GameState::Race:
        return g.camera_mode ? b.raceDrag : nullptr;
    case GameState::UserLevels:
        return b.userLevelsDrag;
    case GameState::LevelSelect:
        return b.levelSelectDrag;
    case GameState::LevelEditor:
        return b.editorDrag;
    case GameState::MainMenu:
        // An armed slider keeps its drag wherever the finger goes; the
        // checkpoint selector drags only with neither panel open.
        if (g.settings_menu_drag_on != 0)
            return b.settingsDrag;
        if (g.character_menu_on)
            return b.chooserDrag;
        return g.settings_menu_on ? nullptr : b.mainMenuDrag;
    default:
        return nullptr;
    }
}

InputBranch releaseBranch(const GameData& g, const ScreenBranches& b)
{
    switch (g.game_state)
    {
    case GameState::MainMenu:
        return mainMenuBranch(g, b.settingsRelease, b.chooserRelease, b.moreGamesRelease, b.mainMenuRelease);
    case GameState::Paused:
        return b.pauseRelease;
    case GameState::LevelSelect:
        return b.levelSelectRelease;
    case GameState::UserLevels:
        return b.userLevelsRelease;
    case GameState::LevelEditor:
        return b.editorRelease;
    case GameState::EditorMenu:
        return b.editorMenuRelease;
    case GameState::Race:
        return b.raceRelease;
    default:
        return nullptr;
    }
}

} // namespace

void handlePressInput(GameData& g, EngineContext& ctx, const GamePadSnapshot& pad,
                      const ScreenBranches& branches)
{
    if (g.game_state == GameState::LevelEditor)
        g.le_2fingers_prev = point{-100.0, -100.0}; // no two-finger gesture yet
    ScreenInput in = makeInput(g, ctx, pad, g.menu_touch_start_x, g.menu_touch_start_y);
    run(syncAlertBox(g) ? alertPress : pressBranch(g, branches), in);
}

void handleDragInput(GameData& g, EngineContext& ctx, const GamePadSnapshot& pad,
                     const ScreenBranches& branches)
{
    if (syncAlertBox(g))
        return; // the alert box is modal and has nothing to drag
    ScreenInput in = makeInput(g, ctx, pad, g.menu_touch_prev_x, g.menu_touch_prev_y);
    run(dragBranch(g, branches), in);
}

void handleReleaseInput(GameData& g, EngineContext& ctx, const GamePadSnapshot& pad,
                        const ScreenBranches& branches)
{
    ScreenInput in = makeInput(g, ctx, pad, g.menu_touch_end_x, g.menu_touch_end_y);
    g.menu_touch_end_x = INT32_MIN; // read once: a later gamepad edge carries no point
    run(syncAlertBox(g) ? alertRelease : releaseBranch(g, branches), in);
    g.le_drag_start = point{0.0, 0.0};
}
