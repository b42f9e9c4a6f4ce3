/*
 * Checks how BikeRig turns a rider pose into a Box2D ragdoll of ten bodies and nine revolute
 * joints plus a mascot body, and how a crash pushes them. A pose goes in either as explicit
 * coordinates through Pose::build or as GameData fields that the rig gathers itself, and the
 * results are read back through the world's lists and the handles in GameData. Creation order ties
 * the checks together, since parts(), kJoints and the expected tables are matched by index. Tests
 * that build once per case call freshWorld first, so bodies of one case cannot disturb the next.
 */
#include "BikeRigFixture.h"

#include <cmath>
#include <map>

namespace
{

using rigtest::RigTest;

constexpr float kPi = b2_pi;
// Lets kJoints be written in degrees although Box2D reports limits in radians: deg(18) is about
// 0.314.
constexpr float deg(float d)
{
    return d * kPi / 180.0f;
}

// Rotates the local offset (lx, ly) by a and adds it to base, which is how a point fixed to a body
// maps to world space. With a = 0 the offset is added unchanged.
b2Vec2 turned(b2Vec2 base, float lx, float ly, float a)
{
    return b2Vec2(base.x + lx * std::cos(a) - ly * std::sin(a), base.y + lx * std::sin(a) + ly * std::cos(a));
}
// World vector of the given length along the local x axis of a body at angle a. Arm boxes are long
// in x, so arms are laid out with this one.
b2Vec2 along(float a, float length)
{
    return b2Vec2(length * std::cos(a), length * std::sin(a));
}
// The same for the local y axis. Leg boxes are long in y, so legs use this one, negated to run
// from the hip down the box.
b2Vec2 alongY(float a, float length)
{
    return b2Vec2(-length * std::sin(a), length * std::cos(a));
}

// Centres and angles of the two halves of an arm or leg; joint is the elbow or knee where they
// meet.
struct Limb
{
    b2Vec2 upper, lower, joint;
    float upperAngle, lowerAngle;
};

// A rider as drawn on the bike at rider angle r: head above the torso, arm
// hanging from the shoulder, leg bent at the knee. Angles are not wrapped.
struct Pose
{
    b2Vec2 rider;
    float riderAngle;
    b2Vec2 head;
    float headAngle;
    Limb arm, leg;

    // Every point derives from the rider position and r, so the whole figure turns rigidly with r.
    // Both halves of a limb share one angle, which makes the limbs straight at creation.
    Pose(b2Vec2 at, float r) : rider(at), riderAngle(r), head(turned(at, 0.35f, 0.0f, r)), headAngle(r)
    {
        const b2Vec2 shoulder = turned(at, 0.2f, 0.05f, r);
        // For r = 0.2 the arm points along -2.0 radians, down and back from the shoulder.
        const float ua = r - 2.2f;
        const b2Vec2 elbow = shoulder + along(ua, 0.34f);
        // 0.17 is half of the 0.34 segment length, so each centre lies midway along its segment
        // and the box ends meet exactly at shoulder and elbow.
        arm = {shoulder + along(ua, 0.17f), elbow + along(ua, 0.17f), elbow, ua, ua};
        const b2Vec2 hip = turned(at, -0.2f, 0.03f, r);
        const float ta = r + 1.2f;
        const b2Vec2 knee = hip - alongY(ta, 0.35f);
        // Same construction with half of 0.35. The knee must coincide with the ends of both boxes,
        // or the joint would start pulled apart.
        leg = {hip - alongY(ta, 0.175f), knee - alongY(ta, 0.175f), knee, ta, ta};
    }

