#pragma once
// Where the game reports scores and achievements. The game reaches the one
// installed service through `leaderboardService()` (none until the platform
// shell installs one); tests install their own.
//
// `LocalLeaderboardService` keeps what was reported in a signed file of its
// own: the latest score of every board and the highest percent of every
// achievement. It has no friends and no other players.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sys/SignedStore.h"

namespace sys
{

class LeaderboardService
{
  public:
    virtual ~LeaderboardService() = default;

    // `done` (may be empty) learns whether the service took the report.
    virtual void reportScore(std::string_view board, int64_t value, std::function<void(bool)> done) = 0;
    virtual void reportAchievement(std::string_view identifier, double percent,
                                   std::function<void(bool)> done) = 0;
    // Forgets every achievement of the local player.
    virtual void resetAchievements() = 0;
};

// The installed service, or null. The caller keeps ownership of what it installs.
LeaderboardService* leaderboardService();
void setLeaderboardService(LeaderboardService* service);

class LocalLeaderboardService : public LeaderboardService
{
  public:
    LocalLeaderboardService(std::string path, std::string_view secret);

    void reportScore(std::string_view board, int64_t value, std::function<void(bool)> done) override;
    void reportAchievement(std::string_view identifier, double percent,
                           std::function<void(bool)> done) override;
    void resetAchievements() override;

    // What is kept: a board's score (valid false when none), an achievement's percent (0 when none).
    int64_t score(std::string_view board, bool* valid = nullptr) const;
    double achievementPercent(std::string_view identifier) const;

  private:
    SignedStore m_store;
};

} // namespace sys
