#include "world/OnlineLevelHook.h"

#include <utility>

namespace
{
OnlineLevelOpener& installed()
{
    static OnlineLevelOpener opener;
    return opener;
}
} // namespace

void installOnlineLevelOpener(OnlineLevelOpener opener)
{
    installed() = std::move(opener);
}

void openOnlineLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit)
{
    if (installed())
        installed()(g, ctx, id, edit);
}
