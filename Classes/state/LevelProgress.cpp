/*
 * Stores what the player has achieved per level and answers questions about it: stars per
 * difficulty, golden mascots and which level comes next. The records sit in one table of which the
 * first levels_count entries are valid, and lookups are linear scans by luid. Unlocking a level or
 * entering a goal creates its record, while reading never does. Results are changed by taking a
 * copy from getLevelInfo and handing it back to setLevelInfo. The star counts and the search for
 * the next level build on goalsMet and these lookups.
 */
#include "state/LevelProgress.h"

#include <cmath>
#include <cstdio>

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/ReplayFiles.h"

namespace
{

bool isMode(int32_t mode)
{
    return mode >= 0 && mode < kCheckpointModeCount;
}

bool isHiddenLevel(int32_t luid)
{
    for (int32_t id : hiddenLevels)
        if (id == luid)
            return true;
    return false;
}

// Deletes the level's replay file; without a documents folder there is none.
void removeReplayFile(int32_t luid)
{
    // The result of std::remove is ignored, so a level that never had a replay is no error.
    const std::string path = replayFilePath(luid);
    if (!path.empty())
        std::remove(path.c_str());
}

} // namespace

int32_t goalsMet(const level_info& info, int32_t mode)
{
    if (!isMode(mode))
        return 0;
    int32_t met = 0;
    for (int32_t g = 0; g < kGoalCount; ++g)
        met += info.goal_unlocked[mode][g] ? 1 : 0;
    return met;
}

level_info ProgressTables::freshLevelInfo(int32_t luid)
{
    level_info info;
    info.luid = luid;
    // Needed because a plain level_info starts with best times of 0, which would read as
    // unbeatable runs; this sets them to kNoTime.
    clearLevelResults(info);
    return info;
}

void ProgressTables::clearLevelResults(level_info& info)
{
    for (auto& mode : info.best_time)
        for (int32_t& t : mode)
            t = kNoTime;
    for (auto& mode : info.goal_unlocked)
        for (bool& met : mode)
            met = false;
    for (auto& mode : info.checkpoint_times)
        for (int32_t& t : mode)
            t = 0;
    for (int32_t& n : info.checkpoint_count)
        n = 0;
}

int32_t ProgressTables::findFirst(int32_t luid) const
{
    for (int32_t i = 0; i < levels_count; ++i)
        if (levels[i].luid == luid)
            return i;
    return -1;
}

int32_t ProgressTables::findLast(int32_t luid) const
{
    for (int32_t i = levels_count - 1; i >= 0; --i)
        if (levels[i].luid == luid)
            return i;
    return -1;
}

int32_t ProgressTables::appendLevel(int32_t luid)
{
    if (levels_count >= kLevelCapacity)
        return -1;
    // The whole slot is overwritten, so nothing of a record that stood here before resetLevelInfos
    // shows through.
    levels[levels_count] = freshLevelInfo(luid);
    return levels_count++;
}

int32_t ProgressTables::findFirstOrAppend(int32_t luid)
{
    // Appending only when the search fails keeps one record per luid, and with one record
    // findFirst and findLast agree.
    const int32_t i = findFirst(luid);
    return i >= 0 ? i : appendLevel(luid);
}

int32_t ProgressTables::findLastOrAppend(int32_t luid)
{
    const int32_t i = findLast(luid);
    return i >= 0 ? i : appendLevel(luid);
}

// Returns a copy, so changes to it are lost unless they go back through setLevelInfo. For a level
// without a record that call does nothing; it needs an append first, for example by unlockLevel.
level_info ProgressTables::getLevelInfo(int32_t luid) const
{
    const int32_t i = findLast(luid);
    return i >= 0 ? levels[i] : freshLevelInfo(luid);
}

void ProgressTables::setLevelInfo(int32_t luid, level_info info)
{
    const int32_t i = findLast(luid);
    if (i >= 0)
        levels[i] = info;
}

void ProgressTables::unlockLevel(int32_t luid)
{
    if (luid < 0)
        return;
    const int32_t i = findFirstOrAppend(luid);
    if (i >= 0)
        levels[i].unlocked = true;
}

