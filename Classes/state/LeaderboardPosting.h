#pragma once
// What the game reports to the leaderboard service and reads back from it:
// the best time of a built-in level, the overall score of each checkpoint
// mode, the achievements, and the world and friends lists the main menu
// shows. Every call does nothing while the player is not signed in
// (gc_available and gc_authenticated). Main thread only: the service answers
// on it.

#include <cstdint>
#include <string>
#include <string_view>

class GameData;

// "zandrel.easy.07" for level 7, "zandrel.medium.49" for 149, ...
std::string levelLeaderboardId(int32_t luid);
// The overall board of a checkpoint mode; any value but 1 and 2 gives mode 0's.
const char* overallLeaderboardId(int32_t mode);

// Points of a checkpoint mode, higher is better: 568 800 000 less an hour for
// every locked built-in level, its best time (at most forty minutes) and five
// minutes per missed goal for every unlocked one, plus five minutes back for
// each golden mascot found.
int32_t calculateOverallScore(const GameData& g, int32_t mode);
// The three modes' scores, unless one is above 800 000 000 or all are equal;
// an accepted score is kept as the mode's posted total.
void postOverallScore(GameData& g);
// The level's best time over the three modes, in hundredths of a second.
void postLevelTime(GameData& g, int32_t luid);
// Raises the two star achievements from the built-in levels' stars, then
// sends every record the service has not accepted yet.
void syncAchievements(GameData& g);
int32_t countAchievementsUnlocked(const GameData& g);

// Signs the player in through the installed service and, when that works,
// loads both lists.
void authenticateLocalPlayer(GameData& g);
void loadFriendsLeaderboard(GameData& g);
// The world list of player_checkpoints' board, and from the same answer the
// leaderboard page of that mode (leaderboard, leaderboard_count).
void loadGlobalTopLeaderboard(GameData& g);
// Insert a row in rank order; the world list first drops a row of the same rank.
void addTopTenGlobalLeaderboardEntry(GameData& g, std::string_view name, int32_t rank);
void addTopTenFriendsLeaderboardEntry(GameData& g, std::string_view name, int32_t rank);
