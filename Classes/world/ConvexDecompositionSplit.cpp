// Splitting an outline into convex pieces: pinch points, ear clipping, the
// greedy merge, and the fixtures made from the pieces.
#include "world/ConvexDecomposition.h"

#include <cassert>
#include <cmath>

namespace convex
{

namespace
{

// Scales a vector to length 1. A vector shorter than kEpsilon comes back as it is, which avoids
// dividing by almost zero and leaves its cross products close to zero.
b2Vec2 unitOrSelf(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length < kEpsilon)
    {
        return b2Vec2(x, y);
    }
    return b2Vec2(x / length, y / length);
}

// The size of the cross product without its sign. For two unit vectors this is the sine of the
// angle between them, so it is near 0 both when they run the same way and when they run opposite
// ways.
float crossLength(const b2Vec2& a, const b2Vec2& b)
{
    return std::fabs(a.x * b.y - a.y * b.x);
}

// The remainder in C++ takes the sign of the dividend, so n is added before the second remainder.
// wrap(-1, 5) goes -1, then 4, then 4, the last index; wrap(5, 5) gives 0.
int32_t wrap(int32_t i, int32_t n)
{
    return ((i % n) + n) % n;
}

// Ear clipping refuses an ear with another outline vertex on its border. In
// float a vertex that lies exactly on the new diagonal can round to just
// outside, and the ear that cuts through it then covers ground outside the
// outline; so a vertex within rounding of the border counts as on it.
constexpr float kOnEdgeTolerance = 1e-4f;

// Two corners with exactly the same coordinates. Three distinct corners on one line are not caught
// here.
bool isDegenerate(const b2PolyTriangle& t)
{
    return (t.x[0] == t.x[1] && t.y[0] == t.y[1]) || (t.x[1] == t.x[2] && t.y[1] == t.y[2]) ||
           (t.x[0] == t.x[2] && t.y[0] == t.y[2]);
}

// Clips the ear whose triangle is the least pointed, over and over.
int32_t clipEars(const float* x, const float* y, int32_t n, std::vector<b2PolyTriangle>& triangles)
{
    // Works on copies, because each clipped ear erases its vertex from the outline. The caller
    // must pass at least 3 vertices, or the n - 2 below would not be a valid size.
    std::vector<float> xr(x, x + n);
    std::vector<float> yr(y, y + n);
    int32_t r = n;
    std::vector<b2PolyTriangle> made;
    made.reserve(static_cast<size_t>(n - 2));

    while (r > 3)
    {
        int32_t ear = -1;
        // Lies below every possible score, since scores are built from absolute values. An ear
        // with score 0 is therefore still taken when there is no better one.
        float best = -10.0f;
        for (int32_t i = 0; i < r; ++i)
        {
            if (!IsEarVertex(i, xr.data(), yr.data(), r))
            {
                continue;
            }
            const size_t lo = static_cast<size_t>(wrap(i - 1, r));
            const size_t up = static_cast<size_t>(wrap(i + 1, r));
            const size_t at = static_cast<size_t>(i);
            const b2Vec2 d1 = unitOrSelf(xr[up] - xr[at], yr[up] - yr[at]);
            const b2Vec2 d2 = unitOrSelf(xr[at] - xr[lo], yr[at] - yr[lo]);
            const b2Vec2 d3 = unitOrSelf(xr[lo] - xr[up], yr[lo] - yr[up]);
            // The score is the sine of the corner closest to 0 or 180 degrees. A triangle with
            // corners of 45, 45 and 90 degrees scores about 0.71, one with equal sides about 0.87,
            // and a sliver almost 0. On a tie the lower index stays.
            const float score =
                std::fmin(crossLength(d1, d2), std::fmin(crossLength(d2, d3), crossLength(d3, d1)));
            if (score > best)
            {
                best = score;
                ear = i;
            }
        }
        if (ear < 0)
        {
            // Whatever could not be clipped is left out.
            triangles.insert(triangles.end(), made.begin(), made.end());
            // A positive result can be smaller than n - 2 here, so callers can't take it as proof
            // that the whole outline was covered.
            return made.empty() ? -1 : static_cast<int32_t>(made.size());
        }
        const size_t at = static_cast<size_t>(ear);
        const size_t lo = static_cast<size_t>(wrap(ear - 1, r));
        const size_t up = static_cast<size_t>(wrap(ear + 1, r));
        made.emplace_back(xr[at], yr[at], xr[up], yr[up], xr[lo], yr[lo]);
        xr.erase(xr.begin() + ear);
        yr.erase(yr.begin() + ear);
        --r;
    }
    // The three vertices left over form the last triangle without an ear test. An outline of 3
    // vertices comes straight here.
    made.emplace_back(xr[1], yr[1], xr[2], yr[2], xr[0], yr[0]);
    // Each clip removes one vertex and makes one triangle: 6 vertices give 3 clips plus the
    // remaining triangle, which is 4.
    assert(static_cast<int32_t>(made.size()) == n - 2);
    triangles.insert(triangles.end(), made.begin(), made.end());
    return n - 2;
}

// Box2D merges polygon points closer than this into one.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;

// The piece as Box2D will weld it: each point closer than the weld distance
// to a point kept before it is dropped. Checking the welded piece keeps a
// point 2 mm from its neighbour from failing the thinness checks, and shows
// which pieces would collapse below 3 points inside Box2D.
b2Polygon welded(const b2Polygon& piece)
{
    std::vector<b2Vec2> kept;
    kept.reserve(static_cast<size_t>(piece.nVertices));
    for (int32_t i = 0; i < piece.nVertices; ++i)
    {
        const b2Vec2 v(piece.x[static_cast<size_t>(i)], piece.y[static_cast<size_t>(i)]);
        bool unique = true;
        // Compares with the points kept so far, not with the dropped ones. If the weld distance
        // were 2.5 mm, points at 0, 2 and 4 mm would keep the first and the last.
        for (const b2Vec2& k : kept)
        {
            if (b2DistanceSquared(v, k) < kWeldDistance * kWeldDistance)
            {
                unique = false;
                break;
            }
        }
        if (unique)
        {
            kept.push_back(v);
        }
    }
    return b2Polygon(kept.data(), static_cast<int32_t>(kept.size()));
}

// One piece, welded, with slivers cut at their altitude first.
void addPiece(const b2Polygon& unwelded, b2Body* body, const b2FixtureDef& prototype, DecomposeResult& result)
{
    // Creates at most one fixture. Welding again changes nothing for a piece that is already
    // welded, but the foot of a sliver's altitude is a new point and may lie too close to a
    // corner.
    auto addValid = [&](const b2Polygon& candidate)
    {
        const b2Polygon polygon = welded(candidate);
        if (polygon.nVertices < 3)
        {
            ++result.collapsed;
            return;
        }
        // A piece that fails validation is passed over without being counted in collapsed, so
        // fixtures and collapsed need not add up to the number of candidates.
        if (!ValidateForShape(polygon, false))
        {
            return;
        }
        b2FixtureDef definition = prototype;
        b2PolygonShape shape;
        if (!polygon.AddTo(definition, shape))
        {
            ++result.collapsed;
            return;
        }
        // Box2D clones the shape while creating the fixture, so the shape and the definition may
        // both be locals.
        body->CreateFixture(&definition);
        ++result.fixtures;
    };

    const b2Polygon piece = welded(unwelded);
    if (piece.nVertices < 3)
    {
        ++result.collapsed;
        return;
    }
    if (piece.nVertices == 3)
    {
        for (int32_t j = 0; j < 3; ++j)
        {
            const size_t m = static_cast<size_t>(j);
            const size_t l = static_cast<size_t>(wrap(j - 1, 3));
            const size_t u = static_cast<size_t>(wrap(j + 1, 3));
            const b2Vec2 vm(piece.x[m], piece.y[m]);
            const b2Vec2 vl(piece.x[l], piece.y[l]);
            const b2Vec2 vu(piece.x[u], piece.y[u]);
            if (vm == vl || vu == vm)
            {
                return; // a zero-length edge
            }
            const b2Vec2 e0 = unitOrSelf(vm.x - vl.x, vm.y - vl.y);
            const b2Vec2 e1 = unitOrSelf(vu.x - vm.x, vu.y - vm.y);
            // e0 runs into the corner and e1 out of it. A positive dot product means the path goes
            // on forwards, and a small cross product means it hardly turns: together, a corner
            // close to 180 degrees. The sharp tip of a needle turns back, has a negative dot
            // product and is not matched.
            if (e0.x * e1.x + e0.y * e1.y > 0.0f && crossLength(e0, e1) < kAngularSlop)
            {
                // A sliver: the foot of the perpendicular from the nearly
                // straight corner onto the opposite side splits it in two.
                const b2Vec2 s = vl - vu;
                const float length = s.Length();
                if (length == 0.0f)
                {
                    return;
                }
                const b2Vec2 unit(s.x / length, s.y / length);
                b2Polygon triangle = piece;
                // Twice the area over the base is the height, signed by the winding. For vl (0,0),
                // vm (5,-1), vu (10,0) the area is 5, the length 10 and h 1; unit is (-1,0), so
                // the foot is (5,0). The opposite winding flips the sign of h, and the foot still
                // lands on the base.
                const float h = 2.0f * triangle.SignedArea() / length;
                const b2Vec2 foot(vm.x + h * unit.y, vm.y - h * unit.x);
                // Both halves have their right angle at the foot and keep the winding of the
                // piece.
                const b2Vec2 first[3] = {foot, vl, vm};
                const b2Vec2 second[3] = {foot, vm, vu};
                addValid(b2Polygon(first, 3));
                addValid(b2Polygon(second, 3));
                return;
            }
        }
    }
    addValid(piece);
}

} // namespace

