// The generated bundle's models: every file the game loads is there, reads,
// names only textures of the atlases loaded before it, and every prop gives
// a template with a closed simple outline and a shadow caster.

#include "assets/Zandrel.h"
#include "state/ShadowCaster.h"
#include "support/BuiltBundle.h"
#include "world/ElementTemplate.h"
#include "xt/resources/PodScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Atlas pictures that placeable props may use; the coin, star and golden kostrel models in the
// root folder are held to the same set. The tests check membership in one direction: a texture
// outside the set fails, but a model need not use all three.
const std::set<std::string> kElementTextures = {"Material-Wood-01.png", "Elements-Palette.png",
                                                "Sign-01.tga"};

// Bare model names: the outline test adds "Constant/" in front and ".pod" behind. A prop listed
// here must cast a closed shadow unless it is also in kCastNoShadow, in which case it must cast
// none.
const char* const kProps[] = {"le_box_02",
                              "le_box_01",
                              "le_box_03",
                              "le_box_04",
                              "le_plank_01",
                              "le_plank_02",
                              "le_ramp_01",
                              "le_ramp_04",
                              "le_triangle_01",
                              "le_corner_01",
                              "le_ramp_03",
                              "le_backwall_01",
                              "le_box_11",
                              "le_plank_10",
                              "le_plank_11",
                              "le_box_10",
                              "le_box_12",
                              "le_box_13",
                              "le_ramp_10",
                              "le_ramp_11",
                              "le_ramp_12",
                              "le_ramp_13",
                              "le_ramp_02",
                              "le_triangle_10",
                              "le_corner_10",
                              "le_tavern_n",
                              "le_barrel_01",
                              "le_bomb_01",
                              "le_bomb_01_low",
                              "le_pumpkin_01",
                              "le_pumpkin_01_lowpoly",
                              "le_bombkin_01",
                              "le_bombkin_01_lowpoly",
                              "le_sheep_01",
                              "le_sheep_01_lowpoly",
                              "le_moose",
                              "le_checkpoint_animated_01",
                              "le_checkpoint_animated_02",
                              "le_coin_gold_lowpoly",
                              "le_jetpack_01",
                              "le_sign",
                              "le_pillar_01",
                              "le_backwall_10",
                              "le_stool_01_n",
                              "le_stool_01_lowpoly_n",
                              "le_goldenkostrel",
                              "le_giantpumpkin_01",
                              "le_tube_01_n"};

// Types whose every node is on the no-shadow list.
const std::set<std::string> kCastNoShadow = {"le_coin_gold_lowpoly", "le_jetpack_01", "le_sign"};

// Takes a path relative to the bundle root, without a leading slash, because the two strings are
// simply joined. A failed read is recorded with EXPECT, so the caller still gets a scene object
// and the test runs on. The caller owns the scene, and references into it last only as long as the
// returned pointer.
std::unique_ptr<PodScene> read(const std::string& relative)
{
    auto scene = std::make_unique<PodScene>();
    EXPECT_TRUE(scene->readFromFile((support::builtBundle() + relative).c_str())) << relative;
    return scene;
}

// Follows node to material to diffuse texture and gathers the file names, each once. A negative
// index means "none" at either step, so nodes without a material and materials without a picture
// add nothing.
std::set<std::string> textures(const PodScene& s)
{
    std::set<std::string> out;
    for (uint32_t i = 0; i < s.numMeshNodes; ++i)
        if (s.nodes[i].nIdxMaterial >= 0)
        {
            const int32_t t = s.materials[size_t(s.nodes[i].nIdxMaterial)].nIdxTexDiffuse;
            if (t >= 0)
                out.insert(s.textures[size_t(t)].name);
        }
    return out;
}

// The name must match in full, unlike the substring searches used elsewhere in these tests, and
// only the first numMeshNodes nodes are looked at.
bool hasNode(const PodScene& s, const std::string& name)
{
    for (uint32_t i = 0; i < s.numMeshNodes; ++i)
        if (s.nodes[i].name == name)
            return true;
    return false;
}

// Each segment is four floats: x0, y0, x1, y1. They cross when the ends of each lie strictly on
// opposite sides of the other. For (0,0)-(2,2) and (0,2)-(2,0) the sides are 4 and -4, then -4 and
// 4, so the result is true. A zero side, from a touching or collinear end, does not count as a
// crossing.
bool crosses(const float* a, const float* b)
{
    auto side = [](const float* p, const float* q, float x, float y)
    { return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]); };
    const float d1 = side(a, a + 2, b[0], b[1]), d2 = side(a, a + 2, b[2], b[3]);
    const float d3 = side(b, b + 2, a[0], a[1]), d4 = side(b, b + 2, a[2], a[3]);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// For each prop this checks the textures, then the outline of the template built from the scene,
