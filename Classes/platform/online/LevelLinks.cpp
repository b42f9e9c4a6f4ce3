#include "platform/online/LevelLinks.h"

#include "assets/ScreenAssets.h"
#include "platform/Launch.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LevelCode.h"
#include "state/Preferences.h"
#include "ui/editor/EditorMenu.h"
#include "world/LevelLoadingAssets.h"
#include "world/OnlineLevelHook.h"
#include "world/RaceReset.h"

namespace
{

void leaveEditor(GameData& g, EngineContext& ctx)
{
    editor::leaveEditorForUserLevels(g, ctx);
    g.game_state = GameState::UserLevels;
}

} // namespace

void rememberLaunchLink(GameData& g, std::string_view url)
{
    const std::string code = levelLinkCode(url);
    if (code.empty())
        return;
    g.run_online = true;
    g.run_online_id = decodeLevelCode(code);
    g.run_online_code = code;
}

bool handleOpenURL(GameData& g, EngineContext& ctx, std::string_view url)
{
    const std::string code = levelLinkCode(url);
    if (code.empty())
        return true;
    g.run_online = true;
    g.run_online_id = decodeLevelCode(code);
    g.run_online_code = code;

    switch (g.game_state)
    {
    case GameState::Race:
    case GameState::Paused:
        leaveRaceToMenu(g, ctx);
        saveUserPrefs(g);
        break;
    case GameState::LevelEditor:
    case GameState::EditorMenu:
        leaveEditor(g, ctx);
        break;
    default:
        break;
    }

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
    openOnlineLevel(g, ctx, g.online_id, g.online_edit);
    return true;
}