    // Passes the same arm and the same leg twice, once for each side, so right and left limbs
    // start on top of each other. Their collision filters keep them from pushing each other out.
    void build(BikeRig& rig, bool push = false) const
    {
        rig.createDriver(GameData::instance(), push, b2Vec2(0, 0), rider, riderAngle, head, headAngle,
                         arm.upper, arm.lower, arm.joint, arm.upperAngle, arm.lowerAngle, arm.upper,
                         arm.lower, arm.joint, arm.upperAngle, arm.lowerAngle, leg.upper, leg.lower,
                         leg.joint, leg.upperAngle, leg.lowerAngle, leg.upper, leg.lower, leg.joint,
                         leg.upperAngle, leg.lowerAngle);
    }
};

// Expected settings of one joint from body a to body b. The numbers in lower and upper count only
// when limit is set, and speed and torque only when motor is set.
struct JointExpect
{
    const char* a;
    const char* b;
    bool limit;
    float lower, upper;
    bool motor;
    float speed, torque;
};

// Listed in creation order: neck, then shoulder and elbow for right and left, then hip and knee
// for right and left. Only the shoulders have a motor, and only they lack limits. Each limited
// range contains 0, the starting angle; for the elbows 0 is the upper end itself, so they can bend
// one way only.
const JointExpect kJoints[] = {
    {"ragdoll_body", "ragdoll_head", true, deg(-30), deg(30), false, 0, 0},
    {"ragdoll_body", "ragdoll_armr1", false, 0, 0, true, -10.0f, 15.0f},
    {"ragdoll_armr1", "ragdoll_armr2", true, deg(-90), 0, false, 0, 0},
    {"ragdoll_body", "ragdoll_arml1", false, 0, 0, true, -14.2f, 15.0f},
    {"ragdoll_arml1", "ragdoll_arml2", true, deg(-90), 0, false, 0, 0},
    {"ragdoll_body", "ragdoll_legr1", true, deg(-120), deg(18), false, 0, 0},
    {"ragdoll_legr1", "ragdoll_legr2", true, deg(-15), deg(90), false, 0, 0},
    {"ragdoll_body", "ragdoll_legl1", true, deg(-120), deg(18), false, 0, 0},
    {"ragdoll_legl1", "ragdoll_legl2", true, deg(-15), deg(90), false, 0, 0},
};

std::vector<b2RevoluteJoint*> revoluteJointsInOrder(b2World* world)
{
    std::vector<b2RevoluteJoint*> out;
    for (b2Joint* j = world->GetJointList(); j != nullptr; j = j->GetNext())
    {
        // Other joint types, such as those a motorbike may bring, are skipped so that the indices
        // keep matching kJoints.
        if (j->GetType() == e_revoluteJoint)
        {
            out.insert(out.begin(), static_cast<b2RevoluteJoint*>(j)); // the list is newest first
        }
    }
    return out;
}

class RagdollTest : public RigTest
{
  protected:
    // Reads the handles afresh on each call, so after a rebuild it returns the new bodies. The
    // order has to stay that of creation, because the shape test compares this list with the
    // world's.
    std::vector<b2Body*> parts() const
    {
        GameData& g = game();
        return {g.ragdollBody,  g.ragdollHead,  g.ragdollArmR1, g.ragdollArmR2, g.ragdollArmL1,
                g.ragdollArmL2, g.ragdollLegR1, g.ragdollLegR2, g.ragdollLegL1, g.ragdollLegL2};
    }
};

TEST_F(RagdollTest, TorsoStartsAtANonNegativeAngle)
{
    struct Case
    {
        float rider, torso;
    };
    // Lifting adds whole turns, so the orientation does not change, but the result is not the
    // smallest non-negative equivalent. One turn would already bring -4 to about 2.28, yet two are
    // expected, giving 8.57; -7 takes three and ends at about 11.85.
    const Case cases[] = {{0.3f, 0.3f},
                          {0.0f, 0.0f},
                          {-0.5f, -0.5f + 2 * kPi},
                          {-4.0f, -4.0f + 4 * kPi},
                          {-3.0f, -3.0f + 2 * kPi},
                          {-7.0f, -7.0f + 6 * kPi}};
    for (const Case& c : cases)
    {
        EXPECT_NEAR(BikeRig::torsoAngle(c.rider), c.torso, 1e-5f) << c.rider;
    }
}

TEST_F(RagdollTest, BuildsTenPartsInOrderWithTheirShapesAndFilters)
{
    const Pose pose(b2Vec2(2.0f, 1.0f), -0.5f);
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "checkpoint mode " << mode);
        freshWorld();
        // Has to be set before the build, since the torso and head boxes get their size from it
        // when they are created.
        game().player_checkpoints = mode;
        pose.build(rig);

