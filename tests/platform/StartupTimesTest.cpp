#include "platform/StartupTimes.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "state/GameData.h"

namespace
{

// The log says once each when the main menu and a race were first drawn,
// whatever the states before, between and after.
TEST(StartupTimesTest, TheFirstMenuAndRaceFramesAreToldOnceEach)
{
    GameData::resetForTests();
    GameData& g = GameData::instance();
    StartupTimes times;
    testing::internal::CaptureStdout();
    for (const GameState state :
         {GameState::Startup, GameState::StartupMenu, GameState::StartupMenu, GameState::MainMenu,
          GameState::MainMenu, GameState::LevelSelect, GameState::Race, GameState::Race, GameState::MainMenu,
          GameState::Paused, GameState::Race})
    {
        g.game_state = state;
        times.frameDrawn(g);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    const std::regex told("\\[INFO\\] The main menu was drawn [0-9]+ ms after the start\\.\n"
                          "\\[INFO\\] The first race frame was drawn [0-9]+ ms after the start\\.\n");
    EXPECT_TRUE(std::regex_match(log, told)) << log;
    EXPECT_GE(StartupTimes::sinceProcessStart(), 0.0);
    GameData::resetForTests();
}

} // namespace
