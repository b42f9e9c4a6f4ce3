// Thousands of seeded random simple outlines: star-shaped ones, and the
// borders of random-walk grid shapes (collinear runs, reflex corners and
// cells touching at a corner). None may end the process; every piece is
// convex with at most 8 corners; where no piece was left out, the fixtures
// cover the outline's area.
#include "DecompositionFixture.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace
{

using Outline = std::vector<b2Vec2>;

Outline starOutline(std::mt19937& rng)
{
    std::uniform_int_distribution<int> corners(3, 40);
    std::uniform_real_distribution<float> angle(0.0f, 2.0f * b2_pi);
    std::uniform_real_distribution<float> radius(0.05f, 2.0f);
    const int n = corners(rng);
    std::vector<float> angles(static_cast<size_t>(n));
    // Around the origin the outline is simple only while no gap between
    // neighbouring angles reaches half a turn.
    for (float gap = b2_pi; gap >= 0.95f * b2_pi;)
    {
        for (float& a : angles)
        {
            a = angle(rng);
        }
        std::sort(angles.begin(), angles.end());
        gap = angles.front() + 2.0f * b2_pi - angles.back();
        for (size_t i = 1; i < angles.size(); ++i)
        {
            gap = std::max(gap, angles[i] - angles[i - 1]);
        }
    }
    Outline out;
    for (float a : angles)
    {
        const float r = radius(rng);
        out.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return out;
}

// The border of a shape grown cell by cell by a random walk on a grid, with
// its holes filled, traced counter-clockwise. Cells touching only at a corner
// make the border pass that corner twice.
Outline walkOutline(std::mt19937& rng)
{
    constexpr int kGrid = 14;
    bool cell[kGrid][kGrid] = {};
    std::uniform_int_distribution<int> steps(4, 70);
    // Diagonal steps join cells at a corner only: the border pinches there.
    std::uniform_int_distribution<int> direction(0, 7);
    const int dx[8] = {1, 0, -1, 0, 1, 1, -1, -1};
    const int dy[8] = {0, 1, 0, -1, 1, -1, 1, -1};
    int x = kGrid / 2, y = kGrid / 2;
    cell[x][y] = true;
    for (int s = steps(rng); s > 0; --s)
    {
        const int d = direction(rng);
        x = std::clamp(x + dx[d], 1, kGrid - 2);
        y = std::clamp(y + dy[d], 1, kGrid - 2);
        cell[x][y] = true;
    }

    // Fill holes: whatever the outside cannot reach belongs to the shape.
    bool outside[kGrid][kGrid] = {};
    std::vector<std::pair<int, int>> todo = {{0, 0}};
    outside[0][0] = true;
    while (!todo.empty())
    {
        const auto [cx, cy] = todo.back();
        todo.pop_back();
        for (int d = 0; d < 4; ++d)
        {
            const int nx = cx + dx[d], ny = cy + dy[d];
            if (nx >= 0 && ny >= 0 && nx < kGrid && ny < kGrid && !cell[nx][ny] && !outside[nx][ny])
            {
                outside[nx][ny] = true;
                todo.emplace_back(nx, ny);
            }
        }
    }

    // Directed cell edges, counter-clockwise; shared edges cancel.
    using Point = std::pair<int, int>;
    std::set<std::pair<Point, Point>> edges;
    for (int i = 0; i < kGrid; ++i)
    {
        for (int j = 0; j < kGrid; ++j)
        {
            if (outside[i][j])
            {
                continue;
            }
            const Point c[4] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            for (int k = 0; k < 4; ++k)
            {
                const auto reverse = std::make_pair(c[(k + 1) % 4], c[k]);
                if (!edges.erase(reverse))
                {
                    edges.insert({c[k], c[(k + 1) % 4]});
                }
            }
        }
    }
    std::multimap<Point, Point> from(edges.begin(), edges.end());

    // Walk the border preferring right turns, so a corner shared by two
    // cells is passed through rather than closing the loop early.
    Outline out;
    auto [start, next] = *from.begin();
    from.erase(from.begin());
    Point at = start, to = next;
    const float cellSize = std::uniform_real_distribution<float>(0.05f, 0.5f)(rng);
    const float turn = std::uniform_real_distribution<float>(0.0f, 2.0f * b2_pi)(rng);
    const float c = std::cos(turn), s = std::sin(turn);
    for (;;)
    {
        const float px = cellSize * static_cast<float>(at.first);
        const float py = cellSize * static_cast<float>(at.second);
        out.emplace_back(px * c - py * s, px * s + py * c);
        if (to == start)
        {
            break;
        }
        const int inX = to.first - at.first, inY = to.second - at.second;
        auto range = from.equal_range(to);
        auto best = range.first;
        int bestRank = 99;
        for (auto it = range.first; it != range.second; ++it)
        {
            const int outX = it->second.first - to.first, outY = it->second.second - to.second;
            const int cross = inX * outY - inY * outX;
            const int rank = cross < 0 ? 0 : (cross == 0 ? 1 : 2); // right, straight, left
            if (rank < bestRank)
            {
                bestRank = rank;
                best = it;
            }
        }
        if (best == range.second)
        {
            return {}; // not one closed border; the caller skips it
        }
        at = to;
        to = best->second;
        from.erase(best);
    }
    return from.empty() ? out : Outline{};
}

class DecompositionPropertyTest : public proptest::DecompositionTest
{
  protected:
    struct Tally
    {
        int outlines = 0;
        int fullyCovered = 0;
    };

    static std::string describe(const Outline& outline)
    {
        std::string text;
        char point[64];
        for (const b2Vec2& p : outline)
        {
            std::snprintf(point, sizeof point, "{%.9gf, %.9gf}, ", p.x, p.y);
            text += point;
        }
        return text;
    }

    static double area(const convex::b2Polygon& p)
    {
        return std::fabs(proptest::outlineArea(p.ToVectorArray()));
    }

    void check(const Outline& outline, Tally& tally)
    {
        SCOPED_TRACE(describe(outline));
        const double expected = std::fabs(proptest::outlineArea(outline));
        convex::b2Polygon polygon(outline.data(), static_cast<int32_t>(outline.size()));

        // The triangles tile the outline: no overlap, nothing outside, nothing
        // left over.
        convex::b2Polygon clockwise = polygon;
        if (clockwise.SignedArea() > 0.0f)
        {
            clockwise.ReverseOrder();
        }
        std::vector<convex::b2PolyTriangle> triangles;
        convex::TriangulatePolygon(clockwise.x.data(), clockwise.y.data(), clockwise.nVertices, triangles);
        double triangleArea = 0.0;
        for (const convex::b2PolyTriangle& t : triangles)
        {
            triangleArea += area(convex::b2Polygon(t));
        }
        EXPECT_NEAR(triangleArea, expected, expected * 0.005);

        std::vector<convex::b2Polygon> pieces;
        convex::SplitIntoConvex(polygon, pieces, polygon.nVertices - 2);
        bool allValid = !pieces.empty();
        double pieceArea = 0.0;
        for (const convex::b2Polygon& piece : pieces)
        {
            EXPECT_LE(piece.nVertices, convex::kMaxPolygonVertices);
            EXPECT_TRUE(piece.IsConvexPolygon());
            allValid = allValid && convex::ValidateForShape(piece, false);
            pieceArea += area(piece);
        }
        // Merging only ever loses area: the middle of edges within 2 degrees
        // of straight.
        EXPECT_LE(pieceArea, triangleArea * 1.0001);

        b2Body* body = newBody();
        const convex::DecomposeResult result = decompose(outline, body);
        for (const b2PolygonShape* shape : polygons(body))
        {
            EXPECT_LE(shape->m_count, b2_maxPolygonVertices);
        }
        ++tally.outlines;
        const bool nothingDropped = allValid && result.collapsed == 0 &&
                                    result.fixtures == static_cast<int32_t>(pieces.size()) &&
                                    pieceArea >= triangleArea * 0.9999;
        if (nothingDropped)
        {
            EXPECT_NEAR(fixtureArea(body), expected, expected * 0.005);
            ++tally.fullyCovered;
        }
        world_->DestroyBody(body);
    }
};

TEST_F(DecompositionPropertyTest, StarShapedOutlines)
{
    std::mt19937 rng(20240611);
    Tally tally;
    for (int i = 0; i < 2500 && !HasFailure(); ++i)
    {
        Outline outline = starOutline(rng);
        if (i % 2 == 1)
        {
            std::reverse(outline.begin(), outline.end());
        }
        check(outline, tally);
    }
    EXPECT_GT(tally.fullyCovered, tally.outlines / 4);
}

TEST_F(DecompositionPropertyTest, RandomWalkOutlines)
{
    std::mt19937 rng(77031);
    Tally tally;
    int pinched = 0;
    for (int i = 0; i < 2500 && !HasFailure(); ++i)
    {
        Outline outline = walkOutline(rng);
        if (outline.size() < 4)
        {
            continue;
        }
        if (i % 2 == 1)
        {
            std::reverse(outline.begin(), outline.end());
        }
        convex::b2Polygon a, b;
        pinched += convex::SplitPinchPoint(
                       convex::b2Polygon(outline.data(), static_cast<int32_t>(outline.size())), a, b)
                       ? 1
                       : 0;
        check(outline, tally);
    }
    EXPECT_GT(tally.outlines, 2000);
    EXPECT_GT(pinched, 50); // the walk does make cells that touch at a corner
    EXPECT_GT(tally.fullyCovered, tally.outlines / 2);
}

} // namespace
