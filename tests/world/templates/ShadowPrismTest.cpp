#include "TemplateScenes.h"
#include "physics/Box2dAdapter.h"
#include "state/ShadowCaster.h"
#include "world/ShadowReach.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{

using Point = std::array<float, 3>;
using Triangle = std::array<Point, 3>;

ShadowCaster loaded(const PodMeshData& mesh)
{
    PodScene scene;
    podAddNode(scene, "le_mesh", int32_t(podAddMesh(scene, mesh, true)), -1);
    ShadowCaster c;
    c.loadFromPod(scene, "le_mesh");
    return c;
}

Point world(const float* m, const Vec3f& p)
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// The volume's triangles and the caster's lit faces, in world space: the
// whole boundary of the region the prism shadows.
std::vector<Triangle> closedSurface(const ShadowCaster& c, const float* model)
{
    std::vector<Triangle> out;
    for (uint32_t t = 0; t < c.volumeTriangleCount; ++t)
    {
        const uint16_t* i = c.volumeIndices.data + 3 * t;
        out.push_back({world(model, c.volumeVertices.data[i[0]]), world(model, c.volumeVertices.data[i[1]]),
                       world(model, c.volumeVertices.data[i[2]])});
    }
    for (uint32_t t = 0; t < c.triangles.count; ++t)
        if (c.facing.data[t] == 0)
        {
            const uint32_t* i = c.triangles.data[t].index;
            out.push_back({world(model, c.positions.data[i[0]]), world(model, c.positions.data[i[1]]),
                           world(model, c.positions.data[i[2]])});
        }
    return out;
}

