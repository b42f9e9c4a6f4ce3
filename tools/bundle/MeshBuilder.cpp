/*
 * Builds triangle meshes by growing parallel arrays of positions, normals and texture coordinates,
 * with an index list that joins them into triangles. The outline shapes are first turned
 * counter-clockwise and cut up by triangulate, and box and cylinder are both made out of prism.
 * Flat faces get vertices of their own so that their edges stay sharp, while ball and torus share
 * vertices between neighbouring faces for smooth shading. Order matters to callers: a vertex takes
 * its texture coordinates from the mapping set when it is added, and translate and scale touch
 * only what is already there. Indices are 16 bits wide, so going past 65536 vertices throws.
 */
#include "tools/bundle/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace bundle
{

namespace
{

constexpr float kPi = 3.14159265358979f;

// Twice the signed area of triangle o, a, b: positive when the turn is to the left, zero when the
// points are in line. For (0,0), (1,0), (0,1) it gives 1.
float cross(Vec2 o, Vec2 a, Vec2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum over the edges, with j trailing i by one and starting at the last point to close
// the loop. Positive means counter-clockwise.
float signedArea(const std::vector<Vec2>& p)
{
    float a = 0.0f;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        a += p[j].x * p[i].y - p[i].x * p[j].y;
    return a / 2.0f;
}

// Holds only for a counter-clockwise triangle. Points on an edge or corner count as inside.
bool inside(Vec2 p, Vec2 a, Vec2 b, Vec2 c)
{
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// A zero vector comes back unchanged instead of dividing by zero, so repeated outline points give
// a zero normal, not NaN.
Vec3 normalised(Vec3 v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : v;
}

std::vector<Vec2> counterClockwise(std::vector<Vec2> p)
{
    if (p.size() >= 3 && signedArea(p) < 0)
        std::reverse(p.begin(), p.end());
    return p;
}

} // namespace

std::vector<uint16_t> triangulate(const std::vector<Vec2>& polygon)
{
    std::vector<uint16_t> out;
    if (polygon.size() < 3)
        return out;
    // A clockwise polygon is walked backwards through its indices instead of being copied. The
    // results still refer to the caller's own order, yet wind counter-clockwise.
    const bool reversed = signedArea(polygon) < 0;
    std::vector<uint16_t> left;
    for (size_t i = 0; i < polygon.size(); ++i)
        left.push_back(uint16_t(reversed ? polygon.size() - 1 - i : i));
    // Each pass cuts off one corner, so n points give n - 2 triangles. A square starts as 0, 1, 2,
    // 3: corner 0 goes first as triangle 3, 0, 1, and 1, 2, 3 is what remains.
    while (left.size() > 3)
    {
        bool clipped = false;
        for (size_t i = 0; i < left.size() && !clipped; ++i)
        {
            const uint16_t a = left[(i + left.size() - 1) % left.size()], b = left[i],
                           c = left[(i + 1) % left.size()];
            // Reflex corners and corners in line with their neighbours cannot be ears. They stay
            // in the list and may qualify after a neighbour has gone.
            if (cross(polygon[a], polygon[b], polygon[c]) <= 0)
                continue;
            bool ear = true;
            // Corners are told apart by index, not position, so a repeated point under another
            // index also blocks the ear.
            for (uint16_t k : left)
                if (k != a && k != b && k != c && inside(polygon[k], polygon[a], polygon[b], polygon[c]))
                    ear = false;
            if (!ear)
                continue;
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + long(i));
            clipped = true;
        }
        // A full pass without an ear drops the triangles found so far. Callers read the empty
        // result as failure, so a partial list must not get out.
        if (!clipped)
            return {};
    }
    out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

std::vector<Vec2> ellipse(Vec2 centre, float rx, float ry, int n, float start)
{
    std::vector<Vec2> p;
    for (int i = 0; i < n; ++i)
    {
        // The angle stops one step short of the full turn, so the first point is not repeated at
        // the end.
        const float a = start + 2.0f * kPi * float(i) / float(n);
        p.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
    }
    return p;
}

// Adds one vertex and returns its index. The highest index allowed is 65535, and the check comes
// before the arrays grow, so they stay in step when it throws.
uint16_t MeshBuilder::vertex(Vec3 p, Vec3 n)
{
    const size_t index = positions.size() / 3;
    if (index > 0xffff)
        throw std::runtime_error("a generated mesh has more than 65536 vertices");
    positions.insert(positions.end(), {p.x, p.y, p.z});
    normals.insert(normals.end(), {n.x, n.y, n.z});
    float u = uv.u, v = uv.v;
    if (uv.tiling)
    {
        // Tiling projects along the normal's largest axis, so the texture is not stretched thin on
        // steep faces; ties go to z, then x. With 100 units per tile, a point at x 50, y 25 on a
        // face towards z gets u 0.5, v -0.25.
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        if (az >= ax && az >= ay)
            u = p.x / uv.tile, v = -p.y / uv.tile;
        else if (ax >= ay)
            u = p.z / uv.tile, v = -p.y / uv.tile;
        else
            u = p.x / uv.tile, v = p.z / uv.tile;
    }
    uvs.insert(uvs.end(), {u, v});
    return uint16_t(index);
}

// The order must be counter-clockwise as seen from outside, to agree with the normals given to the
// vertices.
void MeshBuilder::triangle(uint16_t a, uint16_t b, uint16_t c)
{
    indices.insert(indices.end(), {a, b, c});
}

void MeshBuilder::box(Vec3 c, Vec3 s)
{
    const float hx = s.x / 2, hy = s.y / 2, hz = s.z / 2;
    std::vector<Vec2> rect = {
        {c.x - hx, c.y - hy}, {c.x + hx, c.y - hy}, {c.x + hx, c.y + hy}, {c.x - hx, c.y + hy}};
    prism(rect, c.z - hz, c.z + hz);
}

void MeshBuilder::caps(const std::vector<Vec2>& p, float z0, float z1)
{
    // Triangulating before adding vertices leaves the mesh as it was when the outline is refused.
    const std::vector<uint16_t> caps = triangulate(p);
    if (caps.empty())
        throw std::runtime_error("a generated outline cannot be triangulated");
    const uint16_t top = uint16_t(positions.size() / 3);
    for (Vec2 q : p)
        vertex({q.x, q.y, z1}, {0, 0, 1});
    const uint16_t bottom = uint16_t(positions.size() / 3);
    for (Vec2 q : p)
        vertex({q.x, q.y, z0}, {0, 0, -1});
    for (size_t i = 0; i < caps.size(); i += 3)
    {
        triangle(uint16_t(top + caps[i]), uint16_t(top + caps[i + 1]), uint16_t(top + caps[i + 2]));
        // The last two corners are swapped so that the bottom faces -z.
        triangle(uint16_t(bottom + caps[i]), uint16_t(bottom + caps[i + 2]), uint16_t(bottom + caps[i + 1]));
    }
}

void MeshBuilder::prism(const std::vector<Vec2>& outline, float z0, float z1)
{
    const std::vector<Vec2> p = counterClockwise(outline);
    caps(p, z0, z1);
    for (size_t i = 0; i < p.size(); ++i)
    {
        const Vec2 a = p[i], b = p[(i + 1) % p.size()];
        // The edge direction turned a quarter to the right, which points outward only because p is
        // counter-clockwise. An edge from (0,0) to (2,0) gives (0,-1,0).
        const Vec3 n = normalised({b.y - a.y, a.x - b.x, 0});
        const uint16_t a0 = vertex({a.x, a.y, z0}, n), b0 = vertex({b.x, b.y, z0}, n);
        const uint16_t b1 = vertex({b.x, b.y, z1}, n), a1 = vertex({a.x, a.y, z1}, n);
        triangle(a0, b0, b1);
        triangle(a0, b1, a1);
    }
}

void MeshBuilder::cylinder(Vec3 c, float radius, float length, int segments, int axis)
{
    // Built around the origin in a builder of its own, then turned and moved. Its texture
    // coordinates are discarded, as vertex() works them out again from the final position and
    // normal.
    MeshBuilder local(uv);
    local.prism(ellipse({0, 0}, radius, radius, segments), -length / 2, length / 2);
    // Proper rotations taking z onto the asked axis.
    auto turn = [axis](float x, float y, float z) -> Vec3
    {
        if (axis == 1)
            return {x, z, -y};
        if (axis == 0)
            return {z, y, -x};
        return {x, y, z};
    };
    const size_t n = local.positions.size() / 3;
    for (size_t i = 0; i < n; ++i)
    {
        const float* p = &local.positions[3 * i];
        const float* q = &local.normals[3 * i];
        const Vec3 tp = turn(p[0], p[1], p[2]);
        vertex({tp.x + c.x, tp.y + c.y, tp.z + c.z}, turn(q[0], q[1], q[2]));
    }
    // The vertices are already in, so their count is taken off again to find where they began.
    const uint16_t base = uint16_t(positions.size() / 3 - n);
    for (uint16_t i : local.indices)
        indices.push_back(uint16_t(base + i));
}

// Rows run from the +y pole down to the -y pole. Each has segments + 1 vertices, the last
// repeating the first one's place: 12 segments and 6 rings make 7 x 13 = 91 vertices.
void MeshBuilder::ball(Vec3 c, Vec3 r, int segments, int rings)
{
    const uint16_t base = uint16_t(positions.size() / 3);
    for (int i = 0; i <= rings; ++i)
    {
        // The poles and the seam are computed exactly, so the ball closes.
        const float theta = kPi * float(i) / float(rings);
        const float st = i == 0 || i == rings ? 0.0f : std::sin(theta);
        const float ct = i == 0 ? 1.0f : i == rings ? -1.0f : std::cos(theta);
        for (int j = 0; j <= segments; ++j)
        {
            const float phi = j == segments ? 0.0f : 2.0f * kPi * float(j) / float(segments);
            const Vec3 unit = {st * std::cos(phi), ct, st * std::sin(phi)};
            vertex({c.x + r.x * unit.x, c.y + r.y * unit.y, c.z + r.z * unit.z},
                   normalised({unit.x / r.x, unit.y / r.y, unit.z / r.z}));
        }
    }
    const int row = segments + 1;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j)
        {
            const uint16_t a = uint16_t(base + i * row + j), b = uint16_t(a + 1);
            const uint16_t d = uint16_t(a + row), e = uint16_t(d + 1);
            // In the first row a and b meet at the pole, and in the last d and e do, so one
            // triangle of each quad there would have no area and is left out.
            if (i > 0)
                triangle(a, b, d);
            if (i < rings - 1)
                triangle(b, e, d);
        }
}

void MeshBuilder::flat(const std::vector<Vec2>& outline, float z)
{
    const std::vector<Vec2> p = counterClockwise(outline);
    const std::vector<uint16_t> t = triangulate(p);
    if (t.empty())
        throw std::runtime_error("a generated outline cannot be triangulated");
    const uint16_t base = uint16_t(positions.size() / 3);
    for (Vec2 q : p)
        vertex({q.x, q.y, z}, {0, 0, 1});
    for (uint16_t i : t)
        indices.push_back(uint16_t(base + i));
}

void MeshBuilder::quad(Vec3 c, float w, float h)
{
    flat({{c.x - w / 2, c.y - h / 2},
          {c.x + w / 2, c.y - h / 2},
          {c.x + w / 2, c.y + h / 2},
          {c.x - w / 2, c.y + h / 2}},
         c.z);
}

namespace
{

Vec3 minus(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 crossed(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The outline moved inward by `by` along each corner's bisector; the
// outline itself when the inset one no longer triangulates.
std::vector<Vec2> inset(const std::vector<Vec2>& p, float by)
{
    // Point i of the result belongs to point i of p, which slab relies on to join the two rings.
    std::vector<Vec2> q;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
        // Left-hand edge normals, pointing inward for a counter-clockwise outline.
        const Vec3 n1 = normalised({-(b.y - a.y), b.x - a.x, 0}),
                   n2 = normalised({-(c.y - b.y), c.x - b.x, 0});
        const Vec3 m = normalised({n1.x + n2.x, n1.y + n2.y, 0});
        // Dividing by the cosine of the half angle moves the edges, not the corner, by the asked
        // distance: a square's corner travels 1.41 times as far. The floor of 0.3 keeps sharp
        // corners from shooting off, at 3.33 times at most.
        const float along = by / std::max(0.3f, m.x * n1.x + m.y * n1.y);
        q.push_back({b.x + m.x * along, b.y + m.y * along});
    }
    return triangulate(q).empty() ? p : q;
}

} // namespace

void MeshBuilder::tube(Vec3 a, Vec3 b, float ra, float rb, int segments)
{
    const Vec3 axis = minus(b, a);
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (length <= 0 || segments < 3)
        throw std::runtime_error("a generated tube has no length or too few sides");
    const Vec3 d = normalised(axis);
    // Any direction not parallel to d will do as a helper; z is swapped for x when the tube runs
    // nearly along z, where the cross product would shrink towards zero.
    const Vec3 u = normalised(crossed(d, std::fabs(d.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0}));
    const Vec3 v = crossed(d, u);
    auto around = [&](Vec3 c, float r, int i)
    {
        // The modulo makes the last side end on exactly the point where the first began, leaving
        // no crack.
        const float t = 2 * kPi * float(i % segments) / float(segments);
        const float cu = std::cos(t), sv = std::sin(t);
        return Vec3{c.x + r * (cu * u.x + sv * v.x), c.y + r * (cu * u.y + sv * v.y),
                    c.z + r * (cu * u.z + sv * v.z)};
    };
    for (int i = 0; i < segments; ++i)
    {
        // Each side quad gets the normal of its slanted face.
        const Vec3 a0 = around(a, ra, i), a1 = around(a, ra, i + 1);
        const Vec3 b0 = around(b, rb, i), b1 = around(b, rb, i + 1);
        const Vec3 n = normalised(crossed(minus(a1, a0), minus(b1, a0)));
        const uint16_t i0 = vertex(a0, n), i1 = vertex(a1, n), i2 = vertex(b1, n), i3 = vertex(b0, n);
        triangle(i0, i1, i2);
        triangle(i0, i2, i3);
    }
    const uint16_t top = uint16_t(positions.size() / 3);
    for (int i = 0; i < segments; ++i)
        vertex(around(b, rb, i), d);
    const uint16_t bottom = uint16_t(positions.size() / 3);
    for (int i = 0; i < segments; ++i)
        vertex(around(a, ra, i), {-d.x, -d.y, -d.z});
    // The ends are convex, so a fan from their first vertex fills them: 8 sides take 6 triangles
    // each. The bottom fan runs the other way round to face backwards.
    for (int i = 1; i + 1 < segments; ++i)
    {
        triangle(top, uint16_t(top + i), uint16_t(top + i + 1));
        triangle(bottom, uint16_t(bottom + i + 1), uint16_t(bottom + i));
    }
}

void MeshBuilder::slab(const std::vector<Vec2>& outline, float z0, float z1, float bevel)
{
    const std::vector<Vec2> p = counterClockwise(outline);
    if (triangulate(p).empty())
        throw std::runtime_error("a generated outline cannot be triangulated");
    // The two bevels may meet but not cross: a slab 10 deep with a bevel of 8 gets 5.
    const float b = std::min(bevel, (z1 - z0) / 2);
    const std::vector<Vec2> q = inset(p, b);
    caps(q, z0, z1);
    // Four rings from the bottom cap's rim to the top cap's: inset, full, full, inset.
    const std::vector<Vec2>* rings[4] = {&q, &p, &p, &q};
    const float depths[4] = {z0, z0 + b, z1 - b, z1};
    for (int r = 0; r < 3; ++r)
    {
        // Skips strips without height: the middle wall when the bevels meet, or both bevels when
        // the bevel is zero.
        if (depths[r + 1] <= depths[r])
            continue;
        for (size_t i = 0; i < p.size(); ++i)
        {
            const size_t j = (i + 1) % p.size();
            const Vec3 la = {(*rings[r])[i].x, (*rings[r])[i].y, depths[r]};
            const Vec3 lb = {(*rings[r])[j].x, (*rings[r])[j].y, depths[r]};
            const Vec3 ua = {(*rings[r + 1])[i].x, (*rings[r + 1])[i].y, depths[r + 1]};
            const Vec3 ub = {(*rings[r + 1])[j].x, (*rings[r + 1])[j].y, depths[r + 1]};
            const Vec3 n = normalised(crossed(minus(lb, la), minus(ub, la)));
            const uint16_t i0 = vertex(la, n), i1 = vertex(lb, n), i2 = vertex(ub, n), i3 = vertex(ua, n);
            triangle(i0, i1, i2);
            triangle(i0, i2, i3);
        }
    }
}

void MeshBuilder::torus(Vec3 c, float R, float r, float depth, int segments, int sides)
{
    const uint16_t base = uint16_t(positions.size() / 3);
    for (int i = 0; i < segments; ++i)
    {
        const float t = 2 * kPi * float(i) / float(segments);
        for (int j = 0; j < sides; ++j)
        {
            const float f = 2 * kPi * float(j) / float(sides);
            const float ring = R + r * std::cos(f);
            // The normal's z is divided by depth where the position's is multiplied, which keeps
            // it square to the stretched cross-section; depth must not be zero.
            vertex({c.x + ring * std::cos(t), c.y + ring * std::sin(t), c.z + r * depth * std::sin(f)},
                   normalised({std::cos(f) * std::cos(t), std::cos(f) * std::sin(t), std::sin(f) / depth}));
        }
    }
    // Indices wrap around both ways, so the ring closes on shared vertices.
    auto at = [&](int i, int j) { return uint16_t(base + (i % segments) * sides + (j % sides)); };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j)
        {
            triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
}

void MeshBuilder::append(const MeshBuilder& other, float angle, Vec3 at)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const size_t base = positions.size() / 3, n = other.positions.size() / 3;
    // Checked up front because the arrays are filled directly here, without the limit in vertex().
    if (base + n > 0x10000)
        throw std::runtime_error("a generated mesh has more than 65536 vertices");
    for (size_t i = 0; i < n; ++i)
    {
        const float* p = &other.positions[3 * i];
        const float* q = &other.normals[3 * i];
        positions.insert(positions.end(),
                         {c * p[0] - s * p[1] + at.x, s * p[0] + c * p[1] + at.y, p[2] + at.z});
        normals.insert(normals.end(), {c * q[0] - s * q[1], s * q[0] + c * q[1], q[2]});
        // Copied rather than worked out anew, so a tiled texture turns and moves along with its
        // shape.
        uvs.insert(uvs.end(), {other.uvs[2 * i], other.uvs[2 * i + 1]});
    }
    for (uint16_t i : other.indices)
        indices.push_back(uint16_t(base + i));
}

void MeshBuilder::translate(Vec3 by)
{
    for (size_t i = 0; i < positions.size(); i += 3)
    {
        positions[i] += by.x;
        positions[i + 1] += by.y;
        positions[i + 2] += by.z;
    }
}

// Normals can stay, since one positive factor for all axes keeps directions. Texture coordinates
// stay too, so a tiled pattern grows with the shape.
void MeshBuilder::scale(float by)
{
    for (float& p : positions)
        p *= by;
}

PodMeshData MeshBuilder::data() const
{
    PodMeshData d;
    d.positions = positions;
    d.normals = normals;
    d.uvs = uvs;
    // Four bytes of 255 for each vertex: a box has 24 vertices, so 72 position floats give 96
    // entries.
    d.colours.assign(positions.size() / 3 * 4, 255);
    d.indices = indices;
    return d;
}

} // namespace bundle