// An ear needs a corner that is not reflex and a triangle holding no other outline vertex. The
// outline must be clockwise, otherwise the turn test picks the wrong corners. An index out of
// range or fewer than 3 vertices gives false.
bool IsEarVertex(int32_t i, const float* x, const float* y, int32_t n)
{
    if (n < 3 || i < 0 || i >= n)
    {
        return false;
    }
    const int32_t lower = wrap(i - 1, n);
    const int32_t upper = wrap(i + 1, n);
    const float d0x = x[i] - x[lower], d0y = y[i] - y[lower];
    const float d1x = x[upper] - x[i], d1y = y[upper] - y[i];
    // Cross product of the incoming and outgoing edges, positive for a left turn. In the clockwise
    // square (0,0), (0,1), (1,1), (1,0), corner 1 gives 0 * 0 - 1 * 1 = -1 and passes. A straight
    // corner gives 0 and passes too.
    if (d0x * d1y - d1x * d0y > 0.0f)
    {
        return false; // reflex on a clockwise outline
    }
    const b2PolyTriangle triangle(x[i], y[i], x[upper], y[upper], x[lower], y[lower]);
    for (int32_t j = 0; j < n; ++j)
    {
        // The triangle's own corners lie on its border and would refuse every ear.
        if (j == i || j == lower || j == upper)
        {
            continue;
        }
        if (triangle.ContainsPoint(x[j], y[j], kOnEdgeTolerance))
        {
            return false;
        }
    }
    return true;
}

