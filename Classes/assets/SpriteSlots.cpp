/*
 * Looks up a sprite's slot by file name at run time, with exact comparison against each table
 * entry in turn.
 */
#include "assets/SpriteSlots.h"

#include <cstring>

#include "state/EngineContext.h"

static_assert(sprites::kSlotCount <= EngineContext::kUiSpriteCount);

namespace sprites
{

int32_t findSlot(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < kNamedCount; ++i)
        if (std::strcmp(name, kNames[i]) == 0)
            return i;
    return -1;
}

} // namespace sprites