// then the shadow caster gathered from the nodes that may cast. The ASSERTs end the whole test, so
// props later in the list go unchecked after one of them fails.
TEST(BundleModels, EveryPropGivesAClosedSimpleOutlineAndItsCaster)
{
    for (const char* prop : kProps)
    {
        SCOPED_TRACE(prop);
        std::unique_ptr<PodScene> scene = read(std::string("Constant/") + prop + ".pod");
        for (const std::string& t : textures(*scene))
            EXPECT_TRUE(kElementTextures.count(t)) << t;
        std::unique_ptr<myElement> e(elementFromPodScene(*scene, nullptr, true));
        EXPECT_EQ(e->name.rfind("le_", 0), 0u) << e->name;
        ASSERT_GE(e->edge_count, 3);
        // The outline is a flat array with four floats for each segment, so segment i begins at s
        // + 4 * i.
        const float* s = e->edge.data();
        const int n = e->edge_count;
        // Sums the shoelace terms, which give twice the signed area. A square with corners at plus
        // and minus 0.2 adds 0.08 for each side, 0.32 in all, and so an area of 0.16. The sign
        // depends on the winding, which is why the check below takes the absolute value.
        double area = 0;
        for (int i = 0; i < n; ++i)
        {
            const float* a = s + 4 * i;
            // The modulo makes the last segment's successor segment 0, so the loop has to close as
            // well as join up along the way. The ends are compared without tolerance.
            const float* b = s + 4 * ((i + 1) % n);
            EXPECT_EQ(a[2], b[0]) << "segment " << i << " ends where the next starts";
            EXPECT_EQ(a[3], b[1]);
            area += double(a[0]) * a[3] - double(a[2]) * a[1];
            // Starts two further on because neighbouring segments share a corner. With four
            // segments, and the pair 0 and 3 skipped below, the pairs left to test are 0-2 and
            // 1-3.
            for (int j = i + 2; j < n; ++j)
            {
                if (i == 0 && j == n - 1)
                    continue; // neighbours across the loop's start
                EXPECT_FALSE(crosses(a, s + 4 * j)) << "segments " << i << " and " << j;
            }
        }
        EXPECT_GT(std::fabs(area) / 2, 0.01) << "square metres";

        ShadowCaster caster;
        // Counts down with an unsigned index: the test sees the value before the decrement, so the
        // body runs from numMeshNodes - 1 to 0 and a scene without mesh nodes skips it.
        for (uint32_t i = scene->numMeshNodes; i-- > 0;)
        {
            bool excluded = false;
            // A node is left out when its name contains one of the listed parts anywhere, not only
            // when the whole name is equal.
            for (const char* part : kNoShadowNames)
                excluded = excluded || scene->nodes[i].name.find(part) != std::string::npos;
            if (!excluded)
                caster.loadFromPod(*scene, scene->nodes[i].name.c_str());
        }
        // All nodes of these props should have been excluded above, so nothing was loaded into the
        // caster. The continue is needed because the checks below demand a loaded one.
        if (kCastNoShadow.count(prop))
        {
            EXPECT_FALSE(caster.loaded);
            continue;
        }
        ASSERT_TRUE(caster.loaded);
        // Without this, a caster with no triangles and no normals would pass the next comparison
        // as 0 equal to 0.
        EXPECT_GT(caster.triangles.count, 0u);
        EXPECT_EQ(caster.faceNormals.count, caster.triangles.count) << "the caster's mesh is closed";
    }
}

