// Whole races with the game's screens installed, driven by the gamepad alone:
// past the finish onto the level-complete screen and on to the next level,
// a pause and its resume, and a game closed mid-race that starts again on
// the pause screen and rides on.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>

#include "WholeRace.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LevelProgress.h"
#include "ui/OverlayScreens.h"
#include "ui/UiScreens.h"
#include "world/LevelTable.h"
#include "world/Snapshot.h"

namespace
{

using namespace wholerace;

constexpr int32_t kFirstLevel = 1; // raced on the fixture's track, so that level 2 comes next
constexpr int32_t kStarCue = 59;   // the first new star's cue

bool showsLevelComplete(const GameData& g)
{
    const OverlayScreenList list = overlayScreens(g);
    return list.count >= 1 && list.screens[0] == OverlayScreen::LevelComplete;
}

TEST(WholeRaceScreens, FinishShowsTheLevelCompleteScreenAndANewPressOfATakesTheNextLevel)
{
    WholeRace race(1234, 160, 120, uiScreenSteps());
    GameData& g = race.game();
    g.addLevelGoal(0, kFirstLevel, 0, kGoalFinish, 0.0f);
    g.unlockLevel(2);
    ASSERT_TRUE(race.load(shortTrack(), kFirstLevel));
    g.menu_levels_tab = 0;

    ASSERT_LT(race.runUntil(kA, 300, [](const GameData& g) { return g.isFinished; }), 300);
    EXPECT_TRUE(showsLevelComplete(g));

    // Accelerate held across the finish and let go on the screen skips nothing.
    int32_t starCue = 0;
    race.runUntil(
        kA, 30, [](const GameData&) { return false; },
        [&](const GameData&) { starCue = std::max(starCue, race.channelsWithCue(kStarCue)); });
    ASSERT_GE(g.game_finished_timer, 16);
    EXPECT_EQ(starCue, 1) << "the finish goal's star sounds as it turns";
    race.frame(0);
    race.frame(0);
    EXPECT_FALSE(g.fade_in);
    EXPECT_EQ(g.actual_luid, kFirstLevel);
    EXPECT_TRUE(showsLevelComplete(g));

    // A pressed on the screen and released: level 2 through the level fade.
    race.frame(kA);
    race.frame(0);
    EXPECT_TRUE(g.fade_in);
    race.runUntil(0, 60, [](const GameData& g) { return !g.fade_in && !g.fade_out; });
    EXPECT_EQ(g.game_state, GameState::Race);
    EXPECT_EQ(g.actual_luid, 2);
    EXPECT_EQ(g.actual_level_name, getLocalLevelName(0, 1));
    EXPECT_FALSE(g.isFinished);
    EXPECT_TRUE(g.race_countdown);
    EXPECT_NE(g.mainBody, nullptr);

    // Level 2 ridden a little, paused with the game clock standing, resumed.
    race.runUntil(kA, 20, [](const GameData&) { return false; });
    ASSERT_TRUE(g.controls_enabled);
    race.togglePause();
    race.frame(0);
    EXPECT_EQ(g.game_state, GameState::Paused);
    const int32_t clock = g.animator->getFrame();
    race.runUntil(0, 10, [](const GameData&) { return false; });
    EXPECT_EQ(g.animator->getFrame(), clock);

    race.togglePause();
    race.frame(0);
    EXPECT_EQ(g.game_state, GameState::Race);
    EXPECT_TRUE(g.race_countdown) << "a resumed race waits for the rider, as at a start";
    const int32_t ridden = g.game_frame_count;
    race.runUntil(kA, 10, [](const GameData&) { return false; });
    EXPECT_TRUE(g.controls_enabled);
    EXPECT_GT(g.game_frame_count, ridden);
}

TEST(WholeRaceScreens, AGameClosedMidRaceStartsAgainOnThePauseScreenAndRidesOn)
{
    WholeRace race(1234, 160, 120, uiScreenSteps());
    GameData& g = race.game();
    ASSERT_TRUE(race.load(shortTrack(), kFirstLevel));
    race.runUntil(kA, 20, [](const GameData&) { return false; });
    const float riddenTo = -g.mainBody->GetPosition().y;

    // What the shell does as the window closes on a race.
    g.game_state = GameState::Paused;
    saveGameState(g);
    race.restart();

    GameData& again = race.game();
    ASSERT_EQ(again.game_state, GameState::Paused);
    ASSERT_NE(again.mainBody, nullptr);
    EXPECT_NEAR(-again.mainBody->GetPosition().y, riddenTo, 0.5);

    race.togglePause();
    race.frame(0);
    EXPECT_EQ(again.game_state, GameState::Race);
    race.runUntil(kA, 20, [](const GameData&) { return false; });
    EXPECT_TRUE(again.controls_enabled);
    EXPECT_GT(-again.mainBody->GetPosition().y, riddenTo + 0.5) << "the race rides on from where it stood";
}

} // namespace
