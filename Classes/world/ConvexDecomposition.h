// Turns a prop's collision outline, any simple polygon, into the convex
// pieces of at most 8 vertices that Box2D takes, and adds one fixture per
// piece to the prop's body: pinch points split first, ear clipping, a greedy
// merge of the triangles, then a validation of every piece. Thin slivers are
// cut in two at their altitude. Stateless; main thread, outside a step.
//
// Nothing here may end the process: a piece that would collapse when Box2D
// welds its points is left out (and counted), non-finite outlines add
// nothing, and every polygon gets the game's thin skin.
#pragma once

#include "physics/Box2dAdapter.h"

#include <cstdint>
#include <vector>

namespace convex
{

// Tolerances the decomposition was tuned with.
inline constexpr float kAngularSlop = 0.03490659f; // 2 degrees
inline constexpr float kLinearSlop = 0.0018f;
inline constexpr float kEpsilon = 1.1920929e-7f;
inline constexpr int kMaxPolygonVertices = 8;
// Ear clipping takes time cubic in the outline's length; prop outlines have
// tens of points, and a longer one (a broken model) is refused rather than
// stalling a level load.
inline constexpr int32_t kMaxOutlineVertices = 512;
// Two outline points this close on both axes are the same point.
inline constexpr float kPinchDistance = 0.001f;

// One triangle, stored counter-clockwise with the first point first.
struct b2PolyTriangle
{
    float x[3] = {};
    float y[3] = {};

    b2PolyTriangle() = default;
    b2PolyTriangle(float x1, float y1, float x2, float y2, float x3, float y3);

    // Inside or on an edge.
    bool ContainsPoint(float px, float py) const;
    // Also within tolerance, in barycentric units, of an edge.
    bool ContainsPoint(float px, float py, float tolerance) const;
};

// One polygon of the decomposition. Vertex order matters; indices wrap.
struct b2Polygon
{
    std::vector<float> x;
    std::vector<float> y;
    int32_t nVertices = 0;
    float area = 0.0f; // signed, as SignedArea last computed it
    bool areaValid = false;

    b2Polygon() = default;
    b2Polygon(const float* xs, const float* ys, int32_t count);
    b2Polygon(const b2Vec2* vertices, int32_t count);
    explicit b2Polygon(const b2PolyTriangle& triangle);

    // Positive for counter-clockwise outlines; also stored in area.
    float SignedArea();
    bool IsConvexPolygon() const;
    bool IsSimplePolygon() const;
    // Drops vertices between edges that run on within tolerance radians, and
    // zero-length edges, never going below 3 vertices.
    void MergeParallelEdges(float tolerance);
    void ReverseOrder();
    std::vector<b2Vec2> ToVectorArray() const;
    bool allFinite() const;

    // Sets shape from the vertices (exact repeats of a neighbour left out)
    // with the game's skin and points the definition at it. False, with the
    // definition untouched, when Box2D could not build the polygon: fewer
    // than 3 points after its welding, a degenerate hull, no usable mass.
    bool AddTo(b2FixtureDef& definition, b2PolygonShape& shape) const;
};

// Why a piece cannot become a shape; None when it can.
enum class ShapeProblem
{
    None,
    VertexCount,
    NotConvex,
    NotSimple,
    AreaTooSmall,
    SidesNearlyParallel,
    TooThin,
    PastCentroid
};

// The last problem found, checked in the order of the enumeration (vertex by
// vertex for the last three). With printErrors a failure is logged.
ShapeProblem shapeProblem(const b2Polygon& polygon, bool printErrors);
bool ValidateForShape(const b2Polygon& polygon, bool printErrors);

bool SegmentsIntersect(const b2Vec2& a0, const b2Vec2& a1, const b2Vec2& b0, const b2Vec2& b1,
                       b2Vec2* point = nullptr);
bool IsEarVertex(int32_t i, const float* x, const float* y, int32_t n);
// Splits at the first pair of non-neighbouring vertices that touch.
bool SplitPinchPoint(const b2Polygon& polygon, b2Polygon& partA, b2Polygon& partB);
// Expects a clockwise outline. Appends to triangles; returns how many were
// made, 0 for fewer than 3 points, -1 when nothing could be clipped.
int32_t TriangulatePolygon(const float* x, const float* y, int32_t n, std::vector<b2PolyTriangle>& triangles);
// The tip of triangle joined onto polygon across a shared edge; false when
// they share fewer than two vertices.
bool AttachTriangle(const b2Polygon& polygon, const b2PolyTriangle& triangle, b2Polygon& result);
// Greedy merge into convex pieces of at most 8 vertices; returns the count.
int32_t MergeTriangles(const std::vector<b2PolyTriangle>& triangles, std::vector<b2Polygon>& pieces,
                       int32_t maxPieces);
// 0 for fewer than 3 vertices, -1 when triangulation found nothing.
int32_t SplitIntoConvex(const b2Polygon& polygon, std::vector<b2Polygon>& pieces, int32_t maxPieces);

struct DecomposeResult
{
    int32_t fixtures = 0;  // fixtures added to the body
    int32_t collapsed = 0; // valid pieces Box2D's welding would have destroyed
    bool tooLong = false;  // more than kMaxOutlineVertices points: nothing added
};

// Adds one polygon fixture per usable piece of the outline (body-local
// metres), each from its own copy of the prototype with its own shape.
DecomposeResult DecomposeToFixtures(const b2Polygon& polygon, b2Body* body, const b2FixtureDef& prototype);

} // namespace convex
