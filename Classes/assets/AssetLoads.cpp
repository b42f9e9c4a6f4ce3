/*
 * Loads and releases atlases, sprite slots and POD scenes for the screen and scene loaders,
 * checking for a resource manager before touching the registry. An atlas has to be loaded before
 * findSprites runs, because that function only looks entries up by name and stores the pointers in
 * ctx.uiSprites. Scene textures are named by the materials of a POD scene, so ensuring and
 * removing them reach the same entries only when both get the same scene and the same psdAsPng
 * flag.
 */
#include "assets/AssetLoads.h"

#include <cstdio>
#include <string>

#include "assets/SpriteSlots.h"
#include "render/ModelImport.h"
#include "state/EngineContext.h"
#include "xt/base/Exception.h"
#include "xt/base/Log.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/ResourceManager.h"

namespace assets
{
namespace
{

constexpr xt::TextureParams kGameParams{18, 0, 1};

// A material texture's name as the registry knows it.
std::string textureName(const PodScene& scene, const SPODMaterial& material, bool psdAsPng)
{
    // The index is used unchecked, so the caller must have tested it against scene.textures first,
    // as forEachDiffuseTexture does.
    std::string name = scene.textures[size_t(material.nIdxTexDiffuse)].name;
    const size_t psd = name.find(".psd");
    // Just the first match changes: "wood.psd" becomes "wood.png", while a name without ".psd"
    // passes through as it is.
    if (psdAsPng && psd != std::string::npos)
        name.replace(psd, 4, ".png");
    return name;
}

template <typename F> void forEachDiffuseTexture(const PodScene& scene, bool psdAsPng, F f)
{
    // Materials that share a texture give f the same name again, so f has to cope with repeats.
    for (const SPODMaterial& material : scene.materials)
        if (material.nIdxTexDiffuse >= 0 && size_t(material.nIdxTexDiffuse) < scene.textures.size())
            f(textureName(scene, material, psdAsPng));
}

} // namespace

bool atlasLoaded(const EngineContext& ctx, const char* name)
{
    if (!ctx.resources)
        return false;
    const xt::ResourceRecord* record = ctx.resources->resources.find(name);
    // A record alone is not enough: one that has lost its page has no texture, counts as not
    // loaded, and lets loadAtlas fetch the page again.
    return record && record->kind == xt::ResourceTexture && record->texture;
}

bool loadAtlas(EngineContext& ctx, const char* name)
{
    if (!ctx.resources)
        return false;
    if (atlasLoaded(ctx, name))
        return true;
    // The manager reports a bad atlas by throwing; turning that into false here lets the caller
    // carry on with its other assets.
    try
    {
        ctx.resources->loadAtlas(name, kGameParams);
        return true;
    }
    catch (const xt::Exception& e)
    {
        xt::logPrintf("ERROR: unable to load %s.atlas: %s\n", name, e.message.c_str());
        return false;
    }
}

void releaseAtlas(EngineContext& ctx, const char* name)
{
    if (ctx.resources)
        ctx.resources->removeResource(name);
}

void findSprites(EngineContext& ctx, int32_t first, int32_t count)
{
    // The same i indexes the slots and kNames, so the range must stay below kNamedCount; the theme
    // sky's slot has no name and is filled elsewhere.
    for (int32_t i = first; i < first + count; ++i)
        ctx.uiSprites[i] = ctx.resources ? ctx.resources->findTexture(sprites::kNames[i])
                                         : xt::ResourceManager::defaultEntry();
}

void removeSprites(EngineContext& ctx, int32_t first, int32_t count)
{
    for (int32_t i = first; i < first + count; ++i)
    {
        if (ctx.resources)
            ctx.resources->removeTexture(sprites::kNames[i]);
        // Done with or without a manager, so the slot is a valid entry to draw from in both cases.
        ctx.uiSprites[i] = xt::ResourceManager::defaultEntry();
    }
}

void bundlePath(const EngineContext& ctx, const char* file, char* out, uint32_t capacity)
{
    // No separator is added, so resourcePath must bring its own; a result longer than capacity - 1
    // characters is cut off but still terminated.
    std::snprintf(out, capacity, "%s%s", ctx.resourcePath.c_str(), file);
}

bool loadScene(EngineContext& ctx, const char* file, PodScene& scene, RenderModel* model)
{
    char path[1024];
    bundlePath(ctx, file, path, sizeof path);
    const bool read = scene.readFromFile(path);
    if (model)
    {
        // One read serves both: the drawing model is converted from it.
        if (!read || !convertPodModel(model, scene))
            model->clear();
    }
    // Tells of the read alone: a scene that was read but could not be converted returns true with
    // an emptied model.
    return read;
}

void ensureSceneTextures(EngineContext& ctx, const PodScene& scene, bool psdAsPng)
{
    if (!ctx.resources)
        return;
    // The model import's rule, which logs and skips a texture it cannot find.
    forEachDiffuseTexture(scene, psdAsPng,
                          [&](const std::string& name) { ensureTextureLoaded(nullptr, name.c_str()); });
}

void removeSceneTextures(EngineContext& ctx, const PodScene& scene, bool psdAsPng)
{
    if (!ctx.resources)
        return;
    forEachDiffuseTexture(scene, psdAsPng,
                          [&](const std::string& name) { ctx.resources->removeTexture(name.c_str()); });
}

} // namespace assets
