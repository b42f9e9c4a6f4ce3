/*
 * Loads and unloads the rider set and the theme scene, and turns mesh-node names into small
 * numbers by searching them for known substrings. loadLevelScene is the longest path: it stops the
 * music, replaces the rider set, loads the theme atlas ahead of the sky and models that use it,
 * fills the tile and group lists, and starts the theme's music silently. The class lists hold one
 * number per mesh node in node order, so index i means the same node in the POD scene and in its
 * list. The name tables end in "none", whose index doubles as the answer for an unmatched name.
 */
#include "assets/SceneLoader.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "assets/AssetLoads.h"
#include "assets/SpriteSlots.h"
#include "audio/SoundCues.h"
#include "audio/SoundSystem.h"
#include "render/ModelImport.h"
#include "state/EngineContext.h"
#include "state/FixedString.h"
#include "xt/base/Log.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/ResourceManager.h"

// The row is the rider number. Row 1 also supplies the models for a rider number outside the
// table, so moving it changes that fallback.
const RiderFiles kRiders[kRiderCount] = {
    {"driver_youngorvald.pod", "bike_american.pod", "20/YoungOrvaldAndBikeAtlas"},
    {"driver_orvald.pod", "bike_red.pod", "20/ZandrelAndBikeAtlas"},
    {"driver_raruvur.pod", "bike_yellow.pod", "20/RaruvurAndBikeAtlas"},
    {"driver_raved.pod", "bike_white.pod", "20/RavedAndBikeAtlas"},
    {"driver_vuvedavi.pod", "bike_black.pod", "20/VuvedaviAndBikeAtlas"},
    {"driver_zuzuvu.pod", "bike_cool.pod", "20/ZuZuvuAndBikeAtlas"},
};

// The row is the theme number, which also indexes ctx.themeMusic; the editor's six theme icons in
// the slot table follow the same order.
const ThemeFiles kThemes[kThemeCount] = {
    {"20/ThemeGreenHillsAtlas", "Theme-GreenHills-Sky.png", "level_base_greenhills.pod",
     "level_elements_greenhills.pod"},
    {"20/ThemeColdMountainsAtlas", "ColdMountains-Sky.png", "level_base_coldmountains.pod",
     "level_elements_coldmountains.pod"},
    {"20/ThemeDesertAtlas", "Desert-Sky.png", "level_base_desert.pod", "level_elements_desert.pod"},
    {"20/ThemeBlueNightAtlas", "BlueNight-Sky.png", "level_base_bluenight.pod",
     "level_elements_bluenight.pod"},
    {"20/ThemeHardRocksAtlas", "HardRocks-Sky.png", "level_base_hardrocks.pod",
     "level_elements_hardrocks.pod"},
    {"20/ThemeMoonAtlas", "Moon-Sky.png", "level_base_moon.pod", "level_elements_moon.pod"},
};

