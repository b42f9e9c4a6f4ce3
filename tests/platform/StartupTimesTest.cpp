#include "platform/StartupTimes.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "state/GameData.h"

namespace
{

// The log tells the time to the first screen the start shows, when that is
// the main menu or a race, and nothing of the screens reached after it.
TEST(StartupTimesTest, OnlyTheFirstScreenTheStartShowsIsTold)
{
    using S = GameState;
    const std::string menu = "\\[INFO\\] The main menu was drawn [0-9]+ ms after the start\\.\n";
    const std::string race = "\\[INFO\\] The first race frame was drawn [0-9]+ ms after the start\\.\n";
    const struct
    {
        const char* start;
        std::vector<GameState> states;
        size_t firstScreenAt; // the frame from which firstScreenShown holds
        std::string told;     // a pattern of the whole log
    } cases[] = {
        {"a used data folder",
         {S::Startup, S::StartupMenu, S::StartupMenu, S::MainMenu, S::MainMenu, S::LevelSelect, S::Race,
          S::Race, S::MainMenu, S::Paused, S::Race},
         3,
         menu},
        {"a fresh data folder",
         {S::Startup, S::StartupMenu, S::Race, S::Paused, S::MainMenu, S::Race},
         2,
         race},
        {"a kept race comes back paused",
         {S::Startup, S::StartupMenu, S::Paused, S::Race, S::MainMenu},
         2,
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        GameData::resetForTests();
        GameData& g = GameData::instance();
        StartupTimes times;
        testing::internal::CaptureStdout();
        std::vector<bool> shown;
        for (const GameState state : c.states)
        {
            g.game_state = state;
            times.frameDrawn(g);
            shown.push_back(times.firstScreenShown());
        }
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(std::regex_match(log, std::regex(c.told))) << log;
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], i >= c.firstScreenAt) << "frame " << i;
    }
    EXPECT_GE(StartupTimes::sinceProcessStart(), 0.0);
    GameData::resetForTests();
}

} // namespace
