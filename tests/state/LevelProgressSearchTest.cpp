#include "state/LevelProgress.h"

#include <gtest/gtest.h>

#include "state/GameData.h"
#include "support/GameStateTest.h"

namespace
{

struct Answer
{
    bool found;
    int32_t luid;
    int32_t difficulty;
    bool playable;
};

class NextLevelTest : public support::GameStateTest
{
  protected:
    GameData& g = game();

    // Gives a level a record with that many goals of mode 0 met.
    void level(int32_t luid, bool unlocked, int32_t met)
    {
        level_info info = ProgressTables::freshLevelInfo(luid);
        info.unlocked = unlocked;
        for (int32_t k = 0; k < met; ++k)
            info.goal_unlocked[0][k] = true;
        g.levels[g.levels_count++] = info;
    }

    // Every level of a difficulty's menu order from place `from` up to (not
    // including) place `to`, unlocked and complete.
    void completeOrder(int32_t difficulty, int32_t from, int32_t to)
    {
        for (int32_t i = from; i < to; ++i)
            level(difficulty * 100 + levelOrderTables[difficulty][i], true, 3);
    }

    Answer next(int32_t luid, int32_t difficulty, bool acceptCompleted)
    {
        Answer a{false, -7, -7, true}; // the search must reset these
        a.found = g.findNextLevel(luid, difficulty, a.luid, a.difficulty, a.playable, acceptCompleted);
        return a;
    }
};

void expectAnswer(const Answer& a, bool found, int32_t luid, int32_t difficulty, bool playable)
{
    EXPECT_EQ(a.found, found);
    EXPECT_EQ(a.luid, luid);
    EXPECT_EQ(a.difficulty, difficulty);
    EXPECT_EQ(a.playable, playable);
}

TEST_F(NextLevelTest, TakesTheNextUnlockedLevelWithAGoalLeft)
{
    level(1, true, 1);
    level(2, true, 3);
    level(3, true, 2);
    expectAnswer(next(1, 0, false), true, 3, 0, true); // 2 is complete
    expectAnswer(next(1, 0, true), true, 2, 0, true);
    expectAnswer(next(0, 0, false), true, 1, 0, true); // the base: from the start
    // Goals of another mode do not count.
    g.player_checkpoints = 2;
    expectAnswer(next(1, 0, false), true, 2, 0, true);
}

TEST_F(NextLevelTest, ALockedLevelIsOfferedOnlyForABankedStar)
{
    level(1, true, 3);
    expectAnswer(next(1, 0, true), false, 0, 0, false);
    g.stars_bank = 1;
    expectAnswer(next(1, 0, true), true, 2, 0, false);
    // A level never touched has no record and is locked as well.
    expectAnswer(next(2, 0, true), true, 3, 0, false);
}

TEST_F(NextLevelTest, AHiddenLevelOpensWhenEveryStarBeforeItIsEarned)
{
    // Easy 7 stands at place 18 of the menu order, after 49 at place 17.
    ASSERT_EQ(levelOrderTables[0][17], 49);
    ASSERT_EQ(levelOrderTables[0][18], 7);
    completeOrder(0, 0, 18);
    expectAnswer(next(49, 0, false), true, 7, 0, true); // its record is locked
    // Complete itself, it is passed over unless completed levels are accepted.
    level(7, false, 3);
    expectAnswer(next(49, 0, true), true, 7, 0, true);
    expectAnswer(next(49, 0, false), false, 0, 0, false);

    // One star short before it: hidden, even with stars in the bank, which
    // then buy the level after it instead.
    g.levels_count = 0;
    completeOrder(0, 0, 18);
    g.levels[0].goal_unlocked[0][2] = false;
    expectAnswer(next(49, 0, true), false, 0, 0, false);
    g.stars_bank = 3;
    expectAnswer(next(49, 0, true), true, 8, 0, false);
}

TEST_F(NextLevelTest, RunsOnIntoMediumAndHardButNeverIntoExtreme)
{
    level(101, true, 0);
    level(224, true, 0);
    level(304, true, 0);
    // From the last Easy level into Medium's first.
    expectAnswer(next(14, 0, false), true, 101, 1, true);
    // From the last Medium level into Hard.
    expectAnswer(next(134, 1, false), true, 224, 2, true);
    // From the last Hard level: nothing after it, and no way on into Extreme.
    ASSERT_EQ(levelOrderTables[2][44], 24);
    expectAnswer(next(224, 2, false), false, 0, 0, false);
    // Nor from Extreme back round to the other difficulties.
    expectAnswer(next(303, 3, false), false, 0, 0, false);
    expectAnswer(next(0, 3, false), true, 304, 3, true);
}

TEST_F(NextLevelTest, FromACompletedHardOrderThereIsNothingLeft)
{
    completeOrder(2, 0, 45);
    expectAnswer(next(224, 2, true), false, 0, 0, false);
    expectAnswer(next(200, 2, false), false, 0, 0, false);
    expectAnswer(next(200, 2, true), true, 201, 2, true);
}

TEST_F(NextLevelTest, LevelsOutsideTheBuiltInOrders)
{
    level(1, true, 0);
    // A level not in the order searches that order from its start.
    expectAnswer(next(450, 0, false), true, 1, 0, true);
    // The user-level tab has no built-in order.
    expectAnswer(next(450, 4, true), false, 0, 0, false);
    expectAnswer(next(1, -1, true), false, 0, 0, false);
}

} // namespace