namespace
{

// Shared by the whole set: loadCharacter loads it for any rider, and the main menu asks for it
// too.
const char* const kWheelAtlas = "20/BikeWheelAtlas";
// Released together by unloadCharacterModels, whichever rider loaded one.
const char* const kRiderAtlases[] = {"20/ZandrelAndBikeAtlas",     "20/RavedAndBikeAtlas",
                                     "20/RaruvurAndBikeAtlas",     "20/VuvedaviAndBikeAtlas",
                                     "20/YoungOrvaldAndBikeAtlas", "20/ZuZuvuAndBikeAtlas"};

// The position is the part number stored in ctx.bikePartKinds and also the search priority, so a
// name that contains a shorter one must stand after it.
const char* const kBikeParts[] = {
    "bike_body",      "bike_front_wheel",        "bike_back_wheel",        "bike_susp_front",
    "bike_susp_back", "bike_front_wheel_spikes", "bike_back_wheel_spikes", "none"};
const char* const kDriverParts[] = {"driver_body",
                                    "driver_head",
                                    "driver_arm_right_s1",
                                    "driver_arm_right_s2",
                                    "driver_arm_left_s1",
                                    "driver_arm_left_s2",
                                    "driver_leg_right_s1",
                                    "driver_leg_right_s2",
                                    "driver_leg_left_s1",
                                    "driver_leg_left_s2",
                                    "none"};
// No entry contains another, so here the order sets the layer numbers without deciding between
// matches.
const char* const kTileLayers[] = {
    "ForegroundTile-1st", "TrackTile", "BackgroundTile-1st", "BackgroundTile-2nd", "BackgroundTile-3rd",
    "BackgroundTile-4th", "none"};
// These match anywhere in a node name: "tree_G3_01" gives 2, and a name holding both "G1" and "G4"
// gives 3, as the later entry is tried first.
const char* const kElementGroups[] = {"G1", "G2", "G3", "G4", "G5", "none"};

// N comes from the table itself, so the fallback index follows when entries are added before
// "none". That last entry is searched for like the others, and first: a name containing "none"
// gets N - 1 even if it also holds a part name.
template <size_t N> int32_t classify(const char* name, const char* const (&table)[N])
{
    FixedString<128> copy;
    copy.assign(name);
    // For "bike_back_wheel_spikes_01" entry 7 fails and entry 6 matches, so 6 is returned before
    // entry 2, "bike_back_wheel", is tried.
    for (size_t i = N; i-- > 0;)
        if (std::strstr(copy.c_str(), table[i]))
            return int32_t(i);
    return int32_t(N - 1);
}

// The xyz positions of a node's mesh (none for a node without one).
std::vector<float> meshPositions(const PodScene& scene, uint32_t node)
{
    std::vector<float> xyz;
    // For a mesh node nIdx is the index of its mesh; a negative or too large one ends in an empty
    // list, which the callers take as no vertices.
    const int32_t m = scene.nodes[node].nIdx;
    if (m < 0 || size_t(m) >= scene.meshes.size())
        return xyz;
    const SPODMesh& mesh = scene.meshes[size_t(m)];
    const CPODData& stream = mesh.sVertex;
    if (stream.n == 0)
        return xyz;
    // Zero-filled, so a stream with fewer than three components leaves the rest at 0: two
    // components give x, y, 0.
    xyz.resize(size_t(mesh.nNumVertex) * 3, 0.0f);
    for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
    {
        const uint8_t* p = podVertexElement(mesh, stream, v);
        for (uint32_t c = 0; c < 3 && c < stream.n; ++c)
            xyz[size_t(v) * 3 + c] = podComponent(stream.eType, p, c);
    }
    return xyz;
}

// Case-sensitive and matched anywhere in the name, so "edge_left" counts and "Edge_left" does not.
bool isEdge(const PodScene& scene, uint32_t node)
{
    return scene.nodes[node].name.find("edge") != std::string::npos;
}

// The first vertex's z plus the node's world z translation; false for a node
// without vertices.
bool edgeDepthOf(const PodScene& scene, uint32_t node, const std::vector<float>& xyz, float* out)
{
    // *out is left untouched here, so a node without vertices keeps the depth found earlier.
    // Otherwise only translation is applied, not rotation or scale: a first vertex at z 2 in a
    // node moved to z -5 gives -3.
    if (xyz.empty())
        return false;
    *out = xyz[2] + scene.worldMatrix(node)[14];
    return true;
}

// Sets the length but writes no element, so the caller must fill all count of them before anyone
// reads the list.
template <typename T> void resizeList(xt::Array<T>& list, uint32_t count)
{
    list.reserve(int32_t(count));
    list.count = int32_t(count);
}

template <typename T, size_t N>
void classifyNodes(const PodScene& scene, xt::Array<T>& out, const char* const (&table)[N])
{
    // Mesh nodes come first in a POD's node array, so i can index scene.nodes directly. A failed
    // read leaves an empty scene and therefore an empty list.
    resizeList(out, scene.numMeshNodes);
    for (uint32_t i = 0; i < scene.numMeshNodes; ++i)
        out.data[i] = T(classify(scene.nodes[i].name.c_str(), table));
}

// A rider or bike node named "<part>_caster" is that part's shadow caster:
// the race casts from it and never draws it.
void hideCasterNodes(const PodScene& scene, xt::Array<int32_t>& kinds, int32_t none)
{
    // Must run after classifyNodes: "bike_body_caster" contains "bike_body" and is first given 0,
    // which is then replaced by none. In the other order the classification would overwrite the
    // hiding.
    const std::string suffix = "_caster";
    for (uint32_t i = 0; i < scene.numMeshNodes && int32_t(i) < kinds.count; ++i)
    {
        // The length test comes first because the unsigned subtraction would wrap for a shorter
        // name. "bike_body_caster" has 16 characters and the suffix 7, so the comparison starts at
        // 9.
        const std::string& name = scene.nodes[i].name;
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            kinds.data[i] = none;
    }
}

// One read fills both: the POD keeps the node names for classifying, the model is what gets drawn.
// A failure is only logged, and the caller goes on with both empty.
void loadRiderPart(EngineContext& ctx, const char* file, PodScene& pod, RenderModel& model, const char* part)
{
    xt::logPrintf("[DEBUG] Loading %s file.\n", part);
    if (!assets::loadScene(ctx, file, pod, &model))
        xt::logPrintf("[ERROR] Error loading %s file %s\n", part, file);
}

// A theme POD into its model, classified, with its textures made sure of.
template <typename T, size_t N>
void readThemePod(EngineContext& ctx, const char* file, PodScene& scene, RenderModel* model, const char* what,
                  xt::Array<T>& classes, const char* const (&table)[N])
{
    if (assets::loadScene(ctx, file, scene, model))
        xt::logPrintf("[DEBUG] Loading %s file\n", what);
    else
        xt::logPrintf("[ERROR] Error loading %s file %s\n", what, file);
    // Done after a failed read as well, so the list shrinks to the empty scene instead of keeping
    // the previous theme's numbers.
    classifyNodes(scene, classes, table);
    // Theme materials are looked up with ".psd" turned into ".png"; unloadLevelScene must pass the
    // same true to remove the same names.
    assets::ensureSceneTextures(ctx, scene, true);
}

void loadSceneLayers(EngineContext& ctx, const ThemeFiles& files)
{
    // Local to this call: what outlasts it is the model, the lists and the edge depth, which is
    // why unloading reads the file again for its texture names.
    PodScene scene;
    readThemePod(ctx, files.scene, scene, ctx.themeModel, "scene", ctx.tileLayers, kTileLayers);
    const uint32_t n = scene.numMeshNodes;
    resizeList(ctx.tileWidths, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const std::vector<float> xyz = meshPositions(scene, i);
        // With several edge nodes the last one that has vertices sets the depth; with none, the
        // earlier value stays.
        if (isEdge(scene, i))
            edgeDepthOf(scene, i, xyz, &ctx.edgeDepth);
        float width = 0, height = 0, minX = 0, maxX = 0;
        // A node without a mesh passes a count of 0 and gets width 0, so the list still has an
        // entry for it.
        computeMeshExtents(xyz.data(), int32_t(xyz.size() / 3), &width, &height, &minX, &maxX);
        // Measured in the mesh's own coordinates, without the node's scale: x from -4 to 6 gives
        // 10.
        ctx.tileWidths.data[i] = width;
    }
}

void loadElementGroups(EngineContext& ctx, const ThemeFiles& files)
{
    PodScene scene;
    readThemePod(ctx, files.elements, scene, ctx.elementsModel, "scene elements", ctx.elementGroups,
                 kElementGroups);
    const uint32_t n = scene.numMeshNodes;

    // Must equal the number of entries in kElementGroups, "none" included, because the numbers in
    // ctx.elementGroups index these three lists.
    constexpr uint32_t kGroups = 6;
    resizeList(ctx.groupMinX, kGroups);
    resizeList(ctx.groupMaxX, kGroups);
    resizeList(ctx.groupWidths, kGroups);
    // The starts are the wrong way round on purpose, so the first node of a group replaces both.
    for (uint32_t g = 0; g < kGroups; ++g)
    {
        ctx.groupMinX.data[g] = FLT_MAX;
        ctx.groupMaxX.data[g] = -FLT_MAX;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        const std::vector<float> xyz = meshPositions(scene, i);
        if (isEdge(scene, i) && edgeDepthOf(scene, i, xyz, &ctx.podCenter))
            xt::logPrintf("[INFO] Pod center is %f\n", double(ctx.podCenter));
        float width = 0, height = 0, minX = 0, maxX = 0;
        computeMeshExtents(xyz.data(), int32_t(xyz.size() / 3), &width, &height, &minX, &maxX);
        // The x translation of the node's world matrix places its span in the scene. A node at 10
        // spanning -2 to 3 covers 8 to 13; another of the same group at 20 spanning -1 to 1 covers
        // 19 to 21, and the group becomes 8 to 21, width 13. A node without vertices has a span of
        // 0 to 0 and still widens its group to reach its own position.
        const float tx = scene.worldMatrix(i)[12];
        const uint32_t g = ctx.elementGroups.data[i];
        if (tx + minX < ctx.groupMinX.data[g])
            ctx.groupMinX.data[g] = tx + minX;
        if (tx + maxX > ctx.groupMaxX.data[g])
            ctx.groupMaxX.data[g] = tx + maxX;
    }
    for (uint32_t g = 0; g < kGroups; ++g)
    {
        // An empty group's width overflows to minus infinity, as its start
        // values say.
        ctx.groupWidths.data[g] = ctx.groupMaxX.data[g] - ctx.groupMinX.data[g];
        xt::logPrintf("width for %d: %f\n", int(g), double(ctx.groupWidths.data[g]));
    }
}

} // namespace

