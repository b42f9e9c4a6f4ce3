/*
 * Checks the per-level progress records and the built-in tables that fill them. A record is found
 * by its luid, which for built-in levels is difficulty * 100 + number, and most of its data is
 * kept per checkpoint mode, with player_checkpoints choosing the current one. Some calls create a
 * missing record and others only read, and levels_count tells how much of the table is in use.
 * Star counts, menu progress and resets are all worked out from these records, so many tests set
 * up records by hand and compare totals.
 */
#include "state/LevelProgress.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/GameStateTest.h"
#include "support/TempDataRoots.h"

namespace
{

class LevelProgressTest : public support::GameStateTest
{
  protected:
    GameData& g = game();

    // A stored record of the level with the given goals of mode 0 met.
    level_info& record(int32_t luid, bool unlocked, int32_t metInMode0)
    {
        // Creates the record if it is missing. It also sets unlocked, which is then overwritten
        // with the wanted value.
        g.unlockLevel(luid);
        int32_t i = 0;
        // The bound stops at the last record in use, so a failed search ends on a wrong luid and
        // is reported by the check below instead of running on through the table.
        while (i < g.levels_count - 1 && g.levels[i].luid != luid)
            ++i;
        level_info& info = g.levels[i];
        EXPECT_EQ(info.luid, luid);
        info.unlocked = unlocked;
        // Only sets goals and never clears them, so a second call for the same level can't lower
        // its stars.
        for (int32_t k = 0; k < metInMode0; ++k)
            info.goal_unlocked[0][k] = true;
        return info;
    }
};

// Describes a record nobody has touched. Best times hold kNoTime and not 0, because 0 would rank
// as the fastest time of all.
void expectFresh(const level_info& info, int32_t luid)
{
    EXPECT_EQ(info.luid, luid);
    EXPECT_FALSE(info.unlocked);
    EXPECT_FALSE(info.played);
    for (const auto& mode : info.best_time)
        for (int32_t t : mode)
            EXPECT_EQ(t, kNoTime);
    for (int32_t m = 0; m < kCheckpointModeCount; ++m)
        for (int32_t k = 0; k < kGoalCount; ++k)
        {
            EXPECT_FALSE(info.goal_unlocked[m][k]);
            EXPECT_EQ(info.goal_type[m][k], 0);
            EXPECT_EQ(info.goal_value[m][k], 0.0f);
        }
    EXPECT_EQ(info.checkpoint_count[0], 0);
    EXPECT_EQ(info.checkpoint_count[1], 0);
    EXPECT_EQ(info.checkpoint_times[1][49], 0);
}

TEST_F(LevelProgressTest, LookupsCreateRecordsOnlyWhereTheyShould)
{
    // A plain lookup of an unknown level answers with a fresh record but stores nothing;
    // getActualLevelInfo() does store one, once.
    expectFresh(g.getLevelInfo(42), 42);
    EXPECT_EQ(g.levels_count, 0);

    g.actual_luid = 42;
    expectFresh(g.getActualLevelInfo(), 42);
    EXPECT_EQ(g.levels_count, 1);
    g.getActualLevelInfo();
    EXPECT_EQ(g.levels_count, 1);

    // This is a copy, so the change reaches the table only through setActualLevelInfo().
    level_info info = g.getActualLevelInfo();
    info.played = true;
    g.setActualLevelInfo(info);
    EXPECT_TRUE(g.getLevelInfo(42).played);

    // Setting a level without a record changes nothing.
    info.luid = 43;
    g.setLevelInfo(43, info);
    EXPECT_EQ(g.levels_count, 1);

    // A negative luid gets no record from either call.
    g.unlockLevel(-1);
    g.addLevelGoal(0, -1, 0, kGoalFinish, 0.0f);
    EXPECT_EQ(g.levels_count, 1);
    g.unlockLevel(7);
    EXPECT_EQ(g.levels_count, 2);
    EXPECT_TRUE(g.getLevelInfo(7).unlocked);
}

TEST_F(LevelProgressTest, ReadsAndSetsTakeTheLastRecordUnlocksAndGoalsTheFirst)
{
    // Two records of one level, as an old preferences file may hold.
    g.levels[0] = ProgressTables::freshLevelInfo(5);
    // With duplicates the direction of the search matters. getLevelInfo() and setLevelInfo() must
    // agree on the last record, or a value just written could not be read back, while unlocks and
    // goals go to the first.
    g.levels[1] = ProgressTables::freshLevelInfo(5);
    g.levels[1].played = true;
    g.levels_count = 2;

    EXPECT_TRUE(g.getLevelInfo(5).played);
    level_info changed = g.getLevelInfo(5);
    changed.best_time[0][0] = 1000;
    g.setLevelInfo(5, changed);
    EXPECT_EQ(g.levels[1].best_time[0][0], 1000);
    EXPECT_EQ(g.levels[0].best_time[0][0], kNoTime);

    g.unlockLevel(5);
    g.addLevelGoal(2, 5, 1, kGoalBackflips, 7.0f);
    EXPECT_TRUE(g.levels[0].unlocked);
    EXPECT_EQ(g.levels[0].goal_type[2][1], kGoalBackflips);
    EXPECT_EQ(g.levels[0].goal_value[2][1], 7.0f);
    EXPECT_FALSE(g.levels[1].unlocked);
}

TEST_F(LevelProgressTest, AFullTableRefusesNewRecords)
{
    // Only the count is raised. The zeroed records then pass for 10000 records of level 0, which
    // fills the table without writing it.
    g.levels_count = ProgressTables::kLevelCapacity; // all hold luid 0
    g.unlockLevel(12);
    g.addLevelGoal(0, 12, 0, kGoalFinish, 0.0f);
    g.actual_luid = 12;
    g.addBestTime(5000);
    // With no room to store it, the caller still gets a usable fresh record for level 12.
    expectFresh(g.getActualLevelInfo(), 12);
    EXPECT_EQ(g.levels_count, ProgressTables::kLevelCapacity);
    EXPECT_FALSE(g.getLevelInfo(12).unlocked);
    // Records already there still work.
    g.unlockLevel(0);
    // Level 0 matches the first record, so unlocking needs no free place and works in a full
    // table.
    EXPECT_TRUE(g.levels[0].unlocked);
}

TEST_F(LevelProgressTest, BestTimesKeepTheFiveFastestInOrder)
{
    const int32_t N = kNoTime;
    struct Case
    {
        const char* name;
        int32_t before[5];
        int32_t time;
        int32_t after[5];
    };
    // A new time goes behind those equal to it, and whatever moves past the fifth place is lost.
    // Adding 4 to 2, 3, 4, 5, 6 gives 2, 3, 4, 4, 5 and drops the 6. A time equal to the fifth
    // would come sixth, so the list stays as it was.
    const Case cases[] = {
        {"into an empty list", {N, N, N, N, N}, 30000, {30000, N, N, N, N}},
        {"equal time goes after", {10000, 12000, N, N, N}, 12000, {10000, 12000, 12000, N, N}},
        {"fastest pushes the slowest off", {2, 3, 4, 5, 6}, 1, {1, 2, 3, 4, 5}},
        {"in the middle", {2, 3, 4, 5, 6}, 4, {2, 3, 4, 4, 5}},
        {"slower than all five", {2, 3, 4, 5, 6}, 7, {2, 3, 4, 5, 6}},
        {"equal to the fifth", {2, 3, 4, 5, 6}, 6, {2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        // Setting the count to 0 discards the previous case's record, so getActualLevelInfo()
        // below starts from a fresh one.
        g.levels_count = 0;
        g.actual_luid = 3;
        // player_checkpoints is the mode index that addBestTime() writes to, here best_time[2].
        g.player_checkpoints = 2;
        level_info info = g.getActualLevelInfo();
        std::copy(std::begin(c.before), std::end(c.before), info.best_time[2]);
        g.setActualLevelInfo(info);

        g.addBestTime(c.time);
        const level_info now = g.getLevelInfo(3);
        EXPECT_EQ(std::vector<int32_t>(now.best_time[2], now.best_time[2] + 5),
                  std::vector<int32_t>(c.after, c.after + 5))
            << c.name;
        EXPECT_EQ(now.best_time[0][0], kNoTime) << c.name << ": other modes untouched";
        EXPECT_EQ(now.best_time[1][0], kNoTime) << c.name;
    }
}

// A finished run needs no earlier visit to the level: addBestTime() makes the record itself, but
// not for luid -1.
TEST_F(LevelProgressTest, BestTimeMakesTheRecordButNotForANegativeLevel)
{
    g.actual_luid = 110;
    g.addBestTime(25000);
    EXPECT_EQ(g.levels_count, 1);
    EXPECT_EQ(g.getLevelInfo(110).best_time[0][0], 25000);

    g.actual_luid = -1;
    g.addBestTime(25000);
    EXPECT_EQ(g.levels_count, 1);
}

TEST(LevelGoalTable, CoversEveryBuiltInLevelOnceInIdOrder)
{
    // Builds the ids the table must hold, in order: 1, 2, 3 and so on for the first difficulty,
    // then from 101 for the second.
    std::vector<int32_t> expected;
    for (int32_t d = 0; d < kDifficultyCount; ++d)
        for (int32_t n = 1; n <= builtinLevelCounts[d]; ++n)
            expected.push_back(d * 100 + n);
    ASSERT_EQ(expected.size(), size_t(kBuiltinLevelCount));

    const std::set<int32_t> goalTypes = {kGoalTime,    kGoalAllCoins, kGoalBackflips,  kGoalFrontflips,
                                         kGoalNoCrash, kGoalFinish,   kGoalAllPumpkins};
    for (int32_t i = 0; i < kBuiltinLevelCount; ++i)
    {
        const BuiltinLevelGoals& level = builtinLevelGoals[i];
        EXPECT_EQ(level.luid, expected[size_t(i)]);
        for (const BuiltinGoal& goal : level.goals)
        {
            EXPECT_TRUE(goalTypes.count(goal.type)) << level.luid;
            // Only these three types carry a number, a time or a count of flips. For the others a
            // value above 0 would be a slip in the table, and for these a 0 would be.
            const bool counted =
                goal.type == kGoalTime || goal.type == kGoalBackflips || goal.type == kGoalFrontflips;
            EXPECT_EQ(goal.value > 0, counted) << level.luid;
        }
    }
}

TEST(LevelGoalTable, UnusualRowsHoldTheirGoals)
{
    // The rows that break the usual "coins, time, finish" pattern, where a
    // slip would show a level with the wrong goal.
    const BuiltinLevelGoals rows[] = {
        {1, {{2, 0}, {1, 12500}, {6, 0}}},
        {4, {{1, 14251}, {1, 15250}, {6, 0}}},
        {20, {{8, 0}, {3, 7}, {6, 0}}},
        {48, {{2, 0}, {1, 40000}, {3, 5}}},
        {50, {{2, 0}, {1, 70000}, {5, 0}}},
        {101, {{2, 0}, {1, 21000}, {4, 3}}},
        {109, {{2, 0}, {1, 18000}, {3, 10}}},
        {118, {{2, 0}, {1, 30000}, {8, 0}}},
        {136, {{8, 0}, {1, 34555}, {5, 0}}},
        {138, {{6, 0}, {1, 15000}, {5, 0}}},
        {144, {{2, 0}, {1, 80000}, {4, 1}}},
        {149, {{2, 0}, {1, 60000}, {5, 0}}},
        {201, {{2, 0}, {1, 16000}, {4, 2}}},
        {226, {{2, 0}, {1, 65123}, {5, 0}}},
        {234, {{2, 0}, {1, 315000}, {8, 0}}},
        {236, {{1, 200000}, {1, 150000}, {6, 0}}},
        {243, {{5, 0}, {1, 55000}, {6, 0}}},
        {245, {{2, 0}, {1, 35000}, {6, 0}}},
        {305, {{1, 360000}, {1, 3600000}, {6, 0}}},
        {306, {{6, 0}, {1, 105000}, {2, 0}}},
        {308, {{2, 0}, {1, 290000}, {1, 45000}}},
        {314, {{2, 0}, {1, 100000}, {5, 0}}},
    };
    for (const BuiltinLevelGoals& row : rows)
    {
        const BuiltinLevelGoals* found = nullptr;
        for (const BuiltinLevelGoals& level : builtinLevelGoals)
            if (level.luid == row.luid)
                found = &level;
        // Fatal, because found is dereferenced next.
        ASSERT_NE(found, nullptr) << row.luid;
        for (int32_t k = 0; k < kGoalCount; ++k)
        {
            EXPECT_EQ(found->goals[k].type, row.goals[k].type) << row.luid << " goal " << k;
            EXPECT_EQ(found->goals[k].value, row.goals[k].value) << row.luid << " goal " << k;
        }
    }
}

TEST(LevelGoalTable, MenuOrdersHiddenAndGoldenLevelsAreBuiltInLevels)
{
    std::set<int32_t> builtin;
    for (const BuiltinLevelGoals& level : builtinLevelGoals)
        builtin.insert(level.luid);
    for (int32_t d = 0; d < kDifficultyCount; ++d)
    {
        // Each order is a permutation of the difficulty's level numbers.
        std::vector<int32_t> order(levelOrderTables[d], levelOrderTables[d] + builtinLevelCounts[d]);
        std::sort(order.begin(), order.end());
        for (int32_t n = 1; n <= builtinLevelCounts[d]; ++n)
            EXPECT_EQ(order[size_t(n - 1)], n) << "difficulty " << d;
    }
    // Fixed points inside the orders: sorting proves that the set is complete but would not notice
    // two levels that changed places.
    EXPECT_EQ(levelOrderTables[0][18], 7);
    EXPECT_EQ(levelOrderTables[0][49], 14);
    EXPECT_EQ(levelOrderTables[3][13], 3);
    for (int32_t id : hiddenLevels)
        EXPECT_TRUE(builtin.count(id)) << id;
    for (int32_t id : goldenKostrelLevels)
        EXPECT_TRUE(builtin.count(id)) << id;
}

TEST_F(LevelProgressTest, GoalsOfTheExtraCheckpointsModeAreEasier)
{
    g.initLevelGoals();
    EXPECT_EQ(g.levels_count, kBuiltinLevelCount);
    // A second call finds the existing records and adds none.
    g.initLevelGoals();
    EXPECT_EQ(g.levels_count, kBuiltinLevelCount);

    struct Expect
    {
        int32_t luid, mode, goal, type;
        float value;
    };
    // Mode 1 gives a fifth more time, with the fraction cut off: 14251 * 1.2 = 17101.2 becomes
    // 17101, and 45000 becomes 54000. It also turns a no-crash goal into a plain finish, as for
    // level 49. Flip counts and coin goals stay the same, and mode 2 has the same goals as mode 0.
    const Expect cases[] = {
        {4, 0, 0, kGoalTime, 14251},     {4, 0, 1, kGoalTime, 15250},     {4, 0, 2, kGoalFinish, 0},
        {4, 1, 0, kGoalTime, 17101},     {4, 1, 1, kGoalTime, 18300},     {4, 1, 2, kGoalFinish, 0},
        {4, 2, 0, kGoalTime, 14251},     {49, 0, 2, kGoalNoCrash, 0},     {49, 2, 2, kGoalNoCrash, 0},
        {49, 1, 2, kGoalFinish, 0},      {242, 0, 0, kGoalNoCrash, 0},    {242, 1, 0, kGoalFinish, 0},
        {20, 1, 1, kGoalBackflips, 7},   {101, 1, 2, kGoalFrontflips, 3}, {305, 1, 1, kGoalTime, 4320000},
        {15, 1, 0, kGoalAllPumpkins, 0}, {308, 1, 2, kGoalTime, 54000},   {236, 1, 0, kGoalTime, 240000},
        {306, 1, 2, kGoalAllCoins, 0},
    };
    for (const Expect& e : cases)
    {
        const level_info info = g.getLevelInfo(e.luid);
        EXPECT_EQ(info.goal_type[e.mode][e.goal], e.type)
            << e.luid << " mode " << e.mode << " goal " << e.goal;
        EXPECT_EQ(info.goal_value[e.mode][e.goal], e.value)
            << e.luid << " mode " << e.mode << " goal " << e.goal;
    }
    // Goals are entered on locked records, and no mode-1 goal asks for no crash.
    for (int32_t i = 0; i < g.levels_count; ++i)
    {
        // Entering goals must not unlock a level, although both steps can create its record.
        EXPECT_FALSE(g.levels[i].unlocked);
        for (int32_t k = 0; k < kGoalCount; ++k)
            EXPECT_NE(g.levels[i].goal_type[1][k], kGoalNoCrash) << g.levels[i].luid;
    }
}

TEST_F(LevelProgressTest, StarCountsPerModeAndDifficulty)
{
    record(1, true, 2);
    // Gives level 2 a star in mode 1 as well, so a count that mixed up the modes would come out
    // wrong.
    record(2, true, 3).goal_unlocked[1][0] = true;
    record(101, true, 3);
    record(205, false, 3); // locked: counts only over all records
    record(303, true, 1);
    record(450, true, 3); // an editor level: not built in

    // Adds up unlocked built-in levels only: 2 + 3 for Easy, 3 for Medium and 1 for Extreme make
    // 9. getUnlockedStarsCount() also takes in the locked 205 and the editor level 450, 3 stars
    // each, and reaches 15.
    g.countStarsUnlocked(0);
    EXPECT_EQ(g.stars_unlocked, 9);
    EXPECT_EQ(g.stars_unlocked_easy, 5);
    EXPECT_EQ(g.stars_unlocked_medium, 3);
    EXPECT_EQ(g.stars_unlocked_hard, 0);
    EXPECT_EQ(g.stars_unlocked_extreme, 1);
    EXPECT_EQ(g.getUnlockedStarsCount(0), 15);

    // The totals are worked out anew on each call; if they were added to, the 9 from mode 0 would
    // still be in them.
    g.countStarsUnlocked(1);
    EXPECT_EQ(g.stars_unlocked, 1);
    EXPECT_EQ(g.stars_unlocked_easy, 1);
    EXPECT_EQ(g.stars_unlocked_medium, 0);
    EXPECT_EQ(g.stars_unlocked_extreme, 0);
    EXPECT_EQ(g.getUnlockedStarsCount(1), 1);
    EXPECT_EQ(g.getUnlockedStarsCount(2), 0);
}

TEST_F(LevelProgressTest, DifficultyStarProgressOverTheMenuOrder)
{
    // Easy's menu order starts 1, 2, 3, 29.
    record(1, true, 3);
    record(2, true, 3);
    // Kept as a reference into the table, so the missing star can be added later without another
    // lookup.
    level_info& third = record(3, true, 2);
    int32_t percent = -1;
    // The first argument is the luid base of the difficulty and the second is how many places of
    // its menu order to look at. Here 8 of 9 stars give 88.9 percent, cut to 88, so 100 is
    // reported only when nothing is missing.
    EXPECT_FALSE(g.difficultyStarProgress(0, 3, percent));
    EXPECT_EQ(percent, 88);
    third.goal_unlocked[0][2] = true;
    EXPECT_TRUE(g.difficultyStarProgress(0, 3, percent));
    EXPECT_EQ(percent, 100);
    // Level 29 has no record and adds nothing.
    EXPECT_FALSE(g.difficultyStarProgress(0, 4, percent));
    EXPECT_EQ(percent, 75);
    percent = -1;
    // An empty range counts as complete. The -1 set before shows that percent is written in this
    // case too.
    EXPECT_TRUE(g.difficultyStarProgress(100, 0, percent));
    EXPECT_EQ(percent, 100);
    // Only the current mode counts.
    g.player_checkpoints = 1;
    EXPECT_FALSE(g.difficultyStarProgress(0, 3, percent));
    EXPECT_EQ(percent, 0);
}

TEST_F(LevelProgressTest, GoldenMascots)
{
    // Must come before any mascot is marked: it enters the seven luids that setGoldenKostrel() and
    // the lookups search for.
    g.initGoldenKostrels();
    EXPECT_EQ(g.goldenkostrels[0].luid, 6);
    EXPECT_EQ(g.goldenkostrels[6].luid, 305);
    EXPECT_EQ(g.getUnlockedGoldenKostrelCount(), 0);

    g.setGoldenKostrel(123, true);
    g.setGoldenKostrel(303, true);
    g.setGoldenKostrel(999, true); // no mascot there
    EXPECT_TRUE(g.isGoldenKostrelUnlocked(123));
    EXPECT_FALSE(g.isGoldenKostrelUnlocked(6));
    EXPECT_FALSE(g.isGoldenKostrelUnlocked(999));
    EXPECT_EQ(g.getUnlockedGoldenKostrelCount(), 2);

    // The overload with three arguments addresses a record by its index and replaces its luid as
    // well: record 0 changes from level 6 to level 28.
    g.setGoldenKostrel(0, 28, true);
    g.setGoldenKostrel(7, 28, true); // past the seven: ignored
    EXPECT_EQ(g.goldenkostrels[0].luid, 28);
    EXPECT_TRUE(g.isGoldenKostrelUnlocked(28));

    // After a reset a mascot collected before the next start finds no record.
    g.resetGoldenKostrels();
    g.setGoldenKostrel(123, true);
    EXPECT_EQ(g.getUnlockedGoldenKostrelCount(), 0);
    EXPECT_EQ(g.goldenkostrels[2].luid, 0);
}

TEST_F(LevelProgressTest, ResetClearsProgressAndDeletesTheLevelsReplays)
{
    createEngine();
    const std::string docs = roots.documents();
    // Three files for three outcomes: one whose level has a record, the latest replay, which goes
    // with the record of luid -1, and one without a record, which must survive.
    for (const char* name : {"level_replay_5.dat", "level_replay_latest.dat", "level_replay_460.dat"})
        support::TempDataRoots::writeFile(docs, name, "replay");

    // Enters the levels in id order, so level 5 is at index 4, the place looked at again after the
    // reset.
    g.initLevelGoals();
    level_info& five = record(5, true, 3);
    five.best_time[1][0] = 12345;
    five.checkpoint_count[0] = 2;
    five.checkpoint_times[0][1] = 999;
    five.played = true;
    // Appended by hand because unlockLevel() makes no record for a negative luid.
    g.levels[g.levels_count++] = ProgressTables::freshLevelInfo(-1); // a replay kept as the latest

    g.resetLevelInfos();
    EXPECT_EQ(g.levels_count, 0);
    EXPECT_FALSE(std::filesystem::exists(docs + "level_replay_5.dat"));
    EXPECT_FALSE(std::filesystem::exists(docs + "level_replay_latest.dat"));
    EXPECT_TRUE(std::filesystem::exists(docs + "level_replay_460.dat")); // level 460 had no record

    // The cleared record no longer shows through a lookup either.
    expectFresh(g.getLevelInfo(5), 5);
    // Reads past levels_count on purpose. Setting the count to 0 would be enough to hide the
    // record from lookups, so only a direct look shows that its contents were cleared too.
    const level_info& old = g.levels[4]; // where record 5 was
    EXPECT_FALSE(old.unlocked);
    EXPECT_FALSE(old.played);
    EXPECT_EQ(old.best_time[1][0], kNoTime);
    EXPECT_FALSE(old.goal_unlocked[0][0]);
    EXPECT_EQ(old.checkpoint_count[0], 0);
    EXPECT_EQ(old.checkpoint_times[0][1], 0);
}

} // namespace
