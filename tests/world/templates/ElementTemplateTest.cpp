/*
 * Checks how a template element is made from a scene: which node supplies the mesh, how the border
 * of the guide mesh becomes a chain of edges, and how depth is measured from the guide's plane.
 * Most tests build a small scene in memory, pass it to elementFromPodScene and compare the element
 * with values worked out by hand. The helpers at the top express expected outlines as edges
 * between numbered points. The last two tests cover a missing file and empty or single-point
 * input.
 */
#include "world/ElementTemplate.h"
#include "TemplateScenes.h"
#include "state/EngineContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using templates_test::addNode;

// Copies four floats for each counted edge, so places beyond edge_count do not show here; the size
// of the vector has to be checked separately.
std::vector<float> outline(const myElement& e)
{
    return std::vector<float>(e.edge.begin(), e.edge.begin() + 4 * e.edge_count);
}

// The strip (0, 1, 2), (2, 1, 3) over the points p0 .. p3, in metres with y
// negated.
constexpr float p[4][2] = {{0, 0}, {150, 40}, {0, 100}, {150, 140}};
// One edge is start x, start y, end x, end y: segment(0, 1) gives 0, 0, 1.5, -0.4.
std::vector<float> segment(int a, int b)
{
    return {0.01f * p[a][0], -0.01f * p[a][1], 0.01f * p[b][0], -0.01f * p[b][1]};
}
// Joins the segments in the order given, so comparing with it also checks the starting edge and
// the direction.
std::vector<float> loop(std::initializer_list<std::pair<int, int>> edges)
{
    std::vector<float> out;
    for (auto [a, b] : edges)
    {
        const std::vector<float> s = segment(a, b);
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

struct StripCase
{
    const char* name;
    std::initializer_list<float> positions;
    std::initializer_list<uint16_t> triangles;
};

TEST(ElementTemplate, StripBorderChainsIntoOneLoop)
{
    // In the second case vertices 2 and 3 coincide, as do 1 and 4, so welding yields the first
    // case's strip. Edge 1-2 then belongs to both triangles and drops out; 0-1, 1-3, 3-2 and 2-0
    // remain.
    const StripCase cases[] = {
        {"shared vertices", {0, 0, 5, 150, 40, 5, 0, 100, 5, 150, 140, 5}, {0, 1, 2, 2, 1, 3}},
        {"split vertices welded",
         {0, 0, 5, 150, 40, 5, 0, 100, 5, 0, 100, 5, 150, 40, 5, 150, 140, 5},
         {0, 1, 2, 3, 4, 5}},
    };
    for (const StripCase& c : cases)
    {
        PodScene scene;
        addNode(scene, "lee_outline", c.positions, c.triangles);
        addNode(scene, "le_box", {0, 0, 0, 10, 0, 0, 0, 10, 0}, {0, 1, 2});
        std::unique_ptr<myElement> e(elementFromPodScene(scene, nullptr, true));
        ASSERT_EQ(e->edge_count, 4) << c.name;
        EXPECT_EQ(outline(*e), loop({{0, 1}, {1, 3}, {3, 2}, {2, 0}})) << c.name;
        // The vertex at (150, 40) is the outline point (1.5, -0.4).
        EXPECT_FLOAT_EQ(e->getEdge(2), 1.5f);
        EXPECT_FLOAT_EQ(e->getEdge(3), -0.4f);
        EXPECT_FLOAT_EQ(e->translation.z, -5.0f) << "z is measured from the outline plane";
    }
}

TEST(ElementTemplate, BorderThatDoesNotCloseStopsAtTheGap)
{
    PodScene scene;
    // The second triangle turns the other way, so no segment starts where
    // the first one ends.
    addNode(scene, "lee_outline", {0, 0, 0, 150, 40, 0, 0, 100, 0, 150, 140, 0}, {0, 1, 2, 1, 2, 3});
    std::unique_ptr<myElement> e(elementFromPodScene(scene, nullptr, true));
    // Both triangles run 1 to 2, which is an inner edge. The border keeps 0-1, 2-0, 2-3 and 3-1,
    // and none of these starts at point 1, where the first ends.
    EXPECT_EQ(e->edge_count, 1);
    EXPECT_EQ(outline(*e), segment(0, 1));
    EXPECT_EQ(e->edge.size(), 4u) << "no zero-filled places";
}

TEST(ElementTemplate, NodeRulesPickTheTemplateMesh)
{
    // With a "lee_" node only "le_" nodes count, the last one wins.
    PodScene withGuide;
    addNode(withGuide, "lee_outline", {0, 0, 0, 100, 0, 0, 0, 100, 0}, {0, 1, 2});
    addNode(withGuide, "le_main", {-10, -20, -30, 10, 20, 30, 0, 0, 0}, {0, 1, 2, 0, 2, 1});
    addNode(withGuide, "other", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    podAddMaterial(withGuide, "m0", -1);
    podAddMaterial(withGuide, "m1", -1);
    withGuide.nodes[1].nIdxMaterial = 1;
    std::unique_ptr<myElement> e(elementFromPodScene(withGuide, nullptr, true));
    EXPECT_EQ(e->name, "le_main");
    // The element points into the scene's own mesh, so the scene must outlive it.
    EXPECT_EQ(e->mesh, &withGuide.meshes[1]);
    EXPECT_EQ(e->material_id, 1);
    EXPECT_EQ(e->tri_count, 2);
    // The box is centred on the origin, so the radius is the distance to a corner, the square root
    // of 1400.
    EXPECT_FLOAT_EQ(e->bs_radius, std::sqrt(10.f * 10 + 20 * 20 + 30 * 30));
    EXPECT_EQ(e->edge_count, 3);

    // Without one every node is taken in turn: the last, even an "edge" node.
    PodScene noGuide;
    addNode(noGuide, "le_body", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    addNode(noGuide, "edge_strip", {0, 0, 2, 300, 0, 2, 0, 300, 2}, {0, 1, 2});
    noGuide.nodes[1].position = {7, 8, 9};
    std::unique_ptr<myElement> f(elementFromPodScene(noGuide, nullptr, true));
    EXPECT_EQ(f->name, "edge_strip");
    EXPECT_FLOAT_EQ(f->translation.x, 7.0f);
    // The node is both guide and mesh: its plane lies at 2 + 9 = 11, and 9 - 11 leaves -2.
    EXPECT_FLOAT_EQ(f->translation.z, 9.0f - (2.0f + 9.0f));
    EXPECT_EQ(f->edge_count, 3) << "an \"edge\" node gives the outline too";

    // A prefix restricts the nodes taken; no outline when not asked for.
    std::unique_ptr<myElement> g(elementFromPodScene(noGuide, "le_", false));
    EXPECT_EQ(g->name, "le_body");
    EXPECT_EQ(g->edge_count, 0);
}

TEST(ElementTemplate, MissingFileGivesANewElement)
{
    EngineContext& engine = EngineContext::create();
    engine.resourcePath.assign("/nonexistent/myResources/");
    ::testing::internal::CaptureStdout();
    std::unique_ptr<myElement> e(loadPodToElement(engine, "Constant/le_nothing.pod"));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EngineContext::destroy();
    EXPECT_NE(log.find("/nonexistent/myResources/Constant/le_nothing.pod"), std::string::npos);
    EXPECT_EQ(e->mesh, nullptr);
    EXPECT_EQ(e->edge_count, 0);
    EXPECT_EQ(e->bs_radius, 0.0f);
    EXPECT_TRUE(e->name.empty());
}

TEST(ElementTemplate, BoundingBoxEdgeCases)
{
    Vec3f c;
    // Starting at -1 shows that the call really writes the zero radius.
    float r = -1;
    const float one[3] = {4, 5, 6};
    computeBoundingBox(one, 1, c, r);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(c.y, 5.0f);
    // The centre still holds 4, 5, 6 from the call before, so an empty input must reset it.
    computeBoundingBox(nullptr, 0, c, r);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(c.x, 0.0f);

    // An empty guide mesh gives no depth and no outline.
    PodScene scene;
    podAddNode(scene, "lee_empty", int32_t(podAddMesh(scene, PodMeshData(), true)), -1);
    addNode(scene, "le_box", {0, 0, 0, 10, 0, 0, 0, 10, 0}, {0, 1, 2});
    std::unique_ptr<myElement> e(elementFromPodScene(scene, nullptr, true));
    EXPECT_EQ(e->edge_count, 0);
    EXPECT_EQ(e->translation.z, 0.0f);
    EXPECT_EQ(e->name, "le_box");
}

} // namespace
