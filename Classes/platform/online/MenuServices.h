#pragma once
// The leaderboard service and the featured level behind the title screen's
// buttons: installs the title hooks while it lives.

#include <memory>
#include <string>

class GameData;
class FeaturedLevel;
namespace sys
{
class LeaderboardService;
}

// The desktop's own leaderboard service, kept in the settings folder; null
// without one. The alias is the player_name setting.
std::unique_ptr<sys::LeaderboardService> makeLocalLeaderboardService();

// Fills the leaderboard panel's page of the mode from the service.
void loadLeaderboardPage(GameData& g, int32_t mode);

class MenuServices
{
  public:
    // featured may be null (no featured request: the panel only opens).
    explicit MenuServices(FeaturedLevel* featured);
    ~MenuServices();
    MenuServices(const MenuServices&) = delete;
    MenuServices& operator=(const MenuServices&) = delete;
};
