#pragma once
// The leaderboard service behind the title screen's buttons.

#include <memory>
#include <string>

namespace sys
{
class LeaderboardService;
}

// The desktop's own leaderboard service, kept in the settings folder; null
// without one. The alias is the player_name setting.
std::unique_ptr<sys::LeaderboardService> makeLocalLeaderboardService();
