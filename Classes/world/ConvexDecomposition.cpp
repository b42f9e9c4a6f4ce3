// The polygon and triangle records of the decomposition, their geometric
// tests, and the validation a piece passes before it becomes a shape.
#include "world/ConvexDecomposition.h"

#include "physics/Box2dAdapter.h"
#include "xt/base/Log.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace convex
{

namespace
{

// Wraps in both directions, so callers can ask for i - 1 and i + 1 freely: with 4 vertices, -1
// gives 3 and 4 gives 0. The polygon must not be empty, as the remainder divides by its count.
b2Vec2 vertex(const b2Polygon& p, int32_t i)
{
    const int32_t n = p.nVertices;
    const int32_t k = ((i % n) + n) % n;
    return b2Vec2(p.x[static_cast<size_t>(k)], p.y[static_cast<size_t>(k)]);
}

// Unit length, or the vector itself when it is too short to normalise.
b2Vec2 unitOrSelf(const b2Vec2& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Avoids dividing by zero for repeated points; the caller then gets a vector that is not of
    // unit length.
    if (length < kEpsilon)
    {
        return v;
    }
    return b2Vec2(v.x / length, v.y / length);
}

// Positive when b turns counter-clockwise from a; for unit vectors it is the sine of the angle
// between them.
float cross(const b2Vec2& a, const b2Vec2& b)
{
    return a.x * b.y - a.y * b.x;
}

float dot(const b2Vec2& a, const b2Vec2& b)
{
    return a.x * b.x + a.y * b.y;
}

// Half the sum of the cross products of neighbouring vertices. The square (0,0), (1,0), (1,1),
// (0,1) sums to 2 and gives 1; listed the other way round it gives -1.
float signedAreaOf(const b2Polygon& p)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < p.nVertices; ++i)
    {
        const b2Vec2 a = vertex(p, i);
        const b2Vec2 b = vertex(p, i + 1);
        sum += a.x * b.y - b.x * a.y;
    }
    return 0.5f * sum;
}

// The area-weighted centre of the triangle fan from the origin.
b2Vec2 centroid(const b2Polygon& p)
{
    b2Vec2 c(0.0f, 0.0f);
    float area = 0.0f;
    for (int32_t i = 0; i < p.nVertices; ++i)
    {
        const b2Vec2 a = vertex(p, i);
        const b2Vec2 b = vertex(p, i + 1);
        const float triangleArea = 0.5f * cross(a, b);
        area += triangleArea;
        // A triangle with one corner at the origin has its centre at (a + b) / 3. Areas are
        // signed, so the parts of the fan outside the outline cancel.
        c += (triangleArea / 3.0f) * (a + b);
    }
    // With no area there is nothing to divide by, and the undivided sum is returned.
    if (area != 0.0f)
    {
        c *= 1.0f / area;
    }
    return c;
}

// Each text completes the sentence that shapeProblem starts in the log.
const char* problemText(ShapeProblem problem)
{
    switch (problem)
    {
    case ShapeProblem::None:
        return "";
    case ShapeProblem::VertexCount:
        return "must have between 3 and 8 vertices.\n";
    case ShapeProblem::NotConvex:
        return "must be convex.";
    case ShapeProblem::NotSimple:
        return "must be simple (cannot intersect itself).";
    case ShapeProblem::AreaTooSmall:
        return "area is too small.";
    case ShapeProblem::SidesNearlyParallel:
        return "sides are too close to parallel.";
    case ShapeProblem::TooThin:
        return "polygon is too thin.";
    case ShapeProblem::PastCentroid:
        return "core shape generation would move edge past centroid (too thin).";
    }
    return "";
}

} // namespace

// ---- triangle ------------------------------------------------------------

b2PolyTriangle::b2PolyTriangle(float x1, float y1, float x2, float y2, float x3, float y3)
{
    x[0] = x1;
    y[0] = y1;
    // A positive cross product means the points are already counter-clockwise; otherwise the last
    // two swap. (0,0), (0,1), (1,0) gives -1 and is stored as (0,0), (1,0), (0,1). Flat triangles
    // take the swap too.
    if ((x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1) > 0.0f)
    {
        x[1] = x2;
        y[1] = y2;
        x[2] = x3;
        y[2] = y3;
    }
    else
    {
        x[1] = x3;
        y[1] = y3;
        x[2] = x2;
        y[2] = y2;
    }
}