// This and the next three bind classify to one table each, so a caller elsewhere gets the same
// numbers as the lists filled here.
int32_t bikePartOfNode(const char* name)
{
    return classify(name, kBikeParts);
}

int32_t driverPartOfNode(const char* name)
{
    return classify(name, kDriverParts);
}

int32_t tileLayerOfNode(const char* name)
{
    return classify(name, kTileLayers);
}

int32_t elementGroupOfNode(const char* name)
{
    return classify(name, kElementGroups);
}

void computeMeshExtents(const float* positions, int32_t count, float* outWidth, float* outHeight,
                        float* outMinX, float* outMaxX)
{
    // Leaves before positions is read when count is 0, where the pointer may be null, as for an
    // empty vector.
    if (count < 2)
    {
        *outMinX = *outMaxX = count == 1 ? positions[0] : 0.0f;
        *outWidth = *outHeight = 0.0f;
        return;
    }
    // Starting from the first vertex rather than from 0 keeps a mesh that lies wholly to one side
    // of the origin from being measured out to it: x values 5 and 8 give width 3, not 8.
    float minX = positions[0], maxX = positions[0], minY = positions[1], maxY = positions[1];
    for (int32_t i = 1; i < count; ++i)
    {
        const float x = positions[i * 3], y = positions[i * 3 + 1];
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
    }
    *outMinX = minX;
    *outMaxX = maxX;
    *outWidth = std::fabs(maxX - minX);
    *outHeight = std::fabs(maxY - minY);
}