// Cuts the outline at the first two vertices, not next to each other in index order, that lie
// within kPinchDistance on both axes. Each part keeps one of the two. The parts are written only
// when the result is true.
bool SplitPinchPoint(const b2Polygon& polygon, b2Polygon& partA, b2Polygon& partB)
{
    const int32_t n = polygon.nVertices;
    if (n < 3)
    {
        return false;
    }
    int32_t pinchA = -1, pinchB = -1;
    for (int32_t i = 0; i < n && pinchA < 0; ++i)
    {
        for (int32_t j = i + 1; j < n; ++j)
        {
            const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
            if (std::fabs(polygon.x[a] - polygon.x[b]) < kPinchDistance &&
                std::fabs(polygon.y[a] - polygon.y[b]) < kPinchDistance && j != i + 1)
            {
                pinchA = i;
                pinchB = j;
                break;
            }
        }
    }
    if (pinchA < 0)
    {
        return false;
    }
    const int32_t sizeA = pinchB - pinchA;
    std::vector<float> ax, ay, bx, by;
    for (int32_t k = 0; k < sizeA; ++k)
    {
        ax.push_back(polygon.x[static_cast<size_t>(pinchA + k)]);
        ay.push_back(polygon.y[static_cast<size_t>(pinchA + k)]);
    }
    // Part B runs past the end of the arrays and on from index 0. With 7 vertices pinched at 2 and
    // 5, part A is 2, 3, 4 and part B is 5, 6, 0, 1.
    for (int32_t k = 0; k < n - sizeA; ++k)
    {
        const size_t at = static_cast<size_t>(wrap(pinchB + k, n));
        bx.push_back(polygon.x[at]);
        by.push_back(polygon.y[at]);
    }
    partA = b2Polygon(ax.data(), ay.data(), sizeA);
    partB = b2Polygon(bx.data(), by.data(), n - sizeA);
    return true;
}