void ProgressTables::addLevelGoal(int32_t mode, int32_t luid, int32_t goal, int32_t type, float value)
{
    // Checked before the lookup, so a bad argument does not leave an empty record behind.
    if (luid < 0 || !isMode(mode) || goal < 0 || goal >= kGoalCount)
        return;
    const int32_t i = findFirstOrAppend(luid);
    if (i < 0)
        return;
    levels[i].goal_type[mode][goal] = type;
    levels[i].goal_value[mode][goal] = value;
}

void ProgressTables::resetLevelInfos()
{
    for (int32_t i = 0; i < levels_count; ++i)
    {
        level_info& info = levels[i];
        // Has to run while the record still counts, as the luid names the file.
        removeReplayFile(info.luid);
        clearLevelResults(info);
        info.unlocked = false;
        info.played = false;
    }
    // Empties the table, goals included: later lookups find no record until initLevelGoals and
    // unlockLevel enter them again.
    levels_count = 0;
}

int32_t ProgressTables::getUnlockedStarsCount(int32_t mode) const
{
    int32_t stars = 0;
    for (int32_t i = 0; i < levels_count; ++i)
        stars += goalsMet(levels[i], mode);
    return stars;
}

void GameData::countStarsUnlocked(int32_t mode)
{
    // In order of difficulty, because d below indexes both this array and builtinLevelCounts.
    int32_t* perDifficulty[kDifficultyCount] = {&stars_unlocked_easy, &stars_unlocked_medium,
                                                &stars_unlocked_hard, &stars_unlocked_extreme};
    stars_unlocked = 0;
    for (int32_t* counter : perDifficulty)
        *counter = 0;
    for (int32_t d = 0; d < kDifficultyCount; ++d)
    {
        for (int32_t n = 1; n <= builtinLevelCounts[d]; ++n)
        {
            // The id is difficulty × 100 + number, so Hard's level 45 is 245. Stars of locked
            // levels are left out here, unlike in getUnlockedStarsCount.
            const int32_t i = findLast(d * 100 + n);
            if (i < 0 || !levels[i].unlocked)
                continue;
            const int32_t met = goalsMet(levels[i], mode);
            stars_unlocked += met;
            *perDifficulty[d] += met;
        }
    }
}

// Also gives each listed level its record, still locked. A time goal of 30000 ms stays so in modes
// 0 and 2 and becomes 36000 in mode 1.
void ProgressTables::initLevelGoals()
{
    for (const BuiltinLevelGoals& level : builtinLevelGoals)
    {
        for (int32_t goal = 0; goal < kGoalCount; ++goal)
        {
            const int32_t type = level.goals[goal].type;
            const float value = static_cast<float>(level.goals[goal].value);
            addLevelGoal(0, level.luid, goal, type, value);
            addLevelGoal(2, level.luid, goal, type, value);
            // Extra checkpoints make a level easier: a fifth more time, and
            // reaching the finish is enough where the others ask for no crash.
            if (type == kGoalTime)
                addLevelGoal(1, level.luid, goal, type, std::floor(value * 1.2f));
            else if (type == kGoalNoCrash)
                addLevelGoal(1, level.luid, goal, kGoalFinish, value);
            else
                addLevelGoal(1, level.luid, goal, type, value);
        }
    }
}

void ProgressTables::initGoldenKostrels()
{
    for (int32_t k = 0; k < kGoldenKostrelCount; ++k)
        goldenkostrels[k] = goldenkostrel{goldenKostrelLevels[k], false};
}

void ProgressTables::setGoldenKostrel(int32_t index, int32_t luid, bool unlocked)
{
    if (index >= 0 && index < kGoldenKostrelCount)
        goldenkostrels[index] = goldenkostrel{luid, unlocked};
}

void ProgressTables::setGoldenKostrel(int32_t luid, bool unlocked)
{
    // A luid that no mascot has changes nothing, so the table has to be filled by
    // initGoldenKostrels or by index first.
    for (int32_t k = kGoldenKostrelCount - 1; k >= 0; --k)
    {
        if (goldenkostrels[k].luid == luid)
        {
            goldenkostrels[k].unlocked = unlocked;
            return;
        }
    }
}

