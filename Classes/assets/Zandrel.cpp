/*
 * Fills the engine block with the assets that stay for the whole run and offers single loads of
 * props, debris and markers into fixed slots. init replaces the clear colour and light, then runs
 * the atlas, character, scene and sound steps in turn. Models pass through loadKeptModel, which
 * logs a failed file and carries on, so one bad file does not stop the rest. The loader keeps no
 * data of its own: each public method fetches the block again and gives up quietly if there is
 * none.
 */
#include "assets/Zandrel.h"

#include <cstdio>
#include <vector>

#include "assets/AssetLoads.h"
#include "assets/EngineSetup.h"
#include "assets/SceneLoader.h"
#include "assets/ScreenAssets.h"
#include "assets/SpriteSlots.h"
#include "assets/TextureSystem.h"
#include "audio/SoundCues.h"
#include "audio/SoundSystem.h"
#include "render/Light.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "xt/base/Log.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/ResourceManager.h"

const char* const kNoShadowNames[14] = {"lee_",
                                        "le_gold_coin",
                                        "le_start_01",
                                        "le_jetpack",
                                        "le_sign",
                                        "le_checkpoint_active_light_01",
                                        "le_checkpoint_active_light_02",
                                        "le_checkpoint_active_handle_01",
                                        "le_Tavern-Hat",
                                        "le_Tavern-Stool-05",
                                        "le_Tavern-Mug",
                                        "le_Tavern-Raruvur",
                                        "le_Tavern-Counter",
                                        "Glow"};

namespace
{

// Set by instance() and cleared by the destructor, so the next instance() call builds a new
// loader.
Zandrel* g_loader = nullptr;

// The position here is the sprite's index in materialSprites, so reordering the names changes
// which material a given index shows.
const char* const kMaterialSprites[5] = {"Material-Wood-01.png", "Material-Rock-01.png",
                                         "Material-Rock-02.png", "Material-Ice-01.png",
                                         "Material-Dynamic-01.png"};

struct MascotFiles
{
    const char* atlas;
    const char* pod;
};
// The index is shared with mascotPods and mascotModels, so a row must stay at its place.
const MascotFiles kMascots[EngineContext::kMascotCount] = {
    {"20/Kostrel", "kostrel.pod"}, {"20/YoungKostrel", "YoungKostrel.pod"}, {"20/Skull", "Skull.pod"}};

// Coin, golden mascot and the four stars, in the icon slots' order.
const char* const kIconFiles[EngineContext::kIconModelCount] = {
    "le_coin_gold.pod",      "le_goldenkostrel.pod", "star.pod",
    "star_silverborder.pod", "star_empty.pod",       "star_silverborder_empty.pod"};

// A model kept with its scene (mascots, props, markers).
// A failure prints before, the file's name and after.
struct Failure
{
    // The message is before, file name, after; with after left empty the line ends at the file
    // name.
    const char* before;
    const char* after = "";
};
const Failure kCouldNotLoad{"[ERROR] Could not load ", " file"};

// A failed load is only logged and the texture step still runs on the scene, so callers get no
// result to check. Both pod and model belong to the caller.
void loadKeptModel(EngineContext& ctx, const char* file, PodScene& pod, RenderModel& model, Failure failure)
{
    if (!assets::loadScene(ctx, file, pod, &model))
        xt::logPrintf("%s%s%s\n", failure.before, file, failure.after);
    assets::ensureSceneTextures(ctx, pod);
}

// A model whose scene is only needed for its textures.
void loadModel(EngineContext& ctx, const char* file, RenderModel& model, Failure failure)
{
    // The scene is local and goes away on return; only the model stays in the caller's slot.
    PodScene pod;
    loadKeptModel(ctx, file, pod, model, failure);
}

void loadResidentScenes(EngineContext& ctx)
{
    xt::logPrintf("[DEBUG] Loading kostrel scene.\n");
    for (int32_t i = 0; i < EngineContext::kMascotCount; ++i)
    {
        assets::loadAtlas(ctx, kMascots[i].atlas);
        loadKeptModel(ctx, kMascots[i].pod, *ctx.mascotPods[i], *ctx.mascotModels[i], kCouldNotLoad);
    }
    for (int32_t i = 0; i < EngineContext::kIconModelCount; ++i)
    {
        // The messages mark where a new kind of icon begins, so the star line appears once, at
        // index 2, for all four stars.
        if (i == 0)
            xt::logPrintf("[DEBUG] Loading coin scene.\n");
        else if (i == 1)
            xt::logPrintf("[DEBUG] Loading golden kostrel scene.\n");
        else if (i == 2)
            xt::logPrintf("[DEBUG] Loading star scenes.\n");
        loadModel(ctx, kIconFiles[i], *ctx.iconModels[i], kCouldNotLoad);
    }
}

void loadMusicAndCues(EngineContext& ctx)
{
    char path[1024];
    for (int32_t theme = 0; theme < EngineContext::kThemeCount; ++theme)
    {
        // Handle 0 means no track: loadMusic returns its slot plus one and uses 0 for failure, and
        // without a sound system the 0 set here simply stays.
        ctx.themeMusic[theme] = 0;
        assets::bundlePath(ctx, kThemeMusicFiles[theme], path, sizeof path);
        if (ctx.sound)
            ctx.themeMusic[theme] = ctx.sound->loadMusic(path);
    }
    // Cleared before the table is loaded, so a cue that gets no sound there reads as 0 and not as
    // an old handle.
    for (uint32_t& handle : ctx.sfx)
        handle = 0;
    loadSfxTable(ctx);
    ctx.idleChannel = -1;
    ctx.throttleChannel = 0;
}

} // namespace

