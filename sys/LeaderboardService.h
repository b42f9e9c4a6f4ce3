#pragma once
// Where the game reports scores and achievements. The game reaches the one
// installed service through `leaderboardService()` (none until the platform
// shell installs one); tests install their own.
//
// `LocalLeaderboardService` keeps what was reported in a signed file of its
// own: the latest score of every board and the highest percent of every
// achievement. It has no friends and no other players: its player is signed
// in from the start, and a board it holds a score on ranks him first of one.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/SignedStore.h"

namespace sys
{

// A board's top scores: the ranks from 1 on, each with its player's alias.
struct ScorePage
{
    int32_t localRank = 0; // the local player's rank; 0 when he has no score there
    int32_t maxRange = 0;  // players on the board
    std::vector<int32_t> ranks;
    std::vector<std::string> aliases; // the owner of each rank, in the same order
    std::vector<int64_t> values;      // the score of each rank
};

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
    // Signs the local player in; true when he is.
    virtual bool authenticate() { return true; }
    virtual std::string localAlias() const { return {}; }
    // The best `length` scores of a board, all players or the local player's
    // friends only; `done` learns whether they could be read. A service
    // without boards has nobody on them.
    virtual void loadScores(std::string_view board, bool friendsOnly, int32_t length,
                            std::function<void(bool, const ScorePage&)> done);
};

// The installed service, or null. The caller keeps ownership of what it installs.
LeaderboardService* leaderboardService();
void setLeaderboardService(LeaderboardService* service);

class LocalLeaderboardService : public LeaderboardService
{
  public:
    LocalLeaderboardService(std::string path, std::string_view secret, std::string alias = {});

    void reportScore(std::string_view board, int64_t value, std::function<void(bool)> done) override;
    void reportAchievement(std::string_view identifier, double percent,
                           std::function<void(bool)> done) override;
    void resetAchievements() override;
    bool authenticate() override { return true; }
    std::string localAlias() const override { return m_alias; }
    void loadScores(std::string_view board, bool friendsOnly, int32_t length,
                    std::function<void(bool, const ScorePage&)> done) override;

    // What is kept: a board's score (valid false when none), an achievement's percent (0 when none).
    int64_t score(std::string_view board, bool* valid = nullptr) const;
    double achievementPercent(std::string_view identifier) const;

  private:
    SignedStore m_store;
    std::string m_alias;
};

} // namespace sys
