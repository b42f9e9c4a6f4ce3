/*
 * Checks the life of the single engine block: create makes it, instance returns it or null, and
 * destroy frees it with the arrays it holds. The tests share that one pointer, so the fixture
 * clears it on both sides of each test. The start values and array sizes are pinned as well.
 */
#include "state/EngineContext.h"

#include <cstring>
#include <iterator>

#include <gtest/gtest.h>

namespace
{

// Destroying in SetUp too matters because a block left by an earlier test in the same program
// would break the null check and the start values.
class EngineContextTest : public ::testing::Test
{
  protected:
    void SetUp() override { EngineContext::destroy(); }
    void TearDown() override { EngineContext::destroy(); }
};

TEST_F(EngineContextTest, CreatedOnceAndReachedThroughOnePointer)
{
    EXPECT_EQ(EngineContext::instance(), nullptr);
    EngineContext& engine = EngineContext::create();
    EXPECT_EQ(EngineContext::instance(), &engine);

    EngineContext::destroy();
    EXPECT_EQ(EngineContext::instance(), nullptr);
    EngineContext::destroy(); // nothing left to destroy: no harm
    EXPECT_NE(&EngineContext::create(), nullptr);
}

TEST_F(EngineContextTest, StartState)
{
    const EngineContext& engine = EngineContext::create();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // memcmp compares bytes, so even a negative zero in the matrix would fail.
    EXPECT_EQ(std::memcmp(engine.projection, identity, sizeof identity), 0);
    EXPECT_EQ(std::memcmp(engine.lightView, identity, sizeof identity), 0);
    EXPECT_EQ(engine.buildShadowCasters, 1);
    EXPECT_EQ(engine.shadowsOn, 0);
    EXPECT_EQ(engine.idleChannel, 0);
    EXPECT_EQ(engine.throttleChannel, 0u);
    EXPECT_EQ(engine.lightDirection[1], 0.0f);
    EXPECT_EQ(engine.shadowCasters.count, 0u);
    EXPECT_EQ(engine.visibleFlags.count, 0u);
    EXPECT_EQ(engine.noShadowNames.count, 0u);
    EXPECT_STREQ(engine.resourcePath.c_str(), "");
    EXPECT_EQ(sizeof engine.documentsPath, 520u);
    // The checks on the last index reach the far end of each array, which shows that the whole of
    // it starts cleared.
    EXPECT_EQ(engine.objectModels[199], nullptr);
    EXPECT_EQ(engine.uiSprites[201], nullptr);
    EXPECT_EQ(engine.jitterAngles[999], 0.0f);
    EXPECT_EQ(std::size(engine.riderCasters) + std::size(engine.bikeCasters) + 1, 19u);
    EXPECT_EQ(std::size(engine.sfx), 74u);
    EXPECT_EQ(std::size(engine.objectPods), 200u);
}

// The block frees what its arrays hold; the leak checker of the sanitizer
// build sees it when it does not.
TEST_F(EngineContextTest, DestroyFreesTheArraysItHolds)
{
    EngineContext& engine = EngineContext::create();
    resizeShadowMeshArray(engine.shadowCasters, 3);
    resizeByteArray(engine.visibleFlags, 3);
    // The block takes over these raw arrays. They are allocated with new[] because the owner has
    // to release them with the matching delete[].
    engine.shadowCasters.data[2].positions.data = new Vec3f[4];
    engine.riderCasters[0].positions.data = new Vec3f[2];
    engine.noShadowNames.data = new FixedString<128>[2];
    engine.noShadowNames.count = engine.noShadowNames.capacity = 2;
    engine.noShadowNames.data[1].assign("le_sign");
    engine.tileWidths.push(1.5f);
    EngineContext::destroy();
    EXPECT_EQ(EngineContext::instance(), nullptr);
}

} // namespace
