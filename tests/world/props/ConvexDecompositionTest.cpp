#include "DecompositionFixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{

using convex::b2Polygon;
using proptest::DecompositionTest;
using Outline = std::vector<b2Vec2>;

b2Polygon polygonOf(const Outline& outline)
{
    return b2Polygon(outline.data(), static_cast<int32_t>(outline.size()));
}

Outline reversed(Outline outline)
{
    std::reverse(outline.begin(), outline.end());
    return outline;
}

Outline regularPolygon(int n, float radius)
{
    Outline out;
    for (int i = 0; i < n; ++i)
    {
        const float a = 2.0f * b2_pi * static_cast<float>(i) / static_cast<float>(n);
        out.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return out;
}

const Outline kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST_F(DecompositionTest, SquareInEitherWindingGivesOneCounterClockwisePiece)
{
    for (const Outline& outline : {kSquare, reversed(kSquare)})
    {
        std::vector<b2Polygon> pieces;
        ASSERT_EQ(convex::SplitIntoConvex(polygonOf(outline), pieces, 2), 1);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].nVertices, 4);
        EXPECT_NEAR(pieces[0].SignedArea(), 1.0f, 1e-6f);

        b2Body* body = newBody();
        const convex::DecomposeResult result = decompose(outline, body);
        EXPECT_EQ(result.fixtures, 1);
        b2Fixture* fixture = body->GetFixtureList();
        ASSERT_NE(fixture, nullptr);
        // Every fixture is a copy of the prototype with the game's skin.
        EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.35f);
        EXPECT_FLOAT_EQ(fixture->GetDensity(), 1.0f);
        EXPECT_EQ(physics::fixtureTag(fixture), 10);
        EXPECT_FLOAT_EQ(fixture->GetShape()->m_radius, physics::kPolygonRadius);
        EXPECT_NEAR(fixtureArea(body), 1.0, 1e-6);
    }
}

struct OutlineCase
{
    const char* name;
    Outline outline;
    int pieces;       // expected convex pieces; -1 any
    int firstCorners; // corners of the first piece; 0 any
    double area;      // area the fixtures cover
};

TEST_F(DecompositionTest, OutlinesBecomeConvexPiecesCoveringTheirArea)
{
    const OutlineCase cases[] = {
        {"L-shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2, 0, 3.0},
        // Two squares touching at (1, 1): split there, each loop on its own.
        {"pinch point", {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}, 2, 4, 2.0},
        // Neighbours 0.5 mm apart are no pinch point.
        {"near-duplicate neighbours", {{0, 0}, {1, 0}, {1.0004f, 0.0003f}, {1, 1}, {0, 1}}, -1, 0, 1.0},
        // A last vertex repeating the first splits off alone and adds nothing.
        {"repeated last vertex", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1, 4, 1.0},
        // The merged piece loses the middle vertex of its collinear run.
        {"collinear runs", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}, 2, 4, 2.0},
    };
    for (const OutlineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<b2Polygon> pieces;
        const int32_t count =
            convex::SplitIntoConvex(polygonOf(c.outline), pieces, static_cast<int32_t>(c.outline.size()) - 2);
        if (c.pieces >= 0)
        {
            EXPECT_EQ(count, c.pieces);
        }
        ASSERT_FALSE(pieces.empty());
        if (c.firstCorners > 0)
        {
            EXPECT_EQ(pieces[0].nVertices, c.firstCorners);
        }
        for (b2Polygon& piece : pieces)
        {
            EXPECT_LE(piece.nVertices, convex::kMaxPolygonVertices);
            EXPECT_TRUE(piece.IsConvexPolygon());
            EXPECT_GT(piece.SignedArea(), 0.0f);
        }
        b2Body* body = newBody();
        decompose(c.outline, body);
        EXPECT_NEAR(fixtureArea(body), c.area, c.area * 0.005);
    }
}

