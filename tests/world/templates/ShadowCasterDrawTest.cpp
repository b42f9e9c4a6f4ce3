#include "world/ShadowCasterDraw.h"
#include "TemplateScenes.h"
#include "render/RenderContext.h"
#include "render/RenderContextData.h"
#include "state/ShadowCaster.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Stands in for the GPU volume: the draw only hands it on.
struct VolumeStandIn : xt::StaticGeometry
{
    const xt::GeometryDesc& desc() const override { return described; }
    void update(const xt::GeometryDesc& d) override { described = d; }
    xt::GeometryDesc described;
};

struct FakeTexture : xt::Texture
{
};

TEST(ShadowCasterDraw, QueuesOnlyAVolumeThatExists)
{
    RenderContext rc;
    RenderContextData& d = rc.data();
    FakeTexture red;
    TextureEntry sprite;
    sprite.texture = &red;
    const float modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    ShadowCaster never;
    rc.setEffect(EffectOpaque);
    drawShadowCaster(never, rc, &sprite, modelView);
    EXPECT_TRUE(d.opaqueQueue.empty()) << "a caster never loaded draws nothing";

    PodScene scene;
    podAddNode(scene, "le_cube", int32_t(podAddMesh(scene, templates_test::cube(), true)), -1);
    ShadowCaster caster;
    caster.loadFromPod(scene, "le_cube");
    const float along[3] = {0, 0, 0};
    ASSERT_TRUE(caster.buildVolume(identity, along));
    caster.geometry = new VolumeStandIn;
    drawShadowCaster(caster, rc, &sprite, modelView);
    EXPECT_TRUE(d.opaqueQueue.empty()) << "no silhouette, nothing to draw";

    const float light[3] = {0, -1, 0};
    ASSERT_TRUE(caster.buildVolume(identity, light));
    drawShadowCaster(caster, rc, &sprite, modelView);
    ASSERT_EQ(d.opaqueQueue.records.count, 1);
    const DrawRecord& r = d.opaqueQueue.records[0];
    EXPECT_EQ(r.geometry, caster.geometry);
    EXPECT_EQ(r.effect, &d.effects[EffectDepthlessOpaque]);
    EXPECT_EQ(r.texture, &red);
    EXPECT_EQ(std::memcmp(r.modelMatrix, modelView, sizeof modelView), 0);
}

} // namespace
