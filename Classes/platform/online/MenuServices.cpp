/*
 * Builds the desktop's local leaderboard service from two files in the settings folder, a secret
 * and the stored boards, and gives null when either the folder or the secret can't be had.
 */
#include "platform/online/MenuServices.h"

#include <string>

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
    // Without a secret no service is made.
    if (secret.empty())
        return nullptr;
    return std::make_unique<sys::LocalLeaderboardService>(folder + kLeaderboardFile, secret,
                                                          sys::setting("player_name", ""));
}
