// What the game sends to the leaderboard service and reads back: level times
// in hundredths, the overall scores, the achievements, and the world list of
// the desktop's own service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/GameData.h"
#include "state/LeaderboardPosting.h"
#include "support/GameStateTest.h"
#include "sys/LeaderboardService.h"

namespace
{

// Takes every report, or refuses them all.
struct RecordingService : sys::LeaderboardService
{
    struct Score
    {
        std::string board;
        int64_t value;
    };
    // Calls pile up in the order they came, so a test reads both how many reports were sent and
    // which came first.
    std::vector<Score> scores;
    std::vector<std::pair<std::string, double>> achievements;
    bool accept = true;

    // The score is stored before done hears the answer, so a refused report is recorded too. done
    // runs inside the call, which means any total it updates is already settled when the posting
    // function returns.
    void reportScore(std::string_view board, int64_t value, std::function<void(bool)> done) override
    {
        scores.push_back({std::string(board), value});
        if (done)
            done(accept);
    }
    void reportAchievement(std::string_view id, double percent, std::function<void(bool)> done) override
    {
        achievements.emplace_back(std::string(id), percent);
        if (done)
            done(accept);
    }
    void resetAchievements() override {}
};

class LeaderboardPosting : public support::GameStateTest
{
  protected:
    // Posting depends on both service flags being true, so each test starts signed in and switches
    // a flag off itself where that matters.
    void SetUp() override
    {
        GameData& g = game();
        g.setStartValues();
        g.initAchievements();
        g.gc_available = g.gc_authenticated = true;
        sys::setLeaderboardService(&service);
    }
    // The service pointer is global while the services it points to live in the fixture or a test
    // body, so it is cleared before the next test starts.
    void TearDown() override { sys::setLeaderboardService(nullptr); }

    // Writes the time straight into the mode's first slot, as a raced level would leave it. It
    // replaces whatever was there, a faster time included, which lets one test set the same level
    // again and again.
    void finish(int32_t luid, int32_t mode, int32_t ms)
    {
        game().unlockLevel(luid);
        level_info info = game().getLevelInfo(luid);
        info.unlocked = true;
        info.best_time[mode][0] = ms;
        game().setLevelInfo(luid, info);
    }

