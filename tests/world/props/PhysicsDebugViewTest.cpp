#include "world/PhysicsDebugView.h"
#include "physics/Box2dAdapter.h"
#include "state/GameData.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

struct Primitive
{
    int kind;
    int first;
    int count;
    std::vector<float> points;
};

class RecordingSink : public DebugPrimitiveSink
{
  public:
    void drawPrimitive(const float* vertices, int kind, int first, int count) override
    {
        seen.push_back({kind, first, count, std::vector<float>(vertices, vertices + 2 * count)});
    }
    std::vector<Primitive> seen;
};

class PhysicsDebugViewTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameData::resetForTests();
        world = std::make_unique<b2World>(b2Vec2(-9.81f, 0.0f));
        game().myWorld = world.get();
    }
    void TearDown() override
    {
        holder.detach(*world);
        game().myWorld = nullptr;
        GameData::resetForTests();
    }

    static GameData& game() { return GameData::instance(); }

    // One static box and one dynamic ball: the world draws a polygon and a
    // circle.
    void addShapes()
    {
        b2BodyDef def;
        b2Body* box = world->CreateBody(&def);
        b2PolygonShape shape;
        physics::setBox(shape, 0.5f, 0.5f);
        box->CreateFixture(&shape, 0.0f);

        def.type = b2_dynamicBody;
        def.position.Set(2.0f, 0.0f);
        b2Body* ball = world->CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 0.25f;
        ball->CreateFixture(&circle, 1.0f);
    }

    std::unique_ptr<b2World> world;
    PhysicsDebugView holder;
    RecordingSink sink;
};

TEST_F(PhysicsDebugViewTest, SolidShapesReachTheHookOnlyThroughTheCircle)
{
    addShapes();
    holder.setSink(&sink);
    holder.attach(*world, PhysicsDebugView::kLevelFlags);
    world->DebugDraw();

    // Filled polygons draw nothing; the ball is a 12-point loop and its axis.
    ASSERT_EQ(sink.seen.size(), 2u);
    EXPECT_EQ(sink.seen[0].kind, gDebug::kLineLoop);
    EXPECT_EQ(sink.seen[0].count, 12);
    EXPECT_EQ(sink.seen[1].kind, gDebug::kLines);
    EXPECT_EQ(sink.seen[1].count, 2);
    // Render units in the render frame: the ball's centre (2, 0) is at
    // (0, 200), its first loop point a radius further along physics x.
    EXPECT_FLOAT_EQ(sink.seen[1].points[0], 0.0f);
    EXPECT_FLOAT_EQ(sink.seen[1].points[1], 200.0f);
    EXPECT_NEAR(sink.seen[0].points[0], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(sink.seen[0].points[1], 225.0f);
}

TEST_F(PhysicsDebugViewTest, EveryDrawCallEndsInTheHook)
{
    gDebug view(100.0f, &sink);
    EXPECT_FLOAT_EQ(view.scale(), 100.0f);
    EXPECT_FLOAT_EQ(view.fifthScale(), 20.0f);
    EXPECT_EQ(view.GetFlags(), 0u);
    const b2Vec2 quad[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const b2Color colour(1, 1, 1);
    view.DrawPolygon(quad, 4, colour);
    view.DrawSolidPolygon(quad, 4, colour);
    view.DrawCircle(b2Vec2(0, 0), 1.0f, colour);
    view.DrawSegment(b2Vec2(0, 0), b2Vec2(1, 0), colour);
    view.DrawTransform(b2Transform());
    view.DrawPoint(b2Vec2(0, 0), 1.0f, colour);
    ASSERT_EQ(sink.seen.size(), 3u);
    EXPECT_EQ(sink.seen[0].kind, gDebug::kLineLoop);
    EXPECT_EQ(sink.seen[0].count, 4);
    EXPECT_EQ(sink.seen[1].kind, gDebug::kTriangleFan);
    EXPECT_EQ(sink.seen[1].count, 12);
    EXPECT_EQ(sink.seen[2].kind, gDebug::kLines);
}

TEST_F(PhysicsDebugViewTest, EachAttachReplacesTheViewBefore)
{
    addShapes();
    gDebug& first = holder.attach(*world, PhysicsDebugView::kLevelFlags);
    EXPECT_EQ(first.GetFlags(), 0x0bu);
    EXPECT_FLOAT_EQ(first.scale(), 100.0f);
    // Without a sink the view draws nothing, whatever the world sends it.
    world->DebugDraw();

    gDebug& second = holder.attach(*world, PhysicsDebugView::kTestRideFlags);
    EXPECT_EQ(holder.current(), &second);
    EXPECT_EQ(second.GetFlags(), 3u);
    // The world draws into the new view (the old one is gone: the sanitizer
    // build would catch a draw into it, and a leak of it).
    holder.setSink(&sink);
    world->DebugDraw();
    EXPECT_EQ(sink.seen.size(), 2u);
}

TEST_F(PhysicsDebugViewTest, SceneDrawsDebugDataOnlyWhenAskedAfterTheFirstFrame)
{
    addShapes();
    holder.setSink(&sink);
    holder.attach(*world, PhysicsDebugView::kLevelFlags);

    game().debug_box2d_on = false;
    drawPhysicsDebug(game());
    EXPECT_TRUE(sink.seen.empty());

    game().debug_box2d_on = true;
    game().first_run = true;
    drawPhysicsDebug(game());
    EXPECT_TRUE(sink.seen.empty());

    game().first_run = false;
    drawPhysicsDebug(game());
    EXPECT_EQ(sink.seen.size(), 2u);
}

} // namespace