        struct Part
        {
            const char* name;
            b2Vec2 position;
            float angle;
            b2Vec2 half, centre;
            std::uint16_t category, mask;
            std::int16_t group;
        };
        const bool large = mode == 1;
        // The masks stop the ragdoll from colliding with its own limbs. 0xFFF3 clears bits 0x4 and
        // 0x8, so torso and head ignore arms and legs; 0xFFF1 also clears 0x2, so limbs ignore
        // torso, head and one another. Torso and head still pass each other's filter, and it is
        // their joint, with connected collision off, that separates them. Legs also share group
        // -4, and Box2D never lets members of one negative group collide.
        const Part expected[] = {
            {"ragdoll_body",
             pose.rider,
             -0.5f + 2 * kPi,
             large ? b2Vec2(0.25f, 0.15f) : b2Vec2(0.23f, 0.1f),
             {0, 0},
             0x2,
             0xFFF3,
             0},
            {"ragdoll_head", pose.head, pose.headAngle, large ? b2Vec2(0.15f, 0.15f) : b2Vec2(0.15f, 0.1f),
             large ? b2Vec2(0.06f, 0) : b2Vec2(0.1f, 0), 0x2, 0xFFF3, 0},
            {"ragdoll_armr1", pose.arm.upper, pose.arm.upperAngle, {0.17f, 0.05f}, {0, 0}, 0x4, 0xFFF1, 0},
            {"ragdoll_armr2", pose.arm.lower, pose.arm.lowerAngle, {0.17f, 0.05f}, {0, 0}, 0x4, 0xFFF1, 0},
            {"ragdoll_arml1", pose.arm.upper, pose.arm.upperAngle, {0.17f, 0.05f}, {0, 0}, 0x4, 0xFFF1, 0},
            {"ragdoll_arml2", pose.arm.lower, pose.arm.lowerAngle, {0.17f, 0.05f}, {0, 0}, 0x4, 0xFFF1, 0},
            {"ragdoll_legr1", pose.leg.upper, pose.leg.upperAngle, {0.05f, 0.175f}, {0, 0}, 0x8, 0xFFF1, -4},
            {"ragdoll_legr2", pose.leg.lower, pose.leg.lowerAngle, {0.05f, 0.175f}, {0, 0}, 0x8, 0xFFF1, -4},
            {"ragdoll_legl1", pose.leg.upper, pose.leg.upperAngle, {0.05f, 0.175f}, {0, 0}, 0x8, 0xFFF1, -4},
            {"ragdoll_legl2", pose.leg.lower, pose.leg.lowerAngle, {0.05f, 0.175f}, {0, 0}, 0x8, 0xFFF1, -4},
        };
        // Creation order: the world lists bodies newest first.
        std::vector<b2Body*> created;
        for (b2Body* b = world()->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            created.insert(created.begin(), b);
        }
        // Stops here on a mismatch, because the loop below pairs created[i] with expected[i] and
        // would report misleading differences.
        ASSERT_EQ(created, parts());

