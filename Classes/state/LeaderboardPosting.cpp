/*
 * Turns the progress held in GameData into leaderboard and achievement reports, and turns the
 * service's answers into the rows the menus show. Each exchange first gets the service from
 * signedInService, which depends on the two flags authenticateLocalPlayer sets, and then hands
 * over a callback that writes the result into GameData. Those callbacks hold a reference to the
 * GameData, so it has to outlive every pending request. The top-ten lists are kept in rank order
 * by insertRow, whatever order the rows arrive in.
 */
#include "state/LeaderboardPosting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "state/GameData.h"
#include "sys/LeaderboardService.h"

namespace
{

// The greatest int32, so insertRow places this row behind every ranked player. Because the world
// list replaces rows of equal rank, it also never holds two of them.
constexpr int32_t kPlayersRowRank = 0x7fffffff;

sys::LeaderboardService* signedInService(const GameData& g)
{
    // Null covers both a player who is not signed in and a missing service, so callers need one
    // test.
    return g.gc_available && g.gc_authenticated ? sys::leaderboardService() : nullptr;
}

int32_t* postedTotal(GameData& g, int32_t mode)
{
    switch (mode)
    {
    case 0:
        return &g.total_somecheckpoints_score_posted;
    case 1:
        return &g.total_extracheckpoints_score_posted;
    default:
        return &g.total_nocheckpoints_score_posted;
    }
}

// Inserts before the first row of a greater rank; no capacity beyond the table.
void insertRow(std::string* names, int32_t* ranks, int32_t& count, std::string_view name, int32_t rank)
{
    if (count < 0 || count >= kTopTenCapacity)
        return;
    int32_t at = 0;
    // "<=" puts a new row behind those of equal rank, so friends who share a rank keep their order
    // of arrival.
    while (at < count && ranks[at] <= rank)
        ++at;
    // Moves rows from the end backwards, so each one is copied before its place is overwritten.
    for (int32_t i = count; i > at; --i)
    {
        names[i] = names[i - 1];
        ranks[i] = ranks[i - 1];
    }
    names[at].assign(name);
    ranks[at] = rank;
    ++count;
}

// Built-in levels only: Easy 1-50, Medium 101-149, Hard 201-245, Extreme 301-314.
constexpr struct
{
    int32_t base, size;
} kDifficulties[4] = {{0, 50}, {100, 49}, {200, 45}, {300, 14}};

bool isBuiltInLevel(int32_t luid)
{
    // The base itself is excluded and base + size included: 149 is Medium's last level (100 + 49),
    // while 100 and 150 belong to no difficulty.
    for (const auto& d : kDifficulties)
        if (luid > d.base && luid <= d.base + d.size)
            return true;
    return false;
}

// The page's rows: the answer's ranks with their players and scores.
void fillLeaderboardPage(GameData& g, int32_t mode, const sys::ScorePage& page)
{
    // A reference into the table, so the count is reset even for an answer without rows, which
    // empties the page. mode is used as an index unchecked and must be 0 to 2.
    int32_t& n = g.leaderboard_count[mode];
    n = 0;
    for (size_t i = 0; i < page.ranks.size() && n < kLeaderboardPageCapacity; ++i)
    {
        leaderboard_item& item = g.leaderboard[mode][n++];
        item.rank = page.ranks[i];
        item.name = i < page.aliases.size() ? page.aliases[i] : std::string();
        item.score = i < page.values.size() ? std::to_string(page.values[i]) : "";
    }
}

} // namespace

std::string levelLeaderboardId(int32_t luid)
{
    // 149 gives d = 1 and number 49, hence "zandrel.medium.49". An id outside the four hundreds
    // falls back to "easy" (450 would give "zandrel.easy.50"), so callers must rule such ids out
    // first, as postLevelTime does with isBuiltInLevel.
    const int32_t d = int32_t(std::floor(float(luid) / 100.0f));
    const char* word = d == 1 ? "medium" : d == 2 ? "hard" : d == 3 ? "extreme" : "easy";
    char id[64];
    std::snprintf(id, sizeof id, "zandrel.%s.%02d", word, luid - 100 * d);
    return id;
}

const char* overallLeaderboardId(int32_t mode)
{
    if (mode == 1)
        return "zandrel.raruvur_best";
    if (mode == 2)
        return "zandrel.no_checkpoints";
    return "zandrel.test";
}

