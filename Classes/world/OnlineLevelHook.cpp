#include "world/OnlineLevelHook.h"

OnlineLevelOpener& onlineLevelOpener()
{
    static OnlineLevelOpener opener;
    return opener;
}

void openOnlineLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit)
{
    if (const OnlineLevelOpener& open = onlineLevelOpener())
        open(g, ctx, id, edit);
}