        for (size_t i = 0; i < created.size(); ++i)
        {
            b2Body* b = created[i];
            const Part& e = expected[i];
            SCOPED_TRACE(e.name);
            EXPECT_STREQ(physics::bodyName(b), e.name);
            EXPECT_EQ(b->GetType(), b2_dynamicBody);
            EXPECT_TRUE(b->IsBullet());
            EXPECT_TRUE(b->IsSleepingAllowed());
            EXPECT_EQ(b->GetLinearDamping(), 0.0f);
            EXPECT_EQ(b->GetAngularDamping(), 0.0f);
            // Exact comparison works because no step has run: the position is still the value
            // given at creation.
            EXPECT_EQ(b->GetPosition(), e.position);
            // The creation angle itself, unwrapped: the torso is lifted, the rest is not.
            EXPECT_NEAR(b->GetAngle(), e.angle, 1e-5f);

            ASSERT_EQ(fixturesInOrder(b).size(), 1u);
            const b2Fixture* f = b->GetFixtureList();
            EXPECT_STREQ(physics::fixtureName(f), e.name);
            EXPECT_FLOAT_EQ(f->GetDensity(), 0.3f);
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.025f);
            EXPECT_FLOAT_EQ(f->GetRestitution(), 0.85f);
            EXPECT_FALSE(f->IsSensor());
            EXPECT_EQ(f->GetFilterData().categoryBits, e.category);
            EXPECT_EQ(f->GetFilterData().maskBits, e.mask);
            EXPECT_EQ(f->GetFilterData().groupIndex, e.group);
            const b2Vec2 half = boxHalfExtents(f);
            EXPECT_NEAR(half.x, e.half.x, 1e-6f);
            EXPECT_NEAR(half.y, e.half.y, 1e-6f);
            // The cast relies on each part being a box, which Box2D stores as a polygon. The
            // centroid reveals the head's forward offset, which the half extents alone would not
            // show.
            const auto* shape = static_cast<const b2PolygonShape*>(f->GetShape());
            EXPECT_NEAR(shape->m_centroid.x, e.centre.x, 1e-6f);
            EXPECT_NEAR(shape->m_centroid.y, e.centre.y, 1e-6f);
            EXPECT_FLOAT_EQ(shape->m_radius, physics::kPolygonRadius);
        }
    }
}

TEST_F(RagdollTest, JointsLinkThePartsWithTheirAnchorsLimitsAndMotors)
{
    const Pose pose(b2Vec2(2.0f, 1.0f), 0.4f);
    pose.build(rig);
    const std::vector<b2RevoluteJoint*> joints = revoluteJointsInOrder(world());
    ASSERT_EQ(joints.size(), 9u);
    // Shoulder and hip are fixed points of the torso, so the expected anchors come from the rider
    // position and angle and not from the limb centres.
    const b2Vec2 shoulder = turned(pose.rider, 0.2f, 0.05f, pose.riderAngle);
    const b2Vec2 hip = turned(pose.rider, -0.2f, 0.03f, pose.riderAngle);
    const b2Vec2 anchors[] = {pose.head,      shoulder, pose.arm.joint, shoulder, pose.arm.joint, hip,
                              pose.leg.joint, hip,      pose.leg.joint};
    for (size_t i = 0; i < joints.size(); ++i)
    {
        b2RevoluteJoint* j = joints[i];
        const JointExpect& e = kJoints[i];
        SCOPED_TRACE(testing::Message() << e.a << " -> " << e.b);
        EXPECT_STREQ(physics::bodyName(j->GetBodyA()), e.a);
        EXPECT_STREQ(physics::bodyName(j->GetBodyB()), e.b);
        EXPECT_FALSE(j->GetCollideConnected());
        // Both anchors are checked against the same world point. They agree only while the joint
        // is closed, as it must be right after creation.
        EXPECT_LT(b2Distance(j->GetAnchorA(), anchors[i]), 1e-5f);
        EXPECT_LT(b2Distance(j->GetAnchorB(), anchors[i]), 1e-5f);
        EXPECT_EQ(j->IsLimitEnabled(), e.limit);
        if (e.limit)
        {
            EXPECT_FLOAT_EQ(j->GetLowerLimit(), e.lower);
            EXPECT_FLOAT_EQ(j->GetUpperLimit(), e.upper);
        }
        EXPECT_EQ(j->IsMotorEnabled(), e.motor);
        if (e.motor)
        {
            EXPECT_FLOAT_EQ(j->GetMotorSpeed(), e.speed);
            EXPECT_FLOAT_EQ(j->GetMaxMotorTorque(), e.torque);
        }
    }
    // Indices 1 and 3 are the two shoulders in kJoints, the joints whose motors are switched off
    // later in a crash.
    EXPECT_EQ(game().ragdollArmR, joints[1]);
    EXPECT_EQ(game().ragdollArmL, joints[3]);
}

