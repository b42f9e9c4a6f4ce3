// The progress report: the exact text for a small progress table with a
// built-in, a save-slot and a downloaded level, and what a level record of
// another kind or an empty table gives.

#include "state/ProgressReport.h"

#include "state/GameData.h"
#include "support/TempDataRoots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

const char* testTitles(int32_t difficulty, int32_t slot)
{
    if (difficulty == 0 && slot == 0)
        return "BABY I";
    if (difficulty == 1 && slot == 2)
        return "FALLING BRIDGE";
    return "";
}

const char* kHeader = "level id, level name, level unlocked, best time, goal type, unlocked, goal type, "
                      "unlocked, goal type, unlocked,\n";

class ProgressReport : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameData::resetForTests();
        g = &GameData::instance();
        g->player_checkpoints = 0;
        g->stars_total = 474;
    }
    void TearDown() override { GameData::resetForTests(); }

    level_info& addLevel(int32_t luid)
    {
        level_info& r = g->levels[g->levels_count++];
        r = ProgressTables::freshLevelInfo(luid);
        return r;
    }

    // The statistics lines with every counter as the fixture sets them.
    static std::string statistics(const char* distance)
    {
        return std::string("Stars collected: 4/474 \nStars bank: 2 \n"
                           "Time spent in game: 01:02:05\n"
                           "Total coins collected: 310\n"
                           "Total pumpkins collected: 12\n"
                           "Total backflips: 7\n"
                           "Total frontflips: 3\n"
                           "Total times crashed: 21\n"
                           "Total times exploded: 4\n"
                           "Total times finished: 9\n"
                           "Total times re/started level: 40\n"
                           "Total distance driven: ") +
               distance +
               " km\n"
               "Total \"air time\": 00:01:01\n";
    }

    void setStatistics()
    {
        g->stars_unlocked = 4;
        g->stars_bank = 2;
        g->total_time_spent = 3725;
        g->total_coins_collected = 310;
        g->total_pumpkins_collected = 12;
        g->total_backflips = 7;
        g->total_frontflips = 3;
        g->total_times_crashed = 21;
        g->total_times_exploded = 4;
        g->total_times_finished = 9;
        g->total_games_played = 40;
        g->total_distance_driven = 100000;
        g->total_time_in_air = 1859; // 61.97 s, shown as whole seconds
    }

    GameData* g = nullptr;
};

TEST_F(ProgressReport, SmallTableReadsExactly)
{
    setStatistics();

    level_info& easy = addLevel(1);
    easy.unlocked = true;
    easy.best_time[0][0] = 83456;
    easy.best_time[2][0] = 12500;
    easy.goal_type[0][0] = kGoalTime;
    easy.goal_value[0][0] = 12500.0f;
    easy.goal_type[0][1] = kGoalBackflips;
    easy.goal_value[0][1] = 3.9f;
    easy.goal_type[0][2] = kGoalAllCoins;
    easy.goal_unlocked[1][0] = true; // met in extra checkpoints only
    easy.goal_unlocked[2][2] = true; // met without checkpoints only
    // The goals of another mode are not shown.
    easy.goal_type[1][0] = kGoalFinish;

    level_info& medium = addLevel(103);
    medium.goal_type[0][0] = kGoalFrontflips;
    medium.goal_value[0][0] = 2.0f;
    medium.goal_type[0][1] = kGoalNoCrash;
    medium.goal_type[0][2] = kGoalAllPumpkins;

    // Editor level of the slot with file number 4, and a downloaded level.
    g->save_slots[0].used = true;
    g->save_slots[0].save_file_id = 4;
    g->save_slots[0].level_name = "My Jumps";
    g->save_slots_count = 1;
    level_info& user = addLevel(405);
    user.unlocked = true;
    user.goal_type[0][0] = kGoalFinish;
    user.goal_type[0][1] = 7; // unknown goal types read as nothing

    sys::PlistValue entry = sys::PlistValue::dictionary();
    entry.set("id", sys::PlistValue::integer(5123));
    entry.set("name", sys::PlistValue::string("Cliff Run"));
    g->downloaded_levels[0] = entry;
    g->downloaded_levels_count = 1;
    addLevel(5123);

    // Neither built in nor in a list: no name, and nothing read past the titles.
    addLevel(260);

    const std::string expected =
        std::string(kHeader) +
        "1, BABY I, YES, 01:23.456/na/00:12.500, beat time 00:12.500, YES/no/no, 3x backflips, no/no/no, "
        "all coins, no/no/YES, \n"
        "103, FALLING BRIDGE, no, na/na/na, 2x frontflips, no/no/no, no crash, no/no/no, all pumpkins, "
        "no/no/no, \n"
        "405, My Jumps, YES, na/na/na, finish, no/no/no, , no/no/no, , no/no/no, \n"
        "5123, Cliff Run, no, na/na/na, , no/no/no, , no/no/no, , no/no/no, \n"
        "260, , no, na/na/na, , no/no/no, , no/no/no, , no/no/no, \n" +
        statistics("1.30");
    EXPECT_EQ(progressReportText(*g, testTitles), expected);
}

TEST_F(ProgressReport, FileHoldsTheReportAndReplacesAnOldOne)
{
    support::TempDataRoots roots;
    const std::string path =
        support::TempDataRoots::writeFile(roots.documents(), "progress.txt", std::string(5000, 'x'));
    setStatistics();
    g->total_distance_driven = 123456;

    ASSERT_TRUE(saveProgressInfo(*g, path, testTitles));
    EXPECT_EQ(support::TempDataRoots::readFile(path), std::string(kHeader) + statistics("1.60"));
    EXPECT_FALSE(saveProgressInfo(*g, roots.documents() + "missing/progress.txt", testTitles));
}

} // namespace