TEST(BundleModels, SpecialNodesAndAnimation)
{
    for (const char* gate :
         {"Constant/le_checkpoint_animated_01.pod", "Constant/le_checkpoint_animated_02.pod"})
    {
        std::unique_ptr<PodScene> s = read(gate);
        EXPECT_GE(s->numFrames, 16u);
        for (const char* node : {"le_checkpoint_active_light_01", "le_checkpoint_active_light_02",
                                 "le_checkpoint_active_handle_01"})
            EXPECT_TRUE(hasNode(*s, node)) << gate << " " << node;
        // worldMatrix answers for the frame set last, so the frame has to be chosen before each
        // matrix is read. Frame 7 lies within the 16 or more frames expected above.
        s->setFrame(7);
        uint32_t handle = 0;
        while (s->nodes[handle].name != "le_checkpoint_active_handle_01")
            ++handle;
        // The matrix is stored column by column, so m[1] is the y part of the node's x axis. It is
        // zero while that axis is level and becomes nonzero once the handle turns about z.
        EXPECT_NE(s->worldMatrix(handle).m[1], 0.0f) << "the gate turns during its frames";
        s->setFrame(0);
        EXPECT_EQ(s->worldMatrix(handle).m[1], 0.0f) << "frame 0 is the rest pose";
    }
    std::unique_ptr<PodScene> start = read("Constant/le_start.pod");
    for (const SPODNode& n : start->nodes)
    {
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with". The loop covers all nodes of the scene, not just the mesh nodes.
        EXPECT_EQ(n.name.rfind("le_start_01", 0), 0u) << n.name;
        EXPECT_EQ(n.name.rfind("lee_", 0), std::string::npos);
    }
    // The scene is a temporary that is freed at the end of this statement, while the element made
    // from it lives on and is examined afterwards.
    std::unique_ptr<myElement> finish(elementFromPodScene(*read("Constant/le_finish_02.pod"), nullptr, true));
    EXPECT_EQ(finish->edge_count, 0) << "markers get no solid outline";
    for (const char* debris : {"le_pumpkin_piece_01", "le_pumpkin_piece_02", "le_pumpkin_piece_03",
                               "le_ice_piece_01", "le_ice_piece_02", "le_ice_piece_03"})
        EXPECT_EQ(read(std::string("Constant/") + debris + ".pod")->numMeshNodes, 1u) << debris;
}

// A drawn vertex of node n where the game draws it: checkpoint gates through
// their node placement at the rest frame, other props and markers as built.
std::array<float, 3> drawnVertex(const PodScene& s, uint32_t n, uint32_t v, bool placed)
{
    // For a mesh node, nIdx is the index of its mesh, so n must be below numMeshNodes.
    const SPODMesh& mesh = s.meshes[size_t(s.nodes[n].nIdx)];
    float p[3];
    // Copies three raw floats out of the vertex bytes, which needs no alignment but does require
    // positions stored as floats. nodeVertices goes through podComponent instead.
    std::memcpy(p, podVertexElement(mesh, mesh.sVertex, v), sizeof p);
    if (!placed)
        return {p[0], p[1], p[2]};
    // The matrix belongs to the scene's current frame, so callers set frame 0 before asking for
    // placed vertices.
    const xt::Matrix4 m = s.worldMatrix(n);
    std::array<float, 3> out{};
    // Column-major product with w taken as 1: m[12] to m[14] hold the translation. With a scale of
    // five and no translation, a built y of 32 is drawn at 160.
    for (int r = 0; r < 3; ++r)
        out[size_t(r)] = m.m[r] * p[0] + m.m[4 + r] * p[1] + m.m[8 + r] * p[2] + m.m[12 + r];
    return out;
}

// Decides whether depthRange places the vertices through their nodes. It searches the whole path,
// so the "Constant/" prefix does no harm.
bool isGate(const std::string& file)
{
    return file.find("le_checkpoint_animated_") != std::string::npos;
}

// The nearest and farthest z of a model's drawn vertices ("lee_" outline
// guides are never drawn).
std::pair<float, float> depthRange(PodScene& s, bool placed)
{
    // Sets the rest frame on the caller's scene and leaves it there, which is why the scene is not
    // const.
    s.setFrame(0);
    // Larger z is nearer the viewer, so nearest grows from a very low start and farthest shrinks
    // from a very high one. In the returned pair, first is therefore the larger number.
    float nearest = -1e9f, farthest = 1e9f;
    for (uint32_t i = 0; i < s.numMeshNodes; ++i)
    {
        if (s.nodes[i].name.rfind("lee_", 0) == 0)
            continue;
        const SPODMesh& mesh = s.meshes[size_t(s.nodes[i].nIdx)];
        for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
        {
            const float z = drawnVertex(s, i, v, placed)[2];
            nearest = std::max(nearest, z);
            farthest = std::min(farthest, z);
        }
    }
    return {nearest, farthest};
}

TEST(BundleModels, PostsTheBikeStopsAtStandBehindBikeAndRider)
{
    // A restart puts the bike at its last checkpoint, a race begins at the start marker.
    float riderBack = 1e9f;
    // Keeps the lowest z found over all the listed bikes and drivers, so each post is measured
    // against the one that reaches farthest back. These models are taken as built, without node
    // placement.
    for (const char* model : {"bike_american.pod", "bike_red.pod", "driver_youngorvald.pod",
                              "driver_orvald.pod", "driver_raruvur.pod", "driver_zuzuvu.pod"})
        riderBack = std::min(riderBack, depthRange(*read(model), false).second);
    // The post's foremost vertex must lie strictly behind that limit. If the riders reached back
    // to z = -10, a post with a vertex at -9 would fail, even if the rest of it stood far behind.
    for (const char* post : {"Constant/le_checkpoint_animated_01.pod",
                             "Constant/le_checkpoint_animated_02.pod", "Constant/le_start.pod"})
        EXPECT_LT(depthRange(*read(post), isGate(post)).first, riderBack) << post;
}