// Rejects points outside the bounding box with plain comparisons before paying for the barycentric
// test.
bool b2PolyTriangle::ContainsPoint(float px, float py) const
{
    if (px < x[0] && px < x[1] && px < x[2])
        return false;
    if (px > x[0] && px > x[1] && px > x[2])
        return false;
    if (py < y[0] && py < y[1] && py < y[2])
        return false;
    if (py > y[0] && py > y[1] && py > y[2])
        return false;
    return ContainsPoint(px, py, 0.0f);
}

bool b2PolyTriangle::ContainsPoint(float px, float py, float tolerance) const
{
    const float e1x = x[1] - x[0], e1y = y[1] - y[0];
    const float e2x = x[2] - x[0], e2y = y[2] - y[0];
    const float wx = px - x[0], wy = py - y[0];
    const float d22 = e2x * e2x + e2y * e2y;
    const float d21 = e2x * e1x + e2y * e1y;
    const float d2w = e2x * wx + e2y * wy;
    const float d11 = e1x * e1x + e1y * e1y;
    const float d1w = e1x * wx + e1y * wy;
    // The divisor is four times the squared area, so the test needs a triangle that is not flat.
    const float inv = 1.0f / (d22 * d11 - d21 * d21);
    const float u = (d11 * d2w - d21 * d1w) * inv;
    const float v = (d22 * d1w - d21 * d2w) * inv;
    // u is the share along the third point's edge and v along the second's. In (0,0), (1,0), (0,1)
    // the point (0.25, 0.5) has v = 0.25 and u = 0.5, and their sum of 0.75 keeps it inside.
    return u >= -tolerance && v >= -tolerance && u + v <= 1.0f + tolerance;
}

// ---- polygon -------------------------------------------------------------

b2Polygon::b2Polygon(const float* xs, const float* ys, int32_t count)
    : x(xs, xs + std::max(count, 0)), y(ys, ys + std::max(count, 0)), nVertices(std::max(count, 0))
{
}

// A negative count gives an empty polygon.
b2Polygon::b2Polygon(const b2Vec2* vertices, int32_t count) : nVertices(std::max(count, 0))
{
    x.reserve(static_cast<size_t>(nVertices));
    y.reserve(static_cast<size_t>(nVertices));
    for (int32_t i = 0; i < nVertices; ++i)
    {
        x.push_back(vertices[i].x);
        y.push_back(vertices[i].y);
    }
}

b2Polygon::b2Polygon(const b2PolyTriangle& triangle)
    : x(triangle.x, triangle.x + 3), y(triangle.y, triangle.y + 3), nVertices(3)
{
}

float b2Polygon::SignedArea()
{
    area = signedAreaOf(*this);
    areaValid = true;
    return area;
}

// Compares the turn at every vertex with the first, so either winding can pass. A five-pointed
// star drawn in one stroke also turns one way throughout and passes, which is why shapeProblem
// tests for crossings as well.
bool b2Polygon::IsConvexPolygon() const
{
    bool firstPositive = true;
    for (int32_t i = 0; i < nVertices; ++i)
    {
        const b2Vec2 v = vertex(*this, i);
        const float c = cross(v - vertex(*this, i - 1), vertex(*this, i + 1) - v);
        // A straight vertex counts as a left turn: it is accepted in a counter-clockwise outline
        // but makes a clockwise one fail.
        const bool positive = c >= 0.0f;
        if (i == 0)
        {
            firstPositive = positive;
        }
        else if (positive != firstPositive)
        {
            return false;
        }
    }
    return true;
}

bool b2Polygon::IsSimplePolygon() const
{
    for (int32_t i = 0; i < nVertices; ++i)
    {
        for (int32_t j = i + 1; j < nVertices; ++j)
        {
            // Neighbouring edges share an end point, which SegmentsIntersect does not count as a
            // crossing, so they need no exception here.
            if (SegmentsIntersect(vertex(*this, i), vertex(*this, i + 1), vertex(*this, j),
                                  vertex(*this, j + 1)))
            {
                return false;
            }
        }
    }
    return true;
}