// The vector holds pointers to string literals, so the names stay valid after the vector is gone.
std::vector<const char*> uiAtlases(bool lowRes)
{
    if (lowRes)
        return {"20/ButtonsAndUIAtlas", "20/ButtonsAndUIAtlas3Low"};
    return {"20/ButtonsAndUIAtlas", "20/ButtonsAndUIAtlas2", "20/ButtonsAndUIAtlas3"};
}

std::vector<const char*> elementsAtlases(bool lowRes)
{
    if (lowRes)
        return {"20/ElementsAndSpritesAtlasLow"};
    return {"20/ElementsAndSpritesAtlas", "20/ElementsAndSpritesAtlas2"};
}

void loadUiAtlas(EngineContext& ctx, bool lowRes)
{
    xt::logPrintf("Loading buttons and UI textures atlas...\n");
    for (const char* atlas : uiAtlases(lowRes))
        assets::loadAtlas(ctx, atlas);
    // The sprites are looked up by name only after their atlases have been loaded.
    assets::findSprites(ctx, sprites::kUiFirst, sprites::kUiCount);
    ctx.leaderboardSprite = ctx.uiSprites[sprites::slot("Leaderboards-Background.tga")];
}

void loadElementsAtlas(EngineContext& ctx, bool lowRes)
{
    xt::logPrintf("Loading elements and sprites textures atlas...%s\n", lowRes ? "Low-res" : "Hi-res");
    for (const char* atlas : elementsAtlases(lowRes))
        assets::loadAtlas(ctx, atlas);
    xt::ResourceManager* rm = ctx.resources;
    // Emptied first because this step can run again on its own; otherwise the pushes would append
    // to the old handles and shift every index.
    ctx.materialSprites.clear();
    ctx.materialSprites.reserve(5);
    // One handle is pushed per name even without a resource manager, when the default entry takes
    // its place, so the list still has five entries and the indexes hold.
    for (const char* name : kMaterialSprites)
        ctx.materialSprites.push(rm ? rm->findTexture(name) : xt::ResourceManager::defaultEntry());
    ctx.signSprites.clear();
    ctx.signSprites.reserve(25);
    // File numbers start at 1 but list indexes at 0: Sign-07.tga lands at index 6. The longest
    // name takes 11 characters and the terminator, which fits the 16 bytes.
    for (int32_t i = 1; i <= 25; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "Sign-%02d.tga", i);
        ctx.signSprites.push(rm ? rm->findTexture(name) : xt::ResourceManager::defaultEntry());
    }
    assets::findSprites(ctx, sprites::kElementsFirst, sprites::kElementsCount);
}

Zandrel* Zandrel::instance()
{
    if (!g_loader)
        g_loader = new Zandrel();
    return g_loader;
}

Zandrel::~Zandrel()
{
    // The block goes first, so that what it owns is released individually while the render device
    // still has its records; releaseAll then takes whatever is left.
    destroyEngineContext();
    xt::RenderDevice::releaseAll();
    if (g_loader == this)
        g_loader = nullptr;
}

