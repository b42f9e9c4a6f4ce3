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
    EXPECT_EQ(c.geometry->desc().indexCount, 3 * 8);
    EXPECT_EQ(c.geometry->desc().vertexCount, 17);
    EXPECT_TRUE(c.drawable());

    const float corner[3] = {1, 1, 1};
    extrudeShadowCaster(c, identity, corner);
    EXPECT_EQ(c.geometry.get(), first) << "later extrusions update the same geometry";
    EXPECT_EQ(c.geometry->desc().indexCount, 3 * int32_t(c.volumeTriangleCount));
    EXPECT_GT(c.volumeTriangleCount, 8u) << "a corner light sees a six-edge silhouette";

    extrudeShadowCaster(c, identity, none);
    EXPECT_EQ(c.geometry->desc().indexCount, 3 * 12) << "an empty volume leaves the geometry as it was";
    EXPECT_FALSE(c.drawable());
    c.releaseGeometry();
    EXPECT_EQ(c.geometry, nullptr);
}

} // namespace
