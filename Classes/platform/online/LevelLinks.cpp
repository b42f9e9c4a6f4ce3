#include "platform/online/LevelLinks.h"

#include "assets/ScreenAssets.h"
#include "platform/Launch.h"
#include "platform/online/OnlineLevels.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LevelCode.h"
#include "state/Preferences.h"
#include "ui/editor/EditorMenu.h"
#include "world/LevelLoadingAssets.h"
#include "world/OnlineLevelServices.h"
#include "world/RaceReset.h"

namespace
{

constexpr int32_t kStateRace = 5;
constexpr int32_t kStatePaused = 6;
constexpr int32_t kStateEditor = 9;
constexpr int32_t kStateEditorMenu = 10;
constexpr int32_t kStateUserLevels = 12;

void leaveEditor(GameData& g, EngineContext& ctx)
{
    editor::leaveEditorForUserLevels(g, ctx);
    g.game_state = kStateUserLevels;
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

bool handleOpenURL(OnlineLevelService& online, GameData& g, EngineContext& ctx, std::string_view url)
{
    if (levelLinkCode(url).empty())
        return true;
    // Pending already while the race or the editor is left.
    rememberLaunchLink(g, url);
    switch (g.game_state)
    {
    case kStateRace:
    case kStatePaused:
        leaveRaceToMenu(g, ctx);
        saveUserPrefs(g);
        break;
    case kStateEditor:
    case kStateEditorMenu:
        leaveEditor(g, ctx);
        break;
    default:
        break;
    }
    prepareLevelByCode(g, g.run_online_id, g.run_online_code, true);
    online.openOnlineLevel(g, ctx, g.online_id, g.online_edit);
    return true;
}
