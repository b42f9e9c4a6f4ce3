/*
 * Keeps two callbacks in function-local statics, empty until someone assigns through the returned
 * reference; the callers' functions run them only when filled, since calling an empty
 * std::function throws.
 */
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

FeaturedLevelRequest& featuredLevelRequest()
{
    static FeaturedLevelRequest request;
    return request;
}

void download_featured_level_code(GameData& g)
{
    if (const FeaturedLevelRequest& request = featuredLevelRequest())
        request(g);
}
