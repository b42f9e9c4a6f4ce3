// The loaders' rules that need no GL: node-name classifiers, mesh extents,
// the list helpers, the card tilt tables and the sprite slot table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "assets/SceneLoader.h"
#include "assets/ScreenAssets.h"
#include "assets/SpriteSlots.h"
#include "state/EngineContext.h"

namespace
{

// A name can hold several table entries at once: bike_front_wheel_spikes also contains
// bike_front_wheel, which alone gives 1, yet the result is 5, and G1G5 gives 4 for its second
// part. A name that matches nothing gets a value that depends on the classifier: 7, 10, 6 or 5.
TEST(SceneRules, ClassifiersTakeTheLastTableEntryFoundInTheName)
{
    // The 139 characters end in bike_body, which alone gives 0, so the expected 7 shows that the
    // tail is not searched.
    const std::string longName = std::string(130, 'x') + "bike_body";
    const struct
    {
        int32_t (*classify)(const char*);
        std::string name;
        int32_t expected;
    } cases[] = {
        {bikePartOfNode, "bike_front_wheel_spikes", 5},
        {bikePartOfNode, "bike_front_wheel", 1},
        {bikePartOfNode, "bike_back_wheel_spikes_02", 6},
        {bikePartOfNode, "bike_body", 0},
        {bikePartOfNode, "frame", 7},
        {bikePartOfNode, "", 7},
        {bikePartOfNode, longName, 7}, // longer than 128: read as empty
        {driverPartOfNode, "driver_head_01", 1},
        {driverPartOfNode, "driver_leg_left_s2", 9},
        {driverPartOfNode, "Kostrel", 10},
        {tileLayerOfNode, "TrackTile-edge", 1},
        {tileLayerOfNode, "BackgroundTile-4th-rocks", 5},
        {tileLayerOfNode, "edge", 6},
        {elementGroupOfNode, "G3_tree", 2},
        {elementGroupOfNode, "G1G5", 4},
        {elementGroupOfNode, "edge", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.classify(c.name.c_str()), c.expected) << c.name;
}

TEST(SceneRules, MeshExtents)
{
    // The outputs start at -1 so that a zero can only come from the call. A single vertex has no
    // width or height, while both x bounds take its x of 7.
    float w = -1, h = -1, minX = -1, maxX = -1;
    const float one[] = {7, 3, 1};
    computeMeshExtents(one, 1, &w, &h, &minX, &maxX);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(minX, 7.0f);
    EXPECT_EQ(maxX, 7.0f);

    // The x values run from -3 to 5, giving width 8, and the y values from -2 to 4, giving height
    // 6. The z of 9 plays no part.
    const float three[] = {5, -2, 0, -3, 4, 9, 1, 1, 1};
    computeMeshExtents(three, 3, &w, &h, &minX, &maxX);
    EXPECT_EQ(minX, -3.0f);
    EXPECT_EQ(maxX, 5.0f);
    EXPECT_EQ(w, 8.0f);
    EXPECT_EQ(h, 6.0f);

    // With a count of zero the vertex pointer may be null, and the results of the previous mesh
    // are overwritten with zeros.
    computeMeshExtents(nullptr, 0, &w, &h, &minX, &maxX);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(minX, 0.0f);
}

TEST(SceneRules, ListHelpers)
{
    xt::Array<uint32_t> list;
    EXPECT_TRUE(growIndexArray(list, 1));
    EXPECT_EQ(list.capacity, 4);
    // Growth doubles what is there: 4 becomes 8 when 6 is asked for, and 6 becomes 12 when 7 is.
    // An empty list reserves exactly 6, and a request that already fits changes nothing.
    list.reserve(6);
    EXPECT_EQ(list.capacity, 8);
    xt::Array<float> six;
    six.reserve(6);
    growIndexArray(six, 7);
    EXPECT_EQ(six.capacity, 12);
    growIndexArray(six, 12);
    EXPECT_EQ(six.capacity, 12);
    EXPECT_EQ(six.count, 0);

    OwnedArray<FixedString<128>> names;
    resizeNameList(names, 14);
    ASSERT_EQ(names.count, 14u);
    names.data[3].assign("le_sign");
    // Resizing to the same count still resets the entries, so the name stored above is gone.
    resizeNameList(names, 14);
    EXPECT_STREQ(names.data[3].c_str(), "");
    resizeNameList(names, 0);
    EXPECT_EQ(names.data, nullptr);
    EXPECT_EQ(names.count, 0u);

    OwnedArray<ShadowCaster> casters;
    resizeShadowMeshArray(casters, 3);
    // This block is not freed here; it passes to the caster list that is deleted next.
    casters.data[2].positions.data = new Vec3f[4];
    deleteShadowCasterArray(casters);
    EXPECT_EQ(casters.data, nullptr);
    EXPECT_EQ(casters.count, 0u);
}

TEST(SceneRules, JitterTablesTiltEveryCardWithinAFiftiethOfPi)
{
    EngineContext ctx;
    ctx.edgeDepth = 12.5f;
    std::srand(7);
    fillJitterTables(ctx);
    // About 0.0628 radians, with a little added for float rounding.
    const float limit = 3.14159265f / 50.0f + 1e-6f;
    std::set<float> distinct;
    for (float angle : ctx.jitterAngles)
    {
        EXPECT_LE(std::fabs(angle), limit);
        distinct.insert(angle);
    }
    EXPECT_GT(distinct.size(), 900u);
    for (int32_t offset : ctx.jitterOffsets)
    {
        EXPECT_GE(offset, -100);
        EXPECT_LE(offset, 100);
    }
    // There is no new seed between the fills, so the second one continues the random sequence and
    // must give other angles.
    const float first = ctx.jitterAngles[0];
    fillJitterTables(ctx);
    EXPECT_NE(ctx.jitterAngles[0], first);
    EXPECT_EQ(ctx.edgeDepth, 12.5f);
}

TEST(SceneRules, SpriteSlotsAreUniqueAndFoundByName)
{
    // The set drops duplicates, so its size matches the count only if the names differ.
    std::set<std::string> names(std::begin(sprites::kNames), std::end(sprites::kNames));
    EXPECT_EQ(names.size(), size_t(sprites::kNamedCount));
    static_assert(sprites::slot("black.png") == 0);
    static_assert(sprites::slot("Tutorial-Screen-04.tga") == sprites::kNamedCount - 1);
    EXPECT_EQ(sprites::findSlot("Level-Editor-Theme-Moon.tga"),
              sprites::findSlot("Level-Editor-Theme-GreenHills.tga") + 5);
    EXPECT_EQ(sprites::findSlot("Card-Tag-Online.png"), -1);
    EXPECT_EQ(sprites::findSlot(nullptr), -1);
}

} // namespace
