// The asset loader over the real bundle: init's resident set, the Low rule,
// riders and themes with their classified nodes, the screen sets, a bundle
// with a file missing, and the teardown.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "LoaderFixture.h"
#include "assets/AssetLoads.h"
#include "assets/SceneLoader.h"
#include "assets/ScreenAssets.h"
#include "assets/SpriteSlots.h"
#include "assets/Zandrel.h"
#include "audio/SoundSystem.h"
#include "render/Light.h"
#include "render/ModelImport.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/PropCatalogue.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/PodWriter.h"
#include "xt/resources/ResourceManager.h"

namespace
{

using support::complaints;

bool hasTexture(const TextureEntry* entry)
{
    return entry && entry->texture;
}

// Names of the slots from first on that do not resolve to a drawable entry.
std::string unresolved(const EngineContext& ctx, int32_t first, int32_t count)
{
    std::string names;
    for (int32_t i = first; i < first + count; ++i)
        if (!hasTexture(ctx.uiSprites[i]))
            names += std::string(sprites::kNames[i]) + " ";
    return names;
}

// T is deduced from both arguments, so the value must have exactly the list's element type, as in
// 4u for a list of uint32_t.
template <typename T> bool contains(const xt::Array<T>& list, T value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

class Loader : public support::LoaderTest
{
};

TEST_F(Loader, InitLoadsTheResidentSetWithoutComplaint)
{
    start();
    EXPECT_TRUE(initResult);
    EXPECT_EQ(complaints(initLog), "");

    const EngineContext& c = ctx();
    // ASSERT rather than EXPECT, because the next check reads four floats through this pointer and
    // a null one has to end the test here.
    ASSERT_NE(c.clearColor, nullptr);
    EXPECT_EQ(std::vector<float>(c.clearColor, c.clearColor + 4),
              (std::vector<float>{0.5f, 1.0f, 0.0f, 1.0f}));
    ASSERT_NE(c.light, nullptr);
    EXPECT_EQ(c.light->kind, 3);
    EXPECT_EQ(c.light->position[2], 50.0f);
    EXPECT_EQ(c.light->direction[0], -1.0f);
    EXPECT_EQ(c.light->intensity, 0.0f);
    EXPECT_EQ(c.idleChannel, -1);
    EXPECT_EQ(c.throttleChannel, 0u);
    EXPECT_EQ(c.lightDirection[1], -0.990755f);
    EXPECT_EQ(c.defaultLightDirection[2], 0.128824f);

    ASSERT_EQ(c.noShadowNames.count, 14u);
    EXPECT_STREQ(c.noShadowNames.data[0].c_str(), "lee_");
    EXPECT_STREQ(c.noShadowNames.data[8].c_str(), "le_Tavern-Hat");
    EXPECT_STREQ(c.noShadowNames.data[13].c_str(), "Glow");

    // A zero handle stands for a sound that did not load, so a count of zeros is a count of
    // failures.
    EXPECT_EQ(std::count(std::begin(c.sfx), std::end(c.sfx), 0u), 0);
    EXPECT_EQ(std::count(std::begin(c.riderVoices), std::end(c.riderVoices), 0u), 0);
    // Init fills the first voice array only. The 25 zeros show that the second one stays empty
    // until a rider who uses it is loaded.
    EXPECT_EQ(std::count(std::begin(c.secondVoices), std::end(c.secondVoices), 0u), 25);
    // Every theme has a track of its own, the desert file four times.
    EXPECT_EQ(std::set<uint32_t>(std::begin(c.themeMusic), std::end(c.themeMusic)).size(), 6u);
    EXPECT_EQ(std::count(std::begin(c.themeMusic), std::end(c.themeMusic), 0u), 0);

    for (const RenderModel* m : c.mascotModels)
        EXPECT_GT(m->nodeCount(), 0);
    for (const PodScene* p : c.mascotPods)
        EXPECT_GT(p->numMeshNodes, 0u);
    for (const RenderModel* m : c.iconModels)
        EXPECT_GT(m->nodeCount(), 0);
    EXPECT_GT(c.bikeModel->nodeCount(), 0);
    EXPECT_GT(c.driverModel->nodeCount(), 0);

    // Two groups are read as one run of slots, which works only while the element slots directly
    // follow the UI slots. The result lists the names that failed, so a failure message shows
    // which sprites are missing.
    EXPECT_EQ(unresolved(c, sprites::kUiFirst, sprites::kUiCount + sprites::kElementsCount), "");
    EXPECT_EQ(c.leaderboardSprite, c.uiSprites[sprites::slot("Leaderboards-Background.tga")]);
    ASSERT_EQ(c.materialSprites.count, 5);
    ASSERT_EQ(c.signSprites.count, 25);
    for (const TextureEntry* e : c.materialSprites)
        EXPECT_TRUE(hasTexture(e));
    for (const TextureEntry* e : c.signSprites)
        EXPECT_TRUE(hasTexture(e));
    for (const char* atlas : {"20/ButtonsAndUIAtlas", "20/ButtonsAndUIAtlas2", "20/ButtonsAndUIAtlas3",
                              "20/ElementsAndSpritesAtlas", "20/ElementsAndSpritesAtlas2"})
        EXPECT_TRUE(assets::atlasLoaded(c, atlas)) << atlas;
    // The Low atlases must stay out at full resolution, or the same sprites would take up texture
    // memory twice.
    EXPECT_FALSE(assets::atlasLoaded(c, "20/ButtonsAndUIAtlas3Low"));
    EXPECT_FALSE(assets::atlasLoaded(c, "20/ElementsAndSpritesAtlasLow"));
}

TEST_F(Loader, LowResolutionTakesOneLowAtlasForTwo)
{
    start(true);
    EXPECT_EQ(complaints(initLog), "");
    const EngineContext& c = ctx();
    // The first UI atlas is loaded at both resolutions. ButtonsAndUIAtlas3Low stands in for UI
    // atlases 2 and 3, and ElementsAndSpritesAtlasLow for both element atlases, so three pages do
    // the work of five.
    EXPECT_TRUE(assets::atlasLoaded(c, "20/ButtonsAndUIAtlas"));
    EXPECT_TRUE(assets::atlasLoaded(c, "20/ButtonsAndUIAtlas3Low"));
    EXPECT_TRUE(assets::atlasLoaded(c, "20/ElementsAndSpritesAtlasLow"));
    for (const char* atlas : {"20/ButtonsAndUIAtlas2", "20/ButtonsAndUIAtlas3", "20/ElementsAndSpritesAtlas",
                              "20/ElementsAndSpritesAtlas2"})
        EXPECT_FALSE(assets::atlasLoaded(c, atlas)) << atlas;
    // The Low atlases hold every sprite of the pairs they replace.
    EXPECT_EQ(unresolved(c, sprites::kUiFirst, sprites::kUiCount + sprites::kElementsCount), "");

    // The flag selects the Low card atlas, and the unload gets the same value so that it drops the
    // atlas this call loaded.
    loadLevelCards(ctx(), true);
    EXPECT_EQ(unresolved(c, sprites::kCardsFirst, sprites::kCardsCount), "");
    EXPECT_TRUE(assets::atlasLoaded(c, "20/CardsAtlasLow"));
    EXPECT_FALSE(assets::atlasLoaded(c, "20/CardsAtlas"));
    unloadLevelCards(ctx(), true);
    EXPECT_FALSE(assets::atlasLoaded(c, "20/CardsAtlasLow"));
}

TEST_F(Loader, EveryRiderLoadsItsModelsPartsAndVoices)
{
    start();
    EngineContext& c = ctx();
    for (int32_t rider = 0; rider < kRiderCount; ++rider)
    {
        SCOPED_TRACE(rider);
        const std::string log = logOf(
            [&]
            {
                // The previous rider's models are unloaded before the next are loaded, and both
                // steps are in the captured log, so a complaint from either one fails the pass.
                unloadCharacterModels(c);
                loadCharacter(c, rider);
            });
        EXPECT_EQ(complaints(log), "");
        EXPECT_TRUE(assets::atlasLoaded(c, kRiders[rider].atlas));
        EXPECT_TRUE(assets::atlasLoaded(c, "20/BikeWheelAtlas"));

        // Part kinds run parallel to the pod's mesh nodes, one entry for each. The counts are
        // asserted because the lambda below indexes the kinds by node number and would read past
        // the end of a shorter list.
        ASSERT_EQ(c.bikePartKinds.count, int32_t(c.bikePod->numMeshNodes));
        ASSERT_EQ(c.driverPartKinds.count, int32_t(c.driverPod->numMeshNodes));
        EXPECT_EQ(c.bikeModel->nodeCount(), c.bikePartKinds.count);
        // Each drawable kind, 0 to 4 for the bike and 0 to 9 for the driver, must occur at least
        // once; several nodes may share a kind.
        for (int32_t part = 0; part < 5; ++part)
            EXPECT_TRUE(contains(c.bikePartKinds, part)) << "bike part " << part;
        for (int32_t part = 0; part < 10; ++part)
            EXPECT_TRUE(contains(c.driverPartKinds, part)) << "driver part " << part;
        // Shadow-caster nodes are there to cast, never to be drawn.
        auto hidden = [](const PodScene& pod, const xt::Array<int32_t>& kinds, int32_t none)
        {
            // The count is returned so that the caller can tell that the pod had casters at all.
            // Without it, a pod with none would pass the caster rule unchecked.
            int casters = 0;
            for (uint32_t n = 0; n < pod.numMeshNodes; ++n)
                if (pod.nodes[n].name.ends_with("_caster"))
                {
                    ++casters;
                    EXPECT_EQ(kinds[int32_t(n)], none) << pod.nodes[n].name;
                }
                else
                    EXPECT_NE(kinds[int32_t(n)], none) << pod.nodes[n].name;
            return casters;
        };
        // 7 and 10 are the kinds that mark a node as no part of the bike or the driver. They lie
        // outside the drawable ranges checked above.
        EXPECT_GT(hidden(*c.bikePod, c.bikePartKinds, 7), 0);
        EXPECT_GT(hidden(*c.driverPod, c.driverPartKinds, 10), 0);

        // Riders 2 and 4 speak from the second array, the other riders below 5 from the first, and
        // loading one set empties the other. So rider 1 leaves 0 zeros in the first and 25 in the
        // second, and rider 2 leaves 32 and 0. The loop must run upwards: rider 5 has no voice,
        // and its check relies on rider 4 having filled the second array just before.
        const bool second = rider == 2 || rider == 4;
        if (rider < 5)
        {
            EXPECT_EQ(std::count(std::begin(c.riderVoices), std::end(c.riderVoices), 0u), second ? 32 : 0);
            EXPECT_EQ(std::count(std::begin(c.secondVoices), std::end(c.secondVoices), 0u), second ? 0 : 25);
        }
        else
        {
            // The rider without a voice keeps the set of the rider before.
            EXPECT_EQ(std::count(std::begin(c.secondVoices), std::end(c.secondVoices), 0u), 0);
        }
    }
}

TEST_F(Loader, TheSameRiderTwiceKeepsOneVoiceSet)
{
    start();
    EngineContext& c = ctx();
    // The baseline is the voice set that init loaded. Riders 0 and 3 both use this same array, so
    // each load has to free the 32 handles it finds there before taking new ones. A load that
    // skipped the freeing would get other handles, and the sets would differ. Comparing sets
    // leaves the order of the handles open.
    const std::set<uint32_t> first(std::begin(c.riderVoices), std::end(c.riderVoices));
    loadCharacter(c, 0);
    loadCharacter(c, 3);
    const std::set<uint32_t> again(std::begin(c.riderVoices), std::end(c.riderVoices));
    // The slots were freed and taken again: the handles are the same ones.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again.size(), 32u); // every entry its own slot, shared files too
}

TEST_F(Loader, EveryThemeSceneLoadsItsLayersGroupsAndSilentMusic)
{
    start();
    EngineContext& c = ctx();
    // This is the most negative finite float. numeric_limits::min() would not do, as for floats it
    // is the smallest positive normal value.
    const float lowest = -std::numeric_limits<float>::max();
    for (int32_t theme = 0; theme < kThemeCount; ++theme)
    {
        SCOPED_TRACE(theme);
        // The remainder keeps the last argument within the rider table whatever the number of
        // themes.
        const std::string log = logOf([&] { loadLevelScene(c, theme, theme % kRiderCount); });
        EXPECT_EQ(complaints(log), "");
        EXPECT_TRUE(hasTexture(c.uiSprites[sprites::kThemeSky]));
        EXPECT_TRUE(assets::atlasLoaded(c, kThemes[theme].atlas));

        ASSERT_GT(c.themeModel->nodeCount(), 0);
        // Layers and widths have one entry for each node of the theme model. The loop below uses
        // one index for both lists and for the node names, so their counts must agree first.
        ASSERT_EQ(c.tileLayers.count, c.themeModel->nodeCount());
        ASSERT_EQ(c.tileWidths.count, c.themeModel->nodeCount());
        for (uint32_t layer = 0; layer < 6; ++layer)
            EXPECT_TRUE(contains(c.tileLayers, layer)) << "layer " << layer;
        for (int32_t i = 0; i < c.tileLayers.count; ++i)
        {
            // Layers 0 to 5 are real ones and need a positive width. A node with layer 6 belongs
            // to none of them and may have a width of 0, as the spacer in the hand-made scene
            // does.
            if (c.tileLayers.data[i] < 6)
            {
                EXPECT_GT(c.tileWidths.data[i], 0.0f) << c.themeModel->nodeNames.data[i].c_str();
            }
        }
        EXPECT_TRUE(std::isfinite(c.edgeDepth));

        // Two different sizes meet here: elementGroups has an entry for each node, while
        // groupWidths has one for each of the six groups.
        ASSERT_EQ(c.elementGroups.count, c.elementsModel->nodeCount());
        ASSERT_EQ(c.groupWidths.count, 6);
        EXPECT_TRUE(std::isfinite(c.podCenter));
        for (uint32_t g = 0; g < 6; ++g)
        {
            if (contains(c.elementGroups, g))
            {
                EXPECT_GT(c.groupWidths.data[g], 0.0f) << "group " << g;
            }
            else
            {
                // A group with no nodes keeps its starting maximum. Its width, maximum less
                // minimum, then overflows to minus infinity, so code that uses the widths has to
                // expect that value for an unused group.
                EXPECT_EQ(c.groupMaxX.data[g], lowest);
                EXPECT_EQ(c.groupWidths.data[g], -std::numeric_limits<float>::infinity());
            }
        }
        // Themes with decorations in front have G5 at least.
        EXPECT_TRUE(contains(c.elementGroups, 4u));

        const SoundSystem::MusicInfo music = c.sound->musicInfo();
        // Loading the scene selects the theme's track but leaves its gain at 0, so whoever starts
        // the level has to raise the volume.
        EXPECT_EQ(music.currentTrack, c.themeMusic[theme]);
        EXPECT_EQ(music.gain, 0.0f);

        const std::string unloadLog = logOf([&] { unloadLevelScene(c, theme); });
        EXPECT_EQ(complaints(unloadLog), "");
        EXPECT_FALSE(assets::atlasLoaded(c, kThemes[theme].atlas));
        EXPECT_FALSE(hasTexture(c.uiSprites[sprites::kThemeSky]));
        // Unloading empties the model objects without removing them, so the pointers in the block
        // stay usable and report 0 nodes.
        EXPECT_EQ(c.themeModel->nodeCount(), 0);
        EXPECT_EQ(c.elementsModel->nodeCount(), 0);
        // Run after each unload, because an entry that still pointed at a freed page would be
        // drawn through a dangling pointer.
        EXPECT_TRUE(support::everyEntryOnALivePage(resources()));
        EXPECT_FALSE(c.sound->musicInfo().streamPlaying);
    }
}

// A node of one triangle (or of one point, with no triangle) at a translation.
void addNode(PodScene& scene, const std::string& name, std::vector<float> positions, std::vector<float> at)
{
    PodMeshData mesh;
    mesh.positions = std::move(positions);
    // Nine floats are three corners, enough for one triangle. A single point has three floats and
    // keeps an empty index list.
    if (mesh.positions.size() >= 9)
        mesh.indices = {0, 1, 2};
    // The mesh goes in first because the node refers to it by the index that podAddMesh returns.
    const uint32_t node = podAddNode(scene, name, int32_t(podAddMesh(scene, mesh, true)), -1);
    scene.nodes[node].position = std::move(at);
}

// Hand-made scene and elements in place of the first theme's: widths are
// the meshes' own, depths add the node's z, group spans the node's x.
TEST_F(Loader, ThemeMeasuresComeFromTheMeshesAndTheirNodes)
{
    // Both files are left out so that no links to them exist. Writing through a link would
    // overwrite the file in the built bundle.
    const support::BundleWithout bundle({"level_base_greenhills.pod", "level_elements_greenhills.pod"});
    PodScene scene;
    // Its x runs from 0 to 300, so the width is 300 and the node's own x of 7 plays no part. The
    // edge depth is the mesh z of 4 plus the node z of 6, which gives 10.
    addNode(scene, "TrackTile-edge", {0, 0, 4, 300, 0, 4, 300, 50, 4}, {7, 0, 6});
    // x runs from -100 to 150, a width of 250. The third corner at x 0 lies inside and changes
    // nothing.
    addNode(scene, "BackgroundTile-2nd", {-100, 0, 0, 150, 20, 0, 0, 80, 0}, {0, 0, 0});
    // A single point has no extent, so its width is 0, and its name puts it in layer 6, outside
    // the real layers.
    addNode(scene, "Scene-Spacer", {5, 5, 5}, {0, 0, 0});
    podWriteFile(scene, bundle.root() + "level_base_greenhills.pod");
    PodScene elements;
    // The mesh z of -3 plus the node z of 2 gives the podCenter of -1. This node is in group 5,
    // with a width of 10.
    addNode(elements, "edge", {0, 0, -3, 10, 0, -3, 0, 10, -3}, {0, 0, 2});
    // Group bounds include the node's x. This bush spans 80 to 130 and the next one 500 to 510, so
    // their group runs from 80 to 510 and is 430 wide, with the gap between them counted in.
    addNode(elements, "G1_bush_a", {-20, 0, 0, 30, 0, 0, 0, 40, 0}, {100, 0, 0});
    addNode(elements, "G1_bush_b", {0, 0, 0, 10, 0, 0, 0, 10, 0}, {500, 0, 0});
    // Spans -50 to -10, so the group starts at -50 and is 40 wide. The number in the name counts
    // from 1 and the stored group from 0, so G4 is group 3.
    addNode(elements, "G4_rock", {0, 0, 0, 40, 0, 0, 0, 30, 0}, {-50, 0, 0});
    podWriteFile(elements, bundle.root() + "level_elements_greenhills.pod");

    start(false, bundle.root());
    EngineContext& c = ctx();
    const std::string log = logOf([&] { loadLevelScene(c, 0, 1); });
    EXPECT_EQ(complaints(log), "");

    ASSERT_EQ(c.tileLayers.count, 3);
    EXPECT_EQ(std::vector<uint32_t>(c.tileLayers.begin(), c.tileLayers.end()),
              (std::vector<uint32_t>{1, 3, 6}));
    EXPECT_EQ(std::vector<float>(c.tileWidths.begin(), c.tileWidths.end()),
              (std::vector<float>{300, 250, 0}));
    EXPECT_EQ(c.edgeDepth, 10.0f);

    EXPECT_EQ(std::vector<uint32_t>(c.elementGroups.begin(), c.elementGroups.end()),
              (std::vector<uint32_t>{5, 0, 0, 3}));
    EXPECT_EQ(c.podCenter, -1.0f);
    EXPECT_EQ(c.groupMinX.data[0], 80.0f);
    EXPECT_EQ(c.groupMaxX.data[0], 510.0f);
    EXPECT_EQ(c.groupWidths.data[0], 430.0f);
    EXPECT_EQ(c.groupWidths.data[3], 40.0f);
    EXPECT_EQ(c.groupMinX.data[3], -50.0f);
    EXPECT_EQ(c.groupWidths.data[5], 10.0f);
    // No element was given to these groups, so they keep the width of an empty group.
    for (int32_t g : {1, 2, 4})
        EXPECT_EQ(c.groupWidths.data[g], -std::numeric_limits<float>::infinity()) << g;
}

TEST_F(Loader, ThemeOutOfRangeLoadsNothingAndItsUnloadOnlyStopsTheMusic)
{
    start();
    EngineContext& c = ctx();
    // A valid theme is loaded first so that there is something for the refused load to disturb.
    // Its node count, edge depth and sky are noted for comparison.
    loadLevelScene(c, 2, 1);
    c.sound->setMusicVolume(0.5f);
    const int32_t nodes = c.themeModel->nodeCount();
    const float edge = c.edgeDepth;
    const TextureEntry* sky = c.uiSprites[sprites::kThemeSky];

    const std::string log = logOf([&] { loadLevelScene(c, 6, 0); });
    // A theme out of range is refused silently: the log has to be wholly empty, not just free of
    // complaints.
    EXPECT_EQ(log, "");
    EXPECT_EQ(c.themeModel->nodeCount(), nodes);
    EXPECT_EQ(c.edgeDepth, edge);
    EXPECT_EQ(c.uiSprites[sprites::kThemeSky], sky);
    EXPECT_EQ(c.sound->musicInfo().currentTrack, c.themeMusic[2]);

    unloadLevelScene(c, 6);
    // The unload stops the music whatever the theme number, but it frees models and pages only for
    // a valid one, so theme 2 stays whole.
    EXPECT_FALSE(c.sound->musicInfo().queueRunning);
    EXPECT_EQ(c.themeModel->nodeCount(), nodes);
    EXPECT_TRUE(assets::atlasLoaded(c, kThemes[2].atlas));
}

TEST_F(Loader, ScreenSetsLoadAndLeaveNoEntryOnAFreedPage)
{
    start();
    EngineContext& c = ctx();
    xt::ResourceManager& rm = resources();

    std::string log = logOf([&] { loadMainMenuScene(c, false); });
    EXPECT_EQ(complaints(log), "");
    EXPECT_GT(c.menuModel->nodeCount(), 0);
    unloadMainMenuScene(c, false);
    // As with the theme models, the menu model stays in place and is only emptied.
    EXPECT_EQ(c.menuModel->nodeCount(), 0);
    EXPECT_FALSE(assets::atlasLoaded(c, "20/MainMenuSceneAtlas"));
    EXPECT_FALSE(assets::atlasLoaded(c, "20/MainMenuCharactersAndBikesAtlas"));
    // The rider's wheels still draw from their page.
    EXPECT_TRUE(assets::atlasLoaded(c, "20/BikeWheelAtlas"));
    EXPECT_TRUE(hasTexture(rm.findTexture("Bike-Wheel.png")));
    EXPECT_TRUE(support::everyEntryOnALivePage(rm));

    log = logOf(
        [&]
        {
            loadLevelCards(c, false);
            loadTutorialScreens(c);
        });
    EXPECT_EQ(complaints(log), "");
    EXPECT_EQ(unresolved(c, sprites::kCardsFirst, sprites::kCardsCount + sprites::kTutorialCount), "");
    unloadLevelCards(c, false);
    unloadTutorialScreens(c);
    // This runs from the first card slot to the last tutorial slot in one go, so the two groups
    // must be neighbours in the slot table.
    for (int32_t i = sprites::kCardsFirst; i < sprites::kTutorialFirst + sprites::kTutorialCount; ++i)
    {
        // After an unload the slots go back to the manager's shared default entry, and the sprite
        // names are gone from its map as well. Both matter: a stale slot or a stale map entry
        // would lead to a freed page.
        EXPECT_EQ(c.uiSprites[i], xt::ResourceManager::defaultEntry()) << sprites::kNames[i];
        EXPECT_EQ(rm.textures.find(xt::String(sprites::kNames[i]).c_str()), nullptr);
    }
    for (const char* atlas : {"20/CardsAtlas", "20/CardsAtlas2", "20/TutorialAtlas"})
        EXPECT_FALSE(assets::atlasLoaded(c, atlas)) << atlas;
    EXPECT_TRUE(support::everyEntryOnALivePage(rm));
}

TEST_F(Loader, ASpriteWhoseAtlasIsNotLoadedYetIsNotMissing)
{
    start();
    xt::ResourceManager& rm = resources();
    // The title screen looks its banner up before the menu scene is loaded.
    const TextureEntry* banner = nullptr;
    // The name is known although its page is not loaded, so the look-up logs nothing and gives a
    // result without a texture. Callers have to check for that and ask again later.
    EXPECT_EQ(logOf([&] { banner = rm.findTexture("Menu-ChooseRider.png"); }), "");
    EXPECT_FALSE(hasTexture(banner));
    // A name no atlas of the bundle holds is reported.
    EXPECT_EQ(logOf([&] { rm.findTexture("Menu-ChooseRiders.png"); }),
              "WARNING: Texture not found: Menu-ChooseRiders.png\n");
    // Once the scene is loaded the same look-up finds the banner.
    EXPECT_EQ(complaints(logOf([&] { loadMainMenuScene(ctx(), false); })), "");
    EXPECT_TRUE(hasTexture(rm.findTexture("Menu-ChooseRider.png")));
}

TEST_F(Loader, EditorVisitsDoNotPileUpPages)
{
    start();
    EngineContext& c = ctx();
    loadLevelEditorAssets(c);
    EXPECT_EQ(unresolved(c, sprites::kEditorFirst, sprites::kEditorCount), "");
    // The baseline is taken with the editor's pages loaded once. Each visit then loads over what
    // is there and unloads again, so a single page leaked on each visit would raise the count by
    // 10.
    const int live = support::liveTextureCount();
    for (int visit = 0; visit < 10; ++visit)
    {
        loadLevelEditorAssets(c);
        unloadLevelEditorAssets(c);
    }
    EXPECT_EQ(support::liveTextureCount(), live);
    // The editor sprites still resolve after the last unload, so that unload must not leave their
    // slots without a texture.
    EXPECT_EQ(unresolved(c, sprites::kEditorFirst, sprites::kEditorCount), "");
}

TEST_F(Loader, PropMarkerAndDebrisModelsFillTheirSlots)
{
    start();
    Zandrel& loader = *Zandrel::instance();
    EngineContext& c = ctx();
    std::string log = logOf(
        [&]
        {
            // Three kinds of slot are filled here: object type 40, the markers in object slots 7
            // and 8 through loadStartFinish, and debris slot 5.
            loader.addLeObject(40, "Constant/le_box_10.pod");
            loader.loadStartFinish();
            loader.addParticleObject(5, "Constant/le_ice_piece_03.pod");
        });
    EXPECT_EQ(complaints(log), "");
    EXPECT_GT(c.objectModels[40]->nodeCount(), 0);
    EXPECT_GT(c.objectPods[40]->numMeshNodes, 0u);
    EXPECT_GT(c.objectModels[7]->nodeCount(), 0);
    EXPECT_GT(c.objectModels[8]->nodeCount(), 0);
    EXPECT_GT(c.debrisModels[5]->nodeCount(), 0);

    // Loading a type again refills its slot; a type outside the table is refused.
    const int32_t nodes = c.objectModels[40]->nodeCount();
    loader.addLeObject(40, "Constant/le_box_10.pod");
    // The same count means the slot's model was replaced. Had the nodes been appended, it would
    // have doubled.
    EXPECT_EQ(c.objectModels[40]->nodeCount(), nodes);
    log = logOf([&] { loader.addLeObject(200, "Constant/le_box_10.pod"); });
    EXPECT_NE(log.find("[ERROR] addLeObject"), std::string::npos);
    // A missing file is handled differently from a bad type: the log names the path, and slot 41
    // still holds a model, with 0 nodes.
    log = logOf([&] { loader.addLeObject(41, "Constant/no_such_prop.pod"); });
    EXPECT_NE(log.find("Constant/no_such_prop.pod"), std::string::npos);
    EXPECT_EQ(c.objectModels[41]->nodeCount(), 0);
}

// The second frame's registration as the frame driver runs it: every
// catalogue row's model, the markers and the debris pieces.
TEST_F(Loader, EveryCatalogueAndDebrisModelLoadsWithoutComplaint)
{
    start();
    // GameData is a single instance shared by every test in the process, so it is reset before and
    // after to keep registrations from crossing over.
    GameData::resetForTests();
    Zandrel& loader = *Zandrel::instance();
    PropModelLoaders loaders;
    // Hands back a new element without reading a pod, so the models checked below come from the
    // loader calls alone.
    loaders.loadPodToElement = [](const std::string&) { return myElement(); };
    // The lambda holds the loader by reference, so the loaders must not be used once that loader
    // is deleted.
    loaders.addLeObject = [&](int32_t type, const std::string& path)
    { loader.addLeObject(type, path.c_str()); };
    loaders.loadStartFinish = [&] { loader.loadStartFinish(); };
    const char* const debris[] = {"le_pumpkin_piece_01.pod", "le_pumpkin_piece_02.pod",
                                  "le_pumpkin_piece_03.pod", "le_ice_piece_01.pod",
                                  "le_ice_piece_02.pod",     "le_ice_piece_03.pod"};
    const std::string log = logOf(
        [&]
        {
            registerLeObjects(GameData::instance(), loaders);
            for (int32_t i = 0; i < 6; ++i)
                loader.addParticleObject(i, (std::string("Constant/") + debris[i]).c_str());
        });
    EXPECT_EQ(complaints(log), "");
    const EngineContext& c = ctx();
    // Walks the catalogue itself, so a new row is checked without a change here. The row's type is
    // the index into both the model and the pod table.
    for (const PropCatalogueRow& row : propCatalogueRows())
    {
        EXPECT_GT(c.objectModels[row.type]->nodeCount(), 0) << row.type;
        EXPECT_GT(c.objectPods[row.type]->numMeshNodes, 0u) << row.type;
    }
    for (int32_t type : {7, 8})
        EXPECT_GT(c.objectModels[type]->nodeCount(), 0) << type;
    for (const RenderModel* m : c.debrisModels)
        EXPECT_GT(m->nodeCount(), 0);
    GameData::resetForTests();
}

// One case of a bundle with a gap. The file is named relative to the bundle root with forward
// slashes, as BundleWithout compares it, while the logged text need only be part of the log.
struct MissingFile
{
    const char* file;
    const char* logged;    // what the log must name
    const char* twin = ""; // an atlas page's other form, gone with it
};

// WithParamInterface adds just the parameter, because the fixture already derives from
// testing::Test, and TestWithParam would bring in that base a second time.
class LoaderWithoutAFile : public support::LoaderTest, public testing::WithParamInterface<MissingFile>
{
};

TEST_P(LoaderWithoutAFile, LogsTheFileAndGoesOn)
{
    const support::BundleWithout bundle({GetParam().file, GetParam().twin});
    start(false, bundle.root());
    // One absent file must not make init fail: the gap is logged and loading goes on.
    EXPECT_TRUE(initResult);
    EXPECT_NE(initLog.find(GetParam().logged), std::string::npos) << initLog;
    // The rest of the resident set is there.
    const EngineContext& c = ctx();
    // A lower bound rather than an exact count, because one of the cases leaves out a sound effect
    // and so may leave its handle at zero.
    EXPECT_GE(std::count_if(std::begin(c.sfx), std::end(c.sfx), [](uint32_t h) { return h != 0; }), 73);
    EXPECT_GT(c.iconModels[5]->nodeCount(), 0);
    EXPECT_EQ(c.noShadowNames.count, 14u);
}

// One case for each kind of resource: a model, a sound effect, an atlas page in both of its forms,
// and a music track.
INSTANTIATE_TEST_SUITE_P(
    Files, LoaderWithoutAFile,
    testing::Values(MissingFile{"kostrel.pod", "kostrel.pod"},
                    MissingFile{"sfx/coin_pickup.caf", "coin_pickup.caf"},
                    MissingFile{"20/ElementsAndSpritesAtlas2.png", "20/ElementsAndSpritesAtlas2",
                                "20/ElementsAndSpritesAtlas2.pvr"},
                    MissingFile{"mus/Cold_Mountains_atmo_loop.mp3", "Cold_Mountains_atmo_loop.mp3"}));

TEST_F(Loader, TeardownFreesTheBlockAndEveryTexture)
{
    // Counted after SetUp but before start(), so a texture that belongs to the context or the
    // device is in the baseline and not taken for a leak.
    const int before = support::liveTextureCount();
    start();
    EngineContext& c = ctx();
    // A level and the menu are left loaded on purpose, so the teardown has to free their pages as
    // well as the resident ones.
    loadLevelScene(c, 0, 2);
    loadMainMenuScene(c, false);
    EXPECT_GT(support::liveTextureCount(), before);
    // Dangles once stop() has run. The next loader may be given the same address, so comparing the
    // two pointers would prove nothing.
    Zandrel* first = Zandrel::instance();
    stop();
    // Deleting the loader also ends the engine block, so the reference c above must not be used
    // from here on.
    EXPECT_EQ(EngineContext::instance(), nullptr);
    EXPECT_EQ(support::liveTextureCount(), before);
    // A later start builds a loader of its own.
    Zandrel* second = Zandrel::instance();
    EXPECT_NE(second, nullptr);
    (void)first;
    // This loader was made without start(), so the stop() in TearDown returns early and would
    // leave it alive.
    delete second;
}

} // namespace
