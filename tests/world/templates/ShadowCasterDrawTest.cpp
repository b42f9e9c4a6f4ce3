#include "world/ShadowCasterDraw.h"
#include "TemplateScenes.h"
#include "render/RenderContext.h"
#include "render/RenderContextData.h"
#include "state/ShadowCaster.h"

#include <gtest/gtest.h>

#include <cstring>

#include "xt/base/Matrix.h"

namespace
{

// Stands in for the GPU volume: the draw only hands it on.
struct VolumeStandIn : xt::StaticGeometry
{
    const xt::GeometryDesc& desc() const override { return described; }
    void update(const xt::GeometryDesc& d) override { described = d; }
    xt::GeometryDesc described;
};

// The stand-in in the handle a caster holds, freed when the caster lets it go.
VolumeGeometry standInVolume()
{
    return VolumeGeometry(new VolumeStandIn, VolumeGeometryRelease{[](xt::StaticGeometry* g) { delete g; }});
}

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
    caster.geometry = standInVolume();
    drawShadowCaster(caster, rc, &sprite, modelView);
    EXPECT_TRUE(d.opaqueQueue.empty()) << "no silhouette, nothing to draw";

    const float light[3] = {0, -1, 0};
    ASSERT_TRUE(caster.buildVolume(identity, light));
    drawShadowCaster(caster, rc, &sprite, modelView);
    ASSERT_EQ(d.opaqueQueue.records.count, 1);
    const DrawRecord& r = d.opaqueQueue.records[0];
    EXPECT_EQ(r.geometry, caster.geometry.get());
    EXPECT_EQ(r.effect, &d.effects[EffectDepthlessOpaque]);
    EXPECT_EQ(r.texture, &red);
    EXPECT_EQ(std::memcmp(r.modelMatrix, modelView, sizeof modelView), 0);
}

} // namespace

// A 2 x 2 x 2 cube's volume under a 90-degree perspective (near plane 1) on
// a 200 x 200 viewport, where a point at eye depth d lands at pixel
// 100 + 100 x / d.
TEST(ShadowCasterDraw, TheVolumesRectangleHoldsWhatTheRasteriserCanReach)
{
    const xt::Matrix4 projection = xt::perspectiveMatrix(90.0f, 1.0f, 1.0f, 100.0f, 1.0f, 1.0f);
    const int32_t viewport[4] = {0, 0, 200, 200};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PodScene scene;
    podAddNode(scene, "le_cube", int32_t(podAddMesh(scene, templates_test::cube(), true)), -1);

    ShadowCaster never;
    EXPECT_TRUE(shadowVolumeRect(never, identity, projection.m, viewport).empty());

    struct Case
    {
        const char* what;
        float at[3];        // the cube's centre in eye space
        float light[3];     // towards the far point
        float farDistance;  // of the far point
        PixelRect expected; // a pixel beyond the corners' reach, within the viewport
    };
    const Case cases[] = {
        // The back face's corners at depth 11 (100 -+ 9.1) and the far point
        // behind them in the middle.
        {"wholly in front", {0, 0, -10}, {0, 0, -1}, 10.0f, {89, 89, 111, 111}},
        // Towards the eye and past it: cut at the near plane, the volume
        // runs off the right and the top and bottom, and starts at the near
        // face's left corners (x 4 at depth 9, pixel 144.4).
        {"cut at the near plane", {5, 0, -10}, {0, 0, 1}, 1e6f, {143, 0, 200, 200}},
        {"wholly behind the eye", {0, 0, 10}, {0, 0, 1}, 10.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ShadowCaster caster;
        caster.loadFromPod(scene, "le_cube");
        caster.farDistance = c.farDistance;
        ASSERT_TRUE(caster.buildVolume(identity, c.light)) << c.what;
        caster.geometry = standInVolume();
        const float modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c.at[0], c.at[1], c.at[2], 1};
        const PixelRect r = shadowVolumeRect(caster, modelView, projection.m, viewport);
        EXPECT_EQ(r.x0, c.expected.x0) << c.what;
        EXPECT_EQ(r.y0, c.expected.y0) << c.what;
        EXPECT_EQ(r.x1, c.expected.x1) << c.what;
        EXPECT_EQ(r.y1, c.expected.y1) << c.what;
    }
}
