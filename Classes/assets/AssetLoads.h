#pragma once
// The loaders' shared steps: atlases, sprites and POD scenes from the bundle,
// each of which logs what failed, naming the file, and goes on. Nothing here
// throws: a load that fails leaves the shared default texture, an empty model
// or an empty scene behind.

#include <cstdint>

struct EngineContext;
struct PodScene;
struct RenderModel;

namespace assets
{

// Loads an atlas (page and entries) unless it is loaded already, so a screen
// entered again does not load its page again. False when the page failed.
bool loadAtlas(EngineContext& ctx, const char* name);
bool atlasLoaded(const EngineContext& ctx, const char* name);
// Frees the atlas's page; its entries stay, without a texture, until their
// own removal. An atlas not loaded does nothing.
void releaseAtlas(EngineContext& ctx, const char* name);

// Looks up `count` sprites of the slot table from `first` into their slots
// (the shared default entry for a missing one).
void findSprites(EngineContext& ctx, int32_t first, int32_t count);
// Removes those sprites' entries and points their slots at the shared
// default entry, so no slot keeps a removed entry.
void removeSprites(EngineContext& ctx, int32_t first, int32_t count);

// The bundle path of a file: the resource folder followed by the name.
void bundlePath(const EngineContext& ctx, const char* file, char* out, uint32_t capacity);

// Reads resourcePath + file into scene (empty on failure) and, when model is
// given, converts it for drawing (emptied on failure). True when read.
bool loadScene(EngineContext& ctx, const char* file, PodScene& scene, RenderModel* model);
// Makes sure of the diffuse texture of every material; with psdAsPng the
// first ".psd" of a name is read as ".png".
void ensureSceneTextures(EngineContext& ctx, const PodScene& scene, bool psdAsPng = false);
// Removes the entries of those textures, names read as above.
void removeSceneTextures(EngineContext& ctx, const PodScene& scene, bool psdAsPng = false);

} // namespace assets