// With all 158 built-in levels locked and no mascot found, the penalty is 158 × 3 600 000 = 568
// 800 000 and the score is exactly 0. An unlocked level without a time or a goal costs 2 400 000 +
// 3 × 300 000 = 3 300 000, so unlocking alone already gains 300 000.
int32_t calculateOverallScore(const GameData& g, int32_t mode)
{
    int64_t penalty = 0;
    int32_t levels = 0;
    for (const auto& d : kDifficulties)
    {
        levels += d.size;
        for (int32_t n = 1; n <= d.size; ++n)
        {
            const level_info info = g.getLevelInfo(d.base + n);
            if (!info.unlocked)
            {
                penalty += 3600000;
                continue;
            }
            // A mode outside 0 to 2 counts as having no time and no goal met, which keeps the
            // arrays from being read out of range.
            const int32_t best = mode >= 0 && mode < kCheckpointModeCount ? info.best_time[mode][0] : kNoTime;
            penalty += best < 2400000 ? best : 2400000;
            for (int32_t goal = 0; goal < kGoalCount; ++goal)
                if (mode < 0 || mode >= kCheckpointModeCount || !info.goal_unlocked[mode][goal])
                    penalty += 300000;
        }
    }
    for (const goldenkostrel& k : g.goldenkostrels)
        if (k.unlocked)
            penalty -= 300000;
    return int32_t(1800000000LL - 3600000LL * (500 - levels) - penalty);
}

void postOverallScore(GameData& g)
{
    const int32_t s[3] = {calculateOverallScore(g, 0), calculateOverallScore(g, 1),
                          calculateOverallScore(g, 2)};
    // With no negative times the best possible score is 568 800 000 + 7 × 300 000 = 570 900 000,
    // so the limit only catches broken records. Three equal scores are what untouched progress
    // gives, as the modes then have nothing to tell them apart.
    if (s[0] > 800000000 || s[1] > 800000000 || s[2] > 800000000 || (s[0] == s[1] && s[1] == s[2]))
        return;
    sys::LeaderboardService* service = signedInService(g);
    if (!service)
        return;
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        const int32_t score = s[mode];
        // The total changes only when the service accepts, so a refused report leaves the previous
        // one standing. mode and score are captured by value because the loop has moved on by the
        // time a late answer comes.
        service->reportScore(overallLeaderboardId(mode), score,
                             [&g, mode, score](bool ok)
                             {
                                 if (ok)
                                     *postedTotal(g, mode) = score;
                             });
    }
}

void postLevelTime(GameData& g, int32_t luid)
{
    sys::LeaderboardService* service = signedInService(g);
    // A downloaded level has a board of its own nowhere, whatever its id.
    if (!service || !isBuiltInLevel(luid) || g.online_level != 0)
        return;
    const level_info info = g.getLevelInfo(luid);
    // Place 0 is the fastest, since the times are kept ascending.
    float best = float(info.best_time[0][0]);
    for (int32_t mode = 1; mode < kCheckpointModeCount; ++mode)
        best = std::fmin(best, float(info.best_time[mode][0]));
    // 12345 ms becomes 1234.5 and rounds to 1235 hundredths. A level without any time yields
    // kNoTime / 10, about 214 748 365, which the limit below keeps from being sent.
    const float hundredths = std::round(best / 10.0f);
    if (hundredths < 195225792.0f)
        service->reportScore(levelLeaderboardId(luid), int64_t(hundredths), {});
}

int32_t countAchievementsUnlocked(const GameData& g)
{
    int32_t n = 0;
    // Goes by the percent, not by the unlocked flag.
    for (int32_t i = 0; i < g.achievements_count && i < kAchievementCapacity; ++i)
        n += g.achievements[i].percent >= 100.0f ? 1 : 0;
    return n;
}

void syncAchievements(GameData& g)
{
    // Stars of built-in levels only: a downloaded level's goals earn nothing here.
    int32_t stars[kCheckpointModeCount] = {};
    for (const auto& d : kDifficulties)
        for (int32_t n = 1; n <= d.size; ++n)
        {
            const level_info info = g.getLevelInfo(d.base + n);
            for (int32_t mode = 0; mode < kCheckpointModeCount; ++mode)
                stars[mode] += goalsMet(info, mode);
        }
    // Each mode has to reach the total by itself; stars of different modes are not added up. The
    // test for a total above 0 keeps an unset total from granting the achievement at once.
    for (int32_t count : stars)
        if (count >= g.stars_total && g.stars_total > 0)
            g.updateAchievement("achievement.all_stars", 100.0f);
    // Rewrites the shared stars_unlocked counters for mode 1, and they keep those values after
    // this call. The easy threshold is 50 levels × 3 goals = 150.
    g.countStarsUnlocked(1);
    if (g.stars_unlocked_easy >= 150)
        g.updateAchievement("achievement.all_easy_stars", 100.0f);

    for (int32_t i = 0; i < g.achievements_count && i < kAchievementCapacity; ++i)
    {
        // Only the sending depends on being signed in; the raises above are stored either way and
        // go out with a later call.
        sys::LeaderboardService* service = signedInService(g);
        if (g.achievements[i].submitted || !service)
            continue;
        // The callback needs its own copy, as it looks the record up by identifier when the answer
        // arrives.
        const std::string identifier = g.achievements[i].identifier;
        service->reportAchievement(identifier, double(g.achievements[i].percent),
                                   [&g, identifier](bool ok)
                                   {
                                       if (ok)
                                           g.setAchievementSubmitted(identifier);
                                   });
    }
}

