#pragma once
// The engine's registry of what has been loaded from the resource folder:
// effects, textures, texture atlases and their named sub-textures
// (TextureEntry).
// Main thread only, with the GL context current.
//
// A page texture belongs to its record and is deleted by removeResource;
// every entry pointing at it is detached then (its texture becomes null), so
// handles kept by the game never reach a freed texture. Loading a name again
// replaces its texture in place.

#include <cstdint>

#include "xt/base/FileSystem.h"
#include "xt/base/HashMap.h"
#include "xt/base/RefPtr.h"
#include "xt/base/String.h"
#include "xt/fx/Effect.h"
#include "xt/gles2/Texture.h"
#include "xt/resources/AtlasReader.h"
#include "xt/resources/TextureLoader.h"
#include "xt/resources/TextureParams.h"

namespace xt
{

enum ResourceKind : uint32_t
{
    ResourceTexture = 0,
    ResourceEffect = 2,
};

struct ResourceRecord
{
    uint32_t kind = ResourceTexture;
    TextureParams params;
    Texture2D* texture = nullptr; // owned, for ResourceTexture
    Effect* effect = nullptr;     // kept alive by the effects map, for ResourceEffect
};

class ResourceManager
{
  public:
    // root: the resource folder as given (the game's ends in "/myResources/").
    ResourceManager(FileSystem* fileSystem, const char* root);
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Parses and compiles root + name + ".xtfx" and keeps it under name
    // (loading a name again replaces it). Throws IOException when the file
    // cannot be opened, ParseError or CompileError when it is wrong.
    RefPtr<Effect> loadEffect(const char* name);

    // Loads root + "/" + name (the loader adds the extension) and registers
    // it under name. Not found by findTexture, which finds atlas entries only.
    // Throws the loader's IOException; nothing is registered then.
    void loadTexture(const char* name, const TextureParams& params);

    // Loads the page root + name, registers it under name, then reads
    // root + "/" + name + ".atlas" into entries. A missing page throws; an
    // atlas text that cannot be opened or read prints
    // "ERROR: unable to load <name>.atlas!" and the page stays loaded.
    void loadAtlas(const char* name, const TextureParams& params);

    // The entry of a sub-texture, with the first ".pvr", ".jpg", ".png",
    // ".bmp", ".tga" and ".psd" removed from the name. Never null: a miss
    // prints "WARNING: Texture not found: <name>" and returns the shared
    // default entry (no texture, size -1 x -1), which callers must not change.
    // Each missing name is printed once, however often it is looked up. A
    // name an atlas of the bundle index holds is only not loaded yet: its
    // miss prints nothing.
    TextureEntry* findTexture(const char* name);

    // Makes sure a model's texture can be drawn: nothing when findTexture
    // gives an entry with a texture, else loadTexture of the name up to its
    // last "." with {18, 0, 1}. Throws as loadTexture does; returns 0.
    int32_t ensureTextureLoaded(const char* name);

    // Deletes one entry (extensions removed as in findTexture).
    void removeTexture(const char* name);
    // Forgets a record; a texture record's texture is deleted and every
    // entry that points at it detached. An unknown name does nothing.
    void removeResource(const char* name);

    // Called by the render layer after each queue flush; nothing to do.
    void onFrame() {}

    // The process-wide entry findTexture returns for unknown names.
    static TextureEntry* defaultEntry();

    FileSystem* fileSystem;
    String root;
    TextureLoader loader;
    HashMap<RefPtr<Effect>> effects{64};
    TextureEntryMap textures{128};
    HashMap<ResourceRecord> resources{32};
    HashMap<bool> missingReported{32}; // names findTexture has warned about
    // A file under root that lists the bundle's files, one a line; empty
    // for none. Its ".atlas" files are read for their names at the first
    // miss, not before.
    String bundleIndex;

  private:
    // Registers a freshly loaded texture under name, replacing (and
    // deleting) the one the name held.
    void registerTexture(const char* name, const TextureParams& params, Texture2D* texture);
    void detachEntriesOf(const Texture* page);
    Texture2D* loadPage(const String& basePath, const TextureParams& params);
    bool bundleAtlasHolds(const String& key);

    HashMap<bool> bundleNames{256};
    bool bundleNamesRead = false;
};

} // namespace xt