Point sub(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Winding number of the surface around p: the faces a ray from p leaves
// through (front away from p) less those it enters through, as the stencil
// counts them from a viewer down that ray.
int winding(const std::vector<Triangle>& surface, const Point& p)
{
    const Point d{0.1234f, 0.3456f, 0.9301f};
    int n = 0;
    for (const Triangle& t : surface)
    {
        const Point e1 = sub(t[1], t[0]);
        const Point e2 = sub(t[2], t[0]);
        const Point h = cross(d, e2);
        const float a = dot(e1, h);
        if (std::fabs(a) < 1e-12f)
            continue;
        const Point s = sub(p, t[0]);
        const float u = dot(s, h) / a;
        const Point q = cross(s, e1);
        const float v = dot(d, q) / a;
        const float along = dot(e2, q) / a;
        if (u < 0 || v < 0 || u + v > 1 || along <= 0)
            continue;
        n += dot(cross(e1, e2), d) > 0 ? 1 : -1;
    }
    return n;
}

// Scale 2, a turn about z and a shift: the prism's length must come out in
// world units.
constexpr float kC = 0.8f, kS = 0.6f;
constexpr float kModel[16] = {2 * kC, 2 * kS, 0, 0, -2 * kS, 2 * kC, 0, 0, 0, 0, 2, 0, 5, -3, 1, 1};
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(ShadowPrism, CubeGivesAClosedPrismEndingAtItsReach)
{
    ShadowCaster c = loaded(templates_test::cube());
    ASSERT_TRUE(c.loaded);
    ASSERT_TRUE(c.prismFits());
    const float len = std::sqrt(0.3f * 0.3f + 1.0f + 0.2f * 0.2f);
    const float light[3] = {0.3f / len, -1.0f / len, 0.2f / len};
    const float reach = 10.0f;
    ASSERT_TRUE(c.buildVolume(kModel, light, reach));
    const uint32_t v = c.positions.count;
    ASSERT_EQ(c.volumeVertexCount, 2 * v);

    // Every far vertex lies the reach along the light from its near one.
    for (uint32_t i = 0; i < v; ++i)
    {
        const Point near = world(kModel, c.volumeVertices.data[i]);
        const Point far = world(kModel, c.volumeVertices.data[v + i]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(far[k] - near[k], reach * light[k], 1e-4f) << "vertex " << i;
    }

    // With the caster's lit faces it closes: every edge met once each way.
    const std::vector<Triangle> surface = closedSurface(c, kModel);
    std::map<std::pair<Point, Point>, int> directed;
    for (const Triangle& t : surface)
        for (int k = 0; k < 3; ++k)
            ++directed[{t[k], t[(k + 1) % 3]}];
    for (const auto& [edge, n] : directed)
    {
        EXPECT_EQ(n, 1);
        const auto back = directed.find({edge.second, edge.first});
        EXPECT_TRUE(back != directed.end() && back->second == 1) << "an edge without its partner";
    }

    // Inside and outside: along the light from the cube's centre, short of
    // the reach and past it, and beside the column.
    const Point centre = world(kModel, {0, 0, 0});
    const auto along = [&](float t, float side) {
        return Point{centre[0] + t * light[0] + side, centre[1] + t * light[1], centre[2] + t * light[2]};
    };
    EXPECT_EQ(winding(surface, along(4.0f, 0)), 1);
    EXPECT_EQ(winding(surface, along(9.0f, 0)), 1);
    EXPECT_EQ(winding(surface, along(13.5f, 0)), 0) << "past the far cap";
    EXPECT_EQ(winding(surface, along(6.0f, 5.0f)), 0) << "beside the column";
    EXPECT_EQ(winding(surface, along(-4.0f, 0)), 0) << "on the light's side";
}

TEST(ShadowPrism, WhatKeepsTheFarPointVolume)
{
    PodMeshData padded = templates_test::cube();
    padded.positions.resize(3 * (ShadowCaster::kMaxPrismVertices + 1), 0.0f);
    PodMeshData triangle;
    triangle.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1}; // across the light
    triangle.indices = {0, 1, 2};
    struct Case
    {
        const char* what;
        PodMeshData mesh;
        float reach;
        bool prism;
    };
    const Case cases[] = {
        {"a reach", templates_test::cube(), 50.0f, true},
        {"no reach", templates_test::cube(), INFINITY, false},
        {"a reach past the far distance", templates_test::cube(), 2e6f, false},
        {"no length", templates_test::cube(), 0.0f, false},
        {"not a number", templates_test::cube(), NAN, false},
        {"an open mesh", triangle, 50.0f, false},
        {"both ends past 16-bit indices", padded, 50.0f, false},
    };
    const float light[3] = {0, -1, 0};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        ShadowCaster c = loaded(k.mesh);
        ASSERT_TRUE(c.loaded);
        ASSERT_TRUE(c.buildVolume(kIdentity, light, k.reach));
        ASSERT_GT(c.volumeTriangleCount, 0u);
        if (k.prism)
        {
            EXPECT_EQ(c.volumeVertexCount, 2 * c.positions.count);
            // Four sides of two triangles and the two triangles of the far face.
            EXPECT_EQ(c.volumeTriangleCount, 10u);
        }
        else
        {
            EXPECT_FLOAT_EQ(c.volumeVertices.data[0].y, -ShadowCaster::kFarDistance) << "the far point";
            EXPECT_EQ(c.volumeVertexCount, 1 + 2 * c.volumeTriangleCount);
        }
        for (uint32_t i = 0; i < 3 * c.volumeTriangleCount; ++i)
            ASSERT_LT(c.volumeIndices.data[i], c.volumeVertexCount);
    }
}

TEST(ShadowPrism, EdgesWhereManyFacesMeetStayWithinTheArrays)
{
    // One lit triangle and four dark copies of its back: every edge meets five
    // faces, and each dark copy but the first casts sides of its own.
    PodMeshData stack;
    stack.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    stack.indices = {0, 1, 2};
    for (int k = 0; k < 4; ++k)
        stack.indices.insert(stack.indices.end(), {0, 2, 1});
    ShadowCaster c = loaded(stack);
    ASSERT_TRUE(c.prismFits());
    const float light[3] = {0, 0, -1};
    ASSERT_TRUE(c.buildVolume(kIdentity, light, 5.0f));
    EXPECT_EQ(c.volumeTriangleCount, 2u * 3 * 4 + 4) << "twelve sides and four far faces";
    EXPECT_LE(3 * c.volumeTriangleCount, c.volumeIndices.capacity);
    for (uint32_t i = 0; i < 3 * c.volumeTriangleCount; ++i)
        ASSERT_LT(c.volumeIndices.data[i], c.volumeVertexCount);
}