// Compares each gate's vertices as built with the same vertices placed by their nodes at frame 0.
// The size must come from the node matrices, while the outline guide stays unscaled.
TEST(BundleModels, CheckpointGatesCarryTheirSizeInTheirNodes)
{
    for (const char* gate :
         {"Constant/le_checkpoint_animated_01.pod", "Constant/le_checkpoint_animated_02.pod"})
    {
        SCOPED_TRACE(gate);
        std::unique_ptr<PodScene> s = read(gate);
        // The template supplies the name of the node that is measured as the post, and the
        // bounding radius used for the palette size.
        std::unique_ptr<myElement> tpl(elementFromPodScene(*s, nullptr, true));
        s->setFrame(0);
        // Three ranges of y: all drawn nodes as built, the same nodes as placed, and the post
        // alone as placed. Guide vertices enter none of them.
        float builtLow = 1e9f, builtHigh = -1e9f, low = 1e9f, high = -1e9f, postLow = 1e9f, postHigh = -1e9f;
        for (uint32_t n = 0; n < s->numMeshNodes; ++n)
        {
            const std::string& name = s->nodes[n].name;
            const xt::Matrix4 m = s->worldMatrix(n);
            // The length of the first column is the scale along x, and a rotation does not change
            // it.
            const float scale = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]);
            const bool guide = name.rfind("lee_", 0) == 0;
            // The outline guide (sensor, picking) stands as built; every
            // drawn node scales its mesh by five.
            EXPECT_NEAR(scale, guide ? 1.0f : 5.0f, 1e-5f) << name;
            // The diagonal term keeps its full size only while the node's y axis stays upright. A
            // turn of ten degrees about x or z at frame 0 would leave about 4.92 instead of 5 and
            // fail. The absolute value lets a mirrored axis through.
            EXPECT_NEAR(std::fabs(m.m[5]), guide ? 1.0f : 5.0f, 1e-5f) << name;
            const SPODMesh& mesh = s->meshes[size_t(s->nodes[n].nIdx)];
            for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
            {
                const float built = drawnVertex(*s, n, v, false)[1], drawn = drawnVertex(*s, n, v, true)[1];
                if (guide)
                {
                    // Exact equality: the guide's node may neither scale nor shift its heights.
                    EXPECT_EQ(built, drawn);
                    continue;
                }
                builtLow = std::min(builtLow, built), builtHigh = std::max(builtHigh, built);
                low = std::min(low, drawn), high = std::max(high, drawn);
                // The commas make each of these a single statement, so the condition governs both
                // the low and the high value.
                if (name == tpl->name)
                    postLow = std::min(postLow, drawn), postHigh = std::max(postHigh, drawn);
            }
        }
        // In a race the gate stands 1.6 m high on its post, as its guide does.
        EXPECT_NEAR(postHigh - postLow, 160.0f, 1e-3f);
        // A gate drawn 160 high must have been built 32 high. As this spans all drawn nodes
        // together, a node offset that moved only the top or bottom part would break it, even with
        // every scale correct.
        EXPECT_NEAR(builtHigh - builtLow, (high - low) / 5.0f, 1e-3f);
        // The palette draws a gate at 0.2 x 30 / bs_radius of its placed
        // size: most of the 90-point band an entry owns, and no more.
        ASSERT_GT(tpl->bs_radius, 0.0f);
        // With a radius of 16 and a drawn height of 160 this gives 0.375 x 160 = 60. At that
        // height, the limits below allow radii between about 10.7 and 21.3. The radius was checked
        // to be above zero because it is the divisor.
        const float inPalette = 0.2f * 30.0f / tpl->bs_radius * (high - low);
        EXPECT_GT(inPalette, 45.0f);
        EXPECT_LT(inPalette, 90.0f);
    }
}