// Appends triangles and returns how many; on -1 nothing has been appended. Each part of a pinched
// outline has fewer vertices than the whole, so the recursion ends, and a part with fewer than 3
// vertices adds 0.
int32_t TriangulatePolygon(const float* x, const float* y, int32_t n, std::vector<b2PolyTriangle>& triangles)
{
    if (n < 3)
    {
        return 0;
    }
    b2Polygon partA, partB;
    if (SplitPinchPoint(b2Polygon(x, y, n), partA, partB))
    {
        // Separate lists keep the caller's list unchanged if either part fails.
        std::vector<b2PolyTriangle> a, b;
        const int32_t countA = TriangulatePolygon(partA.x.data(), partA.y.data(), partA.nVertices, a);
        const int32_t countB = TriangulatePolygon(partB.x.data(), partB.y.data(), partB.nVertices, b);
        if (countA == -1 || countB == -1)
        {
            return -1;
        }
        triangles.insert(triangles.end(), a.begin(), a.end());
        triangles.insert(triangles.end(), b.begin(), b.end());
        return countA + countB;
    }
    return clipEars(x, y, n, triangles);
}

// Looks for two polygon vertices that coincide exactly with corners of the triangle, and inserts
// the third corner between them. It does not test the outcome for convexity; MergeTriangles does.
// On false, result is left alone.
bool AttachTriangle(const b2Polygon& polygon, const b2PolyTriangle& triangle, b2Polygon& result)
{
    int32_t firstVertex = -1, firstCorner = -1;
    int32_t secondVertex = -1, secondCorner = -1;
    for (int32_t i = 0; i < polygon.nVertices; ++i)
    {
        const float px = polygon.x[static_cast<size_t>(i)];
        const float py = polygon.y[static_cast<size_t>(i)];
        int32_t corner = -1;
        for (int32_t c = 0; c < 3 && corner < 0; ++c)
        {
            if (px == triangle.x[c] && py == triangle.y[c])
            {
                corner = c;
            }
        }
        if (corner < 0)
        {
            continue;
        }
        if (firstVertex < 0)
        {
            firstVertex = i;
            firstCorner = corner;
        }
        else
        {
            secondVertex = i;
            secondCorner = corner;
        }
    }
    if (secondVertex < 0)
    {
        return false;
    }
    // The new corner belongs on the shared edge. If vertices 1 and 2 are shared it goes after 1;
    // if they are 0 and the last one, the edge is the closing one and the corner goes at the end.
    const int32_t insertAfter =
        (firstVertex == 0 && secondVertex == polygon.nVertices - 1) ? polygon.nVertices - 1 : firstVertex;
    int32_t tip = 0;
    while (tip == firstCorner || tip == secondCorner)
    {
        ++tip;
    }

    std::vector<float> nx, ny;
    nx.reserve(static_cast<size_t>(polygon.nVertices + 1));
    ny.reserve(static_cast<size_t>(polygon.nVertices + 1));
    for (int32_t i = 0; i < polygon.nVertices; ++i)
    {
        nx.push_back(polygon.x[static_cast<size_t>(i)]);
        ny.push_back(polygon.y[static_cast<size_t>(i)]);
        if (i == insertAfter)
        {
            nx.push_back(triangle.x[tip]);
            ny.push_back(triangle.y[tip]);
        }
    }
    result = b2Polygon(nx.data(), ny.data(), polygon.nVertices + 1);
    return true;
}