void loadCharacter(EngineContext& ctx, int32_t rider)
{
    loadVoiceSet(ctx, rider);
    const bool known = rider >= 0 && rider < kRiderCount;
    // The range is tested before the table is indexed; rider 9 gets the files of row 1, though its
    // atlas is not loaded below.
    const RiderFiles& files = known ? kRiders[rider] : kRiders[1];
    assets::loadAtlas(ctx, kWheelAtlas);
    if (known)
        assets::loadAtlas(ctx, files.atlas);

    // The atlases are loaded above so that their entries are registered by the time
    // ensureSceneTextures asks for the material textures.
    loadRiderPart(ctx, files.bike, *ctx.bikePod, *ctx.bikeModel, "bike");
    classifyNodes(*ctx.bikePod, ctx.bikePartKinds, kBikeParts);
    // The last index, 7 here and 10 for the driver, is the same value classify gives an unmatched
    // node.
    hideCasterNodes(*ctx.bikePod, ctx.bikePartKinds, int32_t(std::size(kBikeParts) - 1));
    assets::ensureSceneTextures(ctx, *ctx.bikePod);

    loadRiderPart(ctx, files.driver, *ctx.driverPod, *ctx.driverModel, "driver");
    classifyNodes(*ctx.driverPod, ctx.driverPartKinds, kDriverParts);
    hideCasterNodes(*ctx.driverPod, ctx.driverPartKinds, int32_t(std::size(kDriverParts) - 1));
    assets::ensureSceneTextures(ctx, *ctx.driverPod);
}

