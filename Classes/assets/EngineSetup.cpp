/*
 * Builds the engine block with the objects it points at, and takes them apart again. Creation
 * makes the block first, then the render context, resource manager, texture system and sound, and
 * last fills the model, POD and sprite slots so that each holds an empty object or the default
 * entry. Destruction deletes the models and subsystems first, then the resource manager and render
 * context, and the block itself last, since everything before is reached through it.
 */
#include "assets/EngineSetup.h"

#include <iterator>

#include "assets/TextureSystem.h"
#include "audio/SoundSystem.h"
#include "render/Light.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "sys/BundleCheck.h"
#include "sys/DataFolders.h"
#include "xt/base/FileSystem.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/ResourceManager.h"

namespace
{

// Takes the pointer by reference so that the owner's slot is nulled too; a slot that is already
// null passes through unharmed, as delete ignores null.
template <typename T> void deleteAndClear(T*& p)
{
    delete p;
    p = nullptr;
}

// The test comes before the decrement, so the unsigned index never wraps inside the body: for N =
// 3 it sees 2, 1, 0.
template <typename T, size_t N> void deleteAll(T* (&slots)[N])
{
    for (size_t i = N; i-- > 0;)
        deleteAndClear(slots[i]);
}

// Overwrites the slots without deleting what they held, so it belongs on a fresh block.
template <typename T, size_t N> void makeAll(T* (&slots)[N])
{
    for (T*& slot : slots)
        slot = new T();
}

} // namespace

EngineContext& createEngineContext(const sys::DataFolders& folders, const EngineSetup& setup)
{
    EngineContext& ctx = EngineContext::create();
    ctx.lowRes = setup.lowRes ? 1 : 0;
    ctx.shadowsOn = setup.shadowsOn ? 1 : 0;
    // The folders go in before ctx.resourcePath is read for the resource manager's constructor
    // below.
    ctx.useDataFolders(folders);
    ctx.renderContext = new RenderContext();
    ctx.resources = new xt::ResourceManager(&xt::IOSFileSystem::instance(), ctx.resourcePath.c_str());
    // A sprite looked up before the screen that loads its atlas is not missing.
    ctx.resources->bundleIndex = sys::kBundleIndex;
    ctx.textures = new TextureSystem();
    ctx.sound = new SoundSystem(setup.soundDevice);

    ctx.menuModel = new RenderModel();
    makeAll(ctx.mascotModels);
    makeAll(ctx.mascotPods);
    makeAll(ctx.iconModels);
    makeAll(ctx.objectModels);
    makeAll(ctx.objectPods);
    makeAll(ctx.debrisModels);
    ctx.bikeModel = new RenderModel();
    ctx.bikePod = new PodScene();
    ctx.driverModel = new RenderModel();
    ctx.driverPod = new PodScene();
    ctx.themeModel = new RenderModel();
    ctx.elementsModel = new RenderModel();

    // Until their loaders run, every sprite slot is the shared default entry.
    for (TextureEntry*& sprite : ctx.uiSprites)
        sprite = xt::ResourceManager::defaultEntry();
    // This slot is a separate member outside uiSprites, so the loop above does not reach it.
    ctx.leaderboardSprite = xt::ResourceManager::defaultEntry();
    return ctx;
}

void destroyEngineContext()
{
    EngineContext* block = EngineContext::instance();
    if (!block)
        return;
    EngineContext& ctx = *block;

    // The members below the sprite tables, last first.
    ctx.groupWidths.clear();
    ctx.groupMaxX.clear();
    ctx.groupMinX.clear();
    ctx.elementGroups.clear();
    deleteAndClear(ctx.elementsModel);
    ctx.tileWidths.clear();
    ctx.tileLayers.clear();
    deleteAndClear(ctx.themeModel);
    ctx.driverPartKinds.clear();
    deleteAndClear(ctx.driverPod);
    deleteAndClear(ctx.driverModel);
    ctx.bikePartKinds.clear();
    deleteAndClear(ctx.bikePod);
    deleteAndClear(ctx.bikeModel);
    ctx.signSprites.clear();
    ctx.materialSprites.clear();
    deleteAll(ctx.debrisModels);
    deleteAll(ctx.objectPods);
    deleteAll(ctx.objectModels);
    deleteAll(ctx.iconModels);
    deleteAll(ctx.mascotPods);
    deleteAll(ctx.mascotModels);
    // Only the pointer is dropped: it was set to a shared entry, which is not the block's to
    // delete.
    ctx.leaderboardSprite = nullptr;
    deleteAndClear(ctx.menuModel);
    deleteAndClear(ctx.sound);
    deleteAndClear(ctx.textures);
    ctx.visibleFlags.free();
    ctx.shadowCasters.free();
    ctx.noShadowNames.free();
    ctx.mascotCaster.reset();
    for (size_t i = std::size(ctx.bikeCasters); i-- > 0;)
        ctx.bikeCasters[i].reset();
    for (size_t i = std::size(ctx.riderCasters); i-- > 0;)
        ctx.riderCasters[i].reset();
    deleteAndClear(ctx.light);
    // An array, so it needs delete[]; deleteAndClear uses plain delete, which is undefined for
    // one.
    delete[] ctx.clearColor;
    ctx.clearColor = nullptr;
    // The resource records go before the render layer that drew with them.
    deleteAndClear(ctx.resources);
    deleteAndClear(ctx.renderContext);
    // Has to be last, because ctx refers to the block that goes away here.
    EngineContext::destroy();
}