TEST_F(DecompositionTest, TwelveGonKeepsItsAreaInPiecesOfAtMostEightCorners)
{
    const Outline gon = regularPolygon(12, 1.0f);
    std::vector<convex::b2PolyTriangle> triangles;
    const b2Polygon clockwise = polygonOf(reversed(gon));
    EXPECT_EQ(convex::TriangulatePolygon(clockwise.x.data(), clockwise.y.data(), 12, triangles), 10);

    std::vector<b2Polygon> pieces;
    const int32_t count = convex::SplitIntoConvex(polygonOf(gon), pieces, 10);
    EXPECT_GE(count, 2); // twelve corners never fit one piece
    double area = 0.0;
    for (b2Polygon& piece : pieces)
    {
        EXPECT_LE(piece.nVertices, 8);
        area += piece.SignedArea();
    }
    const double expected = proptest::outlineArea(gon);
    EXPECT_NEAR(area, expected, expected * 0.001);

    b2Body* body = newBody();
    EXPECT_EQ(decompose(gon, body).fixtures, count);
    EXPECT_NEAR(fixtureArea(body), expected, expected * 0.001);
}

TEST_F(DecompositionTest, EqualEarsClipTheLowestIndexFirst)
{
    const b2Polygon clockwise = polygonOf(reversed(kSquare)); // (0,1) (1,1) (1,0) (0,0)
    std::vector<convex::b2PolyTriangle> triangles;
    ASSERT_EQ(convex::TriangulatePolygon(clockwise.x.data(), clockwise.y.data(), 4, triangles), 2);
    // The first ear is vertex 0 with its neighbours 1 and 3, stored
    // counter-clockwise from the ear.
    const convex::b2PolyTriangle& t = triangles[0];
    EXPECT_EQ(b2Vec2(t.x[0], t.y[0]), b2Vec2(0, 1));
    EXPECT_EQ(b2Vec2(t.x[1], t.y[1]), b2Vec2(0, 0));
    EXPECT_EQ(b2Vec2(t.x[2], t.y[2]), b2Vec2(1, 1));
}

TEST_F(DecompositionTest, PinchSplitTakesTheLoopBetweenTheTouchingVertices)
{
    const Outline outline = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1.0005f, 0.9995f}, {0, 1}};
    b2Polygon a, b;
    ASSERT_TRUE(convex::SplitPinchPoint(polygonOf(outline), a, b));
    ASSERT_EQ(a.nVertices, 4);
    ASSERT_EQ(b.nVertices, 4);
    EXPECT_EQ(b2Vec2(a.x[0], a.y[0]), b2Vec2(1, 1));
    EXPECT_EQ(b2Vec2(a.x[3], a.y[3]), b2Vec2(1, 2));
    EXPECT_EQ(b2Vec2(b.x[0], b.y[0]), b2Vec2(1.0005f, 0.9995f));
    EXPECT_EQ(b2Vec2(b.x[3], b.y[3]), b2Vec2(1, 0));

    // Neighbours never pinch.
    EXPECT_FALSE(convex::SplitPinchPoint(polygonOf({{0, 0}, {0.0005f, 0}, {1, 1}, {0, 1}}), a, b));
}

TEST_F(DecompositionTest, PiecesTooThinOrTooSmallForBox2dAreLeftOutWithoutEndingTheGame)
{
    // 1.5 mm across: fails the shape check.
    const Outline thin = {{0, 0}, {1, 0}, {1, 0.0015f}, {0, 0.0015f}};
    EXPECT_EQ(convex::shapeProblem(polygonOf(thin), false), convex::ShapeProblem::TooThin);
    b2Body* thinBody = newBody();
    EXPECT_EQ(decompose(thin, thinBody).fixtures, 0);

    // A valid triangle with a 2 mm edge: Box2D would weld two corners into
    // one and stop the process; the piece is left out and counted.
    const Outline needle = {{0, 0}, {0.002f, 0}, {0.001f, 0.01f}};
    EXPECT_TRUE(convex::ValidateForShape(polygonOf(needle), false));
    b2Body* needleBody = newBody();
    const convex::DecomposeResult needleResult = decompose(needle, needleBody);
    EXPECT_EQ(needleResult.fixtures, 0);
    EXPECT_EQ(needleResult.collapsed, 1);

    // A trapezoid whose 2 mm top edge welds still collides as a triangle.
    const Outline trapezoid = {{0, 0}, {1, 0}, {0.501f, 0.5f}, {0.499f, 0.5f}};
    b2Body* trapezoidBody = newBody();
    EXPECT_EQ(decompose(trapezoid, trapezoidBody).fixtures, 1);
    EXPECT_NEAR(fixtureArea(trapezoidBody), 0.25, 0.001);

    // A sliver (one corner within 2 degrees of straight) is cut at its
    // altitude; its halves are too pointed to pass, so it adds nothing.
    b2Body* sliverBody = newBody();
    EXPECT_EQ(decompose({{0, 0}, {1, 0}, {0.5f, 0.008f}}, sliverBody).fixtures, 0);
}

