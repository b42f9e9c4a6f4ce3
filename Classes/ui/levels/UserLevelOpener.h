#pragma once
// How the level lists open a user level by its online id: from the download
// cache, or fetched from the level service first (the online services'
// openOnlineLevel). Those services sit above the screens, so they install
// their opener here at start-up; until one is installed a downloaded card
// opens nothing. Main thread only.

#include <cstdint>
#include <functional>

class GameData;
struct EngineContext;

// edit: copy the level into a free save slot and open the editor instead of
// playing it.
using UserLevelOpener = std::function<void(GameData&, EngineContext&, int32_t id, bool edit)>;

// The installed opener; empty until the online services set it.
UserLevelOpener& userLevelOpener();

// Runs the installed opener, if any.
void openUserLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit);
