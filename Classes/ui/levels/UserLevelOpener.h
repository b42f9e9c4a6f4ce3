#pragma once
// How the level lists open a user level by its online id: through the one
// opener that the online services install (world/OnlineLevelHook.h), which
// the start-up's launch link uses too. Until one is installed a downloaded
// card opens nothing. Main thread only.

#include "world/OnlineLevelHook.h"

// edit: copy the level into a free save slot and open the editor instead of
// playing it.
using UserLevelOpener = OnlineLevelOpener;

// The installed opener; empty until the online services set it.
inline UserLevelOpener& userLevelOpener()
{
    return onlineLevelOpener();
}

// Runs the installed opener, if any.
inline void openUserLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit)
{
    openOnlineLevel(g, ctx, id, edit);
}