// Whatever the rider's angle at the crash, every joint starts at angle 0,
// inside its limits. A joint that started a full turn out would be dragged
// round by its limit: the head would spin about the neck.
TEST_F(RagdollTest, JointsStayWithinTheirLimitsWhateverTheRiderAngle)
{
    // The negative angles matter most, since there the torso is lifted by whole turns while the
    // head and limbs keep their raw angles. The joints must absorb that difference in their
    // reference angles to read 0.
    for (float riderAngle : {-0.5f, -2.0f, -3.1f, -4.0f, -6.0f, 0.3f, 2.9f})
    {
        SCOPED_TRACE(testing::Message() << "rider angle " << riderAngle);
        freshWorld();
        addFloor();
        Pose(b2Vec2(1.2f, 0.0f), riderAngle).build(rig);
        const std::vector<b2RevoluteJoint*> joints = revoluteJointsInOrder(world());
        ASSERT_EQ(joints.size(), 9u);
        for (b2RevoluteJoint* j : joints)
        {
            EXPECT_NEAR(j->GetJointAngle(), 0.0f, 1e-5f) << physics::bodyName(j->GetBodyB());
        }
        // The tumble onto the floor: bullets stopped by the floor pull their
        // joints open for a few steps, but the head never swings a quarter turn
        // past its limits.
        b2RevoluteJoint* neck = joints[0];
        for (int frame = 0; frame < 150; ++frame)
        {
            if (frame == 30)
            {
                // The race loop lets the shoulders go once the ragdoll has slowed.
                game().ragdollArmR->EnableMotor(false);
                game().ragdollArmL->EnableMotor(false);
            }
            step(1, 20);
            // The bound is 30 + 45 = 75 degrees, about 1.31 radians. It is checked after every
            // frame, so a brief spin that later settles still fails.
            ASSERT_LT(std::fabs(neck->GetJointAngle()), deg(30.0f) + kPi / 4.0f) << "frame " << frame;
        }
        // At rest on the floor every limited joint is back inside its limits.
        EXPECT_LT(game().ragdollBody->GetPosition().x, 0.6f);
        // About 11.5 degrees of slack, as the solver enforces limits only approximately. An elbow,
        // whose upper limit is 0, may therefore rest at up to 0.2.
        const float tolerance = 0.2f;
        for (size_t i = 0; i < joints.size(); ++i)
        {
            // The shoulders are skipped: their table limits are unused zeros and the arms may turn
            // freely.
            if (kJoints[i].limit)
            {
                EXPECT_GE(joints[i]->GetJointAngle(), kJoints[i].lower - tolerance) << kJoints[i].b;
                EXPECT_LE(joints[i]->GetJointAngle(), kJoints[i].upper + tolerance) << kJoints[i].b;
            }
        }
    }
}

