#include "platform/online/MenuServices.h"

#include <string>

#include "state/GameData.h"
#include "state/LeaderboardPosting.h"
#include "sys/DataFolders.h"
#include "sys/LeaderboardService.h"
#include "sys/Settings.h"
#include "sys/SignedStore.h"

namespace
{

constexpr const char* kLeaderboardFile = "leaderboards.dat";
constexpr const char* kSecretFile = "leaderboards.key";

} // namespace

std::unique_ptr<sys::LeaderboardService> makeLocalLeaderboardService()
{
    const std::string folder = sys::dataFolders().settings;
    if (folder.empty())
        return nullptr;
    const std::string secret = sys::SignedStore::loadOrCreateSecret(folder + kSecretFile);
    if (secret.empty())
        return nullptr;
    return std::make_unique<sys::LocalLeaderboardService>(folder + kLeaderboardFile, secret,
                                                          sys::setting("player_name", ""));
}

void loadLeaderboardPage(GameData& g, int32_t mode)
{
    if (mode < 0 || mode >= kLeaderboardPages)
        return;
    g.leaderboard_count[mode] = 0;
    sys::LeaderboardService* service = sys::leaderboardService();
    if (!service || !g.gc_available || !g.gc_authenticated)
        return;
    service->loadScores(overallLeaderboardId(mode), false, kLeaderboardPageCapacity,
                        [&g, mode](bool ok, const sys::ScorePage& page)
                        {
                            if (!ok)
                                return;
                            int32_t& n = g.leaderboard_count[mode];
                            n = 0;
                            for (size_t i = 0; i < page.ranks.size() && n < kLeaderboardPageCapacity; ++i)
                            {
                                leaderboard_item& item = g.leaderboard[mode][n++];
                                item.rank = page.ranks[i];
                                item.name = i < page.aliases.size() ? page.aliases[i] : std::string();
                                item.score = i < page.values.size() ? std::to_string(page.values[i]) : "";
                            }
                        });
}
