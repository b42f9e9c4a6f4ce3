/*
 * Drives one closed cube through a run of shadow extrusions under the GL fixture and checks when
 * its geometry is created, rewritten, resized and released. The steps share one caster and must
 * stay in order, since each expects the geometry the step before left behind.
 */
#include "TemplateScenes.h"
#include "state/ShadowCaster.h"
#include "support/GlContext.h"
#include "world/ShadowCasterGeometry.h"
#include "xt/gles2/Geometry.h"

#include <gtest/gtest.h>

namespace
{

class ShadowCasterExtrude : public support::GlTest
{
};

TEST_F(ShadowCasterExtrude, CreatesTheVolumeOnceThenUpdatesIt)
{
    PodScene scene;
    podAddNode(scene, "le_cube", int32_t(podAddMesh(scene, templates_test::cube(), true)), -1);
    ShadowCaster c;
    c.loadFromPod(scene, "le_cube");
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    const float none[3] = {0, 0, 0};
    extrudeShadowCaster(c, identity, none);
    EXPECT_EQ(c.geometry, nullptr) << "no silhouette, no geometry yet";
    EXPECT_FALSE(c.drawable());

    const float side[3] = {1, 0, 0};
    extrudeShadowCaster(c, identity, side);
    ASSERT_NE(c.geometry, nullptr);
    xt::StaticGeometry* first = c.geometry.get();
    // Light along +x turns only the +x face away, so its four edges form the silhouette: one
    // triangle each makes 12 indices, and two vertices per edge plus the shared far point make 9.
    EXPECT_EQ(c.geometry->desc().indexCount, 3 * 4);
    EXPECT_EQ(c.geometry->desc().vertexCount, 9);
    EXPECT_TRUE(c.drawable());

    const float corner[3] = {1, 1, 1};
    extrudeShadowCaster(c, identity, corner);
    EXPECT_EQ(c.geometry.get(), first) << "later extrusions update the same geometry";
    EXPECT_EQ(c.geometry->desc().indexCount, 3 * int32_t(c.volumeTriangleCount));
    EXPECT_EQ(c.volumeTriangleCount, 6u) << "a corner light sees a six-edge silhouette";

    // A prism holds more than the fan before it: the geometry grows in place.
    extrudeShadowCaster(c, identity, corner, 10.0f);
    EXPECT_EQ(c.geometry.get(), first);
    EXPECT_EQ(c.geometry->desc().vertexCount, 48) << "the cube's vertices near and far";
    EXPECT_EQ(c.geometry->desc().indexCount, 3 * (2 * 6 + 6)) << "two per side, the three far faces";

    extrudeShadowCaster(c, identity, none);
    EXPECT_EQ(c.geometry->desc().indexCount, 3 * 18) << "an empty volume leaves the geometry as it was";
    // The zero light empties the volume, so drawable() turns false although the 54 old indices
    // remain.
    EXPECT_FALSE(c.drawable());
    c.releaseGeometry();
    EXPECT_EQ(c.geometry, nullptr);
}

} // namespace
