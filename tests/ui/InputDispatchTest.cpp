// Which screen branch each phase of a touch reaches, with which point, and
// what the handlers themselves do around the branches. The branches are
// recorders, so the dispatch is seen apart from any screen.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "InputFrames.h"
#include "state/EngineContext.h"
#include "ui/InputDispatch.h"

namespace
{

struct Call
{
    std::string branch;
    double x = 0.0;
    double y = 0.0;
    float W = 0.0f, H = 0.0f, S = 0.0f;
};

std::vector<Call> g_calls;
// What every recorder does after recording, e.g. change screens.
std::function<void(const std::string& branch, ScreenInput&)> g_then;

void record(const char* name, ScreenInput& in)
{
    g_calls.push_back({name, in.x, in.y, in.W, in.H, in.S});
    if (g_then)
        g_then(name, in);
}

#define RECORDER(entry) b.entry = [](ScreenInput& in) { record(#entry, in); }

ScreenBranches recorders()
{
    ScreenBranches b{};
    RECORDER(settingsPress);
    RECORDER(settingsDrag);
    RECORDER(settingsRelease);
    RECORDER(chooserPress);
    RECORDER(chooserDrag);
    RECORDER(chooserRelease);
    RECORDER(moreGamesPress);
    RECORDER(moreGamesRelease);
    RECORDER(mainMenuPress);
    RECORDER(mainMenuDrag);
    RECORDER(mainMenuRelease);
    RECORDER(levelSelectPress);
    RECORDER(levelSelectDrag);
    RECORDER(levelSelectRelease);
    RECORDER(racePress);
    RECORDER(raceDrag);
    RECORDER(raceRelease);
    RECORDER(pausePress);
    RECORDER(pauseRelease);
    RECORDER(editorPress);
    RECORDER(editorDrag);
    RECORDER(editorRelease);
    RECORDER(editorMenuPress);
    RECORDER(editorMenuRelease);
    RECORDER(userLevelsPress);
    RECORDER(userLevelsDrag);
    RECORDER(userLevelsRelease);
    return b;
}

class InputDispatch : public uitest::InputFrames
{
  protected:
    InputDispatch()
    {
        g_calls.clear();
        g_then = nullptr;
        routeTo(ctx, branches);
    }
    ~InputDispatch() override { g_then = nullptr; }

    std::vector<std::string> branchesCalled() const
    {
        std::vector<std::string> names;
        for (const Call& c : g_calls)
            names.push_back(c.branch);
        return names;
    }
    // A touch that begins, moves once with a drag mode armed (the slider's
    // when there is one), and ends.
    void touchAndDrag(int32_t slider)
    {
        fingerAt(100, 200);
        g().le_drag_down = true;
        g().settings_menu_drag_on = slider;
        fingerAt(110, 210);
        lift();
    }