// Uses the createDriver overload that collects positions and angles from GameData. No step runs,
// so the bodies still hold exactly what was gathered.
TEST_F(RagdollTest, GathersThePoseFromTheGameState)
{
    GameData& g = game();
    g.myWorld->SetGravity(b2Vec2(0, 0));
    rig.createMotorbike(game(), 5.0f, 0.0f, 4.0f); // reads back as 4 - 2 pi
    g.driver_angle = -0.3f;
    g.driver_pos = point{5.4, 0.1};
    g.head_pos = point{5.8, 0.2};
    g.head_angle = 0.25f;
    g.armb = point{5.6, 0.0};
    g.armm = point{5.4, -0.3};
    g.arme = point{5.2, -0.5};
    g.legb = point{5.2, 0.05};
    g.legm = point{5.0, -0.3};
    g.lege = point{4.7, -0.3};
    g.driver_angle_arm_r_s1 = 1.1f;
    g.driver_angle_arm_r_s2 = 0.7f;
    g.driver_angle_leg_r_s1 = 0.9f;
    g.driver_angle_leg_r_s2 = -0.4f;
    g.impact_position = point{0.0, 0.0};
    ASSERT_TRUE(rig.createDriver(game(), false));

    // The rider angle is relative to the bike: 4 - 2 pi is about -2.28, and less 0.3 gives -2.58.
    // The torso is then lifted by one turn to about 3.70.
    const float riderAngle = physics::bodyAngle(g.mainBody) - 0.3f;
    EXPECT_EQ(g.ragdollBody->GetPosition(), b2Vec2(5.4f, 0.1f));
    EXPECT_NEAR(g.ragdollBody->GetAngle(), riderAngle + 2 * kPi, 1e-5f);
    EXPECT_EQ(g.ragdollHead->GetPosition(), b2Vec2(5.8f, 0.2f));
    // The head angle is taken as it stands, without adding the bike's angle.
    EXPECT_NEAR(g.ragdollHead->GetAngle(), 0.25f, 1e-6f);
    struct Part
    {
        b2Body* body;
        b2Vec2 position;
        float angle;
    };
    // Each limb body sits midway between its two end points: armb (5.6, 0.0) and armm (5.4, -0.3)
    // give (5.5, -0.15). Arm angles lose a quarter turn because arm boxes lie along x, while leg
    // boxes lie along y and keep theirs. The left limbs reuse the right-hand angles.
    const Part limbs[] = {
        {g.ragdollArmR1, {5.5f, -0.15f}, 1.1f - kPi / 2}, {g.ragdollArmR2, {5.3f, -0.4f}, 0.7f - kPi / 2},
        {g.ragdollArmL1, {5.5f, -0.15f}, 1.1f - kPi / 2}, {g.ragdollArmL2, {5.3f, -0.4f}, 0.7f - kPi / 2},
        {g.ragdollLegR1, {5.1f, -0.125f}, 0.9f},          {g.ragdollLegR2, {4.85f, -0.3f}, -0.4f},
        {g.ragdollLegL1, {5.1f, -0.125f}, 0.9f},          {g.ragdollLegL2, {4.85f, -0.3f}, -0.4f},
    };
    for (const Part& p : limbs)
    {
        EXPECT_LT(b2Distance(p.body->GetPosition(), p.position), 1e-6f) << physics::bodyName(p.body);
        EXPECT_NEAR(p.body->GetAngle(), p.angle, 1e-6f) << physics::bodyName(p.body);
    }
    const std::vector<b2RevoluteJoint*> joints = revoluteJointsInOrder(world());
    ASSERT_EQ(joints.size(), 9u);
    EXPECT_LT(b2Distance(joints[2]->GetAnchorA(), b2Vec2(5.4f, -0.3f)), 1e-6f); // elbow
    EXPECT_LT(b2Distance(joints[6]->GetAnchorA(), b2Vec2(5.0f, -0.3f)), 1e-6f); // knee
    // The shoulder anchor follows the torso, not armb: it is the torso's fixed offset turned by
    // the rider angle. The whole turn added to the torso does not move it.
    EXPECT_LT(b2Distance(joints[1]->GetAnchorA(), turned(b2Vec2(5.4f, 0.1f), 0.2f, 0.05f, riderAngle)),
              1e-5f);
}

