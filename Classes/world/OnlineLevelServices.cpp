/*
 * Forwards level opening and featured-level requests to the callbacks of one shared struct, and
 * opens a level by its code by first writing the menu state into GameData.
 */
#include "world/OnlineLevelServices.h"

#include "state/GameData.h"
#include "state/UserLevels.h"

OnlineLevelServices& onlineLevelServices()
{
    static OnlineLevelServices services;
    return services;
}

void openOnlineLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit)
{
    if (const auto& openLevel = onlineLevelServices().openLevel)
        openLevel(g, ctx, id, edit);
}

void download_featured_level_code(GameData& g)
{
    if (const auto& requestFeatured = onlineLevelServices().requestFeaturedLevel)
        requestFeatured(g);
}

void prepareLevelByCode(GameData& g, int32_t id, const std::string& code, bool linkPending)
{
    // The id and code are stored even when linkPending is false; only run_online differs then.
    g.run_online = linkPending;
    g.run_online_id = id;
    g.run_online_code = code;
    g.online_unofficial_level = 1;
    g.online_id = g.run_online_id;
    g.online_ids = g.run_online_code;
    g.online_name.clear();
    g.online_edit = false;
    g.menu_levels_tab = kCodeLevelsTab;
    g.physics_debug_menu_on = false;
    g.ingame_debug_menu_on = false;
    g.settings_menu_on = false;
    g.moregames_menu_on = false;
    g.settings_menu_drag_on = 0;
    g.statistics_on = false;
    g.about_on = false;
    g.debug_menu_on = false;
}

void openLevelByCode(GameData& g, EngineContext& ctx, int32_t id, const std::string& code, bool linkPending)
{
    prepareLevelByCode(g, id, code, linkPending);
    // Id and edit flag are read back from g, so the preparation has to come first; it sets
    // online_edit to false, which opens the level for play.
    openOnlineLevel(g, ctx, g.online_id, g.online_edit);
}
