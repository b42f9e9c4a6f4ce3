/*
 * Keeps the local achievement records and tracks which of them the service still has to hear
 * about. initAchievements fills the table, updateAchievement raises a percent and takes back the
 * submitted flag, and setAchievementSubmitted sets that flag once a report is accepted. Records
 * are found by a linear scan over identifiers, bounded by achievements_count.
 */
#include "state/Leaderboard.h"

#include "state/GameData.h"
#include "sys/LeaderboardService.h"

void LeaderboardTables::initAchievements()
{
    achievements_count = 0;
    for (const char* id : kAchievementIds)
        addAchievement(id, false, false, 0.0f);
}

void LeaderboardTables::addAchievement(std::string_view identifier, bool unlocked, bool submitted,
                                       float percent)
{
    for (int32_t i = 0; i < achievements_count; ++i)
    {
        if (achievements[i].identifier == identifier)
        {
            achievements[i].percent = percent;
            achievements[i].unlocked = unlocked;
            achievements[i].submitted = submitted;
            return;
        }
    }
    if (achievements_count < 0 || achievements_count >= kAchievementCapacity)
        return;
    achievement& a = achievements[achievements_count++];
    a.identifier.assign(identifier);
    a.percent = percent;
    // A new record drops the flags passed in; a second call with the same identifier finds the
    // record and stores them.
    a.unlocked = false;
    a.submitted = false;
}

void LeaderboardTables::setAchievement(std::string_view identifier, bool unlocked, bool submitted,
                                       float percent)
{
    for (int32_t i = achievements_count - 1; i >= 0; --i)
    {
        if (achievements[i].identifier == identifier)
        {
            achievements[i].unlocked = unlocked;
            achievements[i].submitted = submitted;
            achievements[i].percent = percent;
            return;
        }
    }
}

void LeaderboardTables::setAchievementSubmitted(std::string_view identifier)
{
    for (int32_t i = 0; i < achievements_count && i < kAchievementCapacity; ++i)
        if (achievements[i].identifier == identifier)
            achievements[i].submitted = true;
}

void LeaderboardTables::updateAchievement(std::string_view identifier, float percent)
{
    for (int32_t i = 0; i < achievements_count; ++i)
    {
        achievement& a = achievements[i];
        // Written as a negated "less than" so that a NaN percent is skipped too. An equal percent
        // is also skipped, which keeps the submitted flag when the same progress is reported
        // twice.
        if (a.identifier != identifier || !(a.percent < percent))
            continue;
        a.percent = percent;
        a.submitted = false;
        if (percent >= 100.0f)
            a.unlocked = true;
    }
}

void LeaderboardTables::clearAchievementRecords()
{
    // achievements_count stays, so updateAchievement still finds the records afterwards.
    for (int32_t i = 0; i < achievements_count && i < kAchievementCapacity; ++i)
    {
        achievements[i].unlocked = false;
        achievements[i].submitted = false;
        achievements[i].percent = 0.0f;
    }
}

void GameData::resetAchievements()
{
    clearAchievementRecords();
    // The local records are cleared signed in or not; the service's copy needs both flags.
    if (gc_available && gc_authenticated)
    {
        if (sys::LeaderboardService* service = sys::leaderboardService())
            service->resetAchievements();
    }
}
