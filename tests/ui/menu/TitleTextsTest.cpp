// The title screen's rules that need no screen: the menu-chooser crossfade,
// the leaderboard rows' cut, the statistics texts and the fixed text tables.
#include <string>

#include <gtest/gtest.h>

#include "state/GameData.h"
#include "state/Leaderboard.h"
#include "ui/menu/MenuTexts.h"
#include "ui/menu/TitleScreen.h"

namespace
{

TEST(TitleTexts, TheCrossfadeShowsTheOldScreenFadingOutThenTheNewFadingIn)
{
    struct Case
    {
        bool chooserOn;
        float timer, duration;
        bool chooser;
        float alpha;
    };
    const Case cases[] = {
        {true, 0, 20, true, 1.0f},
        {true, 5, 20, true, 0.5f},
        {true, 10, 20, true, 0.0f},
        {true, 15, 20, false, 0.5f},
        {true, 20, 20, false, 1.0f},
        {false, 0, 20, false, 1.0f},
        {false, 5, 20, false, 0.5f},
        {false, 15, 20, true, 0.5f},
        // A change without a length never divides by it: it is over.
        {true, 5, 0, true, 1.0f},
        {false, 5, 0, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.chooserOn << " t " << c.timer << " d " << c.duration);
        const MenuCrossfade f = menuCrossfade(c.chooserOn, c.timer, c.duration);
        EXPECT_EQ(f.chooser, c.chooser);
        EXPECT_FLOAT_EQ(f.alpha, c.alpha);
    }
}

TEST(TitleTexts, LeaderboardRowsOfMoreThanTwentyCharactersAreCut)
{
    EXPECT_EQ(leaderboardRowText("12345678901234567890"), "12345678901234567890");
    EXPECT_EQ(leaderboardRowText("123456789012345678901"), "123456789012345678..");
    EXPECT_EQ(leaderboardRowText("3. 100% %s %n rider"), "3. 100% %s %n rider"); // shown as it is
}

class StatisticsTexts : public testing::Test
{
  protected:
    ~StatisticsTexts() override { GameData::resetForTests(); }
    // Taken after the fresh start, so it never names a thrown-away instance.
    GameData& g = (GameData::resetForTests(), GameData::instance());
};

TEST_F(StatisticsTexts, EachRowShowsItsCounterInItsOwnFormat)
{
    g.total_time_spent = 3725;
    g.total_coins_collected = 12;
    g.total_backflips = 7;
    g.total_games_played = 3;
    g.total_distance_driven = 100000;
    g.total_time_in_air = 4500;
    g.total_back_wheelie_time = 59;
    g.total_front_wheelie_time = 30 * 3600;
    EXPECT_EQ(statisticsValue(g, 0), "01:02:05");
    EXPECT_EQ(statisticsValue(g, 1), "12");
    EXPECT_EQ(statisticsValue(g, 3), "7x");
    EXPECT_EQ(statisticsValue(g, 4), "0x");
    EXPECT_EQ(statisticsValue(g, 8), "3");
    EXPECT_EQ(statisticsValue(g, 9), "1.30 KM");
    EXPECT_EQ(statisticsValue(g, 10), "00:02:30");
    EXPECT_EQ(statisticsValue(g, 11), "00:00:01");
    EXPECT_EQ(statisticsValue(g, 12), "01:00:00");
    EXPECT_STREQ(statisticsLabel(10), "TOTAL \"AIR TIME\"");
    EXPECT_STREQ(statisticsLabel(12), "TOTAL \"FRONT WHEELIE TIME\"");
    EXPECT_STREQ(statisticsLabel(13), "");
}

TEST(TitleTexts, RiderLinesAndCreditsHaveTheirShape)
{
    // Riders 3 and 4 have three lines; every fourth line that exists is the
    // starred one.
    for (int32_t c = 0; c < 6; ++c)
    {
        const char* last = characterDescriptions[c * 4 + 3].c_str();
        if (c == 3 || c == 4)
            EXPECT_STREQ(last, "");
        else
            EXPECT_EQ(last[0], '*') << c;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NE(characterDescriptions[c * 4 + i].c_str()[0], '\0') << c << " " << i;
    }
    EXPECT_STREQ(characterDescriptions[23].c_str(), "*ALSO WORKS AS A DANCER");

    // The roll starts with an empty entry, so its first line is a heading,
    // no two empty entries meet and it does not end on one.
    EXPECT_STREQ(creditLines[0].c_str(), "");
    for (int32_t j = 1; j < kCreditLineCount; ++j)
        EXPECT_FALSE(creditLines[j].c_str()[0] == '\0' && creditLines[j - 1].c_str()[0] == '\0') << j;
    EXPECT_NE(creditLines[kCreditLineCount - 1].c_str()[0], '\0');
    EXPECT_STREQ(creditLines[5].c_str(), "THE ZANDREL DEVELOPERS");
}

TEST_F(StatisticsTexts, TopListsShowThePlayerUnderHisAliasAndCutLongRows)
{
    // World: the player's own rank, a line without a rank, an ordinary row;
    // a fourth line is not shown.
    const char* world[4] = {"someone", "1 players", "a rider with a very long name", "fourth"};
    const int32_t worldRanks[4] = {4, 0x7fffffff, 9, 10};
    for (int32_t i = 0; i < 4; ++i)
    {
        g.topTenGlobal[i] = world[i];
        g.topTenGlobalRank[i] = worldRanks[i];
    }
    g.topTenGlobalCount = 4;
    g.topTenLocalRank = 4;
    // Friends: seven entries, of which five show; the player ranks below
    // the fifth, so it gives way to him.
    for (int32_t i = 0; i < 7; ++i)
    {
        g.topTenFriends[i] = "friend" + std::to_string(i);
        g.topTenFriendsRank[i] = i + 1;
    }
    g.topTenFriendsCount = 7;
    g.topTenLocalFriendsRank = 12;

    const LeaderboardRows rows = leaderboardRows(g, "me");
    ASSERT_EQ(rows.worldCount, 3);
    EXPECT_EQ(rows.world[0].text, "4. me");
    EXPECT_TRUE(rows.world[0].own);
    EXPECT_EQ(rows.world[1].text, "1 players");
    EXPECT_FALSE(rows.world[1].own);
    EXPECT_EQ(rows.world[2].text, "9. a rider with a ..");
    ASSERT_EQ(rows.friendsCount, 5);
    EXPECT_EQ(rows.friends[3].text, "4. friend3");
    EXPECT_FALSE(rows.friends[3].own);
    EXPECT_EQ(rows.friends[4].text, "12. me");
    EXPECT_TRUE(rows.friends[4].own);

    // Ranking among those shown, the player keeps his own row, tinted.
    g.topTenFriendsCount = 2;
    g.topTenLocalFriendsRank = 2;
    const LeaderboardRows two = leaderboardRows(g, "me");
    EXPECT_EQ(two.friends[1].text, "2. friend1");
    EXPECT_TRUE(two.friends[1].own);
    EXPECT_FALSE(two.friends[0].own);
}

} // namespace