void unloadCharacterModels(EngineContext& ctx)
{
    // The four pointers are used without a null test, relying on createEngineContext having put an
    // object in every slot.
    ctx.bikeModel->clear();
    ctx.driverModel->clear();
    ctx.bikePod->clear();
    ctx.driverPod->clear();
    for (const char* atlas : kRiderAtlases)
        assets::releaseAtlas(ctx, atlas);
    assets::releaseAtlas(ctx, kWheelAtlas);
}

void loadLevelScene(EngineContext& ctx, int32_t theme, int32_t rider)
{
    // Tested before anything is touched, since theme indexes both kThemes and ctx.themeMusic
    // below, and a bad one must not cost the rider set already loaded.
    if (theme < 0 || theme >= kThemeCount)
        return;
    if (ctx.sound)
        ctx.sound->stopAllMusic(true);
    // The old rider's pages are released before the new ones load, so the two sets are not held
    // together; the same rider is therefore read again too.
    unloadCharacterModels(ctx);
    loadCharacter(ctx, rider);

    const ThemeFiles& files = kThemes[theme];
    assets::loadAtlas(ctx, files.atlas);
    // Follows the atlas load, as the sky is one of that atlas's sprites. Its name changes with the
    // theme, so findSprites cannot fill this slot from the table.
    ctx.uiSprites[sprites::kThemeSky] =
        ctx.resources ? ctx.resources->findTexture(files.sky) : xt::ResourceManager::defaultEntry();
    loadSceneLayers(ctx, files);
    loadElementGroups(ctx, files);

    if (ctx.sound)
    {
        // The track is running but silent on return, and stays so until the volume is raised.
        ctx.sound->playMusic(ctx.themeMusic[theme], true, true);
        ctx.sound->setMusicVolume(0.0f);
    }
}

void unloadLevelScene(EngineContext& ctx, int32_t theme)
{
    if (ctx.sound)
        ctx.sound->stopAllMusic(true);
    // The unsigned cast folds both bounds into one test: -1 becomes 4294967295, which is not below
    // 6.
    if (uint32_t(theme) >= uint32_t(kThemeCount))
        return;
    const ThemeFiles& files = kThemes[theme];
    if (ctx.resources)
        ctx.resources->removeTexture(files.sky);
    ctx.uiSprites[sprites::kThemeSky] = xt::ResourceManager::defaultEntry();
    // The scene's textures go; the elements' stay registered, and lose their
    // page with the atlas below (the resource manager detaches them).
    PodScene scene;
    // Read only for its material names, so no model is passed. If the read fails the scene is
    // empty and no texture is removed, but the atlas and models below still go.
    if (!assets::loadScene(ctx, files.scene, scene, nullptr))
        xt::logPrintf("[ERROR] Error loading scene file %s\n", files.scene);
    assets::removeSceneTextures(ctx, scene, true);
    assets::releaseAtlas(ctx, files.atlas);
    ctx.themeModel->clear();
    ctx.elementsModel->clear();
}