bool ProgressTables::isGoldenKostrelUnlocked(int32_t luid) const
{
    for (const goldenkostrel& k : goldenkostrels)
        if (k.luid == luid)
            return k.unlocked;
    return false;
}

int32_t ProgressTables::getUnlockedGoldenKostrelCount() const
{
    int32_t n = 0;
    for (const goldenkostrel& k : goldenkostrels)
        n += k.unlocked ? 1 : 0;
    return n;
}

void ProgressTables::resetGoldenKostrels()
{
    // Clears the level ids along with the flags, so initGoldenKostrels has to run again before a
    // mascot can be found by its level.
    for (goldenkostrel& k : goldenkostrels)
        k = goldenkostrel{};
}

// For the base of a difficulty this adds up the stars of the first n places in its menu order; for
// any other base it takes that one level's stars n times. The stars are those of the current
// checkpoint mode.
bool GameData::difficultyStarProgress(int32_t base, int32_t n, int32_t& percent) const
{
    const int32_t mode = player_checkpoints;
    const bool known = base == 0 || base == 100 || base == 200 || base == 300;
    int64_t sum = 0;
    if (known)
    {
        // Places past the end of the menu order hold no level and add nothing.
        const int32_t d = base / 100;
        for (int32_t i = 0; i < n && i < builtinLevelCounts[d]; ++i)
            sum += goalsMet(getLevelInfo(base + levelOrderTables[d][i]), mode);
    }
    else if (n > 0)
    {
        sum = static_cast<int64_t>(n) * goalsMet(getLevelInfo(base), mode);
    }
    // n = 0 gives 0 >= 0 and so counts as complete, which also avoids dividing by zero below.
    // Places past the end still raise the requirement: 46 places in Hard need 138 stars, but its
    // 45 levels hold only 135.
    const int64_t all = 3 * static_cast<int64_t>(n);
    if (sum >= all)
    {
        percent = 100;
        return true;
    }
    // The fraction is cut off, so 11 of 12 stars give 91.
    percent = static_cast<int32_t>(static_cast<float>(sum) / static_cast<float>(all) * 100.0f);
    return false;
}

bool GameData::findNextLevel(int32_t luid, int32_t difficulty, int32_t& nextLuid, int32_t& nextDifficulty,
                             bool& playable, bool acceptCompleted) const
{
    // Set before any return, so the caller reads defined values even when nothing is found.
    nextLuid = 0;
    nextDifficulty = 0;
    playable = false;
    if (difficulty < 0 || difficulty >= kDifficultyCount)
        return false;

    const int32_t base = difficulty * 100;
    const int32_t count = builtinLevelCounts[difficulty];
    const int32_t* order = levelOrderTables[difficulty];

    int32_t start = 0; // the base itself, or a level not in this order: from the start
    for (int32_t i = 0; i < count; ++i)
        if (base + order[i] == luid)
            start = i + 1;

    // Starts behind the given level, so levels before it in the order are not offered again.
    for (int32_t i = start; i < count; ++i)
    {
        const int32_t candidate = base + order[i];
        const level_info info = getLevelInfo(candidate);
        const bool wanted = acceptCompleted || goalsMet(info, player_checkpoints) < kGoalCount;
        bool take = false;
        if (isHiddenLevel(candidate))
        {
            int32_t percent = 0;
            // i is the number of places before the candidate, so each of them must have all its
            // stars in the current mode. The unlocked flag plays no part for a hidden level.
            take = wanted && difficultyStarProgress(base, i, percent);
            playable = take;
        }
        else if (info.unlocked)
        {
            take = wanted;
            playable = take;
        }
        else
        {
            // A locked level is offered if the bank holds at least one star, whatever
            // acceptCompleted says. The result is then true with playable false, so callers must
            // check both before starting the level.
            take = stars_bank >= 1;
            playable = false;
        }
        if (take)
        {
            nextLuid = candidate;
            nextDifficulty = difficulty;
            return true;
        }
    }

    // Easy goes on into Medium and Hard, Medium into Hard; never into Extreme.
    if (difficulty == 0 || difficulty == 1)
        return findNextLevel((difficulty + 1) * 100, difficulty + 1, nextLuid, nextDifficulty, playable,
                             acceptCompleted);
    return false;
}