    EngineContext ctx; // no sound system: the recorders play nothing
    ScreenBranches branches = recorders();
};

TEST_F(InputDispatch, EachStateAndOverlayReachesItsOwnBranches)
{
    struct Case
    {
        GameState state;
        bool settings, chooser, moreGames, cameraMode;
        int32_t slider;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {GameState::Startup, false, false, false, false, 0, {}},
        {GameState::StartupMenu, false, false, false, false, 0, {}},
        {GameState::ReplayViewing, false, false, false, false, 0, {}},
        {GameState::UploadRequest, false, false, false, false, 0, {}},
        {static_cast<GameState>(13), true, true, true, true, 1, {}},
        {GameState::MainMenu,
         false,
         false,
         false,
         false,
         0,
         {"mainMenuPress", "mainMenuDrag", "mainMenuRelease"}},
        // The settings panel owns the touch before every other overlay; with
        // no slider armed it has no drag, and the menu's selector none either.
        {GameState::MainMenu, true, false, true, false, 0, {"settingsPress", "settingsRelease"}},
        {GameState::MainMenu,
         true,
         true,
         true,
         false,
         0,
         {"settingsPress", "chooserDrag", "settingsRelease"}},
        {GameState::MainMenu,
         true,
         false,
         false,
         false,
         2,
         {"settingsPress", "settingsDrag", "settingsRelease"}},
        {GameState::MainMenu, false, true, true, false, 0, {"chooserPress", "chooserDrag", "chooserRelease"}},
        {GameState::MainMenu,
         false,
         true,
         false,
         false,
         3,
         {"chooserPress", "settingsDrag", "chooserRelease"}},
        {GameState::MainMenu,
         false,
         false,
         true,
         false,
         0,
         {"moreGamesPress", "mainMenuDrag", "moreGamesRelease"}},
        {GameState::LevelSelect,
         false,
         false,
         false,
         false,
         0,
         {"levelSelectPress", "levelSelectDrag", "levelSelectRelease"}},
        {GameState::Race, false, false, false, false, 0, {"racePress", "raceRelease"}},
        {GameState::Race, false, false, false, true, 0, {"racePress", "raceDrag", "raceRelease"}},
        {GameState::Paused, true, true, true, true, 0, {"pausePress", "pauseRelease"}},
        {GameState::LevelEditor,
         false,
         false,
         false,
         false,
         0,
         {"editorPress", "editorDrag", "editorRelease"}},
        {GameState::EditorMenu, false, false, false, false, 0, {"editorMenuPress", "editorMenuRelease"}},
        {GameState::UserLevels,
         false,
         false,
         false,
         false,
         0,
         {"userLevelsPress", "userLevelsDrag", "userLevelsRelease"}},
    };
    for (const Case& c : cases)
    {
        g_calls.clear();
        g().game_state = c.state;
        g().settings_menu_on = c.settings;
        g().character_menu_on = c.chooser;
        g().moregames_menu_on = c.moreGames;
        g().camera_mode = c.cameraMode;
        g().settings_menu_drag_on = 0;
        g().le_drag_down = false;
        touchAndDrag(c.slider);
        EXPECT_EQ(branchesCalled(), c.expected) << "game_state " << c.state << " settings " << c.settings
                                                << " chooser " << c.chooser << " more games " << c.moreGames;
    }
}

TEST_F(InputDispatch, EachPhaseGetsItsOwnPointWithYUpAndTheScreenScale)
{
    g().screen_max_x = 2048;
    g().screen_max_y = 1536;
    g().game_state = GameState::UserLevels;
    fingerAt(10, 20);
    g().le_drag_down = true;
    fingerAt(30, 45);
    lift();

    const struct
    {
        const char* branch;
        double x, y;
    } expected[] = {
        {"userLevelsPress", 10, 748}, // where the touch began
        {"userLevelsDrag", 30, 723},  // where it is now
        {"userLevelsRelease", 30, 723},
    };
    ASSERT_EQ(g_calls.size(), 3u);
    for (size_t i = 0; i < g_calls.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_calls[i].branch, expected[i].branch);
        EXPECT_DOUBLE_EQ(g_calls[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(g_calls[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(g_calls[i].W, 2048.0f);
        EXPECT_FLOAT_EQ(g_calls[i].H, 1536.0f);
        EXPECT_FLOAT_EQ(g_calls[i].S, 2.0f);
    }
    // The release read the end point once; its y stays for no one.
    EXPECT_EQ(g().menu_touch_end_x, INT_MIN);
    EXPECT_EQ(g().menu_touch_end_y, 45);
}

TEST_F(InputDispatch, ABranchThatChangesScreenDoesNotPassTheTouchOn)
{
    // The pause screen resumes on the press, and the race would pause again on
    // the same point; the main menu's tabs and the level select's user-levels
    // tab change screens on the release. The next phase sees the new screen.
    const struct
    {
        const char* phase;
        GameState from, to;
        std::vector<std::string> expected;
    } cases[] = {
        {"Press", GameState::Paused, GameState::Race, {"pausePress", "raceRelease"}},
        {"Release", GameState::Paused, GameState::Race, {"pausePress", "pauseRelease"}},
        {"Release", GameState::MainMenu, GameState::LevelSelect, {"mainMenuPress", "mainMenuRelease"}},
        {"Release",
         GameState::LevelSelect,
         GameState::UserLevels,
         {"levelSelectPress", "levelSelectRelease"}},
    };
    for (const auto& c : cases)
    {
        g_calls.clear();
        g().game_state = c.from;
        const std::string phase = c.phase;
        const GameState to = c.to;
        g_then = [phase, to](const std::string& branch, ScreenInput& in)
        {
            if (branch.ends_with(phase))
                in.g.game_state = to;
        };
        fingerAt(500, 400);
        lift();
        EXPECT_EQ(branchesCalled(), c.expected) << c.phase << " " << c.from;
        EXPECT_EQ(g().game_state, c.to);
    }
}

TEST_F(InputDispatch, GamepadEdgesWithoutAFingerCarryNoPoint)
{
    g().game_state = GameState::Paused;
    input.buttons[0] = true; // A down
    frame();
    frame();                  // held: no edge
    input.buttons[0] = false; // A up
    frame();
    input.pause = 1; // the pause toggle flips
    frame();

    ASSERT_EQ(branchesCalled(), (std::vector<std::string>{"pausePress", "pauseRelease", "pausePress"}));
    for (const Call& c : g_calls)
    {
        EXPECT_EQ(c.x, double(INT_MIN)) << c.branch;
        EXPECT_DOUBLE_EQ(c.y, 768.0 - double(INT_MIN)) << c.branch;
    }

    // After a finished touch, a gamepad release no longer sees its end point.
    g_calls.clear();
    fingerAt(300, 100);
    lift();
    input.buttons[1] = true;
    frame();
    input.buttons[1] = false;
    frame();
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_DOUBLE_EQ(g_calls[1].x, 300.0);
    EXPECT_EQ(g_calls[3].x, double(INT_MIN));
    EXPECT_DOUBLE_EQ(g_calls[3].y, 668.0) << "the end y is left as it was";
}

TEST_F(InputDispatch, ReleaseTailAndEditorPressPrologue)
{
    // A release in a state without input still ends the touch's drag start.
    g().game_state = GameState::StartupMenu;
    g().le_drag_start = point{42.0, 7.0};
    fingerAt(100, 100);
    lift();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(g().le_drag_start.x, 0.0);
    EXPECT_EQ(g().le_drag_start.y, 0.0);

    // A branch reads the drag start before the tail clears it.
    g().game_state = GameState::MainMenu;
    point seen{};
    g_then = [&seen](const std::string&, ScreenInput& in)
    {
        seen = in.g.le_drag_start;
        in.g.le_drag_start = point{-100.0, -100.0};
    };
    g().le_drag_start = point{5.0, 6.0};
    lift(); // no touch was down: no release
    EXPECT_EQ(g().le_drag_start.x, 5.0);
    fingerAt(100, 100);
    EXPECT_EQ(g().le_drag_start.x, -100.0) << "the press sets it";
    g().le_drag_start = point{5.0, 6.0};
    lift();
    EXPECT_EQ(seen.x, 5.0);
    EXPECT_EQ(g().le_drag_start.x, 0.0);
    EXPECT_EQ(g().le_drag_start.y, 0.0);

    // The editor's press starts without a two-finger gesture.
    g().game_state = GameState::LevelEditor;
    g().le_2fingers_prev = point{300.0, 300.0};
    point prevSeen{};
    g_then = [&prevSeen](const std::string&, ScreenInput& in) { prevSeen = in.g.le_2fingers_prev; };
    fingerAt(100, 100);
    EXPECT_EQ(prevSeen.x, -100.0);
    EXPECT_EQ(prevSeen.y, -100.0);
}

} // namespace