void b2Polygon::MergeParallelEdges(float tolerance)
{
    if (nVertices < 4)
    {
        return;
    }
    // Vertices are marked first and removed afterwards, so the indices and neighbours read in the
    // loop stay those of the original outline.
    std::vector<bool> removed(static_cast<size_t>(nVertices), false);
    int32_t remaining = nVertices;
    for (int32_t i = 0; i < nVertices; ++i)
    {
        const b2Vec2 v = vertex(*this, i);
        const b2Vec2 d0 = v - vertex(*this, i - 1);
        const b2Vec2 d1 = vertex(*this, i + 1) - v;
        const bool zeroLength = (d0.x == 0.0f && d0.y == 0.0f) || (d1.x == 0.0f && d1.y == 0.0f);
        // A zero-length edge has no direction to compare, so it is handled before the angle test.
        if (zeroLength)
        {
            if (remaining > 3)
            {
                removed[static_cast<size_t>(i)] = true;
                --remaining;
            }
            continue;
        }
        const b2Vec2 e0 = unitOrSelf(d0);
        const b2Vec2 e1 = unitOrSelf(d1);
        // The cross product of unit vectors is close to the angle in radians when that is small.
        // The positive dot product keeps spikes, whose edges run back on themselves and also have
        // a cross product near 0.
        if (remaining > 3 && dot(e0, e1) > 0.0f && std::fabs(cross(e0, e1)) < tolerance)
        {
            removed[static_cast<size_t>(i)] = true;
            --remaining;
        }
    }
    if (remaining == 0 || remaining == nVertices)
    {
        return;
    }
    std::vector<float> nx, ny;
    nx.reserve(static_cast<size_t>(remaining));
    ny.reserve(static_cast<size_t>(remaining));
    for (int32_t i = 0; i < nVertices; ++i)
    {
        if (!removed[static_cast<size_t>(i)])
        {
            nx.push_back(x[static_cast<size_t>(i)]);
            ny.push_back(y[static_cast<size_t>(i)]);
        }
    }
    assert(static_cast<int32_t>(nx.size()) == remaining);
    x = std::move(nx);
    y = std::move(ny);
    nVertices = remaining;
    // The stored area belongs to the old outline and has to be computed again.
    areaValid = false;
}

// Flips the winding: vertices 0, 1, 2, 3 become 3, 2, 1, 0.
void b2Polygon::ReverseOrder()
{
    std::reverse(x.begin(), x.begin() + nVertices);
    std::reverse(y.begin(), y.begin() + nVertices);
}

std::vector<b2Vec2> b2Polygon::ToVectorArray() const
{
    std::vector<b2Vec2> out;
    out.reserve(static_cast<size_t>(nVertices));
    for (int32_t i = 0; i < nVertices; ++i)
    {
        out.emplace_back(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]);
    }
    return out;
}

// A single NaN or infinite coordinate gives false; an empty polygon gives true.
bool b2Polygon::allFinite() const
{
    for (int32_t i = 0; i < nVertices; ++i)
    {
        if (!std::isfinite(x[static_cast<size_t>(i)]) || !std::isfinite(y[static_cast<size_t>(i)]))
        {
            return false;
        }
    }
    return true;
}

bool b2Polygon::AddTo(b2FixtureDef& definition, b2PolygonShape& shape) const
{
    // Also protects the fixed array below, which has room for 8 points.
    if (nVertices < 3 || nVertices > kMaxPolygonVertices)
    {
        return false;
    }
    b2Vec2 points[kMaxPolygonVertices];
    int32_t count = 0;
    for (int32_t i = 0; i < nVertices; ++i)
    {
        const b2Vec2 v = vertex(*this, i);
        const b2Vec2 next = vertex(*this, i + 1);
        // Compares with the next vertex, so the last of a run of equal points is kept. The index
        // wraps, so a closing point that repeats the first is dropped.
        if (v.x != next.x || v.y != next.y)
        {
            points[count++] = v;
        }
    }
    // The adapter checks what Box2D's own welding and hull would make of the
    // points; a piece that would leave fewer than 3 is refused here.
    if (!physics::setPolygon(shape, points, count))
    {
        return false;
    }
    // The definition only points at the shape, so the caller must keep the shape alive until the
    // fixture has been created.
    definition.shape = &shape;
    return true;
}

// ---- tests on polygons ---------------------------------------------------

