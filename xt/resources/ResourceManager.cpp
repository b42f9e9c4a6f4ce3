/*
 * Keeps loaded effects, page textures and atlas sub-textures in maps by name and answers lookups
 * from them. The resources map owns the pages, while the entries in textures merely point at them,
 * so a page is detached from its entries before it is deleted. loadAtlas fills both maps,
 * loadTexture only resources, and findTexture looks only in textures. On a miss, the names in the
 * bundle's atlases, read once, decide whether a warning is due.
 */
#include "xt/resources/ResourceManager.h"

#include <cstring>
#include <memory>

#include "xt/base/Exception.h"
#include "xt/base/Log.h"
#include "xt/gles2/TextureGLES2.h"

namespace xt
{
namespace
{

// Sub-texture names are looked up without an image extension.
String stripExtensions(const char* name)
{
    String key(name);
    // The extensions are taken out one after another, so "a.png.jpg" first loses ".jpg", then
    // ".png", and ends as "a".
    for (const char* ext : {".pvr", ".jpg", ".png", ".bmp", ".tga", ".psd"})
        key.replace(ext, "");
    return key;
}

// Calls f for every live entry of a map.
template <typename V, typename F> void forEachEntry(HashMap<V>& map, F f)
{
    // Follows each bucket's chain of entry indices until -1. The next index is read after f
    // returns, so f may change or delete the value but must not remove the entry from the map.
    for (int32_t b = 0; b < map.buckets.count; ++b)
        for (int32_t i = map.buckets.data[b]; i != -1; i = map.entries.data[i].next)
            f(map.entries.data[i]);
}

} // namespace

ResourceManager::ResourceManager(FileSystem* fs, const char* rootPath)
    : fileSystem(fs), root(rootPath), loader(fs)
{
}

// Effect records hold a null texture, for which delete does nothing; the effects themselves are
// released by the RefPtrs in their map.
ResourceManager::~ResourceManager()
{
    forEachEntry(textures, [](TextureEntryMap::Entry& e) { delete e.value; });
    forEachEntry(resources, [](HashMap<ResourceRecord>::Entry& e) { delete e.value.texture; });
}

TextureEntry* ResourceManager::defaultEntry()
{
    static TextureEntry entry = []
    {
        TextureEntry e;
        e.width = e.height = -1;
        return e;
    }();
    return &entry;
}

RefPtr<Effect> ResourceManager::loadEffect(const char* name)
{
    std::unique_ptr<InStream> in(fileSystem->openRead(format("%s%s.xtfx", root.c_str(), name).c_str()));
    RefPtr<Effect> effect = loadEffectFromStream(*in);
    in->close();
    // Reached only when parsing has succeeded, so a failed reload keeps the earlier effect. The
    // record below holds a plain pointer and has to be renewed together with the RefPtr here.
    if (RefPtr<Effect>* known = effects.find(name))
        *known = effect;
    else
        effects.insert(name, effect);
    // The suffix keeps the effect's record apart from a texture of the same name.
    const String recordName = format("%s.xtfx", name);
    const ResourceRecord record{ResourceEffect, TextureParams{}, nullptr, effect.get()};
    if (ResourceRecord* known = resources.find(recordName))
        *known = record;
    else
        resources.insert(recordName, record);
    return effect;
}

// The unique_ptr deletes the new texture if the loader throws; on success the caller takes
// ownership.
Texture2D* ResourceManager::loadPage(const String& basePath, const TextureParams& params)
{
    std::unique_ptr<Texture2D> texture(createTexture2D());
    loader.load(texture.get(), basePath.c_str(), params);
    return texture.release();
}

void ResourceManager::loadTexture(const char* name, const TextureParams& params)
{
    registerTexture(name, params, loadPage(format("%s/%s", root.c_str(), name), params));
}

void ResourceManager::loadAtlas(const char* name, const TextureParams& params)
{
    Texture2D* page = loadPage(format("%s%s", root.c_str(), name), params);
    // Comes before the atlas text is read: the old page's entries get detached, and the new page
    // has an owner even if the reading fails.
    registerTexture(name, params, page);
    const String path = format("%s/%s.atlas", root.c_str(), name);
    try
    {
        std::unique_ptr<InStream> in(fileSystem->openRead(path.c_str()));
        readAtlas(*in, page, textures);
        in->close();
    }
    catch (const IOException&)
    {
        logPrintf("ERROR: unable to load %s.atlas!\n", name);
    }
}

void ResourceManager::registerTexture(const char* name, const TextureParams& params, Texture2D* texture)
{
    ResourceRecord* record = resources.find(name);
    if (!record)
    {
        resources.insert(name, ResourceRecord{ResourceTexture, params, texture, nullptr});
        return;
    }
    // An effect record owns no texture, and the same pointer registered again must survive.
    // Detaching comes before deleting, so no entry is left with the address of a freed page.
    if (record->kind == ResourceTexture && record->texture != texture)
    {
        detachEntriesOf(record->texture);
        delete record->texture;
    }
    *record = ResourceRecord{ResourceTexture, params, texture, nullptr};
}

TextureEntry* ResourceManager::findTexture(const char* name)
{
    const String key = stripExtensions(name);
    if (TextureEntry** found = textures.find(key))
        return *found;
    // Names are remembered by their stripped key, so "a.png" and "a.jpg" share one warning. The
    // atlas names are consulted only for keys not yet reported.
    if (!missingReported.find(key) && !bundleAtlasHolds(key))
    {
        missingReported.insert(key, true);
        logPrintf("WARNING: Texture not found: %s\n", name);
    }
    return defaultEntry();
}

bool ResourceManager::bundleAtlasHolds(const String& key)
{
    if (!bundleNamesRead && !bundleIndex.empty())
    {
        // Set before the reading, so the files are gone through once even if some of them fail.
        bundleNamesRead = true;
        // A part that cannot be read leaves its names out: they are
        // reported as missing, as without an index.
        auto readNames = [this](const String& path, auto each)
        {
            try
            {
                std::unique_ptr<InStream> in(fileSystem->openRead(path.c_str()));
                each(*in);
                in->close();
            }
            catch (const IOException&)
            {
            }
        };
        readNames(format("%s%s", root.c_str(), bundleIndex.c_str()),
                  [&](InStream& index)
                  {
                      LineReader lines(index);
                      char line[1024];
                      while (lines.readLine(line, sizeof line))
                      {
                          const size_t n = std::strlen(line);
                          // n > 6 demands a name before the suffix and keeps n - 6 from wrapping:
                          // "ui.atlas" has length 8 and is compared from index 2.
                          if (n > 6 && std::strcmp(line + n - 6, ".atlas") == 0)
                              readNames(format("%s%s", root.c_str(), line),
                                        [&](InStream& atlas) { readAtlasNames(atlas, bundleNames); });
                      }
                  });
    }
    return bundleNames.find(key) != nullptr;
}

int32_t ResourceManager::ensureTextureLoaded(const char* name)
{
    // The default entry and a detached entry both have a null texture, so an unknown name and a
    // removed page alike lead to a load.
    if (findTexture(name)->texture)
        return 0;
    const char* dot = std::strrchr(name, '.');
    const String base = dot ? String(name, int32_t(dot - name)) : String(name);
    loadTexture(base.c_str(), TextureParams{});
    return 0;
}

// Ends the life of the entry, and with it of pointers findTexture gave out for it. The page stays
// with its record.
void ResourceManager::removeTexture(const char* name)
{
    const String key = stripExtensions(name);
    if (TextureEntry** found = textures.find(key))
    {
        delete *found;
        textures.remove(key);
    }
}

// The name must match the record exactly, as nothing is stripped; an effect's record goes by its
// name with ".xtfx".
void ResourceManager::removeResource(const char* name)
{
    ResourceRecord* record = resources.find(name);
    if (!record)
        return;
    if (record->kind == ResourceTexture && record->texture)
    {
        detachEntriesOf(record->texture);
        delete record->texture;
    }
    resources.remove(name);
}

// The entries stay in the map with their other fields, so findTexture still returns them, now with
// a null texture.
void ResourceManager::detachEntriesOf(const Texture* page)
{
    forEachEntry(textures,
                 [page](TextureEntryMap::Entry& e)
                 {
                     if (e.value->texture == page)
                         e.value->texture = nullptr;
                 });
}

} // namespace xt
