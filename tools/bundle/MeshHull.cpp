// Convex hulls of built meshes, for shadow casters: incremental, every point
// added in turn, the faces it sees replaced by a fan from their horizon.
#include "tools/bundle/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace bundle
{

namespace
{

Vec3 sub(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float length(Vec3 a)
{
    return std::sqrt(dot(a, a));
}

struct Face
{
    int a, b, c;
    Vec3 normal; // unit, outward
    float offset;
    bool alive = true;
};

Face makeFace(const std::vector<Vec3>& p, int a, int b, int c)
{
    Vec3 n = cross(sub(p[size_t(b)], p[size_t(a)]), sub(p[size_t(c)], p[size_t(a)]));
    const float l = length(n);
    n = l > 0 ? Vec3{n.x / l, n.y / l, n.z / l} : Vec3{};
    return {a, b, c, n, dot(n, p[size_t(a)])};
}

float distanceAbove(const Face& f, Vec3 q)
{
    return dot(f.normal, q) - f.offset;
}

// The first index that maximises score, or -1 when none is above minimum.
template <typename F> int farthest(size_t n, float minimum, F score)
{
    int best = -1;
    float most = minimum;
    for (size_t i = 0; i < n; ++i)
        if (const float s = score(i); s > most)
        {
            most = s;
            best = int(i);
        }
    return best;
}

// Outward-wound hull triangles of the points, empty for a flat or smaller set.
std::vector<Face> convexHull(const std::vector<Vec3>& p)
{
    if (p.size() < 4)
        return {};
    float extent = 0;
    for (const Vec3& q : p)
        extent = std::max({extent, std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
    const float eps = std::max(extent, 1.0f) * 1e-4f;
    const int i0 = 0;
    const int i1 = farthest(p.size(), eps, [&](size_t i) { return length(sub(p[i], p[0])); });
    if (i1 < 0)
        return {};
    const Vec3 axis = sub(p[size_t(i1)], p[0]);
    const int i2 = farthest(p.size(), eps * length(axis),
                            [&](size_t i) { return length(cross(axis, sub(p[i], p[0]))); });
    if (i2 < 0)
        return {};
    const Face base = makeFace(p, i0, i1, i2);
    const int i3 = farthest(p.size(), eps, [&](size_t i) { return std::fabs(distanceAbove(base, p[i])); });
    if (i3 < 0)
        return {};
    // The tetrahedron, each face wound so that the fourth corner lies behind it.
    const int corners[4] = {i0, i1, i2, i3};
    std::vector<Face> faces;
    for (int skip = 0; skip < 4; ++skip)
    {
        int v[3], n = 0;
        for (int k = 0; k < 4; ++k)
            if (k != skip)
                v[n++] = corners[k];
        Face f = makeFace(p, v[0], v[1], v[2]);
        if (distanceAbove(f, p[size_t(corners[skip])]) > 0)
            f = makeFace(p, v[0], v[2], v[1]);
        faces.push_back(f);
    }

    for (size_t i = 0; i < p.size(); ++i)
    {
        if (int(i) == i0 || int(i) == i1 || int(i) == i2 || int(i) == i3)
            continue;
        // The directed edges of the faces the point sees; an edge whose
        // reverse is not among them lies on the horizon.
        std::map<std::pair<int, int>, bool> seen;
        for (Face& f : faces)
            if (f.alive && distanceAbove(f, p[i]) > eps)
            {
                f.alive = false;
                seen[{f.a, f.b}] = seen[{f.b, f.c}] = seen[{f.c, f.a}] = true;
            }
        for (const auto& [edge, unused] : seen)
            if (!seen.count({edge.second, edge.first}))
                faces.push_back(makeFace(p, edge.first, edge.second, int(i)));
    }
    std::erase_if(faces, [](const Face& f) { return !f.alive; });
    return faces;
}

} // namespace

void MeshBuilder::hull(const MeshBuilder& of)
{
    std::vector<Vec3> points;
    for (size_t i = 0; i + 2 < of.positions.size(); i += 3)
        points.push_back({of.positions[i], of.positions[i + 1], of.positions[i + 2]});
    for (const Face& f : convexHull(points))
    {
        const uint16_t a = vertex(points[size_t(f.a)], f.normal);
        const uint16_t b = vertex(points[size_t(f.b)], f.normal);
        const uint16_t c = vertex(points[size_t(f.c)], f.normal);
        triangle(a, b, c);
    }
}

} // namespace bundle
