// Downloaded levels raced to the finish through the real frame driver, the
// level service on loopback and the leaderboard: a package whose id names a
// built-in or editor level leaves that level's records alone, and one past
// them keeps records of its own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "OnlineRace.h"
#include "state/GameData.h"
#include "state/LevelCode.h"
#include "state/LevelProgress.h"
#include "support/LoopbackServer.h"
#include "support/TempDataRoots.h"
#include "sys/LeaderboardService.h"
#include "sys/PropertyListXml.h"
#include "ui/UiScreens.h"
#include "world/OnlineLevelServices.h"

namespace
{

using namespace online_test;
using wholerace::kA;
using wholerace::WholeRace;

struct PostedScores : sys::LeaderboardService
{
    std::vector<std::string> boards;
    void reportScore(std::string_view board, int64_t, std::function<void(bool)> done) override
    {
        boards.emplace_back(board);
        if (done)
            done(true);
    }
    void reportAchievement(std::string_view, double, std::function<void(bool)> done) override
    {
        if (done)
            done(true);
    }
    void resetAchievements() override {}
};

std::string replayName(int32_t luid)
{
    return "level_replay_" + std::to_string(luid) + ".dat";
}

class DownloadedRecords : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char folder[] = "/tmp/zandrel-records-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        served = std::string(folder) + "/";
        const std::string level = sys::formatPropertyList(wholerace::levelFile(wholerace::shortTrack()));
        for (const char* code : {"aaeb", "abjp", "abjq"})
            support::TempDataRoots::writeFile(served, std::to_string(decodeLevelCode(code)) + ".zip",
                                              package(level));
        sys::setLeaderboardService(&scores);
    }
    void TearDown() override
    {
        sys::setLeaderboardService(nullptr);
        std::filesystem::remove_all(served);
    }

    // Opens the code as typed in the code tab, rides the level to the finish
    // and goes back to the menu, as the level-complete screen's menu button
    // does; false when a step did not come.
    bool raceByCode(WholeRace& race, Online& online, const std::string& code)
    {
        GameData& g = race.game();
        openTypedCode(race, code);
        if (!runOnline(race, online, 0, 2000,
                       [](const GameData& d)
                       { return d.game_state == GameState::Race && !d.fade_in && !d.fade_out; }))
            return false;
        ghostFrames = g.replay_ghost_position_frames_count;
        if (!runOnline(race, online, kA, 3000, [](const GameData& d) { return d.race_finished; }))
            return false;
        finishTime = int32_t(g.race_finished_time);
        newStars = g.new_stars;
        scores.boards.clear();
        g.fadeIn(1);
        return runOnline(race, online, 0, 200,
                         [](const GameData& d)
                         { return d.game_state != GameState::Race && !d.fade_in && !d.fade_out; });
    }

    std::string served;
    PostedScores scores;
    int32_t ghostFrames = 0;
    int32_t finishTime = 0;
    int32_t newStars = 0;
};

TEST_F(DownloadedRecords, OnlyAnIdPastTheBuiltInAndEditorLevelsKeepsRecordsOfItsOwn)
{
    support::LoopbackServer server(served);
    WholeRace race(2024, 320, 180, uiScreenSteps());
    GameData& g = race.game();
    Online online(g, server.url());
    g.gc_available = g.gc_authenticated = true;

    // Medium 33 (id 133) with a 55 s best in the first mode only, so the
    // overall scores of the modes differ and are posted whenever asked.
    level_info medium33 = g.getLevelInfo(133);
    medium33.unlocked = true;
    medium33.best_time[0][0] = 55000;
    g.setLevelInfo(133, medium33);
    const int32_t mode = g.player_checkpoints;

    // First a level of its own id: best time, ghost and scores as any level.
    ASSERT_EQ(decodeLevelCode("abjq"), 1401);
    ASSERT_TRUE(raceByCode(race, online, "abjq")) << alertTitle();
    const level_info own = g.getLevelInfo(1401);
    EXPECT_EQ(own.best_time[mode][0], finishTime);
    EXPECT_TRUE(own.played);
    const std::string ghost = race.documentBytes(replayName(1401));
    ASSERT_FALSE(ghost.empty()) << "the run is kept as the level's ghost";
    EXPECT_FALSE(scores.boards.empty()) << "the scores are posted on the way back to the menu";

    // Then packages whose ids name Medium 33 and the last editor level, each
    // with a real ghost of that level in the documents folder.
    struct Case
    {
        const char* code;
        int32_t id;
    };
    for (const Case c : {Case{"aaeb", 133}, Case{"abjp", 1400}})
    {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(decodeLevelCode(c.code), c.id);
        support::TempDataRoots::writeFile(race.documents(), replayName(c.id), ghost);
        const level_info before = g.getLevelInfo(c.id);
        const int32_t levels = g.levels_count;
        const int32_t bank = g.stars_bank;
        const int32_t unlocked = g.stars_unlocked;

        ASSERT_TRUE(raceByCode(race, online, c.code)) << alertTitle();
        EXPECT_LT(finishTime, 55000) << "a run that would have beaten the stored best";
        EXPECT_EQ(ghostFrames, 0) << "the other level's ghost does not ride along";
        EXPECT_EQ(g.getLevelInfo(c.id), before) << "best times, goals, splits and the played mark stay";
        EXPECT_EQ(g.levels_count, levels) << "no record is made for the id";
        EXPECT_EQ(newStars, 0);
        EXPECT_EQ(g.stars_bank, bank);
        EXPECT_EQ(g.stars_unlocked, unlocked);
        EXPECT_EQ(race.documentBytes(replayName(c.id)), ghost)
            << "the other level's ghost is not written over";
        EXPECT_TRUE(scores.boards.empty()) << "nothing is posted";
    }
    EXPECT_EQ(g.getLevelInfo(133).best_time[0][0], 55000);
}

} // namespace
