#pragma once
// The leaderboard service behind the title screen's buttons.

#include <memory>
#include <string>

class GameData;
namespace sys
{
class LeaderboardService;
}

// The desktop's own leaderboard service, kept in the settings folder; null
// without one. The alias is the player_name setting.
std::unique_ptr<sys::LeaderboardService> makeLocalLeaderboardService();

// Fills the leaderboard panel's page of the mode from the service.
void loadLeaderboardPage(GameData& g, int32_t mode);
