#pragma once
// The game's registry of GPU textures, kept in the engine block beside the
// resource manager: two hash tables whose entries carry a group number, so a
// whole group can be dropped at once. Entries of the texture table own one GL
// texture name. Main thread only, with the GL context current.

#include <cstdint>

#include "assets/xHashtable.h"

struct TextureSystemEntry : xHashtableEntry
{
    uint32_t group = 0;
    uint32_t glTexture = 0; // owned; 0 when none
};

struct TextureGroupEntry : xHashtableEntry
{
    uint32_t group = 0;
};

class TextureSystem
{
  public:
    static constexpr uint32_t kCapacity = 200;

    TextureSystem();
    // Frees every entry (releasing its texture) and both bucket arrays.
    ~TextureSystem();
    TextureSystem(const TextureSystem&) = delete;
    TextureSystem& operator=(const TextureSystem&) = delete;

    // Registers a texture name (owned from now on) or a group record under a
    // key; an entry that shares a key with an earlier one is linked in front of it.
    TextureSystemEntry* addTexture(const char* key, uint32_t group, uint32_t glTexture);
    TextureGroupEntry* addRecord(const char* key, uint32_t group);

    // Removes and frees every entry of both tables in the group, deleting the
    // textures of texture-table entries; the others keep their order.
    void removeGroup(uint32_t group);

    static uint32_t hashKey(const char* key);

    xHashtable textures;
    xHashtable records;
};
