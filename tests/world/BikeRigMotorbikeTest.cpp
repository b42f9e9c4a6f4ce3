/*
 * Builds the motorbike with BikeRig in a fresh Box2D world and checks the result, first at rest
 * and then in motion. createMotorbike leaves its bodies and wheel joints as handles in GameData,
 * so a test builds first and reads them from there afterwards. Gravity pulls along -x in this
 * world: x is height and y runs along the ground. The early tests compare shapes, materials,
 * positions and joints with numbers worked out by hand; the later ones rebuild the rig, drop it on
 * a floor and run a whole ride with a crash twice, comparing the outcomes bit for bit.
 */
#include "BikeRigFixture.h"

#include <cmath>

namespace
{

using rigtest::RigTest;

constexpr float kPi = b2_pi;

using MotorbikeTest = RigTest;

// Compares each body with one row of a table. The masses are computed from density and area, so a
// wrong shape or density shows up even where the number of fixtures is right.
TEST_F(MotorbikeTest, BuildsTheFiveBodiesWithTheirNamesAndMotion)
{
    ASSERT_TRUE(rig.createMotorbike(game(), 3.0f, 4.0f, 0.0f));
    GameData& g = game();
    struct Case
    {
        b2Body* body;
        const char* name;
        bool bullet;
        bool maySleep;
        float linearDamping;
        float angularDamping;
        int fixtures;
        float mass;
    };
    // Density times area, piece by piece: the 0.2 x 1.0 box, two boxes of 0.1 x 0.266, the
    // four-cornered outline with sides 0.5 and 0.4 long (mean 0.45) set 0.1 apart, and the lighter
    // 0.2 x 0.3 box. That is 1.25 x 0.2982 + 0.054, about 0.427.
    const float frameMass = 1.25f * (0.2f * 1.0f + 2 * 0.1f * 0.266f + 0.1f * 0.45f) + 0.9f * 0.2f * 0.3f;
    // The rider bodies weigh 0.0000008 each, next to nothing beside the frame, so they barely
    // affect its motion. The wheels may not sleep and differ in radius, 0.25 in front and 0.23
    // behind.
    const Case cases[] = {
        {g.mainBody, "bike_body", false, true, 0.3f, 0.3f, 5, frameMass},
        {g.driverCollisionBody, "driver_collision_body", true, true, 0.0f, 0.0f, 1, 0.00001f * 0.4f * 0.2f},
        {g.driverPickupBody, "driver_pickup_body", true, true, 0.0f, 0.0f, 1, 0.00001f * 0.4f * 0.2f},
        {g.frontWheelBody, "bike_front_wheel", false, false, 0.3f, 0.3f, 1, 0.73f * kPi * 0.25f * 0.25f},
        {g.backWheelBody, "bike_back_wheel", false, false, 0.3f, 0.3f, 1, 0.73f * kPi * 0.23f * 0.23f},
    };
    for (const Case& c : cases)
    {
        // Asserted, because the lines below go through the pointer.
        ASSERT_NE(c.body, nullptr) << c.name;
        EXPECT_STREQ(physics::bodyName(c.body), c.name);
        EXPECT_EQ(physics::bodyRecord(c.body)->kind, physics::BodyKind::Rig) << c.name;
        EXPECT_EQ(c.body->GetType(), b2_dynamicBody) << c.name;
        EXPECT_EQ(c.body->IsBullet(), c.bullet) << c.name;
        EXPECT_EQ(c.body->IsSleepingAllowed(), c.maySleep) << c.name;
        EXPECT_FLOAT_EQ(c.body->GetLinearDamping(), c.linearDamping) << c.name;
        EXPECT_FLOAT_EQ(c.body->GetAngularDamping(), c.angularDamping) << c.name;
        EXPECT_EQ(fixturesInOrder(c.body).size(), static_cast<size_t>(c.fixtures)) << c.name;
        // The tolerance scales with the mass. A fixed 1e-5 would accept almost anything for the
        // rider bodies, whose whole mass is smaller than that.
        EXPECT_NEAR(c.body->GetMass(), c.mass, 1e-5f * c.mass) << c.name;
        for (b2Fixture* f : fixturesInOrder(c.body))
        {
            // Fixtures carry their body's name, so code that holds just a fixture can still tell
            // which part it belongs to.
            EXPECT_STREQ(physics::fixtureName(f), c.name);
            EXPECT_EQ(physics::fixtureTag(f), 0) << c.name;
        }
    }
    // Everything sits at the spawn point except the wheels.
    EXPECT_EQ(g.mainBody->GetPosition(), b2Vec2(3.0f, 4.0f));
    EXPECT_EQ(g.driverCollisionBody->GetPosition(), b2Vec2(3.0f, 4.0f));
    EXPECT_EQ(g.driverPickupBody->GetPosition(), b2Vec2(3.0f, 4.0f));
}

// Reads back what the fixtures were given, then the geometry of the five frame pieces, by their
// order of creation.
TEST_F(MotorbikeTest, FixturesCarryTheirMaterialsAndFilters)
{
    // Fixes the checkpoint mode before the build, which reads it to size the pickup sensor.
    game().player_checkpoints = 0;
    rig.createMotorbike(game(), 0.0f, 0.0f, 0.0f);
    GameData& g = game();
    struct Expect
    {
        float density, friction, restitution;
        bool sensor;
        std::uint16_t category, mask;
        std::int16_t group;
    };
    // Box2D never lets two fixtures with the same negative group collide, so group -4 keeps frame
    // and wheels from touching each other. The rider bodies share -5; against the frame the groups
    // differ, and category and mask decide instead.
    const Expect frame{1.25f, 0.025f, 0.75f, false, 0x0001, 0xFFFF, -4};
    const Expect frameLast{0.9f, 0.025f, 0.75f, false, 0x0001, 0xFFFF, -4};
    // The rider bodies keep the frame's restitution.
    const Expect collision{0.00001f, 0.0f, 0.75f, false, 0x0001, 0xFFFF, -5};
    // A sensor reports overlaps but pushes nothing, unlike the collision body of the same
    // material.
    const Expect pickup{0.00001f, 0.0f, 0.75f, true, 0x0001, 0xFFFF, -5};
    const Expect wheel{0.73f, 10.0f, 0.0f, false, 0x0001, 0xFFFF, -4};

    std::vector<std::pair<b2Fixture*, Expect>> all;
    const std::vector<b2Fixture*> frameFixtures = fixturesInOrder(g.mainBody);
    for (size_t i = 0; i < frameFixtures.size(); ++i)
    {
        // fixturesInOrder returns oldest first, so the last index is the piece built last, the one
        // with density 0.9.
        all.emplace_back(frameFixtures[i], i + 1 < frameFixtures.size() ? frame : frameLast);
    }
    all.emplace_back(g.driverCollisionBody->GetFixtureList(), collision);
    all.emplace_back(g.driverPickupBody->GetFixtureList(), pickup);
    all.emplace_back(g.frontWheelBody->GetFixtureList(), wheel);
    all.emplace_back(g.backWheelBody->GetFixtureList(), wheel);
    for (size_t i = 0; i < all.size(); ++i)
    {
        const b2Fixture* f = all[i].first;
        const Expect& e = all[i].second;
        SCOPED_TRACE(testing::Message() << "fixture " << i << " of " << physics::fixtureName(f));
        EXPECT_FLOAT_EQ(f->GetDensity(), e.density);
        EXPECT_FLOAT_EQ(f->GetFriction(), e.friction);
        EXPECT_FLOAT_EQ(f->GetRestitution(), e.restitution);
        EXPECT_EQ(f->IsSensor(), e.sensor);
        EXPECT_EQ(f->GetFilterData().categoryBits, e.category);
        EXPECT_EQ(f->GetFilterData().maskBits, e.mask);
        EXPECT_EQ(f->GetFilterData().groupIndex, e.group);
    }

    // Frame shapes: boxes with centre and turn, the polygon, all with our skin.
    struct Piece
    {
        b2Vec2 centroid;
        int vertices;
    };
    // Listed in build order. The fourth centroid lies closer to the longer side: 0.1 / 3 x (0.5 +
    // 2 x 0.4) / (0.5 + 0.4) = 0.04815 from x = -0.1, which gives -0.14815.
    const Piece pieces[] = {{{-0.02f, 0.0f}, 4},
                            {{-0.1f, -0.38f}, 4},
                            {{-0.15f, 0.25f}, 4},
                            {{-0.1481481f, 0.0f}, 4},
                            {{0.12f, -0.1f}, 4}};
    for (size_t i = 0; i < frameFixtures.size(); ++i)
    {
        const auto* shape = static_cast<const b2PolygonShape*>(frameFixtures[i]->GetShape());
        EXPECT_EQ(shape->m_count, pieces[i].vertices) << i;
        EXPECT_NEAR(shape->m_centroid.x, pieces[i].centroid.x, 1e-5f) << i;
        EXPECT_NEAR(shape->m_centroid.y, pieces[i].centroid.y, 1e-5f) << i;
        EXPECT_FLOAT_EQ(shape->m_radius, physics::kPolygonRadius) << i;
    }
    // The second piece is turned by -60 degrees: its long side points that way.
    const auto* second = static_cast<const b2PolygonShape*>(frameFixtures[1]->GetShape());
    // The edge from vertex 1 to vertex 2 follows the box's own y axis, so its direction is -60 +
    // 90 = 30 degrees.
    const b2Vec2 side = second->m_vertices[2] - second->m_vertices[1];
    EXPECT_NEAR(std::atan2(side.y, side.x), -kPi / 3.0f + kPi / 2.0f, 1e-5f);

    // Each box piece: its first edge runs along its turned x axis (2 hx long),
    // its second along the turned y axis (2 hy long).
    struct Box
    {
        size_t piece;
        float hx, hy, degrees;
    };
    // Half extents and turn of the box pieces; piece 3 is missing because it is a free outline,
    // checked corner by corner further down.
    const Box boxes[] = {{0, 0.1f, 0.5f, 0.0f},
                         {1, 0.05f, 0.133f, -60.0f},
                         {2, 0.05f, 0.133f, -150.0f},
                         {4, 0.1f, 0.15f, 30.0f}};
    for (const Box& b : boxes)
    {
        const auto* shape = static_cast<const b2PolygonShape*>(frameFixtures[b.piece]->GetShape());
        const b2Vec2 alongX = shape->m_vertices[1] - shape->m_vertices[0];
        const b2Vec2 alongY = shape->m_vertices[2] - shape->m_vertices[1];
        EXPECT_NEAR(alongX.Length(), 2.0f * b.hx, 1e-6f) << "piece " << b.piece;
        EXPECT_NEAR(alongY.Length(), 2.0f * b.hy, 1e-6f) << "piece " << b.piece;
        // Uses the direction of the first edge, not just its length, so a box turned by half a
        // circle does not pass as the same box.
        const float turn = std::atan2(alongX.y, alongX.x) - b.degrees * kPi / 180.0f;
        // atan2 stays within half a turn either way, so the difference may be off by a full turn;
        // remainder folds that back to about 0.
        EXPECT_NEAR(std::remainder(turn, 2.0f * kPi), 0.0f, 1e-5f) << "piece " << b.piece;
    }
    // The fourth piece keeps exactly the four given corners.
    const auto* outline = static_cast<const b2PolygonShape*>(frameFixtures[3]->GetShape());
    // Box2D may start the outline at another corner, so each one is searched for. The vertex count
    // of 4 was checked above, so four different corners found once each account for the whole
    // shape.
    for (const b2Vec2 corner :
         {b2Vec2(-0.1f, 0.25f), b2Vec2(-0.2f, 0.2f), b2Vec2(-0.2f, -0.2f), b2Vec2(-0.1f, -0.25f)})
    {
        int found = 0;
        for (int i = 0; i < outline->m_count; ++i)
        {
            // Compared exactly: the corners are stored as given, with no rounding on the way.
            found += outline->m_vertices[i] == corner;
        }
        EXPECT_EQ(found, 1) << corner.x << ", " << corner.y;
    }

    EXPECT_FLOAT_EQ(g.frontWheelBody->GetFixtureList()->GetShape()->m_radius, 0.25f);
    EXPECT_FLOAT_EQ(g.backWheelBody->GetFixtureList()->GetShape()->m_radius, 0.23f);
}

// Only mode 1 enlarges the sensor, from half extents 0.2 x 0.1 to 0.5 x 0.2. Modes 2 and 7 are
// there to catch a test for "not zero" in place of "equal to 1".
TEST_F(MotorbikeTest, PickupSensorGrowsOnlyInCheckpointModeOne)
{
    struct Case
    {
        int mode;
        b2Vec2 half;
    };
    const Case cases[] = {{0, {0.2f, 0.1f}}, {1, {0.5f, 0.2f}}, {2, {0.2f, 0.1f}}, {7, {0.2f, 0.1f}}};
    for (const Case& c : cases)
    {
        // Set before building, since the size is chosen at that moment; changing the mode later
        // does not alter a finished rig by itself.
        game().player_checkpoints = c.mode;
        rig.createMotorbike(game(), 0.0f, 0.0f, 0.0f);
        const b2Vec2 half = boxHalfExtents(game().driverPickupBody->GetFixtureList());
        EXPECT_NEAR(half.x, c.half.x, 1e-6f) << "mode " << c.mode;
        EXPECT_NEAR(half.y, c.half.y, 1e-6f) << "mode " << c.mode;
        // The collision body does not change.
        const b2Vec2 body = boxHalfExtents(game().driverCollisionBody->GetFixtureList());
        EXPECT_NEAR(body.x, 0.2f, 1e-6f);
        EXPECT_NEAR(body.y, 0.1f, 1e-6f);
    }
}

// The wheel offsets belong to the frame and turn with it about the spawn point (10, 20).
TEST_F(MotorbikeTest, WheelsSitAtTheirOffsetsTurnedByTheSpawnAngle)
{
    struct Case
    {
        float angle;
        b2Vec2 front, back;
    };
    // Unturned, the offsets are (-0.359808, -0.53) in front and (-0.359808, 0.55) behind. A
    // quarter turn maps (x, y) to (-y, x), so the front one becomes (0.53, -0.359808); half a turn
    // flips both signs.
    const Case cases[] = {
        {0.0f, {10.0f - 0.359808f, 20.0f - 0.53f}, {10.0f - 0.359808f, 20.0f + 0.55f}},
        {kPi / 2.0f, {10.0f + 0.53f, 20.0f - 0.359808f}, {10.0f - 0.55f, 20.0f - 0.359808f}},
        {kPi, {10.0f + 0.359808f, 20.0f + 0.53f}, {10.0f + 0.359808f, 20.0f - 0.55f}},
    };
    for (const Case& c : cases)
    {
        rig.createMotorbike(game(), 10.0f, 20.0f, c.angle);
        const b2Vec2 front = game().frontWheelBody->GetPosition();
        const b2Vec2 back = game().backWheelBody->GetPosition();
        EXPECT_NEAR(front.x, c.front.x, 1e-5f) << c.angle;
        EXPECT_NEAR(front.y, c.front.y, 1e-5f) << c.angle;
        EXPECT_NEAR(back.x, c.back.x, 1e-5f) << c.angle;
        EXPECT_NEAR(back.y, c.back.y, 1e-5f) << c.angle;
        // The wheels take the frame's angle as well, so all three start out aligned.
        EXPECT_NEAR(physics::bodyAngle(game().frontWheelBody), physics::bodyAngle(game().mainBody), 1e-6f);
    }
}

// Repeats the same checks at several spawn angles, negative and nearly a full turn among them: the
// joint's values in the frame's own terms must not depend on how the bike was spawned.
TEST_F(MotorbikeTest, WheelJointsHoldTheirAxesMotorsAndSprings)
{
    for (float angle : {0.0f, kPi / 2.0f, -2.5f, 3.0f, 5.78f})
    {
        SCOPED_TRACE(angle);
        rig.createMotorbike(game(), 0.0f, 0.0f, angle);
        GameData& g = game();
        ASSERT_NE(g.motor_front, nullptr);
        ASSERT_NE(g.motor_back, nullptr);
        // The frame is body A and the wheel body B, which fixes the sign of the joint's
        // translation and motor speed.
        EXPECT_EQ(g.motor_front->GetBodyA(), g.mainBody);
        EXPECT_EQ(g.motor_front->GetBodyB(), g.frontWheelBody);
        EXPECT_EQ(g.motor_back->GetBodyA(), g.mainBody);
        EXPECT_EQ(g.motor_back->GetBodyB(), g.backWheelBody);
        EXPECT_FALSE(g.motor_front->GetCollideConnected());
        EXPECT_FALSE(g.motor_back->GetCollideConnected());
        EXPECT_FALSE(g.motor_front->IsLimitEnabled());

        // The suspension axes stay 30 degrees either side of the frame.
        const b2Vec2 frontAxis = g.motor_front->GetLocalAxisA();
        const b2Vec2 backAxis = g.motor_back->GetLocalAxisA();
        EXPECT_NEAR(std::atan2(frontAxis.y, frontAxis.x), kPi / 6.0f, 1e-5f);
        EXPECT_NEAR(std::atan2(backAxis.y, backAxis.x), -kPi / 6.0f, 1e-5f);
        // Anchored at the wheel centres.
        EXPECT_NEAR(b2Distance(g.motor_front->GetAnchorB(), g.frontWheelBody->GetPosition()), 0.0f, 1e-6f);
        // Anchor A is carried by the frame and rounded through its rotation, hence the wider
        // tolerance than for anchor B in front.
        EXPECT_NEAR(b2Distance(g.motor_back->GetAnchorA(), g.backWheelBody->GetPosition()), 0.0f, 1e-5f);

        EXPECT_FALSE(g.motor_front->IsMotorEnabled());
        // Rear-wheel drive: the back motor is on from the start but has no torque yet, so the bike
        // does not move until a torque is set.
        EXPECT_TRUE(g.motor_back->IsMotorEnabled());
        for (b2WheelJoint* j : {g.motor_front, g.motor_back})
        {
            EXPECT_EQ(j->GetMaxMotorTorque(), 0.0f);
            EXPECT_EQ(j->GetMotorSpeed(), 0.0f);
            // Compares addresses: both joints must refer to the shared suspension record itself,
            // not to an equal copy.
            EXPECT_EQ(physics::wheelSpring(j), &rig::kSuspension);
        }
        // 5 Hz, ratio 0.7 through the effective mass along each axis.
        EXPECT_NEAR(g.motor_front->GetStiffness(), 85.0f, 0.1f);
        EXPECT_NEAR(g.motor_front->GetDamping(), 3.79f, 0.01f);
        EXPECT_NEAR(g.motor_back->GetStiffness(), 71.0f, 0.1f);
        EXPECT_NEAR(g.motor_back->GetDamping(), 3.16f, 0.01f);
    }
}

// A rebuild must remove the old bike completely and leave the rider's ragdoll and the kostrel body
// untouched.
TEST_F(MotorbikeTest, RebuildingLeavesOneRigAndNoStaleHandle)
{
    GameData& g = game();
    rig.createMotorbike(game(), 1.0f, 0.0f, 0.0f);
    rig.createDriver(game(), false);
    rig.createKostrel(game(), false);
    // Kept for comparison after the rebuild; the old frame is destroyed by then, so this pointer
    // may be compared but not followed.
    b2Body* oldFrame = g.mainBody;
    b2Body* ragdoll = g.ragdollBody;
    b2Body* kostrel = g.kostrelBody;
    step(5);

    // Twice in a row, so a rebuild directly on top of another is covered as well as one after some
    // steps.
    rig.createMotorbike(game(), 2.0f, 1.0f, 0.5f);
    rig.createMotorbike(game(), 2.0f, 1.0f, 0.5f);
    for (const char* name : {"bike_body", "bike_front_wheel", "bike_back_wheel", "driver_collision_body",
                             "driver_pickup_body", "ragdoll_body", "kostrel_body"})
    {
        EXPECT_EQ(bodiesNamed(name), 1) << name;
    }
    // Box2D destroys a body's joints together with the body, so two wheel joints are left, those
    // of the newest rig.
    EXPECT_EQ(jointsOfType(e_wheelJoint), 2);
    // Box2D reuses freed memory, so the new frame may get the old one's address. Finding that
    // address in the world is wrong only when it is not the new frame.
    EXPECT_FALSE(inWorld(oldFrame) && oldFrame != g.mainBody);
    const std::pair<b2Body*, const char*> handles[] = {{g.mainBody, "bike_body"},
                                                       {g.frontWheelBody, "bike_front_wheel"},
                                                       {g.backWheelBody, "bike_back_wheel"},
                                                       {g.driverCollisionBody, "driver_collision_body"},
                                                       {g.driverPickupBody, "driver_pickup_body"}};
    for (const auto& [body, name] : handles)
    {
        // inWorld walks the body list comparing addresses, so the check itself does not read
        // through the handle.
        EXPECT_TRUE(inWorld(body)) << name;
        EXPECT_STREQ(physics::bodyName(body), name);
    }
    EXPECT_EQ(g.motor_back->GetBodyA(), g.mainBody);
    EXPECT_EQ(g.motor_back->GetBodyB(), g.backWheelBody);
    // Built at the second spawn point.
    EXPECT_EQ(g.mainBody->GetPosition(), b2Vec2(2.0f, 1.0f));
    // The ragdoll and the mascot are left alone.
    EXPECT_EQ(g.ragdollBody, ragdoll);
    EXPECT_EQ(g.kostrelBody, kostrel);
    EXPECT_TRUE(inWorld(ragdoll));
    // Everything still steps; a stale pointer would show under the sanitizers.
    step(5);
    EXPECT_EQ(g.motor_front->GetBodyB(), g.frontWheelBody);
}

// Lets the bike fall a short way and come to rest, which tests springs, damping, wheel friction
// and filters together.
TEST_F(MotorbikeTest, DroppedOnAFloorSettlesUprightOnItsSuspensionWithinASecond)
{
    addFloor();
    // Wheels start 5 cm above the floor.
    rig.createMotorbike(game(), 0.25f + 0.359808f + 0.05f, 0.0f, 0.0f);
    // The front wheel's centre starts at 0.30, its lowest point at 0.05. The back wheel has a
    // smaller radius and begins 0.07 above the floor.
    GameData& g = game();
    // 30 steps of 1/30 s make one second.
    step(30);

    EXPECT_NEAR(physics::bodyAngle(g.mainBody), 0.0f, 0.05f);
    for (b2Body* b : {g.mainBody, g.frontWheelBody, g.backWheelBody})
    {
        EXPECT_LT(b->GetLinearVelocity().Length(), 0.05f) << physics::bodyName(b);
        EXPECT_LT(std::fabs(b->GetAngularVelocity()), 0.2f) << physics::bodyName(b);
    }
    // Both wheels rest on the floor.
    EXPECT_NEAR(g.frontWheelBody->GetPosition().x, 0.25f, 0.01f);
    EXPECT_NEAR(g.backWheelBody->GetPosition().x, 0.23f, 0.01f);
    // The frame rests on both springs, each pressed by about half its weight.
    const float sag = 9.81f / std::pow(2.0f * kPi * 5.0f, 2.0f);
    for (b2WheelJoint* j : {g.motor_front, g.motor_back})
    {
        EXPECT_GT(j->GetJointTranslation(), sag);
        EXPECT_LT(j->GetJointTranslation(), 4.0f * sag);
    }
}

// A ride, a crash and a tumble, as one run.
std::vector<float> rideAndCrash(BikeRig& rig, b2World* world)
{
    // The rig is built from g alone, while floor and ramp go into world, so the caller has to pass
    // the world that the game state holds.
    GameData& g = GameData::instance();
    b2BodyDef def;
    b2Body* floor = world->CreateBody(&def);
    b2PolygonShape shape;
    physics::setBox(shape, 0.5f, 50.0f, b2Vec2(-0.5f, 0.0f), 0.0f);
    floor->CreateFixture(&shape, 0.0f);
    b2PolygonShape ramp;
    // A slab turned by 0.4 radians, about 23 degrees, four units along the ground from the spawn
    // point.
    physics::setBox(ramp, 0.3f, 1.0f, b2Vec2(0.0f, 4.0f), 0.4f);
    floor->CreateFixture(&ramp, 0.0f);

    rig.createMotorbike(g, 0.7f, 0.0f, 0.1f);
    std::vector<float> state;
    // 300 frames are ten seconds: five of riding, five of tumbling.
    for (int frame = 0; frame < 300; ++frame)
    {
        // The motor calls must stop at the crash, because motor_back is null from frame 150 on.
        if (frame < 150)
        {
            physics::setMaxMotorTorque(g.motor_back, 6.0f);
            physics::setMotorSpeed(g.motor_back, 30.0f);
        }
        if (frame == 150)
        {
            // Positions for the crash are laid out around the frame: the impact 0.3 below it, the
            // rider 0.4 above and the head 0.8 above, since x is height.
            g.impact_position = point{g.mainBody->GetPosition().x - 0.3, g.mainBody->GetPosition().y};
            g.driver_pos = point{g.mainBody->GetPosition().x + 0.4, g.mainBody->GetPosition().y};
            g.head_pos = point{g.mainBody->GetPosition().x + 0.8, g.mainBody->GetPosition().y};
            // Limb points are measured from driver_pos, which therefore has to be set first.
            g.armb = point{g.driver_pos.x + 0.2, g.driver_pos.y};
            g.armm = point{g.driver_pos.x + 0.1, g.driver_pos.y - 0.3};
            g.arme = point{g.driver_pos.x, g.driver_pos.y - 0.6};
            g.legb = point{g.driver_pos.x - 0.2, g.driver_pos.y};
            g.legm = point{g.driver_pos.x - 0.2, g.driver_pos.y - 0.35};
            g.lege = point{g.driver_pos.x - 0.5, g.driver_pos.y - 0.35};
            world->DestroyJoint(g.motor_front);
            world->DestroyJoint(g.motor_back);
            // DestroyJoint frees the joints, so the handles are cleared at once and nothing can
            // follow them later.
            g.motor_front = g.motor_back = nullptr;
            rig.createDriver(g, true);
            rig.createKostrel(g, true);
            g.driverCreated = true;
        }
        // After the crash the solver gets 20 iterations in place of 15, for the many jointed
        // bodies added then.
        physics::stepWorld(world, rigtest::kStep, frame < 150 ? 15 : 20, frame < 150 ? 15 : 20);
    }
    for (b2Body* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        const b2Transform& xf = b->GetTransform();
        // Eight numbers per body: position, sine and cosine of the angle, velocity, spin and
        // whether it is awake. They follow the order of the body list, so a different order of
        // creation would show as well.
        state.insert(state.end(),
                     {xf.p.x, xf.p.y, xf.q.s, xf.q.c, b->GetLinearVelocity().x, b->GetLinearVelocity().y,
                      b->GetAngularVelocity(), static_cast<float>(b->IsAwake())});
    }
    return state;
}

// Repeats the run with the same rig object but a new game state and world, so anything carried
// over inside the rig would make the second run differ.
TEST_F(MotorbikeTest, TwoIdenticalRunsEndInIdenticalBodyStates)
{
    const std::vector<float> first = rideAndCrash(rig, world());
    freshWorld();
    const std::vector<float> second = rideAndCrash(rig, world());
    // Asserted first, as the comparison below reads as many values from second as first holds.
    ASSERT_EQ(first.size(), second.size());
    // More than 15 bodies: floor and bike make six, so the rest must come from the crash.
    EXPECT_GT(first.size(), 8u * 15u);
    // Compared as raw bytes without tolerance, since the smallest difference in one step can grow
    // into another outcome over 300 frames.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The run went somewhere: the bike moved off its spawn point.
    EXPECT_GT(std::fabs(game().mainBody->GetPosition().y), 1.0f);
}

} // namespace
