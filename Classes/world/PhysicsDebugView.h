// The physics debug view: Box2D's debug drawing turned into line, loop and
// fan primitives in render units. Every draw call ends in one primitive hook;
// the hook hands the primitive to a sink when one is set and otherwise draws
// nothing, so a frame with the debug view on looks as one without it until a
// drawing sink is plugged in.
#pragma once

#include "physics/Box2dAdapter.h"

#include <cstdint>
#include <memory>

class GameData;

// Receives the debug view's primitives: count points of two floats each
// (render units, the render frame), drawn from index first.
class DebugPrimitiveSink
{
  public:
    virtual ~DebugPrimitiveSink() = default;
    virtual void drawPrimitive(const float* vertices, int kind, int first, int count) = 0;
};

class gDebug : public b2Draw
{
  public:
    enum PrimitiveKind
    {
        kLines = 1,
        kLineLoop = 2,
        kTriangleFan = 6
    };
    static constexpr int kCircleSegments = 12;

    explicit gDebug(float scale, DebugPrimitiveSink* sink = nullptr);
    ~gDebug() override = default;

    float scale() const { return scale_; }
    float fifthScale() const { return fifthScale_; }
    void setSink(DebugPrimitiveSink* sink) { sink_ = sink; }

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                         const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

  protected:
    // The one place a primitive leaves the view.
    virtual void drawPrimitive(const float* vertices, int kind, int first, int count);

  private:
    void drawCircle(const b2Vec2& center, float radius, int kind);
    void toRender(const b2Vec2& p, float* out) const;

    float scale_;
    float fifthScale_;
    DebugPrimitiveSink* sink_;
};

// The debug view registered with the world. Each attach replaces the view
// before it (the world is pointed at the new one first, then the old one is
// freed), so level loads and test rides never leak one.
class PhysicsDebugView
{
  public:
    // Shapes, joints and pairs after a level load; shapes and joints for the
    // editor's test ride.
    static constexpr uint32 kLevelFlags = b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_pairBit;
    static constexpr uint32 kTestRideFlags = b2Draw::e_shapeBit | b2Draw::e_jointBit;
    static constexpr float kScale = 100.0f;

    PhysicsDebugView() = default;
    PhysicsDebugView(const PhysicsDebugView&) = delete;
    PhysicsDebugView& operator=(const PhysicsDebugView&) = delete;

    gDebug& attach(b2World& world, uint32 flags);
    // Unregisters and frees the view; the world draws nothing afterwards.
    void detach(b2World& world);
    gDebug* current() const { return view_.get(); }
    // Where later views (and the current one) send their primitives.
    void setSink(DebugPrimitiveSink* sink);

  private:
    std::unique_ptr<gDebug> view_;
    DebugPrimitiveSink* sink_ = nullptr;
};

// The game's one holder, used by level loading and the test ride.
PhysicsDebugView& physicsDebugView();

// The scene pass's debug drawing: the world's debug data when the setting
// debug_box2d_on is on and the first frame has been drawn.
void drawPhysicsDebug(GameData& g);