bool SegmentsIntersect(const b2Vec2& a0, const b2Vec2& a1, const b2Vec2& b0, const b2Vec2& b1, b2Vec2* point)
{
    // Segments that meet at an exactly equal end point touch but do not cross.
    if (a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1)
    {
        return false;
    }
    // Segments whose bounding boxes are apart cannot meet.
    if (std::max(a0.x, a1.x) < std::min(b0.x, b1.x) || std::max(b0.x, b1.x) < std::min(a0.x, a1.x) ||
        std::max(a0.y, a1.y) < std::min(b0.y, b1.y) || std::max(b0.y, b1.y) < std::min(a0.y, a1.y))
    {
        return false;
    }
    const float den = (b1.y - b0.y) * (a1.x - a0.x) - (b1.x - b0.x) * (a1.y - a0.y);
    // Nearly parallel segments count as not crossing, even when they lie on top of each other.
    if (std::fabs(den) < kEpsilon)
    {
        return false;
    }
    // ua and ub tell how far along each segment the lines meet. For (0,0)-(2,2) and (0,2)-(2,0),
    // den is -8, both come out as 0.5 and the point is (1, 1).
    const float ua = ((b1.x - b0.x) * (a0.y - b0.y) - (b1.y - b0.y) * (a0.x - b0.x)) / den;
    const float ub = ((a1.x - a0.x) * (a0.y - b0.y) - (a1.y - a0.y) * (a0.x - b0.x)) / den;
    // The strict limits leave out a segment that merely ends on the other. Written as a negation,
    // the test also rejects NaN.
    if (!(ua > 0.0f && ua < 1.0f && ub > 0.0f && ub < 1.0f))
    {
        return false;
    }
    if (point != nullptr)
    {
        *point = a0 + ua * (a1 - a0);
    }
    return true;
}

// Each failed check overwrites the one before, so the result names a single problem even when
// there are several.
ShapeProblem shapeProblem(const b2Polygon& polygon, bool printErrors)
{
    ShapeProblem problem = ShapeProblem::None;
    const int32_t n = polygon.nVertices;
    if (n < 3 || n > kMaxPolygonVertices)
    {
        problem = ShapeProblem::VertexCount;
    }
    if (!polygon.IsConvexPolygon())
    {
        problem = ShapeProblem::NotConvex;
    }
    if (!polygon.IsSimplePolygon())
    {
        problem = ShapeProblem::NotSimple;
    }
    // Clockwise polygons have a negative area and fail here. The negated comparison makes a NaN
    // area fail too.
    if (!(signedAreaOf(polygon) >= kEpsilon))
    {
        problem = ShapeProblem::AreaTooSmall;
    }

    if (n >= 3)
    {
        std::vector<b2Vec2> normals(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
        {
            const b2Vec2 e = vertex(polygon, i + 1) - vertex(polygon, i);
            // For a counter-clockwise polygon this points outwards: a bottom edge running along
            // (1, 0) gets (0, -1).
            normals[static_cast<size_t>(i)] = unitOrSelf(b2Vec2(e.y, -e.x));
        }
        const b2Vec2 c = centroid(polygon);
        for (int32_t i = 0; i < n; ++i)
        {
            const b2Vec2& normal = normals[static_cast<size_t>(i)];
            const b2Vec2& previous = normals[static_cast<size_t>((i + n - 1) % n)];
            // The sine of the turn at vertex i, made an angle; a square's corner gives 90 degrees.
            // Without the clamp, rounding just past 1 would make asin return NaN.
            const float turn = std::asin(std::clamp(cross(previous, normal), -1.0f, 1.0f));
            if (turn <= kAngularSlop)
            {
                problem = ShapeProblem::SidesNearlyParallel;
                // Ends the whole vertex loop, so this becomes the reported problem and later
                // vertices are not examined.
                break;
            }
            const b2Vec2 v = vertex(polygon, i);
            for (int32_t j = 0; j < n; ++j)
            {
                // These two vertices lie on the edge itself, at distance 0, and would always fail
                // the test below.
                if (j == i || j == (i + 1) % n)
                {
                    continue;
                }
                // Every other vertex must lie more than kLinearSlop inside the edge.
                if (dot(normal, vertex(polygon, j) - v) >= -kLinearSlop)
                {
                    problem = ShapeProblem::TooThin;
                }
            }
            // The dot products are the distances from the centroid out to the two edges that meet
            // at v; a negative one puts the centroid outside that edge.
            if (dot(previous, v - c) < 0.0f || dot(normal, v - c) < 0.0f)
            {
                problem = ShapeProblem::PastCentroid;
            }
        }
    }

    if (printErrors && problem != ShapeProblem::None)
    {
        xt::logPrintf("Found invalid polygon, %s", problemText(problem));
    }
    return problem;
}

bool ValidateForShape(const b2Polygon& polygon, bool printErrors)
{
    return shapeProblem(polygon, printErrors) == ShapeProblem::None;
}

} // namespace convex
