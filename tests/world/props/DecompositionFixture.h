// A world with one body to decompose outlines onto, and readers of the
// fixtures it ends up with.
#pragma once

#include "physics/Box2dAdapter.h"
#include "world/ConvexDecomposition.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace proptest
{

// Shoelace sum over the corners, wrapping from the last to the first. The result is signed,
// positive for the counter-clockwise order Box2D keeps its polygons in: the unit square from (0,
// 0) gives 0 + 0.5 + 0.5 + 0 = 1.
inline float shapeArea(const b2PolygonShape& shape)
{
    float area = 0.0f;
    for (int i = 0; i < shape.m_count; ++i)
    {
        const b2Vec2& a = shape.m_vertices[i];
        const b2Vec2& b = shape.m_vertices[(i + 1) % shape.m_count];
        area += 0.5f * (a.x * b.y - b.x * a.y);
    }
    return area;
}

// Signed like shapeArea, so a clockwise outline comes out negative and callers with either winding
// take the absolute value. An empty outline gives 0, as the loop and its modulo never run.
inline double outlineArea(const std::vector<b2Vec2>& points)
{
    double area = 0.0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const b2Vec2& a = points[i];
        const b2Vec2& b = points[(i + 1) % points.size()];
        // The casts come before the products, so these are formed in double and not rounded to
        // float first.
        area += 0.5 * (static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y);
    }
    return area;
}

class DecompositionTest : public ::testing::Test
{
  protected:
    void SetUp() override { world_ = std::make_unique<b2World>(b2Vec2(-9.81f, 0.0f)); }

    // A fresh body (dynamic ones compute their mass from every fixture).
    b2Body* newBody(bool dynamic = true)
    {
        b2BodyDef def;
        def.type = dynamic ? b2_dynamicBody : b2_staticBody;
        return world_->CreateBody(&def);
    }

    // Tests read these values back from the finished fixtures, so changing one here breaks their
    // expectations. The shape stays unset, since each convex piece brings its own.
    static b2FixtureDef prototype()
    {
        b2FixtureDef def;
        def.density = 1.0f;
        def.friction = 0.35f;
        def.userData.pointer = physics::tagUserData(10);
        return def;
    }

    convex::DecomposeResult decompose(const std::vector<b2Vec2>& outline, b2Body* body)
    {
        return convex::DecomposeToFixtures(
            convex::b2Polygon(outline.data(), static_cast<int32_t>(outline.size())), body, prototype());
    }

    // The pointers belong to the body's fixtures and dangle once the body is destroyed.
    static std::vector<const b2PolygonShape*> polygons(b2Body* body)
    {
        std::vector<const b2PolygonShape*> out;
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            if (f->GetType() == b2Shape::e_polygon)
            {
                out.push_back(static_cast<const b2PolygonShape*>(f->GetShape()));
            }
        }
        return out;
    }

    // Overlapping pieces count twice, so this equals the outline's area only when the pieces tile
    // it.
    static double fixtureArea(b2Body* body)
    {
        double area = 0.0;
        for (const b2PolygonShape* shape : polygons(body))
        {
            area += shapeArea(*shape);
        }
        return area;
    }

    // Owns every body made by newBody, so tests need not destroy them.
    std::unique_ptr<b2World> world_;
};

} // namespace proptest