// The throw, read back as momentum after one step in a world without
// gravity: joint and contact forces inside the ragdoll cancel, so its total
// momentum is the torso's push times the step. The bike parts are bare
// stand-in bodies that touch nothing.
TEST_F(RagdollTest, ThrowsThePartsAwayFromTheImpact)
{
    const Pose pose(b2Vec2(0.0f, 0.0f), 0.2f);
    // Far from the rider at the origin, so the mascot, which is placed relative to the frame, does
    // not touch the ragdoll and spoil the momentum sums.
    const b2Vec2 framePos(6.0f, 2.0f), frontPos(0.0f, 12.0f), backPos(-9.0f, -3.0f);
    struct Case
    {
        const char* name;
        bool push;
        bool explode;
        b2Vec2 impact;
    };
    // The cases at the torso put the impact exactly on the rider, where no direction exists. The
    // last case sets the explosion flag without a push, to show that the push flag alone decides
    // whether anything is thrown.
    const Case cases[] = {
        {"knock", true, false, {-1.0f, 0.5f}},           {"explosion", true, true, {-1.0f, 0.5f}},
        {"knock at the torso", true, false, pose.rider}, {"explosion at the torso", true, true, pose.rider},
        {"no push", false, true, {-1.0f, 0.5f}},
    };
    auto unit = [](b2Vec2 d)
    {
        const float l = d.Length();
        // A vector too short to normalise is returned as it is, which avoids dividing by zero; at
        // the torso the expected knock is therefore zero.
        return l >= FLT_EPSILON ? (1.0f / l) * d : d;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshWorld();
        GameData& g = game();
        g.myWorld->SetGravity(b2Vec2(0, 0));
        auto standIn = [&](b2Vec2 at)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = at;
            b2Body* body = g.myWorld->CreateBody(&def);
            b2PolygonShape shape;
            physics::setBox(shape, 0.1f, 0.1f);
            b2FixtureDef fixture;
            fixture.shape = &shape;
            // The box is 0.2 by 0.2, so 25 * 0.04 = 1. With mass 1 the velocity after the step
            // equals the momentum and can be compared directly.
            fixture.density = 25.0f; // mass 1
            fixture.filter.maskBits = 0;
            body->CreateFixture(&fixture);
            return body;
        };
        // The bodies, the impact point and the explosion flag must all be in place before the two
        // create calls, which apply the pushes.
        g.mainBody = standIn(framePos);
        g.frontWheelBody = standIn(frontPos);
        g.backWheelBody = standIn(backPos);
        g.impact_position = point{c.impact.x, c.impact.y};
        g.was_impact_explode = c.explode;
        pose.build(rig, c.push);
        rig.createKostrel(game(), c.push);
        // Read before the step, because the push depends on where the mascot was when it was
        // created.
        const b2Vec2 kostrelPos = g.kostrelBody->GetPosition();
        step(1);

        const b2Vec2 zero(0, 0);
        // A knock has a fixed strength and uses only the direction; an explosion grows with
        // distance from the impact. For the impact at (-1, 0.5) the offset is (1, -0.5), so the
        // explosion gives (30, -15) and the knock about (44.7, -22.4).
        const b2Vec2 torsoForce = !c.push     ? zero
                                  : c.explode ? 30.0f * (pose.rider - c.impact)
                                              : 50.0f * unit(pose.rider - c.impact);
        const b2Vec2 frameForce = !c.push     ? zero
                                  : c.explode ? 200.0f * (framePos - c.impact)
                                              : 40.0f * unit(framePos - c.impact);
        // Wheels are pushed only by an explosion; a knock must leave them at rest.
        const b2Vec2 wheelForce[2] = {c.push && c.explode ? 40.0f * (frontPos - c.impact) : zero,
                                      c.push && c.explode ? 40.0f * (backPos - c.impact) : zero};
        const b2Vec2 kostrelForce = !c.push     ? zero
                                    : c.explode ? 30.0f * (kostrelPos - c.impact)
                                                : 20.0f * unit(kostrelPos - c.impact);

        b2Vec2 ragdollMomentum(0, 0);
        for (b2Body* b : parts())
        {
            ragdollMomentum += b->GetMass() * b->GetLinearVelocity();
        }
        auto near = [](b2Vec2 got, b2Vec2 want, const char* what)
        {
            // The relative part allows for float rounding in large pushes, and the absolute part
            // keeps the check usable when the expected value is zero.
            EXPECT_LT(b2Distance(got, want), 1e-4f + 1e-4f * want.Length())
                << what << ": got (" << got.x << ", " << got.y << "), want (" << want.x << ", " << want.y
                << ")";
        };
        near(ragdollMomentum, rigtest::kStep * torsoForce, "ragdoll");
        ASSERT_NEAR(g.mainBody->GetMass(), 1.0f, 1e-6f);
        near(g.mainBody->GetLinearVelocity(), rigtest::kStep * frameForce, "frame");
        near(g.frontWheelBody->GetLinearVelocity(), rigtest::kStep * wheelForce[0], "front wheel");
        near(g.backWheelBody->GetLinearVelocity(), rigtest::kStep * wheelForce[1], "back wheel");
        near(g.kostrelBody->GetMass() * g.kostrelBody->GetLinearVelocity(), rigtest::kStep * kostrelForce,
             "mascot");
    }
}

