// Simple solid shapes for the bundle's models: boxes, extruded outlines,
// cylinders, balls and flat strips, with normals, texture coordinates and an
// opaque white vertex colour, gathered into one POD mesh.
#pragma once

#include <cstdint>
#include <vector>

#include "xt/resources/PodWriter.h"

namespace bundle
{

struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// How vertices get texture coordinates: one point of a palette texture
// (flat colour), or tiling planar coordinates, one repeat per `tile` units.
struct UvMap
{
    bool tiling = false;
    float u = 0.5f;
    float v = 0.5f;
    float tile = 100.0f;

    static UvMap cell(Vec2 uv) { return {false, uv.x, uv.y, 100.0f}; }
    static UvMap tiles(float units) { return {true, 0.0f, 0.0f, units}; }
};

// Triangles of a simple polygon (either winding) by ear clipping, as
// indices into it, wound counter-clockwise seen from +z. Empty when the
// polygon has fewer than three points or is not simple.
std::vector<uint16_t> triangulate(const std::vector<Vec2>& polygon);

// A regular polygon of n points around centre (counter-clockwise, the first
// at angle `start` radians), radii rx and ry.
std::vector<Vec2> ellipse(Vec2 centre, float rx, float ry, int n, float start = 0.0f);

class MeshBuilder
{
  public:
    explicit MeshBuilder(UvMap uv = UvMap()) : uv(uv) {}
    void setUv(UvMap map) { uv = map; }

    // Axis-aligned box, each face with its own four vertices.
    void box(Vec3 centre, Vec3 size);
    // The outline (x, y) extruded from z0 to z1: two caps and the sides.
    void prism(const std::vector<Vec2>& outline, float z0, float z1);
    // Closed cylinder along z (axis 2), y (1) or x (0).
    void cylinder(Vec3 centre, float radius, float length, int segments, int axis);
    // Closed ball (scaled per axis), rings x segments quads.
    void ball(Vec3 centre, Vec3 radii, int segments, int rings);
    // One-sided flat polygon at depth z, facing +z.
    void flat(const std::vector<Vec2>& outline, float z);
    // A quad facing +z, centred, w x h.
    void quad(Vec3 centre, float w, float h);
    // Closed tube from a to b in any direction, radius ra at a and rb at b.
    void tube(Vec3 a, Vec3 b, float ra, float rb, int segments);
    // The outline extruded from z0 to z1 with its rims bevelled by `bevel`
    // (the caps inset, the sides slanted), so edges catch the light. The
    // outline should be roughly convex where it is bevelled.
    void slab(const std::vector<Vec2>& outline, float z0, float z1, float bevel);
    // Closed ring around the z axis: tube radius r swept at radius R, its
    // cross-section stretched by `depth` along z (1 round).
    void torus(Vec3 centre, float R, float r, float depth, int segments, int sides);
    // The shapes of another builder, turned about z by `angle` radians
    // and moved by `at`, with their own texture coordinates.
    void append(const MeshBuilder& other, float angle, Vec3 at);

    // The convex hull of every vertex of `of`, flat-shaded, as one closed
    // mesh: a shadow caster that casts the shape's outline from a single
    // volume instead of one per overlapping piece (MeshHull.cpp). Adds
    // nothing when the points span no volume.
    void hull(const MeshBuilder& of);
    // Moves every vertex added so far.
    void translate(Vec3 by);
    // Scales every vertex added so far about the origin.
    void scale(float by);
    bool empty() const { return positions.empty(); }
    PodMeshData data() const;

  private:
    uint16_t vertex(Vec3 p, Vec3 n);
    void triangle(uint16_t a, uint16_t b, uint16_t c);
    // The two flat caps of a counter-clockwise outline at z0 and z1.
    void caps(const std::vector<Vec2>& outline, float z0, float z1);

    UvMap uv;
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<uint16_t> indices;
};

} // namespace bundle