// Grows one piece at a time from the first unused triangle, attaching others while the piece stays
// convex and within kMaxPolygonVertices. The result also counts pieces beyond maxPieces, which are
// not appended, so it can exceed the number added.
int32_t MergeTriangles(const std::vector<b2PolyTriangle>& triangles, std::vector<b2Polygon>& pieces,
                       int32_t maxPieces)
{
    const int32_t count = static_cast<int32_t>(triangles.size());
    if (count <= 0)
    {
        return 0;
    }
    std::vector<bool> used(static_cast<size_t>(count), false);
    int32_t unused = count;
    for (int32_t i = 0; i < count; ++i)
    {
        if (isDegenerate(triangles[static_cast<size_t>(i)]))
        {
            used[static_cast<size_t>(i)] = true;
            --unused;
        }
    }

    int32_t made = 0;
    b2Polygon attached;
    while (unused > 0)
    {
        int32_t start = 0;
        while (used[static_cast<size_t>(start)])
        {
            ++start;
        }
        b2Polygon current(triangles[static_cast<size_t>(start)]);
        used[static_cast<size_t>(start)] = true;
        --unused;

        // Goes round the list twice, because a triangle that shares no edge with the piece at
        // first may do so once others have been attached.
        for (int32_t k = 0; k < 2 * count; ++k)
        {
            const size_t index = static_cast<size_t>(k % count);
            if (used[index])
            {
                continue;
            }
            if (!AttachTriangle(current, triangles[index], attached))
            {
                continue;
            }
            // A refused triangle stays unused and is offered again, to this piece or a later one.
            if (attached.nVertices <= kMaxPolygonVertices && attached.IsConvexPolygon())
            {
                current = attached;
                used[index] = true;
                --unused;
            }
        }

        if (made < maxPieces)
        {
            // Done only once the piece has stopped growing: AttachTriangle needs both ends of a
            // shared edge to be present as vertices. The vertex count can drop here, hence the
            // test after it.
            current.MergeParallelEdges(kAngularSlop);
            if (current.nVertices >= 3)
            {
                pieces.push_back(current);
            }
        }
        if (current.nVertices >= 3)
        {
            ++made;
        }
    }
    return made;
}

int32_t SplitIntoConvex(const b2Polygon& polygon, std::vector<b2Polygon>& pieces, int32_t maxPieces)
{
    if (polygon.nVertices < 3)
    {
        return 0;
    }
    std::vector<b2PolyTriangle> triangles;
    triangles.reserve(static_cast<size_t>(polygon.nVertices - 2));
    b2Polygon outline = polygon;
    if (outline.SignedArea() > 0.0f)
    {
        outline.ReverseOrder(); // ear clipping works on clockwise outlines
    }
    const int32_t count =
        TriangulatePolygon(outline.x.data(), outline.y.data(), outline.nVertices, triangles);
    // No triangles at all is a failure as well, so 0 is returned only for an outline of fewer than
    // 3 vertices or when every triangle was degenerate.
    if (count < 1)
    {
        return -1;
    }
    return MergeTriangles(triangles, pieces, maxPieces);
}

DecomposeResult DecomposeToFixtures(const b2Polygon& polygon, b2Body* body, const b2FixtureDef& prototype)
{
    DecomposeResult result;
    assert(body != nullptr);
    // Ear clipping may test every vertex against every other for each ear, so its work grows with
    // the cube of the vertex count. This limit bounds it.
    if (polygon.nVertices > kMaxOutlineVertices)
    {
        result.tooLong = true;
        return result;
    }
    // Comparisons with NaN are false, so a NaN corner would pass the reflex test in IsEarVertex.
    if (polygon.nVertices < 3 || !polygon.allFinite())
    {
        return result;
    }
    std::vector<b2Polygon> pieces;
    pieces.reserve(static_cast<size_t>(polygon.nVertices - 2));
    // The limit can't cut anything off: n vertices give at most n - 2 triangles, and each piece
    // uses up at least one.
    if (SplitIntoConvex(polygon, pieces, polygon.nVertices - 2) < 1)
    {
        return result;
    }
    for (const b2Polygon& piece : pieces)
    {
        addPiece(piece, body, prototype, result);
    }
    return result;
}

} // namespace convex
