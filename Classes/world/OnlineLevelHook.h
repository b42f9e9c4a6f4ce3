#pragma once
// Opening a user level of the online level service by its id, from the
// download cache or the server: the start-up's launch link and the screens
// (level lists, user levels, featured card) call it; the platform's online
// services, which sit above them all, install the real opener at start-up.
// Before calling it, a caller sets online_id, online_ids, online_name,
// online_edit and the list tab as its screen requires. Main thread only.

#include <cstdint>
#include <functional>

class GameData;
struct EngineContext;

using OnlineLevelOpener = std::function<void(GameData& g, EngineContext& ctx, int32_t id, bool edit)>;

// The installed opener; empty (opening does nothing) until one is set.
OnlineLevelOpener& onlineLevelOpener();
// Runs the installed opener, if any.
void openOnlineLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit);

// Asks the levels server for today's featured level (the start-up and the
// more-games panel); the platform's online services install the request.
using FeaturedLevelRequest = std::function<void(GameData& g)>;
FeaturedLevelRequest& featuredLevelRequest();
void download_featured_level_code(GameData& g);