TEST_F(RagdollTest, MascotRidesBehindTheRiderTurnedWithTheBike)
{
    GameData& g = game();
    rig.createMotorbike(game(), 3.0f, 1.0f, 5.0f); // wrapped: 5 - 2 pi
    rig.createKostrel(game(), false);
    b2Body* k = g.kostrelBody;
    ASSERT_NE(k, nullptr);
    const float bikeAngle = 5.0f - 2 * kPi;
    EXPECT_STREQ(physics::bodyName(k), "kostrel_body");
    // The local offset (0.3, 0.6) turns with the bike. At about -1.28 radians it becomes roughly
    // (0.66, -0.12), putting the mascot near (3.66, 0.88).
    EXPECT_LT(b2Distance(k->GetPosition(), turned(b2Vec2(3.0f, 1.0f), 0.3f, 0.6f, bikeAngle)), 1e-5f);
    EXPECT_NEAR(k->GetAngle(), bikeAngle, 1e-5f); // created at the wrapped angle
    EXPECT_TRUE(k->IsBullet());
    EXPECT_TRUE(k->IsSleepingAllowed());
    EXPECT_FLOAT_EQ(k->GetAngularDamping(), 1.5f);
    EXPECT_EQ(k->GetLinearDamping(), 0.0f);
    const b2Fixture* f = k->GetFixtureList();
    EXPECT_STREQ(physics::fixtureName(f), "kostrel_body");
    EXPECT_FLOAT_EQ(f->GetDensity(), 3.0f);
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.01f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.7f);
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(f->GetFilterData().groupIndex, 0);
    // Density 3 times an area of 0.3 by 0.2 gives 0.18.
    EXPECT_NEAR(k->GetMass(), 3.0f * 0.3f * 0.2f, 1e-6f);
    // Without a push it is at rest.
    EXPECT_EQ(k->GetLinearVelocity(), b2Vec2(0, 0));
}

// Covers both meanings of driverCreated: when it is true the old bodies are removed before
// building, and when it is false the old handles are ignored.
TEST_F(RagdollTest, RebuildingAfterACrashReplacesTheOldRagdollAndMascot)
{
    GameData& g = game();
    rig.createMotorbike(game(), 3.0f, 0.0f, 0.0f);
    const Pose pose(b2Vec2(3.4f, 0.0f), -1.0f);
    pose.build(rig);
    rig.createKostrel(game(), false);
    step(3, 20);

    // The ragdoll of this crash exists: building again replaces it.
    g.driverCreated = true;
    pose.build(rig, true);
    // Rebuilding the rider also removes the mascot and clears its handle, so createKostrel has to
    // be called again afterwards.
    EXPECT_EQ(g.kostrelBody, nullptr);
    rig.createKostrel(game(), true);
    for (const char* name :
         {"ragdoll_body", "ragdoll_head", "ragdoll_armr1", "ragdoll_armr2", "ragdoll_arml1", "ragdoll_arml2",
          "ragdoll_legr1", "ragdoll_legr2", "ragdoll_legl1", "ragdoll_legl2", "kostrel_body"})
    {
        EXPECT_EQ(bodiesNamed(name), 1) << name;
    }
    // Box2D destroys a body's joints along with it, so nine joints means that the old set is gone
    // and the new one is complete.
    EXPECT_EQ(revoluteJointsInOrder(world()).size(), 9u);
    for (b2Body* b : parts())
    {
        // A count by name cannot tell whether a handle still points at a destroyed body, so each
        // handle is looked up in the world as well.
        EXPECT_TRUE(inWorld(b));
    }
    EXPECT_TRUE(inWorld(g.kostrelBody));
    // The shoulder handles must belong to the new arms, because code that later switches the
    // motors off goes through them.
    EXPECT_EQ(g.ragdollArmR->GetBodyB(), g.ragdollArmR1);
    EXPECT_EQ(g.ragdollArmL->GetBodyB(), g.ragdollArmL1);
    // A second mascot call of the same crash replaces it as well.
    rig.createKostrel(game(), false);
    EXPECT_EQ(bodiesNamed("kostrel_body"), 1);
    step(10, 20);

    // Before the crash's ragdoll exists the old handles are stale and are not touched.
    g.driverCreated = false;
    pose.build(rig);
    // Two torsos is the expected outcome here: the earlier ragdoll stays in the world and the new
    // one is added beside it.
    EXPECT_EQ(bodiesNamed("ragdoll_body"), 2);
}

} // namespace
