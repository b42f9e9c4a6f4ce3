/*
 * Checks the achievement records in GameData and their link to the installed leaderboard service.
 * Records are found by identifier, and kAchievementIds fixes their order. updateAchievement()
 * applies progress rules, while setAchievement() stores exactly what it is given. The fixture
 * installs a fake service, so a test can see whether a reset reached it.
 */
#include "state/Leaderboard.h"

#include <gtest/gtest.h>

#include "state/GameData.h"
#include "support/GameStateTest.h"
#include "sys/LeaderboardService.h"

namespace
{

// Counts resets and ignores reports. It never calls the callbacks it is handed, so a caller
// waiting for an answer would get none.
struct CountingService : sys::LeaderboardService
{
    int resets = 0;
    void reportScore(std::string_view, int64_t, std::function<void(bool)>) override {}
    void reportAchievement(std::string_view, double, std::function<void(bool)>) override {}
    void resetAchievements() override { ++resets; }
};

class AchievementsTest : public support::GameStateTest
{
  protected:
    void SetUp() override { sys::setLeaderboardService(&service); }
    // The service is a member of the fixture, so it must be uninstalled before the fixture is
    // destroyed, or the global pointer would dangle.
    void TearDown() override { sys::setLeaderboardService(nullptr); }

    const achievement& record(int32_t i) { return GameData::instance().achievements[i]; }

    CountingService service;
};

TEST_F(AchievementsTest, StartWithTheFiveRecordsInOrder)
{
    GameData& g = GameData::instance();
    // Leftover progress, to show that initAchievements() overwrites the records. Calling it twice
    // must leave five, not ten.
    g.achievements[0].percent = 50.0f;
    g.initAchievements();
    g.initAchievements(); // twice, as the start-up and the file reader do
    ASSERT_EQ(g.achievements_count, 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(record(i).identifier, kAchievementIds[i]);
        EXPECT_EQ(record(i).percent, 0.0f);
        EXPECT_FALSE(record(i).unlocked);
        EXPECT_FALSE(record(i).submitted);
    }
    EXPECT_EQ(record(4).identifier, "achievement.raruvur_restart");
}

TEST_F(AchievementsTest, ProgressOnlyRisesAndARiseIsSentAgain)
{
    GameData& g = GameData::instance();
    g.initAchievements();
    const char* coins = "achievement.collect_5000_coins";
    g.updateAchievement(coins, 40.0f);
    g.setAchievement(coins, false, true, 40.0f); // the service accepted 40
    g.updateAchievement(coins, 30.0f);
    g.updateAchievement(coins, 40.0f);
    EXPECT_EQ(record(2).percent, 40.0f);
    EXPECT_TRUE(record(2).submitted) << "the same or a lower value is not sent again";

    // A rise from 40 to 99.98 clears submitted, so the value is due to be sent again. Unlocking
    // takes the full 100, with no rounding up.
    g.updateAchievement(coins, 99.98f);
    EXPECT_FALSE(record(2).submitted);
    EXPECT_FALSE(record(2).unlocked);
    g.updateAchievement(coins, 100.0f);
    EXPECT_TRUE(record(2).unlocked);

    // An unknown identifier is ignored by both calls; it neither adds a record nor touches
    // another.
    g.updateAchievement("achievement.unknown", 100.0f);
    g.setAchievement("achievement.unknown", true, true, 100.0f);
    EXPECT_EQ(g.achievements_count, 5);
    for (int32_t i : {0, 1, 3, 4})
        EXPECT_EQ(record(i).percent, 0.0f);

    g.setAchievement("achievement.build_a_level", true, false, 100.0f);
    EXPECT_TRUE(record(1).unlocked);
    EXPECT_FALSE(record(1).submitted);
    EXPECT_EQ(record(1).percent, 100.0f);
}

// The flags come before the percent; a call with the percent first (or a
// number in a flag's place) must not compile, or it would store 40 percent as
// "unlocked, submitted, 0 percent".
template <typename T>
concept TakesPercentFirst = requires(T& t)
{
    t.setAchievement("achievement.all_stars", 40.0f, true, false);
};
template <typename T>
concept AddsPercentFirst = requires(T& t)
{
    t.addAchievement("achievement.all_stars", 40.0f, true, false);
};
template <typename T>
concept TakesFlagsFirst = requires(T& t)
{
    t.setAchievement("achievement.all_stars", true, false, 40.0f);
};
// With plain bool and float parameters these calls would compile, because 40.0f converts to true
// and true to 1.0f.
static_assert(!TakesPercentFirst<LeaderboardTables>);
static_assert(!AddsPercentFirst<LeaderboardTables>);
// The counterpart of the checks above: without it, a renamed setAchievement() would make them pass
// for the wrong reason.
static_assert(TakesFlagsFirst<LeaderboardTables>);

TEST_F(AchievementsTest, ResetClearsTheRecordsAndTheServiceOnlyWhenSignedIn)
{
    struct Case
    {
        bool available;
        bool authenticated;
        int resets;
    };
    for (Case c : {Case{false, false, 0}, Case{true, false, 0}, Case{false, true, 0}, Case{true, true, 1}})
    {
        GameData& g = GameData::instance();
        service.resets = 0;
        g.gc_available = c.available;
        g.gc_authenticated = c.authenticated;
        g.initAchievements();
        // Fills all the records first, so the clearing is visible in the cases that leave the
        // service alone too.
        for (const char* id : kAchievementIds)
            g.setAchievement(id, true, true, 100.0f);
        g.resetAchievements();
        EXPECT_EQ(service.resets, c.resets);
        for (int32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(record(i).identifier, kAchievementIds[i]);
            EXPECT_EQ(record(i).percent, 0.0f);
            EXPECT_FALSE(record(i).unlocked || record(i).submitted);
        }
    }
    // The last case left both sign-in flags true, so the reset below gets as far as the service
    // step and must cope with a null service.
    sys::setLeaderboardService(nullptr);
    GameData::instance().resetAchievements(); // no service installed: records only
}

} // namespace
