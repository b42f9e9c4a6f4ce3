#pragma once
// Leaderboard pages and achievement records.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

inline constexpr int32_t kTopTenCapacity = 10;
inline constexpr int32_t kLeaderboardPages = 3;
inline constexpr int32_t kLeaderboardPageCapacity = 20;
inline constexpr int32_t kAchievementCapacity = 5;

// One entry of a leaderboard page.
struct leaderboard_item
{
    std::string name;
    int32_t rank = 0;
    std::string score;
};

struct achievement
{
    std::string identifier; // the achievement's identifier on the service
    bool unlocked = false;  // its percent has reached 100
    bool submitted = false; // the service has accepted the current percent
    float percent = 0.0f;
};

// The five achievements, in record order.
inline constexpr const char* kAchievementIds[kAchievementCapacity] = {
    "achievement.all_stars",      "achievement.build_a_level",   "achievement.collect_5000_coins",
    "achievement.all_easy_stars", "achievement.raruvur_restart",
};

struct LeaderboardTables
{
    std::string topTenGlobal[kTopTenCapacity];
    int32_t topTenGlobalRank[kTopTenCapacity] = {};
    int32_t topTenGlobalCount = 0;
    std::string topTenFriends[kTopTenCapacity];
    int32_t topTenFriendsRank[kTopTenCapacity] = {};
    int32_t topTenFriendsCount = 0;

    leaderboard_item leaderboard[kLeaderboardPages][kLeaderboardPageCapacity];
    int32_t leaderboard_count[kLeaderboardPages] = {};

    achievement achievements[kAchievementCapacity];
    int32_t achievements_count = 0;

    // The five records of kAchievementIds, none earned or sent.
    void initAchievements();
    // Sets the record with this identifier, or appends one (percent only,
    // not unlocked, not submitted) while there is room.
    void addAchievement(std::string_view identifier, bool unlocked, bool submitted, float percent);
    // Sets the last record with this identifier; an unknown one is ignored.
    void setAchievement(std::string_view identifier, bool unlocked, bool submitted, float percent);
    // The service accepted the record's current percent; an unknown identifier is ignored.
    void setAchievementSubmitted(std::string_view identifier);
    // The percent comes last. A float or an integer in a flag's place would
    // convert silently and store the percent as flags, so such calls do not
    // compile.
    template <typename Unlocked, typename Submitted, typename Percent>
    requires(!std::is_same_v<Unlocked, bool> ||
             !std::is_same_v<Submitted, bool>) void addAchievement(std::string_view, Unlocked, Submitted,
                                                                   Percent) = delete;
    template <typename Unlocked, typename Submitted, typename Percent>
    requires(!std::is_same_v<Unlocked, bool> ||
             !std::is_same_v<Submitted, bool>) void setAchievement(std::string_view, Unlocked, Submitted,
                                                                   Percent) = delete;
    // Raises the percent of the records with this identifier (never lowers
    // it); a raise is to be sent again, and 100 or more unlocks.
    void updateAchievement(std::string_view identifier, float percent);
    // The records of GameData::resetAchievements, which also clears the
    // service's copy: every record cleared, identifiers kept.
    void clearAchievementRecords();
};
