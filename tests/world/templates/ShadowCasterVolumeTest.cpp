#include "TemplateScenes.h"
#include "state/ShadowCaster.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

namespace
{

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

using Point = std::tuple<float, float, float>;
Point point(const Vec3f& v)
{
    return {v.x, v.y, v.z};
}

// The volume's triangles as (first, far, second) points.
std::vector<std::tuple<Point, Point, Point>> volume(const ShadowCaster& c)
{
    std::vector<std::tuple<Point, Point, Point>> out;
    for (uint32_t t = 0; t < c.volumeTriangleCount; ++t)
    {
        const uint16_t* i = c.volumeIndices.data + 3 * t;
        out.emplace_back(point(c.volumeVertices.data[i[0]]), point(c.volumeVertices.data[i[1]]),
                         point(c.volumeVertices.data[i[2]]));
    }
    return out;
}

ShadowCaster loaded(const PodMeshData& mesh, const char* name = "le_mesh")
{
    PodScene scene;
    podAddNode(scene, name, int32_t(podAddMesh(scene, mesh, true)), -1);
    ShadowCaster c;
    c.loadFromPod(scene, name);
    return c;
}

TEST(ShadowCasterVolume, LitCubeGivesTheRingOfSilhouetteEdges)
{
    ShadowCaster c = loaded(templates_test::cube());
    ASSERT_TRUE(c.loaded);
    EXPECT_EQ(c.faceNormals.count, 12u) << "a closed cube has no open edges";
    const float light[3] = {1, 0, 0}; // travelling +x: the +x face is turned away
    ASSERT_TRUE(c.buildVolume(kIdentity, light));

    const auto tris = volume(c);
    ASSERT_EQ(tris.size(), 4u) << "four ring edges, each drawn once";
    std::map<std::tuple<Point, Point, Point>, int> seen;
    std::map<std::pair<Point, Point>, int> sideEdges; // first -> far and far -> second, as used
    const Point far{1e6f, 0, 0};
    for (const auto& t : tris)
    {
        ++seen[t];
        EXPECT_EQ(std::get<1>(t), far);
        EXPECT_FLOAT_EQ(std::get<0>(std::get<0>(t)), 1.0f) << "ring vertices lie on the +x face";
        ++sideEdges[{std::get<0>(t), far}];
        ++sideEdges[{far, std::get<2>(t)}];
    }
    EXPECT_EQ(seen.size(), 4u);
    for (const auto& [tri, n] : seen)
        EXPECT_EQ(n, 1);
    // Closed around: each ring vertex starts one side triangle and ends
    // another, so every vertex-to-far edge is met both ways.
    for (const auto& [edge, n] : sideEdges)
    {
        const Point& other = edge.first == far ? edge.second : edge.first;
        const auto reverse = edge.first == far ? std::make_pair(other, far) : std::make_pair(far, other);
        EXPECT_EQ(sideEdges.count(reverse), 1u);
        EXPECT_EQ(n, 1);
    }
}

TEST(ShadowCasterVolume, SingleTriangleCastsFromEveryEdgeEitherWay)
{
    PodMeshData tri;
    tri.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    tri.indices = {0, 1, 2};
    ShadowCaster c = loaded(tri);
    EXPECT_EQ(c.faceNormals.count, 4u) << "three virtual faces for the open edges";
    for (float z : {1.0f, -1.0f})
    {
        const float light[3] = {0.3f, 0.2f, z};
        ASSERT_TRUE(c.buildVolume(kIdentity, light));
        EXPECT_EQ(c.volumeTriangleCount, 3u) << "light z " << z;
        EXPECT_EQ(c.volumeVertexCount, 7u);
    }
    // Along the face: neither it nor its back faces away, nothing is cast.
    const float along[3] = {1, 0, 0};
    ASSERT_TRUE(c.buildVolume(kIdentity, along));
    EXPECT_EQ(c.volumeTriangleCount, 0u);
    EXPECT_EQ(c.volumeVertexCount, 1u);
}

TEST(ShadowCasterVolume, NeighboursMeetWithinATolerance)
{
    struct Case
    {
        float gap;
        int16_t neighbour;
    };
    // Apart, the edge's neighbour is its virtual face, the first after the two real ones.
    for (Case k : {Case{1e-5f, 1}, Case{2e-5f, 2}})
    {
        PodMeshData m;
        // Two triangles over the edge (0, 0) - (0, 1); the second's copy of
        // the edge is moved by the gap.
        m.positions = {0, 0, 0, 0, 1, 0, -1, 0, 0, k.gap, 0, 0, 1, 0, 0, k.gap, 1, 0};
        m.indices = {0, 1, 2, 3, 4, 5};
        ShadowCaster c = loaded(m);
        EXPECT_EQ(c.edges.data[0].neighbour, k.neighbour) << "gap " << k.gap;
        EXPECT_EQ(c.faceNormals.count, k.neighbour == 2 ? 8u : 6u);
    }
}

TEST(ShadowCasterVolume, NamesAndRefusals)
{
    PodScene scene;
    const std::string longName(65, 'n');
    podAddNode(scene, longName, int32_t(podAddMesh(scene, templates_test::cube(), true)), -1);
    ShadowCaster c;
    c.loadFromPod(scene, longName.c_str());
    EXPECT_EQ(c.nameLength, 0u);
    EXPECT_FALSE(c.loaded) << "no node matches an empty name";

    // Past what 16-bit volume indices can address: refused, not wrapped.
    PodMeshData big;
    big.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (uint32_t i = 0; i < ShadowCaster::kMaxVolumeTriangles + 1; ++i)
        big.indices.insert(big.indices.end(), {0, 1, 2});
    ::testing::internal::CaptureStdout();
    ShadowCaster refused = loaded(big, "le_big");
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("le_big"), std::string::npos) << log;
    EXPECT_FALSE(refused.loaded);
    EXPECT_EQ(refused.edges.count, 0u);
    EXPECT_STREQ(refused.name, "le_big");

    // A singular model matrix keeps the volume before it.
    ShadowCaster cube = loaded(templates_test::cube());
    const float light[3] = {0, 1, 0};
    ASSERT_TRUE(cube.buildVolume(kIdentity, light));
    const uint32_t before = cube.volumeTriangleCount;
    const float flat[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float other[3] = {1, 0, 0};
    EXPECT_FALSE(cube.buildVolume(flat, other));
    EXPECT_EQ(cube.volumeTriangleCount, before);

    // A node of another name leaves the record as it was.
    cube.loadFromPod(scene, "no such node");
    EXPECT_TRUE(cube.loaded);
    EXPECT_EQ(cube.edges.count, 36u);
}

} // namespace
