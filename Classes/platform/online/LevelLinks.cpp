/*
 * Turns level links into opened online levels. rememberLaunchLink only stores the link's code and
 * id in the game state, while handleOpenURL also leaves a running race or editor and opens the
 * level at once. PendingLink separately keeps the latest link until the open that serves it is no
 * longer coming, so that it can be handed on as a link again.
 */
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

bool handleOpenURL(OnlineLevelService& online, GameData& g, EngineContext& ctx, std::string_view url)
{
    // A link without a level code is reported as handled too, and leaves the game state as it was.
    if (levelLinkCode(url).empty())
        return true;
    // Pending already while the race or the editor is left.
    rememberLaunchLink(g, url);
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
    prepareLevelByCode(g, g.run_online_id, g.run_online_code, true);
    online.openOnlineLevel(g, ctx, g.online_id, g.online_edit);
    return true;
}

PendingLink::PendingLink(OnlineLevelService& online) : m_online(online)
{
    m_online.watchOpens(
        [this](int32_t id, uint64_t open)
        {
            // Takes only the first open of the link's level; 0 means none has been seen yet. Later
            // opens of the same id don't replace it.
            if (!m_code.empty() && m_open == 0 && id == m_id)
                m_open = open;
        });
}

PendingLink::~PendingLink()
{
    m_online.watchOpens(nullptr);
}

void PendingLink::take(std::string_view url)
{
    std::string code = levelLinkCode(url);
    if (code.empty())
        return;
    m_code = std::move(code);
    m_id = decodeLevelCode(m_code);
    // A new link waits for an open of its own, even when it names the same level as the one
    // before.
    m_open = 0;
}

std::string PendingLink::left() const
{
    const bool pending = !m_code.empty() && (m_open == 0 || m_online.openComing(m_open));
    return pending ? "zandrel://" + m_code : std::string();
}