    RecordingService service;
};

// The hundreds of the level id pick the difficulty and the rest is the number within it, padded to
// two digits: 7 becomes easy.07 and 245 becomes hard.45.
TEST_F(LeaderboardPosting, ALevelTimeGoesToItsBoardInRoundedHundredths)
{
    GameData& g = game();
    EXPECT_EQ(levelLeaderboardId(7), "zandrel.easy.07");
    EXPECT_EQ(levelLeaderboardId(149), "zandrel.medium.49");
    EXPECT_EQ(levelLeaderboardId(245), "zandrel.hard.45");
    EXPECT_EQ(levelLeaderboardId(314), "zandrel.extreme.14");

    // Times are kept in milliseconds and posted in hundredths, with a half rounded up: 65434 is
    // 6543.4 and posts 6543, while 65435 is 6543.5 and posts 6544. The last case leaves mode 1
    // without a time, which the check after the loop builds on.
    const struct
    {
        int32_t ms;
        int64_t posted; // -1: nothing
    } cases[] = {{65434, 6543}, {65435, 6544}, {kNoTime, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ms);
        service.scores.clear();
        finish(7, 1, c.ms);
        postLevelTime(g, 7);
        if (c.posted < 0)
        {
            EXPECT_TRUE(service.scores.empty());
            continue;
        }
        ASSERT_EQ(service.scores.size(), 1u);
        EXPECT_EQ(service.scores[0].board, "zandrel.easy.07");
        EXPECT_EQ(service.scores[0].value, c.posted);
    }

    // The fastest mode counts; a downloaded level posts nothing whatever its id.
    finish(7, 2, 50000);
    // Mode 1 holds kNoTime by now, so the 50000 of mode 2 must win over a missing time and post
    // 5000.
    service.scores.clear();
    postLevelTime(g, 7);
    ASSERT_EQ(service.scores.size(), 1u);
    EXPECT_EQ(service.scores[0].value, 5000);
    g.online_level = 1;
    postLevelTime(g, 7);
    EXPECT_EQ(service.scores.size(), 1u);
    // Put back to a built-in level first, so that the missing sign-in alone is what stops the next
    // post. The size stays 1 from the one post that went through.
    g.online_level = 0;
    g.gc_authenticated = false;
    postLevelTime(g, 7);
    EXPECT_EQ(service.scores.size(), 1u);
}

TEST_F(LeaderboardPosting, TheOverallScoreIsPostedOnlyOnceTheModesDiffer)
{
    GameData& g = game();
    EXPECT_EQ(calculateOverallScore(g, 0), 0); // everything locked
    for (int32_t luid = 1; luid <= 4; ++luid)
        g.unlockLevel(luid);
    // Four unlocked levels without a time give 1200000 in each mode, an average of 300000 a level.
    // With equal totals there is nothing to tell the modes apart, and no report goes out.
    for (int32_t mode = 0; mode < 3; ++mode)
        EXPECT_EQ(calculateOverallScore(g, mode), 1200000);
    postOverallScore(g);
    EXPECT_TRUE(service.scores.empty()) << "all three equal";

    // Adds 300000, and not to mode 0 alone: the later checks find 1500000 as the base of modes 1
    // and 2 as well.
    g.setGoldenKostrel(0, 1, true);
    EXPECT_EQ(calculateOverallScore(g, 0), 1500000);

    finish(1, 2, 60000); // a minute instead of the forty the missing time costs
    // A missing time is charged as forty minutes, 2400000 ms. Riding the level in 60000 ms gives
    // the difference back, so the total is 1500000 + 2340000 = 3840000.
    const int32_t s2 = calculateOverallScore(g, 2);
    EXPECT_EQ(s2, 1500000 + 2400000 - 60000);
    postOverallScore(g);
    // One differing mode is enough to post all three, in this fixed order of boards, including the
    // two whose totals did not move.
    ASSERT_EQ(service.scores.size(), 3u);
    EXPECT_EQ(service.scores[0].board, "zandrel.test");
    EXPECT_EQ(service.scores[1].board, "zandrel.raruvur_best");
    EXPECT_EQ(service.scores[2].board, "zandrel.no_checkpoints");
    EXPECT_EQ(g.total_nocheckpoints_score_posted, s2);
    EXPECT_EQ(g.total_somecheckpoints_score_posted, 1500000);

    // A refused report keeps the total that was accepted before.
    service.accept = false;
    finish(1, 2, 30000);
    // The faster ride lifts the computed total to 3870000, but the remembered one must stay at
    // 3840000, because it stands for what the service has accepted.
    postOverallScore(g);
    EXPECT_EQ(g.total_nocheckpoints_score_posted, s2);
}

TEST_F(LeaderboardPosting, AchievementsAreSentUntilAcceptedAndOnlyRise)
{
    GameData& g = game();
    // The first exit sends all five at their percent.
    syncAchievements(g);
    ASSERT_EQ(service.achievements.size(), 5u);
    for (const auto& [id, percent] : service.achievements)
        EXPECT_EQ(percent, 0.0);
    service.achievements.clear();
    syncAchievements(g);
    EXPECT_TRUE(service.achievements.empty()) << "accepted records are not sent again";

    g.updateAchievement("achievement.collect_5000_coins", 40.0f);
    // A lower percent after a higher one is ignored. The two syncs that follow therefore send a
    // single record at 40: the first delivers it, the second finds it accepted.
    g.updateAchievement("achievement.collect_5000_coins", 30.0f);
    syncAchievements(g);
    syncAchievements(g);
    ASSERT_EQ(service.achievements.size(), 1u);
    EXPECT_EQ(service.achievements[0].second, 40.0);

    // Refused: sent again at the next exit.
    service.achievements.clear();
    service.accept = false;
    g.updateAchievement("achievement.build_a_level", 100.0f);
    syncAchievements(g);
    service.accept = true;
    syncAchievements(g);
    // Two entries for one achievement: the refused attempt was recorded as well, and the accepted
    // one followed. The count of unlocked achievements is 1 because the coins stand at 40, short
    // of 100.
    EXPECT_EQ(service.achievements.size(), 2u);
    EXPECT_EQ(countAchievementsUnlocked(g), 1);

    // After a reset all five go out again at 0.
    g.resetAchievements();
    service.achievements.clear();
    syncAchievements(g);
    ASSERT_EQ(service.achievements.size(), 5u);
    for (const auto& [id, percent] : service.achievements)
        EXPECT_EQ(percent, 0.0);
}

TEST_F(LeaderboardPosting, TheStarAchievementsCountBuiltInLevelsOnly)
{
    GameData& g = game();
    // Sets every goal of one mode for an inclusive range of level ids. Levels are unlocked on the
    // way, and the other modes keep their goals.
    auto earnAll = [&](int32_t mode, int32_t first, int32_t last)
    {
        for (int32_t luid = first; luid <= last; ++luid)
        {
            g.unlockLevel(luid);
            level_info info = g.getLevelInfo(luid);
            for (bool& goal : info.goal_unlocked[mode])
                goal = true;
            g.setLevelInfo(luid, info);
        }
    };
    // Every Easy star, but in mode 0: not the Easy achievement (counted in mode 1).
    earnAll(0, 1, 50);
    syncAchievements(g);
    EXPECT_EQ(countAchievementsUnlocked(g), 0);
    // A downloaded level's goals in mode 2 do not count toward all stars.
    earnAll(2, 1401, 1500);
    syncAchievements(g);
    EXPECT_EQ(countAchievementsUnlocked(g), 0);
    // All 474 built-in stars in mode 2 alone.
    for (const auto& [base, size] : {std::pair{0, 50}, {100, 49}, {200, 45}, {300, 14}})
        earnAll(2, base + 1, base + size);
    syncAchievements(g);
    EXPECT_GE(g.achievements[0].percent, 100.0f);
    // Still one, although the Easy stars are now complete in modes 0 and 2, since the Easy
    // achievement looks at mode 1.
    EXPECT_EQ(countAchievementsUnlocked(g), 1);
}

TEST_F(LeaderboardPosting, TheLocalServiceListsThePlayerAloneOnTheWorldList)
{
    GameData& g = game();
    sys::LocalLeaderboardService local(roots.config() + "/boards.dat", "secret", "Rider");
    sys::setLeaderboardService(&local);
    // Switched off again after SetUp, so that the flags checked below can have been set by
    // authenticateLocalPlayer alone.
    g.gc_available = g.gc_authenticated = false;
    authenticateLocalPlayer(g);
    EXPECT_TRUE(g.gc_available && g.gc_authenticated);
    EXPECT_EQ(g.topTenGlobalCount, 0) << "nobody on the board yet";

    // Selects the mode whose board is loaded. The ride below is in the same mode, and its time
    // makes the totals differ, without which postOverallScore would send nothing.
    g.player_checkpoints = 1;
    g.unlockLevel(1);
    finish(1, 1, 60000);
    postOverallScore(g);
    loadGlobalTopLeaderboard(g);
    loadFriendsLeaderboard(g);
    // One player gives two rows: the player's own, then a row carrying the number of players on
    // the board.
    ASSERT_EQ(g.topTenGlobalCount, 2);
    EXPECT_EQ(g.topTenGlobal[0], "Rider");
    EXPECT_EQ(g.topTenGlobalRank[0], 1);
    EXPECT_EQ(g.topTenGlobal[1], "1 players");
    EXPECT_EQ(g.topTenLocalRank, 1);
    EXPECT_EQ(g.topTenFriendsCount, 0);
}

TEST_F(LeaderboardPosting, AfterAFinishTheLeaderboardPageListsWhatTheWorldListDoes)
{
    GameData& g = game();
    sys::LocalLeaderboardService local(roots.config() + "/boards.dat", "secret", "Rider");
    sys::setLeaderboardService(&local);
    authenticateLocalPlayer(g);
    // Two finishes, each left through the fade that posts the scores.
    finish(1, 1, 60000);
    postOverallScore(g);
    finish(2, 0, 45000);
    postOverallScore(g);
    for (int32_t mode : {1, 0, 2})
    {
        SCOPED_TRACE(mode);
        // The page is opened on the mode the menu's selector shows.
        g.player_checkpoints = g.leaderboard_checkpoints = mode;
        loadGlobalTopLeaderboard(g);
        ASSERT_EQ(g.topTenGlobalCount, 2) << "the player and the count of players";
        ASSERT_EQ(g.leaderboard_count[mode], 1);
        const leaderboard_item& row = g.leaderboard[mode][0];
        EXPECT_EQ(row.name, g.topTenGlobal[0]);
        EXPECT_EQ(row.rank, g.topTenGlobalRank[0]);
        // The row is checked against the stored score and against a fresh calculation, so a total
        // left over from the first of the two finishes would show.
        EXPECT_EQ(row.score, std::to_string(local.score(overallLeaderboardId(mode))));
        EXPECT_EQ(row.score, std::to_string(calculateOverallScore(g, mode)));
    }
    // A board nobody is on empties the page as it leaves the world list alone.
    sys::LocalLeaderboardService empty(roots.config() + "/empty.dat", "secret", "Rider");
    sys::setLeaderboardService(&empty);
    loadGlobalTopLeaderboard(g);
    // Index 2 is the mode the loop ended on, whose page held one row until this load.
    EXPECT_EQ(g.leaderboard_count[2], 0);
}

TEST_F(LeaderboardPosting, RowsGoInRankOrderAndTheWorldListKeepsOneRowARank)
{
    GameData& g = game();
    addTopTenGlobalLeaderboardEntry(g, "leader", 1);
    // The largest int32_t as a rank keeps the count row behind any player. "me" at 12, added
    // later, goes in between, and "me again" at 12 then takes over its row, leaving three.
    addTopTenGlobalLeaderboardEntry(g, "count", 0x7fffffff);
    addTopTenGlobalLeaderboardEntry(g, "me", 12);
    addTopTenGlobalLeaderboardEntry(g, "me again", 12);
    ASSERT_EQ(g.topTenGlobalCount, 3);
    EXPECT_EQ(g.topTenGlobal[1], "me again");
    EXPECT_EQ(g.topTenGlobal[2], "count");
    addTopTenFriendsLeaderboardEntry(g, "b", 2);
    addTopTenFriendsLeaderboardEntry(g, "a", 1);
    EXPECT_EQ(g.topTenFriends[0], "a");
}

} // namespace
