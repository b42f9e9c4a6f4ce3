// The title screen's rules that need no screen: the menu-chooser crossfade,
// the leaderboard rows' cut, the statistics texts and the fixed text tables.
#include <string>

#include <gtest/gtest.h>

#include "state/GameData.h"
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

} // namespace
