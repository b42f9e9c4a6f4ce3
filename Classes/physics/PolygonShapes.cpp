#include "physics/Box2dAdapter.h"

#include <cassert>
#include <cfloat>
#include <cmath>

namespace physics
{

namespace
{

bool finite(const b2Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool withinExtent(const b2Vec2& v)
{
    return std::fabs(v.x) <= kMaxShapeExtent && std::fabs(v.y) <= kMaxShapeExtent;
}

// The area exactly as b2PolygonShape computes it for the centroid and the
// mass; both assert that it exceeds b2_epsilon.
float polygonArea(const b2Vec2* vs, int count)
{
    const b2Vec2 s = vs[0];
    float area = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const b2Vec2 e1 = vs[i] - s;
        const b2Vec2 e2 = i + 1 < count ? vs[i + 1] - s : vs[0] - s;
        area += 0.5f * b2Cross(e1, e2);
    }
    return area;
}

// A dynamic body takes its inertia about its centre of mass as the inertia
// about its origin minus mass times the squared distance of the centre. In
// float that difference is lost for a piece far smaller than its distance
// from the origin, and the body asserts that what is left is positive. Worked
// in double here: the piece's own inertia must stand well clear of the
// rounding of that subtraction (the library loses it below about 10 float
// epsilons of the subtracted term).
constexpr double kInertiaMargin = 32.0 * FLT_EPSILON;

bool keepsInertia(const b2Vec2* vs, int count)
{
    const double sx = vs[0].x;
    const double sy = vs[0].y;
    double area = 0.0, cx = 0.0, cy = 0.0, inertia = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const b2Vec2& a = vs[i];
        const b2Vec2& b = vs[i + 1 < count ? i + 1 : 0];
        const double x1 = a.x - sx, y1 = a.y - sy, x2 = b.x - sx, y2 = b.y - sy;
        const double cross = x1 * y2 - x2 * y1;
        area += 0.5 * cross;
        cx += cross * (x1 + x2) / 6.0;
        cy += cross * (y1 + y2) / 6.0;
        inertia += cross * (x1 * x1 + x1 * x2 + x2 * x2 + y1 * y1 + y1 * y2 + y2 * y2) / 12.0;
    }
    if (!(area > 0.0))
    {
        return false;
    }
    cx /= area;
    cy /= area;
    const double central = inertia - area * (cx * cx + cy * cy);
    const double ox = sx + cx;
    const double oy = sy + cy;
    return central > kInertiaMargin * area * (ox * ox + oy * oy);
}

} // namespace

bool isValidPolygon(const b2Vec2* points, int count)
{
    if (points == nullptr || count < 3 || count > b2_maxPolygonVertices)
    {
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        if (!finite(points[i]) || !withinExtent(points[i]))
        {
            return false;
        }
    }

    // The same welding, hull and checks as b2PolygonShape::Set, step for step,
    // so that whatever passes here cannot trip the library's assertions.
    b2Vec2 ps[b2_maxPolygonVertices];
    int n = 0;
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < n; ++j)
        {
            if (b2DistanceSquared(points[i], ps[j]) < weld)
            {
                unique = false;
                break;
            }
        }
        if (unique)
        {
            ps[n++] = points[i];
        }
    }
    if (n < 3)
    {
        return false;
    }

    int i0 = 0;
    float x0 = ps[0].x;
    for (int i = 1; i < n; ++i)
    {
        const float x = ps[i].x;
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y))
        {
            i0 = i;
            x0 = x;
        }
    }

    int hull[b2_maxPolygonVertices];
    int m = 0;
    int ih = i0;
    for (;;)
    {
        if (m >= n)
        {
            return false; // the wrap would never close; the library would assert
        }
        hull[m] = ih;
        int ie = 0;
        for (int j = 1; j < n; ++j)
        {
            if (ie == ih)
            {
                ie = j;
                continue;
            }
            const b2Vec2 r = ps[ie] - ps[hull[m]];
            const b2Vec2 v = ps[j] - ps[hull[m]];
            const float c = b2Cross(r, v);
            if (c < 0.0f)
            {
                ie = j;
            }
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared())
            {
                ie = j;
            }
        }
        ++m;
        ih = ie;
        if (ie == i0)
        {
            break;
        }
    }
    if (m < 3)
    {
        return false; // collinear
    }

    b2Vec2 vs[b2_maxPolygonVertices];
    for (int i = 0; i < m; ++i)
    {
        vs[i] = ps[hull[i]];
    }
    for (int i = 0; i < m; ++i)
    {
        const b2Vec2 edge = vs[i + 1 < m ? i + 1 : 0] - vs[i];
        const float lengthSquared = edge.LengthSquared();
        if (!(lengthSquared > b2_epsilon * b2_epsilon) || !std::isfinite(lengthSquared))
        {
            return false;
        }
    }
    const float area = polygonArea(vs, m);
    return area > b2_epsilon && std::isfinite(area) && keepsInertia(vs, m);
}

bool setPolygon(b2PolygonShape& shape, const b2Vec2* points, int count)
{
    if (!isValidPolygon(points, count))
    {
        return false;
    }
    shape.Set(points, count);
    shape.m_radius = kPolygonRadius;
    return true;
}

bool setBox(b2PolygonShape& shape, float hx, float hy)
{
    return setBox(shape, hx, hy, b2Vec2(0.0f, 0.0f), 0.0f);
}

bool setBox(b2PolygonShape& shape, float hx, float hy, const b2Vec2& centre, float angle)
{
    if (!std::isfinite(hx) || !std::isfinite(hy) || !finite(centre) || !std::isfinite(angle) ||
        !(hx > 0.0f) || !(hy > 0.0f) || !withinExtent(centre) || hx > kMaxShapeExtent || hy > kMaxShapeExtent)
    {
        return false;
    }
    // SetAsBox neither welds nor builds a hull; only the mass assertion on the
    // area can trip, so check the corners as they will be stored.
    const b2Transform xf(centre, b2Rot(angle));
    const b2Vec2 corners[4] = {b2Mul(xf, b2Vec2(-hx, -hy)), b2Mul(xf, b2Vec2(hx, -hy)),
                               b2Mul(xf, b2Vec2(hx, hy)), b2Mul(xf, b2Vec2(-hx, hy))};
    const float area = polygonArea(corners, 4);
    if (!(area > b2_epsilon) || !std::isfinite(area) || !keepsInertia(corners, 4))
    {
        return false;
    }
    shape.SetAsBox(hx, hy, centre, angle);
    shape.m_radius = kPolygonRadius;
    return true;
}

void setPolygonSkin(b2Body* body, float radius)
{
    assert(body != nullptr && radius > 0.0f);
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        if (f->GetType() == b2Shape::e_polygon)
        {
            f->GetShape()->m_radius = radius;
        }
    }
}

} // namespace physics
