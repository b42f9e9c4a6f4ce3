#pragma once
// Opening a user level of the online level service by its id, from the
// download cache or the server: the start-up's launch link and the screens
// (level select, user levels, featured card) call it; the platform's online
// services install the real one at start-up. Before the caller calls it, it
// sets online_id, online_ids, online_name, online_edit and the list tab as
// its screen requires. Main thread only.

#include <cstdint>
#include <functional>

class GameData;
struct EngineContext;

using OnlineLevelOpener = std::function<void(GameData& g, EngineContext& ctx, int32_t id, bool edit)>;

// Replaces the opener; an empty one turns opening off (nothing happens).
void installOnlineLevelOpener(OnlineLevelOpener opener);
void openOnlineLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit);
