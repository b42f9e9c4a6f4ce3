#pragma once
// Progress records of the levels and the golden mascots: per level whether it
// is unlocked, its best times and split times in each checkpoint mode, its
// three goals per mode with the stars earned for them, and whether it has
// been played. Built-in level ids are difficulty * 100 + number: Easy 1-50,
// Medium 101-149, Hard 201-245, Extreme 301-314.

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
    int32_t best_time[kCheckpointModeCount][kBestTimeCount] = {}; // ms ascending, kNoTime empty
    int32_t checkpoint_times[kSplitTimeModes][kSplitTimeCount] = {}; // best run's splits, ms
    int32_t checkpoint_count[kSplitTimeModes] = {};
    bool goal_unlocked[kCheckpointModeCount][kGoalCount] = {}; // a star each
    int32_t goal_type[kCheckpointModeCount][kGoalCount] = {};  // GoalType
    float goal_value[kCheckpointModeCount][kGoalCount] = {};   // ms for type 1, a count for 3 and 4
    bool played = false;
};

// A golden mascot hidden in a level.
struct goldenkostrel
{
    int32_t luid = 0;
    bool unlocked = false;
};

struct ProgressTables
{
    static constexpr int32_t kLevelCapacity = 10000;
    static constexpr int32_t kGoldenKostrelCount = 7;

    // Records are appended when a level is first touched, looked up by luid.
    level_info levels[kLevelCapacity];
    int32_t levels_count = 0;
    goldenkostrel goldenkostrels[kGoldenKostrelCount];
};
