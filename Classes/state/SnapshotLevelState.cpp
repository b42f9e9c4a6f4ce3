#include "state/SnapshotLevelState.h"

#include <utility>

#include "state/GameData.h"

void saveLevelState(GameData& g)
{
    // Copies past the new count are released too, so a smaller level leaves
    // no stale copy behind.
    for (int32_t i = 0; i < ElementTables::kElementCapacity; ++i)
        delete std::exchange(g.elements_saved[i], nullptr);
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        const myElement* e = g.elements[i];
        if (!e)
            continue;
        myElement* copy = new myElement(*e);
        copy->visible = false;
        copy->bBody = nullptr;
        g.elements_saved[i] = copy;
    }
    g.propCountSaved = g.propCount;
}
