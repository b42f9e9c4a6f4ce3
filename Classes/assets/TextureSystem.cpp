/*
 * Keeps two hash tables, one of GL textures and one of plain group records, whose entries are
 * allocated here and freed through one shared sweep, removeWhere. Group removal and the destructor
 * each hand that sweep a predicate; for the texture table the predicate also deletes the GL name
 * just before its entry is freed. The destructor must empty a table before freeBuckets, which ends
 * the process if a bucket still holds an entry.
 */
#include "assets/TextureSystem.h"

#include <GLES2/gl2.h>

#include "xt/gles2/RenderDevice.h"

namespace
{

void releaseTexture(TextureSystemEntry& e)
{
    if (e.glTexture != 0)
    {
        const GLuint name = e.glTexture;
        glDeleteTextures(1, &name);
        xt::RenderDevice::forgetTexture(e.glTexture);
        e.glTexture = 0;
    }
}

// Unlinks and frees the entries for which remove(entry) says so.
template <typename Entry, typename Remove> void removeWhere(xHashtable& table, Remove remove)
{
    for (xHashtableEntry* e = table.nextEntry(nullptr); e;)
    {
        // Fetched before the entry goes, because unlink clears its next pointer and delete frees
        // it.
        xHashtableEntry* successor = table.nextEntry(e);
        Entry* entry = static_cast<Entry*>(e);
        if (remove(*entry))
        {
            table.unlink(e);
            delete entry;
        }
        e = successor;
    }
}

} // namespace

TextureSystem::TextureSystem()
{
    textures.create(kCapacity, "TextureSystem::hashtable");
    records.create(kCapacity, "TextureSystem::hashtable");
}

TextureSystem::~TextureSystem()
{
    removeWhere<TextureGroupEntry>(records, [](TextureGroupEntry&) { return true; });
    records.freeBuckets();
    removeWhere<TextureSystemEntry>(textures,
                                    [](TextureSystemEntry& e)
                                    {
                                        releaseTexture(e);
                                        return true;
                                    });
    textures.freeBuckets();
}

uint32_t TextureSystem::hashKey(const char* key)
{
    uint32_t h = 2166136261u; // FNV-1a
    // The cast to uint8_t gives bytes above 127 the same hash whether char is signed or not.
    for (const char* p = key; *p; ++p)
        h = (h ^ uint8_t(*p)) * 16777619u;
    return h;
}

TextureSystemEntry* TextureSystem::addTexture(const char* key, uint32_t group, uint32_t glTexture)
{
    auto* e = new TextureSystemEntry;
    // Only the hash is stored, not the key text, so entries whose keys hash alike cannot be told
    // apart later.
    e->hash = hashKey(key);
    e->group = group;
    e->glTexture = glTexture;
    textures.link(e);
    return e;
}

TextureGroupEntry* TextureSystem::addRecord(const char* key, uint32_t group)
{
    auto* e = new TextureGroupEntry;
    e->hash = hashKey(key);
    e->group = group;
    records.link(e);
    return e;
}

void TextureSystem::removeGroup(uint32_t group)
{
    removeWhere<TextureSystemEntry>(textures,
                                    [group](TextureSystemEntry& e)
                                    {
                                        if (e.group != group)
                                            return false;
                                        releaseTexture(e);
                                        return true;
                                    });
    removeWhere<TextureGroupEntry>(records, [group](TextureGroupEntry& e) { return e.group == group; });
}