// Builds one table of expectations from fixed entries and two naming patterns, then runs the same
// checks on each model: allowed textures, required nodes and the number of edge nodes.
TEST(BundleModels, RootModelsHaveTheirNodesAndAtlasTextures)
{
    // textures is the permitted set and nodes the required list. A model may use fewer textures
    // and have more nodes than stated, and an empty node list demands none by name.
    struct Model
    {
        std::string file;
        std::set<std::string> textures;
        std::vector<std::string> nodes;
    };
    // Each row holds the driver file's suffix, the bike file's suffix and the picture's name. The
    // second row gives driver_orvald.pod, bike_red.pod and Rider-Zandrel.png. The two models of a
    // row share that picture, and the bike may also use the wheel's.
    const char* riders[6][3] = {{"youngorvald", "american", "YoungOrvald"}, {"orvald", "red", "Zandrel"},
                                {"raruvur", "yellow", "Raruvur"},           {"raved", "white", "Raved"},
                                {"vuvedavi", "black", "Vuvedavi"},          {"zuzuvu", "cool", "ZuZuvu"}};
    std::vector<Model> models = {
        {"kostrel.pod", {"Kostrel-Skin.png"}, {"Kostrel"}},
        {"YoungKostrel.pod", {"YoungKostrel-Skin.png"}, {"YoungKostrel"}},
        {"Skull.pod", {"Skull-Skin.png"}, {"Skull"}},
        {"le_coin_gold.pod", kElementTextures, {}},
        {"le_goldenkostrel.pod", kElementTextures, {}},
        {"star.pod", kElementTextures, {}},
        {"star_empty.pod", kElementTextures, {}},
        {"star_silverborder.pod", kElementTextures, {}},
        {"star_silverborder_empty.pod", kElementTextures, {}},
        {"main_menu_scene_normals.pod",
         {"Menu-Scene-Palette.png", "Menu-Captions.png", "Menu-Characters-Palette.png", "Bike-Wheel.png"},
         {"Flame-01", "Flame-02", "RaruvurSelected-Speech", "ZuZuvuSelected-Driver"}}};
    for (auto& r : riders)
    {
        const std::string texture = std::string("Rider-") + r[2] + ".png";
        models.push_back({std::string("driver_") + r[0] + ".pod",
                          {texture},
                          {"driver_body", "driver_head_01", "driver_arm_right_s1", "driver_arm_right_s2",
                           "driver_arm_left_s1", "driver_arm_left_s2", "driver_leg_right_s1",
                           "driver_leg_right_s2", "driver_leg_left_s1", "driver_leg_left_s2"}});
        models.push_back(
            {std::string("bike_") + r[1] + ".pod",
             {texture, "Bike-Wheel.png"},
             {"bike_body", "bike_front_wheel", "bike_back_wheel", "bike_susp_front", "bike_susp_back"}});
    }
    // The first spelling goes into the file names and the second into the texture names, so "moon"
    // and "Moon" give level_base_moon.pod and Theme-Moon-Palette.png.
    const char* themes[6][2] = {{"greenhills", "GreenHills"}, {"coldmountains", "ColdMountains"},
                                {"desert", "Desert"},         {"bluenight", "BlueNight"},
                                {"hardrocks", "HardRocks"},   {"moon", "Moon"}};
    for (auto& t : themes)
    {
        const std::set<std::string> palette = {std::string("Theme-") + t[1] + "-Palette.png"};
        models.push_back({std::string("level_base_") + t[0] + ".pod",
                          palette,
                          {"edge", "BackgroundTile-4th", "BackgroundTile-3rd", "BackgroundTile-2nd",
                           "BackgroundTile-1st", "TrackTile", "ForegroundTile-1st"}});
        // The decorations' soft clouds come from a picture of their own.
        std::set<std::string> decorations = palette;
        // Added to a copy, so the level_base models are still held to the palette alone.
        decorations.insert(std::string("Theme-") + t[1] + "-Clouds.png");
        models.push_back({std::string("level_elements_") + t[0] + ".pod",
                          decorations,
                          {"edge", "G1_grass", "G2_bushes", "G3_trees", "G4_rocks", "G5_clouds"}});
    }
    // Ten fixed entries, then two models for each of six riders and two for each of six themes: 10
    // + 12 + 12 = 34. A new entry or row has to change this number.
    ASSERT_EQ(models.size(), 34u);
    for (const Model& m : models)
    {
        SCOPED_TRACE(m.file);
        std::unique_ptr<PodScene> s = read(m.file);
        ASSERT_GT(s->numMeshNodes, 0u);
        for (const std::string& t : textures(*s))
            EXPECT_TRUE(m.textures.count(t)) << t;
        for (const std::string& n : m.nodes)
            EXPECT_TRUE(hasNode(*s, n)) << n;
        int edges = 0;
        // Adds one for each node whose name contains "edge" anywhere. A second node with a longer
        // name that includes the word would therefore be counted too, and fail a theme model.
        for (uint32_t i = 0; i < s->numMeshNodes; ++i)
            edges += s->nodes[i].name.find("edge") != std::string::npos;
        EXPECT_EQ(edges, m.file.rfind("level_", 0) == 0 ? 1 : 0) << "one depth reference in theme models";
    }
}

