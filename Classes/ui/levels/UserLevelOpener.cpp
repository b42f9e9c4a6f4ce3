/*
 * Keeps one opener for the whole program and calls it only once one is set.
 */
#include "ui/levels/UserLevelOpener.h"

UserLevelOpener& userLevelOpener()
{
    static UserLevelOpener opener;
    return opener;
}

void openUserLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit)
{
    if (const UserLevelOpener& open = userLevelOpener())
        open(g, ctx, id, edit);
}