// A world whose static ground runs level across render x, `below` render
// units under the origin, from render x = x0 to x1.
struct Ground
{
    b2World world{b2Vec2(0, 0)};

    b2Body* add(float below, float x0, float x1, b2BodyType type = b2_staticBody, bool sensor = false)
    {
        b2BodyDef def;
        def.type = type;
        b2Body* body = world.CreateBody(&def);
        b2EdgeShape edge;
        // Render (x, y) is 100 x (-y, x) in metres.
        edge.SetTwoSided(b2Vec2(-below / 100.0f, -x0 / 100.0f), b2Vec2(-below / 100.0f, -x1 / 100.0f));
        b2FixtureDef fixture;
        fixture.shape = &edge;
        fixture.isSensor = sensor;
        body->CreateFixture(&fixture);
        return body;
    }
};

// The cube scaled to 100 render units on a side, centred on the origin.
constexpr float kCubeModel[16] = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0, 50, 0, 0, 0, 0, 1};

TEST(ShadowPrism, ReachRunsToTheGroundUnderTheCasterAndIntoIt)
{
    const ShadowCaster cube = loaded(templates_test::cube());
    const float down[3] = {0, -1, 0};
    const float slanted[3] = {0, -0.8f, 0.6f}; // a third of it toward the viewer
    const float top = 50.0f;                   // the cube's light-side face
    {
        Ground g;
        g.add(200.0f, -1000.0f, 1000.0f);
        EXPECT_FLOAT_EQ(shadowReach(&g.world, cube, kCubeModel, down), top + 200.0f + kShadowReachMargin);
        EXPECT_FLOAT_EQ(shadowReach(&g.world, cube, kCubeModel, slanted),
                        (top + 200.0f + kShadowReachMargin) / 0.8f);
        // A moving body or a sensor in between does not stop the light.
        g.add(100.0f, -1000.0f, 1000.0f, b2_dynamicBody);
        g.add(120.0f, -1000.0f, 1000.0f, b2_staticBody, true);
        EXPECT_FLOAT_EQ(shadowReach(&g.world, cube, kCubeModel, down), top + 200.0f + kShadowReachMargin);
        // Static ground nearer under it does.
        g.add(80.0f, -1000.0f, 1000.0f);
        EXPECT_FLOAT_EQ(shadowReach(&g.world, cube, kCubeModel, down), top + 80.0f + kShadowReachMargin);
    }
    {
        // A step under one side: the volume reaches the deeper ground.
        Ground g;
        g.add(100.0f, -1000.0f, 0.0f);
        g.add(300.0f, 0.0f, 1000.0f);
        EXPECT_FLOAT_EQ(shadowReach(&g.world, cube, kCubeModel, down), top + 300.0f + kShadowReachMargin);
    }
}

TEST(ShadowPrism, NoGroundUnderAnyPartKeepsTheLongVolume)
{
    const ShadowCaster cube = loaded(templates_test::cube());
    const float down[3] = {0, -1, 0};
    const float along[3] = {0, 0, -1}; // straight into the picture
    Ground partial;
    partial.add(200.0f, -1000.0f, 20.0f); // the cube's right side hangs over nothing
    Ground far;
    far.add(kShadowReachRange + 100.0f, -1000.0f, 1000.0f);
    Ground ground;
    ground.add(200.0f, -1000.0f, 1000.0f);
    ShadowCaster empty;
    EXPECT_EQ(shadowReach(nullptr, cube, kCubeModel, down), INFINITY);
    EXPECT_EQ(shadowReach(&partial.world, cube, kCubeModel, down), INFINITY);
    EXPECT_EQ(shadowReach(&far.world, cube, kCubeModel, down), INFINITY);
    EXPECT_EQ(shadowReach(&ground.world, cube, kCubeModel, along), INFINITY);
    EXPECT_EQ(shadowReach(&ground.world, empty, kCubeModel, down), INFINITY);
}

} // namespace
