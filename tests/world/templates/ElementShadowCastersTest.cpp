/*
 * Checks which scene node each element of a level casts its shadow from: the first node of its
 * type's scene whose name is not barred. The fixture gives each test a fresh engine context with
 * two small scenes and a list of barred names. The tests then add elements to the shared GameData
 * and run a prepare call, so scenes and names must be in place before that call.
 */
#include "world/ElementShadowCasters.h"
#include "TemplateScenes.h"
#include "state/EngineContext.h"
#include "state/GameData.h"

#include <gtest/gtest.h>

namespace
{

using templates_test::addNode;

class ElementShadowCasters : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameData::resetForTests();
        engine = &EngineContext::create();
        engine->shadowsOn = 1;
        // A barred name need not be a prefix: "Glow" has to rule out "le_Glow". That leaves
        // "le_first" and "le_second" for type 1 and nothing for type 2.
        const char* names[] = {"lee_", "le_gold_coin", "Glow"};
        reallocNames(names, 3);

        // Type 1: an outline, a glow, then two casting bodies; type 2 only
        // nodes that cast nothing.
        addNode(props, "lee_outline", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
        addNode(props, "le_Glow", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
        addNode(props, "le_first", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2, 0, 2, 3});
        addNode(props, "le_second", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
        addNode(coins, "le_gold_coin", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
        addNode(coins, "lee_coin", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
        engine->objectPods[1] = &props;
        engine->objectPods[2] = &coins;
    }
    void TearDown() override
    {
        // The scenes are members of the fixture, so the context must let go of their addresses
        // before it is destroyed.
        engine->objectPods[1] = engine->objectPods[2] = nullptr;
        EngineContext::destroy();
        GameData::resetForTests();
    }

    void reallocNames(const char* const* names, uint32_t n)
    {
        engine->noShadowNames.free();
        // Capacity equals count because the loop below fills every slot.
        engine->noShadowNames.data = new FixedString<128>[n];
        engine->noShadowNames.count = engine->noShadowNames.capacity = n;
        for (uint32_t i = 0; i < n; ++i)
            engine->noShadowNames.data[i].assign(names[i]);
    }

    int32_t add(GameData& g, int32_t type, bool removed = false)
    {
        auto* e = new myElement();
        e->type = type;
        e->removed = removed;
        return g.addElement(e);
    }

    EngineContext* engine = nullptr;
    PodScene props;
    PodScene coins;
};

TEST_F(ElementShadowCasters, EachElementCastsItsTypesFirstAllowedNode)
{
    GameData& g = GameData::instance();
    add(g, 1);
    add(g, 2);
    add(g, 1, true);
    add(g, 0);
    prepareLevelShadows(g, *engine);
    // Removed elements and those of type 0 still get a record, so a caster's index matches the
    // order of adding: types 1, 2, 1, 0.
    ASSERT_EQ(engine->shadowCasters.count, 4u);
    ASSERT_EQ(engine->visibleFlags.count, 4u);
    const ShadowCaster* c = engine->shadowCasters.data;
    EXPECT_STREQ(c[0].name, "le_first");
    EXPECT_TRUE(c[0].loaded);
    EXPECT_EQ(c[0].triangles.count, 2u);
    EXPECT_FALSE(c[1].loaded) << "a coin casts nothing";
    EXPECT_EQ(c[1].nameLength, 0u);
    EXPECT_FALSE(c[2].loaded) << "a removed element casts nothing";
    EXPECT_FALSE(c[3].loaded) << "type 0 casts nothing";
}

TEST_F(ElementShadowCasters, AnAddedElementFillsTheLastRecordAndKeepsTheOthers)
{
    GameData& g = GameData::instance();
    add(g, 1);
    prepareLevelShadows(g, *engine);
    // Both arrays must grow from 1 to 2 while record 0 keeps its loaded caster.
    const int32_t uid = add(g, 1);
    prepareLevelShadow(g, *engine, uid);
    ASSERT_EQ(engine->shadowCasters.count, 2u);
    EXPECT_EQ(engine->visibleFlags.count, 2u);
    EXPECT_STREQ(engine->shadowCasters.data[0].name, "le_first");
    EXPECT_STREQ(engine->shadowCasters.data[1].name, "le_first");
    EXPECT_TRUE(engine->shadowCasters.data[1].loaded);

    prepareLevelShadow(g, *engine, 9999); // unknown uid: sizes follow, nothing loads
    EXPECT_EQ(engine->shadowCasters.count, 2u);
}

} // namespace
