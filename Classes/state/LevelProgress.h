#pragma once
// Progress records of the levels and the golden mascots: per level whether it
// is unlocked, its best times and split times in each checkpoint mode, its
// three goals per mode with the stars earned for them, and whether it has
// been played. Built-in level ids are difficulty * 100 + number: Easy 1-50,
// Medium 101-149, Hard 201-245, Extreme 301-314.

#include "state/ZeroPagedArray.h"
#include <cstdint>

// Marks an empty best-time place (and any missing time).
inline constexpr int32_t kNoTime = 0x7fffffff;

inline constexpr int32_t kCheckpointModeCount = 3; // some, extra, none
inline constexpr int32_t kBestTimeCount = 5;
inline constexpr int32_t kSplitTimeModes = 2; // modes 0 and 1 have split times
inline constexpr int32_t kSplitTimeCount = 50;
inline constexpr int32_t kGoalCount = 3;

// The progress record of one level, always passed by value.
struct level_info
{
    int32_t luid = 0;
    bool unlocked = false;
    int32_t best_time[kCheckpointModeCount][kBestTimeCount] = {};    // ms ascending, kNoTime empty
    int32_t checkpoint_times[kSplitTimeModes][kSplitTimeCount] = {}; // best run's splits, ms
    int32_t checkpoint_count[kSplitTimeModes] = {};
    bool goal_unlocked[kCheckpointModeCount][kGoalCount] = {}; // a star each
    int32_t goal_type[kCheckpointModeCount][kGoalCount] = {};  // GoalType
    float goal_value[kCheckpointModeCount][kGoalCount] = {};   // ms for type 1, a count for 3 and 4
    bool played = false;

    bool operator==(const level_info&) const = default;
};

// The goals of a checkpoint mode the record has met (its stars); 0 for a mode
// outside 0 to 2.
int32_t goalsMet(const level_info& info, int32_t mode);

class GameData;

// The level service numbers downloaded levels from 1401 on, past every
// built-in (1-314) and editor (401-1400) id.
inline constexpr int32_t kFirstDownloadedLevelId = 1401;

// Whether the level being raced is a downloaded one whose id also names a
// built-in or editor level (a package from another server, or an old one):
// its runs neither read nor keep a best time, split, ghost, star, played mark
// or golden mascot and post no score, so that other level's records are
// never seen or written over. GameData's raced-level accessors keep the rule.
bool raceKeepsNoRecords(const GameData& g);

// The start hint of the tutorial levels: built-in levels 1 to 3 and 29 open
// with its pictures, and on the first three the accelerate button stands
// still under them.
enum class StartHint
{
    None,
    Shown,
    OverStillControls,
};
// The raced level's start hint: None for every other level, and for a
// downloaded level of one of those ids, whose track is not the tutorial's.
StartHint racedLevelStartHint(const GameData& g);

// A golden mascot hidden in a level.
struct goldenkostrel
{
    int32_t luid = 0;
    bool unlocked = false;
};

// Goal types.
inline constexpr int32_t kGoalTime = 1; // finish within a time
inline constexpr int32_t kGoalAllCoins = 2;
inline constexpr int32_t kGoalBackflips = 3;
inline constexpr int32_t kGoalFrontflips = 4;
inline constexpr int32_t kGoalNoCrash = 5; // no restart from a checkpoint
inline constexpr int32_t kGoalFinish = 6;
inline constexpr int32_t kGoalAllPumpkins = 8;

// What reads the loaded level, the checkpoint mode or the star counters
// (actual_luid, player_checkpoints, stars_*) is GameData's (GameData.h).
struct ProgressTables
{
    static constexpr int32_t kLevelCapacity = 10000;
    static constexpr int32_t kGoldenKostrelCount = 7;

    // Records are appended when a level is first touched, looked up by luid,
    // and never removed one by one. An append to a full table is refused.
    ZeroPagedArray<level_info, kLevelCapacity> levels;
    int32_t levels_count = 0;
    goldenkostrel goldenkostrels[kGoldenKostrelCount];

    // A record for a level that has none: every best time empty, the rest 0.
    static level_info freshLevelInfo(int32_t luid);
    // Clears what a level's runs earned: best times (to empty), goal flags,
    // split times and their counts. Unlocked, played and the goals stay.
    static void clearLevelResults(level_info& info);

    // The last record of the level, or a fresh one (the table stays as it is).
    level_info getLevelInfo(int32_t luid) const;
    // Overwrites the last record of the level; nothing when it has none.
    void setLevelInfo(int32_t luid, level_info info);

    // Unlocks the first record of the level, appending one when there is none.
    void unlockLevel(int32_t luid);
    // Sets a goal of a mode on the first record of the level (appending one).
    void addLevelGoal(int32_t mode, int32_t luid, int32_t goal, int32_t type, float value);
    // Deletes every recorded level's replay file and clears all progress.
    void resetLevelInfos();

    // Met goals of a mode over every record, locked or not.
    int32_t getUnlockedStarsCount(int32_t mode) const;
    // Enters the goals of every built-in level in all three modes; mode 1
    // allows a fifth more time and asks only for the finish where the others
    // ask for no crash.
    void initLevelGoals();

    void initGoldenKostrels();
    void setGoldenKostrel(int32_t index, int32_t luid, bool unlocked);
    // Sets the last record of that level; nothing when none has it.
    void setGoldenKostrel(int32_t luid, bool unlocked);
    bool isGoldenKostrelUnlocked(int32_t luid) const;
    int32_t getUnlockedGoldenKostrelCount() const;
    void resetGoldenKostrels();

    // Index of the first or last record of the level; -1 when it has none.
    int32_t findFirst(int32_t luid) const;
    int32_t findLast(int32_t luid) const;
    // The same, appending a fresh record when missing; -1 when the table is full.
    int32_t findFirstOrAppend(int32_t luid);
    int32_t findLastOrAppend(int32_t luid);

  private:
    int32_t appendLevel(int32_t luid);
};

// The built-in levels.
inline constexpr int32_t kDifficultyCount = 4;
inline constexpr int32_t kMaxLevelsPerDifficulty = 50;
inline constexpr int32_t kBuiltinLevelCount = 158;
inline constexpr int32_t kHiddenLevelCount = 7;

extern const int32_t builtinLevelCounts[kDifficultyCount]; // 50, 49, 45, 14
// Menu order per difficulty, as level numbers (id minus difficulty * 100).
extern const int32_t levelOrderTables[kDifficultyCount][kMaxLevelsPerDifficulty];
// The place of level `number` of a difficulty in its menu order, from 1: the
// number its card shows. 0 for a number the difficulty does not hold.
int32_t builtinMenuPlace(int32_t difficulty, int32_t number);
// Opened only when every star before them in the menu order is earned.
extern const int32_t hiddenLevels[kHiddenLevelCount];
extern const int32_t goldenKostrelLevels[ProgressTables::kGoldenKostrelCount];
// Built-in levels whose checkpoints stay even with checkpoints switched off.
extern const int32_t checkpointKeepingLevels[3];

struct BuiltinGoal
{
    int32_t type;
    int32_t value;
};

struct BuiltinLevelGoals
{
    int32_t luid;
    BuiltinGoal goals[kGoalCount];
};

// Every built-in level's goals in id order.
extern const BuiltinLevelGoals builtinLevelGoals[kBuiltinLevelCount];
