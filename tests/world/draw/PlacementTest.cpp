// Where the drawing and the shadow volumes place the rider's parts, the
// elements and the mascot's seat: matrices read at their translation and turn.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

#include "state/GameData.h"
#include "world/draw/WorldDraw.h"

namespace
{

// Each test sets up a rider, bike or element state in the shared GameData, runs the placement code
// on it and compares the result with hand-worked numbers. Matrices are read back as a Pose:
// translation plus turn about z. A physics point (x, y) in metres lands on screen at (-100y,
// 100x), while ghost frames already use the screen's axes and are just scaled by 100. The mascot's
// seat stays in physics metres. Bodies live in a Box2D world made on first use and deleted in
// teardown.
struct Pose
{
    float x, y, z, degrees;
};

// The matrix is column-major, so 12 to 14 hold the translation and 0 and 1 the turned x axis. The
// angle holds for a plain turn about z; a mirrored matrix flips m[0], so that test reads the
// entries directly.
Pose poseOf(const float* m)
{
    return {m[12], m[13], m[14], float(std::atan2(m[1], m[0]) * 180.0 / M_PI)};
}

class Placement : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameData::resetForTests();
        game().player = new Player();
        game().game_state = GameState::Race;
    }
    void TearDown() override
    {
        // Deleting the world frees its bodies too, so tests never destroy them singly. The pointer
        // is cleared before the reset so that no stale world is left behind.
        delete game().myWorld;
        game().myWorld = nullptr;
        GameData::resetForTests();
    }
    static GameData& game() { return GameData::instance(); }

    // The body is static by default and nothing here steps the world, so it keeps exactly the
    // position and the angle in radians given.
    b2Body* body(float x, float y, float angle)
    {
        if (!game().myWorld)
            game().myWorld = new b2World(b2Vec2(-9.81f, 0));
        b2BodyDef def;
        def.position.Set(x, y);
        def.angle = angle;
        return game().myWorld->CreateBody(&def);
    }

    Pose part(int32_t kind)
    {
        float m[16];
        computeRiderPartTransforms(game(), kind, m);
        return poseOf(m);
    }
};

TEST_F(Placement, TheLiveRiderHasItsLeftLimbsBehindTheRightOnes)
{
    GameData& g = game();
    g.mainBody = body(0, 0, 0.5f);
    g.driver_pos = {1.0, 2.0};
    g.driver_angle = 0.25f;
    g.armb = {0.0, 0.0};
    g.armm = {0.2, 0.4};
    g.arme = {0.4, 0.4};
    g.legb = {1.0, 1.0};
    g.legm = {1.2, 1.0};
    g.lege = {1.2, 0.8};
    g.driver_angle_leg_r_s1 = 0.1f;

    const Pose torso = part(0);
    // driver_pos (1, 2) becomes (-100 * 2, 100 * 1).
    EXPECT_FLOAT_EQ(torso.x, -200.0f);
    EXPECT_FLOAT_EQ(torso.y, 100.0f);
    EXPECT_NEAR(torso.degrees, 0.75 * 180.0 / M_PI, 1e-3) << "the frame's angle plus the rider's";

    const struct
    {
        int32_t right, left;
        float rightDepth, leftDepth;
    } pairs[] = {{2, 4, 22, -22}, {3, 5, 22, -22}, {6, 8, 12, -12}, {7, 9, 14, -14}};
    for (const auto& p : pairs)
    {
        SCOPED_TRACE(p.right);
        const Pose r = part(p.right), l = part(p.left);
        EXPECT_FLOAT_EQ(r.x, l.x);
        EXPECT_FLOAT_EQ(r.y, l.y);
        EXPECT_FLOAT_EQ(r.degrees, l.degrees);
        EXPECT_FLOAT_EQ(r.z, p.rightDepth);
        EXPECT_FLOAT_EQ(l.z, p.leftDepth);
    }
    const Pose thigh = part(6);
    // Hip (1, 1) and knee (1.2, 1) have their middle at (1.1, 1), which lands at (-100, 110). The
    // turn comes from the stored leg angle, without the frame's 0.5.
    EXPECT_FLOAT_EQ(thigh.x, -100.0f) << "midpoint of hip and knee";
    EXPECT_FLOAT_EQ(thigh.y, 110.0f);
    EXPECT_NEAR(thigh.degrees, (0.1 + M_PI / 2) * 180.0 / M_PI, 1e-3) << "leg bones turn a quarter more";

    float m[16];
    computeRiderPartTransforms(g, 10, m);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(m[12], 0.0f) << "no such part: the identity";
}

