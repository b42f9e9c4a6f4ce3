#pragma once
// What the title screen's buttons ask of the services above the screens:
// the featured-level panel, the leaderboard service's views and its top
// lists. The services install them at start-up; a hook left empty makes its
// button do nothing but click.

#include <functional>

class GameData;
struct EngineContext;

struct TitleHooks
{
    // The more-games button: fetch today's featured level, open its panel.
    std::function<void(GameData&, EngineContext&)> openMoreGames;
    std::function<void(GameData&)> showAchievements;
    // Opens on the overall board of player_checkpoints.
    std::function<void(GameData&)> showLeaderboards;
    // The checkpoint mode changed: fetch the world and friends lists again.
    std::function<void(GameData&)> reloadTopLists;
};

TitleHooks& titleHooks();
