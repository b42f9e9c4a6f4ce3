/*
 * Reports scores and achievements to a file-backed service, then opens new services on the same
 * path to check what was stored.
 */
#include "sys/LeaderboardService.h"

#include <gtest/gtest.h>

#include "support/TempDataRoots.h"

namespace
{

TEST(LocalLeaderboardService, KeepsReportsAcrossRestartsAndResetsAchievements)
{
    support::TempDataRoots roots;
    std::string path = roots.documents() + "leaderboard.kv";
    {
        // Lives in its own scope, so it is gone before the next service opens the file.
        sys::LocalLeaderboardService service(path, "s");
        bool answered = false;
        service.reportScore("zandrel.test", 1200000, [&](bool ok) { answered = ok; });
        EXPECT_TRUE(answered);
        service.reportScore("zandrel.test", 1300000, {});
        service.reportAchievement("achievement.collect_5000_coins", 40.0, {});
        service.reportAchievement("achievement.collect_5000_coins", 30.0, {}); // progress never goes down
        service.reportAchievement("achievement.all_stars", 100.0, {});

        // Starts as true so that only a callback with true can clear it; the first answer starts
        // as false for the matching reason.
        bool refused = true;
        service.reportScore("zandrel.test", int64_t(1) << 40, [&](bool ok) { refused = !ok; });
        EXPECT_TRUE(refused);
    }
    sys::LocalLeaderboardService service(path, "s");
    bool valid = false;
    EXPECT_EQ(service.score("zandrel.test", &valid), 1300000);
    EXPECT_TRUE(valid);
    service.score("zandrel.easy.07", &valid);
    EXPECT_FALSE(valid);
    EXPECT_FLOAT_EQ(service.achievementPercent("achievement.collect_5000_coins"), 40.0);

    service.resetAchievements();
    // Opened while the earlier service is still alive, so the reset must already be in the file
    // without waiting for a destructor.
    sys::LocalLeaderboardService reopened(path, "s");
    EXPECT_EQ(reopened.achievementPercent("achievement.collect_5000_coins"), 0.0);
    EXPECT_EQ(reopened.achievementPercent("achievement.all_stars"), 0.0);
    EXPECT_EQ(reopened.score("zandrel.test"), 1300000) << "scores stay";
}

} // namespace