TEST(BundleModels, EveryRiderAndBikeShadowCasterIsClosed)
{
    // The parts the race casts shadow volumes from; an open mesh would leave
    // holes and streaks in the rider's shadow.
    const char* const drivers[] = {"youngorvald", "orvald", "raruvur", "raved", "vuvedavi", "zuzuvu"};
    const char* const bikes[] = {"american", "red", "yellow", "white", "black", "cool"};
    const char* const driverCasters[] = {"driver_body",         "driver_head_01",      "driver_arm_right_s1",
                                         "driver_arm_right_s2", "driver_arm_left_s1",  "driver_arm_left_s2",
                                         "driver_leg_right_s1", "driver_leg_right_s2", "driver_leg_left_s1",
                                         "driver_leg_left_s2"};
    const char* const bikeCasters[] = {"bike_body", "bike_front_wheel", "bike_back_wheel"};
    // The ASSERT inside returns from this lambda only, so one part that fails to load does not
    // keep the remaining parts from being checked. That also requires the lambda to return
    // nothing.
    auto check = [](const std::string& file, const char* node)
    {
        SCOPED_TRACE(file + " " + node);
        std::unique_ptr<PodScene> scene = read(file);
        ShadowCaster caster;
        caster.loadFromPod(*scene, node);
        ASSERT_TRUE(caster.loaded);
        EXPECT_GT(caster.triangles.count, 0u);
        EXPECT_EQ(caster.faceNormals.count, caster.triangles.count) << "every edge has a face across it";
    };
    // Both name arrays need six entries, as one index serves both. Each round checks ten driver
    // parts and three bike parts, 78 casters in all.
    for (int i = 0; i < 6; ++i)
    {
        for (const char* node : driverCasters)
            check(std::string("driver_") + drivers[i] + ".pod", node);
        for (const char* node : bikeCasters)
            check(std::string("bike_") + bikes[i] + ".pod", node);
    }
}

TEST(BundleModels, EachRigPartCastsFromOneClosedHullAroundItsShape)
{
    // A part's own caster node: one closed convex mesh (one shadow volume)
    // holding every corner of the drawn part, so its shadow keeps the shape.
    struct Model
    {
        const char* file;
        std::vector<std::string> parts;
    };
    const Model models[] = {
        {"driver_orvald.pod",
         {"driver_arm_right_s1", "driver_arm_left_s2", "driver_leg_left_s1", "driver_leg_left_s2"}},
        {"driver_zuzuvu.pod", {"driver_arm_left_s2", "driver_leg_right_s1"}},
        {"bike_red.pod", {"bike_body"}},
        {"bike_american.pod", {"bike_body"}},
        {"bike_cool.pod", {"bike_body"}},
    };
    for (const Model& m : models)
    {
        std::unique_ptr<PodScene> scene = read(m.file);
        for (const std::string& part : m.parts)
        {
            SCOPED_TRACE(std::string(m.file) + " " + part);
            ShadowCaster drawn, hull;
            drawn.loadFromPod(*scene, part.c_str());
            // The hull is a separate node named after the drawn part, such as bike_body_caster for
            // bike_body.
            hull.loadFromPod(*scene, (part + "_caster").c_str());
            ASSERT_TRUE(drawn.loaded && hull.loaded);
            EXPECT_EQ(hull.faceNormals.count, hull.triangles.count) << "closed";
            EXPECT_LT(hull.triangles.count, drawn.triangles.count);
            // Convex: every corner of the hull and of the part lies on or
            // behind every face of the hull.
            float worst = 0.0f;
            // Tests every hull face against every corner, using the dot product of the face's
            // normal with the corner's offset from the face. Positive means in front of the face,
            // and so outside. For a face at z = 1 with normal (0, 0, 1), a corner at z = 1.02
            // gives 0.02, which is over the limit.
            for (uint32_t f = 0; f < hull.triangles.count; ++f)
            {
                const Vec3f n = hull.faceNormals.data[f];
                // Any point of the face would serve as the reference, since all of them lie in its
                // plane.
                const Vec3f a = hull.positions.data[hull.triangles.data[f].index[0]];
                // The hull's own corners prove that it is convex, and the drawn part's corners
                // prove that the hull encloses it.
                for (const auto* mesh : {&hull, &drawn})
                    for (uint32_t v = 0; v < mesh->positions.count; ++v)
                    {
                        const Vec3f p = mesh->positions.data[v];
                        // worst starts at zero, so corners behind a face, which give negative
                        // values, leave it unchanged.
                        worst = std::max(worst, n.x * (p.x - a.x) + n.y * (p.y - a.y) + n.z * (p.z - a.z));
                    }
            }
            EXPECT_LT(worst, 0.01f) << "a corner lies outside the hull";
        }
    }
}

