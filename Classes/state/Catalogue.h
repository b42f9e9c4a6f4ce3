#pragma once
// The prop catalogue: one entry per kind of thing a level can hold, registered
// once at start-up and read-only afterwards except for the placement counts.

#include <cstdint>
#include <string>

#include "state/Elements.h"

struct le_object
{
    int32_t uid = 0;           // the ElementType of the entry
    bool visible = false;      // offered in the editor palette
    myElement element;         // template that placed elements are copied from
    std::string icon;          // never filled
    std::string name;          // display name
    int32_t texture_id = 0;    // never filled
    int32_t user_data = 0;     // FixtureTag of the type's fixtures
    int32_t max_count = 0;     // most elements of the type one level may hold; 0 no limit
    int32_t current_count = 0; // elements of the type in the element table now
};

struct CatalogueTables
{
    static constexpr int32_t kLeObjectCapacity = 100;

    le_object le_objects[kLeObjectCapacity];
    int32_t le_objects_count = 0;
};