TEST_F(DecompositionTest, OutlinesThatCannotBeShapesAddNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Outline cases[] = {
        {},
        {{0, 0}, {1, 0}},
        {{0, 0}, {1, 0}, {2, 0}},
        {{0, 0}, {1, 0}, {nan, 1}, {0, 1}},
        {{0, 0}, {inf, 0}, {1, 1}, {0, 1}},
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{-3e38f, -3e38f}, {3e38f, -3e38f}, {3e38f, 3e38f}, {-3e38f, 3e38f}},
        // Pieces whose float mass and inertia overflow on a dynamic body.
        {{0, 1.4e10f}, {1.4e10f, 1.4e10f}, {0, 0}, {0, 1.6e25f}, {1.5e13f, 0}},
        {{-1e7f, -1e7f}, {1e7f, -1e7f}, {1e7f, 1e7f}, {-1e7f, 1e7f}},
    };
    for (const Outline& outline : cases)
    {
        b2Body* body = newBody();
        EXPECT_EQ(decompose(outline, body).fixtures, 0);
        EXPECT_EQ(body->GetFixtureList(), nullptr);
    }

    // An outline too long to clip in reasonable time is refused whole.
    const Outline huge = regularPolygon(convex::kMaxOutlineVertices + 1, 10.0f);
    const convex::DecomposeResult refused = decompose(huge, newBody());
    EXPECT_TRUE(refused.tooLong);
    EXPECT_EQ(refused.fixtures, 0);
}

TEST_F(DecompositionTest, ShapeCheckReportsItsReason)
{
    EXPECT_EQ(convex::shapeProblem(polygonOf(kSquare), false), convex::ShapeProblem::None);
    EXPECT_EQ(convex::shapeProblem(polygonOf(regularPolygon(9, 1.0f)), false),
              convex::ShapeProblem::VertexCount);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(convex::ValidateForShape(polygonOf({{0, 0}, {1, 0}, {1, 0.0015f}, {0, 0.0015f}}), true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Found invalid polygon, polygon is too thin.");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(convex::ValidateForShape(polygonOf(kSquare), true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(DecompositionTest, MergeParallelEdgesNeverGoesBelowThreeCorners)
{
    b2Polygon line = polygonOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    line.MergeParallelEdges(convex::kAngularSlop);
    EXPECT_GE(line.nVertices, 3);

    // A turn of 1.5 degrees loses the middle vertex; one of 3 degrees keeps it.
    const float small = std::tan(0.75f * b2_pi / 180.0f);
    const float large = std::tan(1.5f * b2_pi / 180.0f);
    b2Polygon nearly = polygonOf({{0, 0}, {1, small}, {2, 0}, {2, 1}, {0, 1}});
    nearly.MergeParallelEdges(convex::kAngularSlop);
    EXPECT_EQ(nearly.nVertices, 4);
    b2Polygon bent = polygonOf({{0, 0}, {1, large}, {2, 0}, {2, 1}, {0, 1}});
    bent.MergeParallelEdges(convex::kAngularSlop);
    EXPECT_EQ(bent.nVertices, 5);
}

} // namespace
