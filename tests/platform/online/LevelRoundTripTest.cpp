// A level's whole way between two players, through the real frame driver on
// Mesa and the level service on loopback: built in the editor, approved by a
// finished test ride, shared for a code; then, on another data folder, opened
// by that code, downloaded and ridden to the finish.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>

#include "NetHelpers.h"
#include "OnlineRace.h"
#include "game/TestRide.h"
#include "game/whole_race/WholeRace.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LevelCode.h"
#include "support/LoopbackServer.h"
#include "sys/Alert.h"
#include "ui/UiScreens.h"
#include "world/OnlineLevelServices.h"

namespace
{

using online_test::alertTitle;
using online_test::Online;
using online_test::openTypedCode;
using online_test::runOnline;
using wholerace::kA;
using wholerace::WholeRace;

TEST(LevelRoundTrip, BuiltApprovedSharedThenDownloadedByCodeAndFinished)
{
    char folder[] = "/tmp/zandrel-levels-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string served = std::string(folder) + "/";
    std::string code;
    {
        support::LoopbackServer server(served);
        {
            WholeRace race(1234, 320, 180, uiScreenSteps());
            GameData& g = race.game();
            Online online(g, server.url());

            // A new level in the editor: its start and its finish.
            g.editlevel_slot_id = 1; // the first slot, empty: a new level
            g.fadeIn(3);
            ASSERT_TRUE(runOnline(race, online, 0, 120,
                                  [](const GameData& d) {
                                      return d.game_state == GameState::LevelEditor && !d.fade_in &&
                                             !d.fade_out;
                                  }));
            g.levelName = "Round Trip";
            const int32_t slot = g.actual_les;
            ASSERT_FALSE(g.isLevelApproved(slot));

            // The test ride, ridden to the finish, approves it.
            g.le_testing_level = true;
            startLevelTestRide(g, race.engine());
            ASSERT_TRUE(runOnline(race, online, kA, 3000,
                                  [slot](const GameData& d) { return d.isLevelApproved(slot); }));
            ASSERT_TRUE(runOnline(race, online, 0, 200,
                                  [](const GameData& d) { return d.game_state == GameState::EditorMenu; }));

            // SHARE LEVEL: one frame of GameState::UploadRequest saves and uploads it.
            g.game_state = GameState::UploadRequest;
            ASSERT_TRUE(runOnline(race, online, 0, 2000,
                                  [slot](const GameData& d) { return !d.getSaveSlotLevelUid(slot).empty(); }))
                << alertTitle();
            code = g.getSaveSlotLevelUid(slot);
            EXPECT_EQ(g.le_reshare_code, code);
            EXPECT_EQ(g.game_state, GameState::EditorMenu);
            EXPECT_EQ(alertTitle(), "");
        }
        ASSERT_EQ(code.size(), 4u);

        // Another player: a fresh data folder, the code typed in.
        WholeRace race(4321, 320, 180, uiScreenSteps());
        GameData& g = race.game();
        Online online(g, server.url());
        std::string lower = code;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        openTypedCode(race, lower);
        ASSERT_TRUE(runOnline(race, online, 0, 2000,
                              [](const GameData& d)
                              { return d.game_state == GameState::Race && !d.fade_in && !d.fade_out; }))
            << alertTitle();
        EXPECT_EQ(g.online_level, 1);
        EXPECT_EQ(g.actual_level_name, "Round Trip");
        ASSERT_TRUE(runOnline(race, online, kA, 3000, [](const GameData& d) { return d.race_finished; }));
        EXPECT_EQ(g.downloaded_levels_count, 1);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