// The menu shows a rider's nodes only while that rider is chosen, by the
// marker in their names; its captions, flames, light shafts and shadow are
// pictures of the captions texture, so their corners must spread over it
// rather than all sit on one texel.
TEST(BundleModels, MenuSceneHasEveryRiderAndItsPictures)
{
    // "OrvaldOrvaldSelected" does not occur inside "YoungOrvaldSelected", whereas plain
    // "OrvaldSelected" does. The doubled name keeps a substring search from picking up both
    // riders.
    const char* const markers[6] = {"YoungOrvaldSelected", "OrvaldOrvaldSelected", "RaruvurSelected",
                                    "RavedSelected",       "VuvedaviSelected",     "ZuZuvuSelected"};
    std::unique_ptr<PodScene> s = read("main_menu_scene_normals.pod");
    auto texture = [&](const SPODNode& n)
    {
        return n.nIdxMaterial < 0
                   ? std::string()
                   : s->textures[size_t(s->materials[size_t(n.nIdxMaterial)].nIdxTexDiffuse)].name;
    };
    // If two nodes share a name, the later one's texture replaces the earlier one's.
    std::map<std::string, std::string> parts; // node name -> texture
    for (uint32_t i = 0; i < s->numMeshNodes; ++i)
        parts[s->nodes[i].name] = texture(s->nodes[i]);
    for (const char* m : markers)
    {
        SCOPED_TRACE(m);
        const std::string marker = m;
        // Looking up an absent node adds an empty string, which differs from the expected picture.
        // A missing node is therefore reported here without a separate check.
        EXPECT_EQ(parts[marker + "-Driver"], "Menu-Characters-Palette.png");
        EXPECT_EQ(parts[marker + "-Bike"], "Menu-Characters-Palette.png");
        EXPECT_EQ(parts[marker + "-Wheels"], "Bike-Wheel.png");
    }

    // The invitation to choose a rider is the menu's, held still over the
    // sweeping scene: the scene has no caption of its own that would sweep
    // off the screen.
    EXPECT_FALSE(hasNode(*s, "OrvaldSelected-ChoosePlayer"));

    for (const char* picture : {"RaruvurSelected-Speech", "VuvedaviSelected-Speech", "Flame-01", "Flame-02",
                                "Godray01", "Godray02", "Shadow01"})
    {
        SCOPED_TRACE(picture);
        ASSERT_TRUE(hasNode(*s, picture));
        EXPECT_EQ(parts[picture], "Menu-Captions.png");
        for (uint32_t i = 0; i < s->numMeshNodes; ++i)
            if (s->nodes[i].name == picture)
            {
                const SPODMesh& mesh = s->meshes[size_t(s->nodes[i].nIdx)];
                // With one set of texture coordinates guaranteed, psUVW[0] can be read below.
                ASSERT_EQ(mesh.nNumUVW, 1u);
                float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
                for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
                {
                    float uv[2];
                    std::memcpy(uv, podVertexElement(mesh, mesh.psUVW[0], v), sizeof uv);
                    for (int k = 0; k < 2; ++k)
                    {
                        lo[k] = std::min(lo[k], uv[k]);
                        hi[k] = std::max(hi[k], uv[k]);
                    }
                }
                for (int k = 0; k < 2; ++k)
                {
                    EXPECT_GE(lo[k], 0.0f);
                    EXPECT_LE(hi[k], 1.0f);
                    // Checked for u and v separately. A picture spanning 0.10 to 0.35 passes with
                    // 0.25, while one squeezed to a line fails on the narrow axis even if the
                    // other is wide.
                    EXPECT_GT(hi[k] - lo[k], 0.02f) << "a picture, not one texel";
                }
            }
    }
}

// First collects the names listed in the atlas files, then walks every model in the bundle and
// looks up the textures it names. Models absent from the tables above are covered as well.
TEST(BundleModels, EveryMaterialTextureIsAnAtlasEntry)
{
    std::set<std::string> entries;
    for (const auto& f : std::filesystem::directory_iterator(support::builtBundle() + "20"))
    {
        if (f.path().extension() != ".atlas")
            continue;
        std::ifstream in(f.path());
        std::string word;
        // Reads words separated by white space and keeps what follows the five characters of
        // "name=", so "name=Bike-Wheel" yields Bike-Wheel. An entry name containing a space would
        // be cut short at it.
        while (in >> word)
            if (word.rfind("name=", 0) == 0)
                entries.insert(word.substr(5));
    }
    int models = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(support::builtBundle()))
    {
        if (f.path().extension() != ".pod")
            continue;
        ++models;
        // read puts the bundle folder in front again, so the path found by the walk is first made
        // relative to it.
        std::unique_ptr<PodScene> s =
            read(std::filesystem::relative(f.path(), support::builtBundle()).string());
        // Atlas entries carry no file extension, so it is cut off: Sign-01.tga is looked up as
        // Sign-01. A name without a dot is used whole.
        for (const std::string& t : textures(*s))
            EXPECT_TRUE(entries.count(t.substr(0, t.rfind('.')))) << f.path() << " names " << t;
    }
    // Keeps a missing or half-built bundle from passing with few or no models read. Adding or
    // removing a model means changing this count.
    EXPECT_EQ(models, 90);
}