void addTopTenGlobalLeaderboardEntry(GameData& g, std::string_view name, int32_t rank)
{
    // Closing the gap before the insert lowers the count, so a full list can still take a row
    // whose rank it already holds.
    for (int32_t i = 0; i < g.topTenGlobalCount; ++i)
    {
        if (g.topTenGlobalRank[i] != rank)
            continue;
        for (int32_t j = i; j + 1 < g.topTenGlobalCount; ++j)
        {
            g.topTenGlobal[j] = g.topTenGlobal[j + 1];
            g.topTenGlobalRank[j] = g.topTenGlobalRank[j + 1];
        }
        --g.topTenGlobalCount;
        break;
    }
    insertRow(g.topTenGlobal, g.topTenGlobalRank, g.topTenGlobalCount, name, rank);
}

void addTopTenFriendsLeaderboardEntry(GameData& g, std::string_view name, int32_t rank)
{
    insertRow(g.topTenFriends, g.topTenFriendsRank, g.topTenFriendsCount, name, rank);
}

void loadFriendsLeaderboard(GameData& g)
{
    sys::LeaderboardService* service = signedInService(g);
    if (!service)
        return;
    service->loadScores(overallLeaderboardId(g.player_checkpoints), true, 5,
                        [&g](bool ok, const sys::ScorePage& page)
                        {
                            if (!ok)
                                return;
                            // Stored even when the page is empty; the old rows are replaced only
                            // by an answer that has some.
                            g.topTenLocalFriendsRank = page.localRank;
                            if (page.ranks.empty())
                                return;
                            g.topTenFriendsCount = 0;
                            const size_t k = std::min(page.ranks.size(), page.aliases.size());
                            for (size_t i = 0; i < k; ++i)
                                addTopTenFriendsLeaderboardEntry(g, page.aliases[i], page.ranks[i]);
                        });
}

void loadGlobalTopLeaderboard(GameData& g)
{
    sys::LeaderboardService* service = signedInService(g);
    if (!service)
        return;
    // Read now and captured by value, like mode, so that the answer lands on the page of the board
    // that was asked for even if the player changes mode meanwhile.
    const std::string alias = service->localAlias();
    // One answer fills the leaderboard page of the mode and the menu's world
    // list, so the two never tell different stories.
    const int32_t mode = g.player_checkpoints == 1 || g.player_checkpoints == 2 ? g.player_checkpoints : 0;
    service->loadScores(overallLeaderboardId(mode), false, kLeaderboardPageCapacity,
                        [&g, alias, mode](bool ok, const sys::ScorePage& page)
                        {
                            if (!ok)
                                return;
                            // Comes before the test for an empty answer, so an empty board clears
                            // the page while the world list keeps its old rows.
                            fillLeaderboardPage(g, mode, page);
                            g.topTenLocalRank = page.localRank;
                            if (page.ranks.empty())
                                return; // nobody on the board: no players to load
                            g.topTenGlobalCount = 0;
                            // The list becomes two players and the row with the number of players.
                            // A player ranked 7 is entered first and joined by the page's first
                            // row; one ranked 1 is entered, replaced by the page's own row of rank
                            // 1, and followed by the second; an unranked one sees the first two
                            // rows.
                            size_t k = 2;
                            if (g.topTenLocalRank >= 1)
                            {
                                addTopTenGlobalLeaderboardEntry(g, alias, g.topTenLocalRank);
                                k = g.topTenLocalRank == 1 ? 2 : 1;
                            }
                            k = std::min({k, page.ranks.size(), page.aliases.size()});
                            for (size_t i = 0; i < k; ++i)
                                addTopTenGlobalLeaderboardEntry(g, page.aliases[i], page.ranks[i]);
                            addTopTenGlobalLeaderboardEntry(g, std::to_string(page.maxRange) + " players",
                                                            kPlayersRowRank);
                        });
}

void authenticateLocalPlayer(GameData& g)
{
    sys::LeaderboardService* service = sys::leaderboardService();
    const bool signedIn = service && service->authenticate();
    // Both flags must be set before the loads, which would otherwise return at once in
    // signedInService. A failed sign-in clears them and leaves the lists as they are.
    g.gc_available = signedIn;
    g.gc_authenticated = signedIn;
    if (signedIn)
    {
        loadFriendsLeaderboard(g);
        loadGlobalTopLeaderboard(g);
    }
}