bool Zandrel::init(const FixedString<512>&, const FixedString<512>&, bool)
{
    EngineContext* block = EngineContext::instance();
    if (!block)
        return false;
    EngineContext& ctx = *block;

    // Deleting null does nothing, so the first call and a repeated one take the same path and a
    // repeat does not leak the old array or light.
    delete[] ctx.clearColor;
    ctx.clearColor = new float[4]{0.5f, 1.0f, 0.0f, 1.0f};
    delete ctx.light;
    ctx.light = new Light();
    // A light set by an earlier init has just been deleted, so the render context must get the new
    // one before anything is drawn.
    if (ctx.renderContext)
        ctx.renderContext->setLight(ctx.light);

    loadUiAtlas(ctx, ctx.lowRes != 0);
    // The voice handles are cleared before loadCharacter runs, since clearing them afterwards
    // would wipe any it had set.
    for (uint32_t& handle : ctx.riderVoices)
        handle = 0;
    for (uint32_t& handle : ctx.secondVoices)
        handle = 0;
    loadCharacter(ctx, 0);
    loadElementsAtlas(ctx, ctx.lowRes != 0);
    loadResidentScenes(ctx);
    loadMusicAndCues(ctx);

    // The list is sized before its elements are assigned; the 14 here and in the loop must match
    // the length of kNoShadowNames.
    resizeNameList(ctx.noShadowNames, 14);
    for (uint32_t i = 0; i < 14; ++i)
        ctx.noShadowNames.data[i].assign(kNoShadowNames[i]);
    const float direction[3] = {-0.042525f, -0.990755f, 0.128824f};
    // The current and the default direction start out equal.
    for (int32_t i = 0; i < 3; ++i)
        ctx.lightDirection[i] = ctx.defaultLightDirection[i] = direction[i];
    ctx.recordingPaused = 0;
    return true;
}

void Zandrel::addLeObject(int32_t type, const FixedString<512>& podPath)
{
    EngineContext* ctx = EngineContext::instance();
    if (!ctx)
        return;
    // The check comes before the slot arrays are indexed; a refused type leaves all slots as they
    // were.
    if (type < 0 || type >= EngineContext::kElementTypeCount)
    {
        xt::logPrintf("[ERROR] addLeObject: element type %d out of range for %s\n", int(type),
                      podPath.c_str());
        return;
    }
    loadKeptModel(*ctx, podPath.c_str(), *ctx->objectPods[type], *ctx->objectModels[type],
                  Failure{"[ERROR] addLeObject: Error loading level object "});
}

void Zandrel::addParticleObject(int32_t index, const FixedString<512>& podPath)
{
    EngineContext* ctx = EngineContext::instance();
    if (!ctx)
        return;
    if (index < 0 || index >= EngineContext::kDebrisCount)
    {
        xt::logPrintf("[ERROR] addParticleObject: debris index %d out of range for %s\n", int(index),
                      podPath.c_str());
        return;
    }
    // Unlike addLeObject this keeps no scene, only the model.
    loadModel(*ctx, podPath.c_str(), *ctx->debrisModels[index],
              Failure{"[ERROR] addParticleObject: Error loading particle object "});
}

void Zandrel::loadStartFinish()
{
    EngineContext* ctx = EngineContext::instance();
    if (!ctx)
        return;
    // Slots 7 and 8 belong to the same arrays addLeObject fills, so a later addLeObject with type
    // 7 or 8 loads into the marker's slots.
    loadKeptModel(*ctx, "Constant/le_start.pod", *ctx->objectPods[7], *ctx->objectModels[7],
                  Failure{"[ERROR] loadStartFinish(7): Error loading level object "});
    loadKeptModel(*ctx, "Constant/le_finish_02.pod", *ctx->objectPods[8], *ctx->objectModels[8],
                  Failure{"[ERROR] loadStartFinish(8): Error loading level object "});
}

void Zandrel::removeTexturesOfGroup(uint32_t group)
{
    EngineContext* ctx = EngineContext::instance();
    // Drops the group's records along with its textures; without a block or a texture system there
    // is nothing to do.
    if (ctx && ctx->textures)
        ctx->textures->removeGroup(group);
}
