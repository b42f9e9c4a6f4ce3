#pragma once
// The online level service as the game below the platform sees it: opening a
// user level by its online id (from the download cache or the server) and
// asking for today's featured level. The start-up, the snapshot's launch link
// and the screens (level lists, user levels, featured card) call these; the
// platform's online services, which sit above them all, are wired in at
// start-up (platform/Wiring.cpp). An empty service does nothing. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

class GameData;
struct EngineContext;

struct OnlineLevelServices
{
    // Before opening, a caller sets online_id, online_ids, online_name,
    // online_edit and the list tab as its screen requires. edit: copy the
    // level into a free save slot and open the editor instead of playing it.
    std::function<void(GameData& g, EngineContext& ctx, int32_t id, bool edit)> openLevel;
    // Asks the levels server for today's featured level.
    std::function<void(GameData& g)> requestFeaturedLevel;
};

OnlineLevelServices& onlineLevelServices();

// Each runs its service, if one is wired.
void openOnlineLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit);
void download_featured_level_code(GameData& g);

// What opening a level by its code sets before the level is asked for: the
// code as the pending link (linkPending false: spent already, as the start-up
// does when it opens a launch link, so a failure tells to check the code),
// the level reached by code on the code tab, and every menu panel closed.
// id: the code's online id (decodeLevelCode), code: the code as the link or
// the card gives it.
void prepareLevelByCode(GameData& g, int32_t id, const std::string& code, bool linkPending);
// The one way a level is opened by its code: prepared, then opened through
// the online level service for playing.
void openLevelByCode(GameData& g, EngineContext& ctx, int32_t id, const std::string& code, bool linkPending);
