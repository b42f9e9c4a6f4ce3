/*
 * Loads and drops the asset sets of the menu, level-card, tutorial and editor screens, and
 * provides helpers for name lists, shadow-caster lists and the random tilt tables. The card,
 * tutorial and editor loaders load their atlases first and then resolve a range of sprite slots
 * from them; the card and tutorial unloaders go the other way, entries before pages. lowRes picks
 * the atlas names, so an unload must get the same value as its load or it releases the wrong ones.
 */
#include "assets/ScreenAssets.h"

#include <cstdlib>

#include "assets/AssetLoads.h"
#include "assets/SpriteSlots.h"
#include "render/ModelImport.h"
#include "state/EngineContext.h"
#include "xt/base/Log.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/ResourceManager.h"

namespace
{

const char* const kMenuScene = "main_menu_scene_normals.pod";

} // namespace

const char* const kTutorialAtlas = "20/TutorialAtlas";

void loadMainMenuScene(EngineContext& ctx, bool lowRes)
{
    assets::loadAtlas(ctx, "20/MainMenuCharactersAndBikesAtlas");
    assets::loadAtlas(ctx, "20/BikeWheelAtlas");
    xt::logPrintf("Loading main menu atlas..%s\n", lowRes ? "Low-res" : "Hi-res");
    assets::loadAtlas(ctx, lowRes ? "20/MainMenuSceneAtlasLow" : "20/MainMenuSceneAtlas");
    PodScene scene;
    if (!assets::loadScene(ctx, kMenuScene, scene, ctx.menuModel))
        xt::logPrintf("[ERROR] Could not load %s file\n", kMenuScene);
    // Material names are used as they stand here, without the ".psd" change the themes need; after
    // a failed read there are none to ensure.
    assets::ensureSceneTextures(ctx, scene);
}

void unloadMainMenuScene(EngineContext& ctx, bool lowRes)
{
    assets::releaseAtlas(ctx, "20/MainMenuCharactersAndBikesAtlas");
    assets::releaseAtlas(ctx, lowRes ? "20/MainMenuSceneAtlasLow" : "20/MainMenuSceneAtlas");
    ctx.menuModel->clear();
}

void loadLevelCards(EngineContext& ctx, bool lowRes)
{
    if (lowRes)
    {
        assets::loadAtlas(ctx, "20/CardsAtlasLow");
    }
    else
    {
        assets::loadAtlas(ctx, "20/CardsAtlas");
        assets::loadAtlas(ctx, "20/CardsAtlas2");
    }
    // The same slots serve both resolutions, so a name that the loaded atlases lack ends up as the
    // default entry.
    assets::findSprites(ctx, sprites::kCardsFirst, sprites::kCardsCount);
}

void unloadLevelCards(EngineContext& ctx, bool lowRes)
{
    assets::removeSprites(ctx, sprites::kCardsFirst, sprites::kCardsCount);
    // This tag has no slot in the table, so removeSprites does not reach it and it is removed by
    // name.
    if (ctx.resources)
        ctx.resources->removeTexture("Card-Tag-Online.png");
    if (lowRes)
    {
        assets::releaseAtlas(ctx, "20/CardsAtlasLow");
    }
    else
    {
        assets::releaseAtlas(ctx, "20/CardsAtlas");
        assets::releaseAtlas(ctx, "20/CardsAtlas2");
    }
}

void loadTutorialScreens(EngineContext& ctx)
{
    assets::loadAtlas(ctx, kTutorialAtlas);
    assets::findSprites(ctx, sprites::kTutorialFirst, sprites::kTutorialCount);
}

void unloadTutorialScreens(EngineContext& ctx)
{
    assets::removeSprites(ctx, sprites::kTutorialFirst, sprites::kTutorialCount);
    assets::releaseAtlas(ctx, kTutorialAtlas);
}

void loadLevelEditorAssets(EngineContext& ctx)
{
    assets::loadAtlas(ctx, "20/LevelEditorAtlas");
    assets::findSprites(ctx, sprites::kEditorFirst, sprites::kEditorCount);
}

void resizeNameList(OwnedArray<FixedString<128>>& list, uint32_t count)
{
    list.free();
    // For 0 the list stays as free left it, with no array allocated.
    if (count == 0)
        return;
    list.data = new FixedString<128>[count];
    list.count = list.capacity = count;
}

void deleteShadowCasterArray(OwnedArray<ShadowCaster>& list)
{
    // The records are reset while the array still exists; free comes after.
    for (uint32_t i = list.count; i-- > 0;)
        list.data[i].reset();
    list.free();
}

void fillJitterTables(EngineContext& ctx)
{
    constexpr float kPi = 3.14159265358979f;
    // The factor is 2 to the power -31, which brings a 31-bit random number to between 0 and 1. A
    // draw of 0 gives -pi/50, about -3.6 degrees, and one of 2 to the power 30 gives 0.
    for (float& angle : ctx.jitterAngles)
        angle = float(std::rand()) * 4.656612873077393e-10f * (2.0f * kPi / 50.0f) - kPi / 50.0f;
    // The remainder runs from 0 to 200, so 0 gives -100, 100 gives 0 and 200 gives 100.
    for (int32_t& offset : ctx.jitterOffsets)
        offset = std::rand() % 201 - 100;
}