// (x, y, u, v) of every vertex of the named mesh node; empty without it.
std::vector<std::array<float, 4>> nodeVertices(const PodScene& s, const std::string& name)
{
    // Vertices of all nodes with the name are joined in one list. Positions are those stored in
    // the mesh, without the node's placement, and the mesh needs a first set of texture
    // coordinates.
    std::vector<std::array<float, 4>> out;
    for (uint32_t i = 0; i < s.numMeshNodes; ++i)
    {
        if (s.nodes[i].name != name || s.nodes[i].nIdx < 0)
            continue;
        const SPODMesh& mesh = s.meshes[size_t(s.nodes[i].nIdx)];
        for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
        {
            const uint8_t* p = podVertexElement(mesh, mesh.sVertex, v);
            const uint8_t* t = podVertexElement(mesh, mesh.psUVW[0], v);
            out.push_back({podComponent(mesh.sVertex.eType, p, 0), podComponent(mesh.sVertex.eType, p, 1),
                           podComponent(mesh.psUVW[0].eType, t, 0), podComponent(mesh.psUVW[0].eType, t, 1)});
        }
    }
    return out;
}

// Copies of a background strip stand side by side, so its skyline must end
// at the height it starts at.
TEST(BundleModels, ThemeSkylinesMeetTheirNextCopy)
{
    for (const char* theme : {"greenhills", "coldmountains", "desert", "bluenight", "hardrocks", "moon"})
    {
        SCOPED_TRACE(theme);
        std::unique_ptr<PodScene> scene = read(std::string("level_base_") + theme + ".pod");
        for (const char* layer :
             {"BackgroundTile-4th", "BackgroundTile-3rd", "BackgroundTile-2nd", "BackgroundTile-1st"})
        {
            const auto vertices = nodeVertices(*scene, layer);
            ASSERT_FALSE(vertices.empty()) << layer;
            // Starts from a real vertex, which is why the empty list is ruled out first.
            float left = vertices[0][0], right = vertices[0][0];
            for (const auto& v : vertices)
                left = std::min(left, v[0]), right = std::max(right, v[0]);
            // Takes the highest vertex within 0.01 of each side, so the strip's lower corners
            // there do not count. The outermost vertex always qualifies, so both values are
            // replaced. Tops of 42.0 and 42.3 would pass the 0.5 allowed below.
            float leftTop = -1e9f, rightTop = -1e9f;
            for (const auto& v : vertices)
            {
                if (std::fabs(v[0] - left) < 0.01f)
                    leftTop = std::max(leftTop, v[1]);
                if (std::fabs(v[0] - right) < 0.01f)
                    rightTop = std::max(rightTop, v[1]);
            }
            EXPECT_NEAR(leftTop, rightTop, 0.5f) << layer;
        }
    }
}

// Blended nodes sample their picture without wrapping, so texture
// coordinates past 0..1 show the atlas page around it (the palette beside
// the signs, the sky beside the clouds).
TEST(BundleModels, BlendedPicturesMapOnlyIntoTheirOwnEntry)
{
    // Each pair names a model file and the one blended node to check in it. A node that is missing
    // or has no vertices fails the emptiness check instead of passing unseen.
    const std::pair<std::string, std::string> kBlended[] = {
        {"Constant/le_sign.pod", "le_sign_board"},         {"level_elements_greenhills.pod", "G5_clouds"},
        {"level_elements_coldmountains.pod", "G5_clouds"}, {"level_elements_desert.pod", "G5_clouds"},
        {"level_elements_bluenight.pod", "G5_clouds"},     {"level_elements_hardrocks.pod", "G5_clouds"},
        {"level_elements_moon.pod", "G5_clouds"},
    };
    for (const auto& [file, node] : kBlended)
    {
        SCOPED_TRACE(file);
        std::unique_ptr<PodScene> scene = read(file);
        const auto vertices = nodeVertices(*scene, node);
        ASSERT_FALSE(vertices.empty()) << node;
        for (const auto& v : vertices)
        {
            // Elements 2 and 3 are u and v. The small margin absorbs rounding: 1.00005 passes and
            // 1.001 fails.
            EXPECT_GE(v[2], -1e-4f);
            EXPECT_LE(v[2], 1.0f + 1e-4f);
            EXPECT_GE(v[3], -1e-4f);
            EXPECT_LE(v[3], 1.0f + 1e-4f);
        }
    }
}

} // namespace