TEST_F(Placement, AfterTheCrashThePartsFollowTheRagdoll)
{
    GameData& g = game();
    g.mainBody = body(0, 0, 0);
    g.head_pos = {3.0, 3.0};
    g.ragdollHead = body(1.0f, -2.0f, 0.2f);
    g.ragdollArmR1 = body(0.5f, 0.5f, 0.0f);
    g.isCrashed = true;
    // The crash flag alone is not enough: head_pos (3, 3) still gives x = -300 until driverCreated
    // is set.
    EXPECT_FLOAT_EQ(part(1).x, -300.0f) << "until the ragdoll exists the live pose stays";
    g.driverCreated = true;
    const Pose head = part(1);
    EXPECT_FLOAT_EQ(head.x, 200.0f);
    EXPECT_FLOAT_EQ(head.y, 100.0f);
    EXPECT_NEAR(head.degrees, 0.2 * 180.0 / M_PI, 1e-3);
    EXPECT_NEAR(part(2).degrees, 90.0, 1e-3) << "limbs a quarter turn more";
}

TEST_F(Placement, ElementsTurnMirrorAndFollowTheirBodies)
{
    GameData& g = game();
    auto* e = new myElement;
    e->type = 2;
    e->translation = {10, 20, 30};
    e->angle = 45;
    g.addElement(e);
    float m[16];
    computeElementModelMatrix(g, 0, m);
    Pose p = poseOf(m);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.z, 30) << "no depth offset outside the editor's snapping";
    EXPECT_NEAR(p.degrees, 45, 1e-4);

    // Changes made through e after addElement must reach element 0, which the next calls read.
    e->mirrored = true;
    computeElementModelMatrix(g, 0, m);
    // The mirroring is a half turn about y, negating x and z, followed by the 45 degree turn: m[0]
    // is -cos 45 and m[10] is -1.
    EXPECT_NEAR(m[0], -std::cos(M_PI / 4), 1e-5) << "mirrored about the vertical axis first";
    EXPECT_NEAR(m[10], -1.0, 1e-5);

    e->mirrored = false;
    e->dynamic = true;
    e->bBody = body(1.0f, 2.0f, float(M_PI / 2));
    computeElementModelMatrix(g, 0, m);
    p = poseOf(m);
    // The body's position replaces the translation (10, 20), but its 90 degrees add to the
    // element's own 45.
    EXPECT_FLOAT_EQ(p.x, -200.0f);
    EXPECT_FLOAT_EQ(p.y, 100.0f);
    EXPECT_NEAR(p.degrees, 135, 1e-3);

    // m still holds -200 from the call before, so a zero proves that the identity was written.
    computeElementModelMatrix(g, 7, m);
    EXPECT_FLOAT_EQ(m[12], 0.0f) << "no such element: the identity";

    makeModelMatrix(1, 2, 3, float(M_PI), m);
    p = poseOf(m);
    // At a half turn atan2 may give either sign, hence the absolute value.
    EXPECT_NEAR(std::fabs(p.degrees), 180.0, 1e-3);
    EXPECT_FLOAT_EQ(p.z, 3);
}

TEST_F(Placement, TheMascotSitsBehindTheRiderOnTheTurnedBike)
{
    GameData& g = game();
    float seat[2], angle;
    computeBikeTransform(g, seat, &angle);
    EXPECT_FLOAT_EQ(seat[0], 0.3f) << "without a bike, the seat of one at the origin";
    EXPECT_FLOAT_EQ(seat[1], 0.6f);
    g.mainBody = body(1.0f, 1.0f, float(M_PI / 2));
    computeBikeTransform(g, seat, &angle);
    // A quarter turn takes the seat offset (0.3, 0.6) to (-0.6, 0.3); adding the body's (1, 1)
    // gives (0.4, 1.3).
    EXPECT_NEAR(seat[0], 0.4f, 1e-5);
    EXPECT_NEAR(seat[1], 1.3f, 1e-5);
    EXPECT_NEAR(angle, M_PI / 2, 1e-6);
}

TEST_F(Placement, ReplayViewingPlacesTheRiderFromTheGhostFrame)
{
    GameData& g = game();
    g.mainBody = body(0, 0, 0);
    g.replay_ghost_position_frames_count = 2;
    g.replay_ghost_position[1].frame_time = 100;
    // Both frames hold the same head pose, so the result does not depend on how frame 10 falls
    // between them.
    for (int i = 0; i < 2; ++i)
    {
        g.replay_ghost_position[i].driver_head_pos = {1.5f, 2.0f};
        g.replay_ghost_position[i].driver_head_angle = 30.0f;
    }
    g.game_state = GameState::ReplayViewing;
    g.game_frame_count = 10;
    const Pose head = part(1);
    EXPECT_FLOAT_EQ(head.x, 150.0f) << "the screen frame's metres, times 100";
    EXPECT_FLOAT_EQ(head.y, 200.0f);
    EXPECT_NEAR(head.degrees, 30.0, 1e-4);
    g.game_state = GameState::Race;
    EXPECT_FLOAT_EQ(part(1).x, 0.0f) << "racing, the live pose";
}

} // namespace
