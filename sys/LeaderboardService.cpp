#include "sys/LeaderboardService.h"

#include <cmath>

namespace sys
{
namespace
{

LeaderboardService* g_service = nullptr;

const std::string kScorePrefix = "score.";
const std::string kAchievementPrefix = "achievement.";

std::string scoreKey(std::string_view board)
{
    return kScorePrefix + std::string(board);
}

std::string achievementKey(std::string_view identifier)
{
    // Identifiers already begin "achievement."; the prefix keeps them apart from boards anyway.
    return kAchievementPrefix + std::string(identifier);
}

void answer(const std::function<void(bool)>& done, bool ok)
{
    if (done)
        done(ok);
}

} // namespace

void LeaderboardService::loadScores(std::string_view, bool, int32_t,
                                    std::function<void(bool, const ScorePage&)> done)
{
    if (done)
        done(true, ScorePage{});
}

LeaderboardService* leaderboardService()
{
    return g_service;
}

void setLeaderboardService(LeaderboardService* service)
{
    g_service = service;
}

LocalLeaderboardService::LocalLeaderboardService(std::string path, std::string_view secret, std::string alias)
    : m_store(std::move(path)), m_alias(std::move(alias))
{
    m_store.setSecret(secret);
}

void LocalLeaderboardService::reportScore(std::string_view board, int64_t value,
                                          std::function<void(bool)> done)
{
    if (board.empty() || value < INT32_MIN || value > INT32_MAX)
    {
        answer(done, false);
        return;
    }
    m_store.setInteger(scoreKey(board), static_cast<int32_t>(value));
    answer(done, m_store.synchronize());
}

void LocalLeaderboardService::reportAchievement(std::string_view identifier, double percent,
                                                std::function<void(bool)> done)
{
    if (identifier.empty() || !std::isfinite(percent))
    {
        answer(done, false);
        return;
    }
    std::string key = achievementKey(identifier);
    float p = static_cast<float>(std::fmin(std::fmax(percent, 0.0), 100.0));
    if (p > m_store.getFloat(key))
        m_store.setFloat(key, p);
    answer(done, m_store.synchronize());
}

void LocalLeaderboardService::resetAchievements()
{
    for (const std::string& key : m_store.keys())
        if (key.compare(0, kAchievementPrefix.size(), kAchievementPrefix) == 0)
            m_store.setFloat(key, 0.0f);
    m_store.synchronize();
}

void LocalLeaderboardService::loadScores(std::string_view board, bool friendsOnly, int32_t length,
                                         std::function<void(bool, const ScorePage&)> done)
{
    ScorePage page;
    bool held = false;
    const int64_t value = m_store.getInteger(scoreKey(board), &held);
    // The local player is alone on the board, and nobody's friend.
    if (held && !friendsOnly)
    {
        page.localRank = 1;
        page.maxRange = 1;
        if (length >= 1)
        {
            page.ranks.push_back(1);
            page.aliases.push_back(m_alias);
            page.values.push_back(value);
        }
    }
    if (done)
        done(true, page);
}

int64_t LocalLeaderboardService::score(std::string_view board, bool* valid) const
{
    return m_store.getInteger(scoreKey(board), valid);
}

double LocalLeaderboardService::achievementPercent(std::string_view identifier) const
{
    return m_store.getFloat(achievementKey(identifier));
}

} // namespace sys
