/*
 * Turns Box2D's debug callbacks into scaled points and passes them through one virtual function to
 * an optional sink, dropping the colours. PhysicsDebugView owns the drawer the world points to and
 * remembers the sink, so a drawer attached later starts with it. Each call of drawPhysicsDebug
 * makes the world call back into that drawer.
 */
#include "world/PhysicsDebugView.h"

#include "state/GameData.h"

#include <cassert>
#include <cmath>
#include <vector>

gDebug::gDebug(float scale, DebugPrimitiveSink* sink) : scale_(scale), fifthScale_(scale * 0.2f), sink_(sink)
{
    SetFlags(0);
}

// A physics point (x, y) lies at render (-y, x) times the scale.
void gDebug::toRender(const b2Vec2& p, float* out) const
{
    out[0] = -p.y * scale_;
    out[1] = p.x * scale_;
}

void gDebug::drawPrimitive(const float* vertices, int kind, int first, int count)
{
    if (sink_ != nullptr)
    {
        // The vertices live in the calling method's local buffer, so a sink must use or copy them
        // before it returns.
        sink_->drawPrimitive(vertices, kind, first, count);
    }
}

void gDebug::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color&)
{
    // A negative count is sized as zero, as the cast to size_t would otherwise ask for a huge
    // buffer.
    std::vector<float> points(2 * static_cast<size_t>(vertexCount > 0 ? vertexCount : 0));
    for (int32 i = 0; i < vertexCount; ++i)
    {
        toRender(vertices[i], &points[2 * static_cast<size_t>(i)]);
    }
    drawPrimitive(points.data(), kLineLoop, 0, vertexCount);
}

// Filled polygons are left out: the outlines show the shapes well enough.
void gDebug::DrawSolidPolygon(const b2Vec2*, int32, const b2Color&) {}

void gDebug::drawCircle(const b2Vec2& center, float radius, int kind)
{
    float points[2 * kCircleSegments];
    for (int i = 0; i < kCircleSegments; ++i)
    {
        // Twelve steps of 30 degrees: i = 3 gives 90 degrees. The first point is not repeated, as
        // a line loop closes itself.
        const float a = 2.0f * b2_pi * static_cast<float>(i) / kCircleSegments;
        toRender(center + radius * b2Vec2(std::cos(a), std::sin(a)), &points[2 * i]);
    }
    drawPrimitive(points, kind, 0, kCircleSegments);
}

void gDebug::DrawCircle(const b2Vec2& center, float radius, const b2Color&)
{
    drawCircle(center, radius, kTriangleFan);
}

void gDebug::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color)
{
    drawCircle(center, radius, kLineLoop);
    // The spoke along the axis makes the circle's rotation visible.
    DrawSegment(center, center + radius * axis, color);
}

void gDebug::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color&)
{
    float points[4];
    toRender(p1, &points[0]);
    toRender(p2, &points[2]);
    drawPrimitive(points, kLines, 0, 2);
}

void gDebug::DrawTransform(const b2Transform&) {}

void gDebug::DrawPoint(const b2Vec2&, float, const b2Color&) {}

gDebug& PhysicsDebugView::attach(b2World& world, uint32 flags)
{
    auto next = std::make_unique<gDebug>(kScale, sink_);
    next->SetFlags(flags);
    world.SetDebugDraw(next.get());
    view_ = std::move(next);
    // The reference is good until the next attach or detach, which frees this view.
    return *view_;
}

void PhysicsDebugView::detach(b2World& world)
{
    // The world must let go of the pointer before the view is freed.
    world.SetDebugDraw(nullptr);
    view_.reset();
}

void PhysicsDebugView::setSink(DebugPrimitiveSink* sink)
{
    sink_ = sink;
    if (view_)
    {
        view_->setSink(sink);
    }
}

PhysicsDebugView& physicsDebugView()
{
    static PhysicsDebugView holder;
    return holder;
}

void drawPhysicsDebug(GameData& g)
{
    if (g.myWorld != nullptr && g.debug_box2d_on && !g.first_run)
    {
        g.myWorld->DebugDraw();
    }
}
