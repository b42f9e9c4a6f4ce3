/*
 * Checks the thin physics layer over Box2D by building tiny worlds, calling its helpers and
 * reading the result back from the library's own objects. The builders at the top give the tests a
 * world, bodies, boxes and wheels; the bodies, fixtures and joints belong to the world, so their
 * raw pointers last no longer than it does. Springs are compared with values worked out by hand.
 * Shapes are tried with chosen outlines and with seeded random ones, and accepted shapes go on to
 * a dynamic body in several tests, because a bad one would end the run in a library assertion.
 */
#include "physics/Box2dAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr float kPi = b2_pi;

// Gravity points along negative x, so a joint axis of (1, 0) is the vertical one in the spring
// tests below.
std::unique_ptr<b2World> makeWorld()
{
    return std::make_unique<b2World>(b2Vec2(-9.81f, 0.0f));
}

// The world owns the returned body, and its user data stays at the default zero, which the tests
// read as no record.
b2Body* makeBody(b2World& world, b2BodyType type, b2Vec2 position, float angle = 0.0f)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.angle = angle;
    return world.CreateBody(&def);
}

// The box is centred on the body's origin. CreateFixture clones the shape, so the local one may go
// out of scope; a userData of zero leaves the fixture untagged.
b2Fixture* addBox(b2Body* body, float hx, float hy, float density, std::uintptr_t userData = 0)
{
    b2PolygonShape shape;
    EXPECT_TRUE(physics::setBox(shape, hx, hy));
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.userData.pointer = userData;
    return body->CreateFixture(&def);
}

// Density times area gives a mass of 0.73 * pi * 0.25^2, about 0.143, the figure the spring tests
// get from GetMass.
b2Body* makeWheel(b2World& world, b2Vec2 position)
{
    b2Body* wheel = makeBody(world, b2_dynamicBody, position);
    b2CircleShape circle;
    circle.m_radius = 0.25f;
    wheel->CreateFixture(&circle, 0.73f);
    return wheel;
}

// ---- angles ---------------------------------------------------------------

TEST(BodyAngle, WrapsTheCreationAngleIntoTheHalfOpenTurn)
{
    auto world = makeWorld();
    struct Case
    {
        float created;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.3f, 0.3f},
        {-0.5f, -0.5f},
        {5.78f, 5.78f - 2.0f * kPi}, // a body made past a full turn reads back wrapped
        {-4.0f, -4.0f + 2.0f * kPi},
        {1.5f * kPi, -0.5f * kPi},
        {3.1415925f, 3.1415925f}, // just short of the seam
        {kPi, -kPi},              // the float pi lies just past it
        {9.424778f, kPi},         // 3 pi: the rotation reads -pi, the game counts +pi
        {-9.424778f, kPi},
    };
    for (const Case& c : cases)
    {
        b2Body* body = makeBody(*world, b2_dynamicBody, b2Vec2(0, 0), c.created);
        // The tolerance is tiny beside a full turn, so +pi read where -pi is expected fails,
        // although both name nearly the same direction.
        EXPECT_NEAR(physics::bodyAngle(body), c.expected, 2e-6f) << "created at " << c.created;
    }
}

// Sweeps one body from -20 to 20 radians in steps of 0.005, a little over six turns, so the seam
// is crossed several times in both directions.
TEST(BodyAngle, StaysInsideTheHalfOpenTurnForAnyRotation)
{
    auto world = makeWorld();
    b2Body* body = makeBody(*world, b2_dynamicBody, b2Vec2(0, 0));
    for (int i = -4000; i <= 4000; ++i)
    {
        const float created = static_cast<float>(i) * 0.005f;
        body->SetTransform(b2Vec2(0, 0), created);
        const float angle = physics::bodyAngle(body);
        // The lower bound is strict and the upper one is not, which leaves one reading for a half
        // turn. ASSERT stops at the first bad angle instead of reporting thousands.
        ASSERT_GT(angle, -kPi) << created;
        ASSERT_LE(angle, kPi) << created;
        // Same direction as the created angle.
        EXPECT_NEAR(std::cos(angle), std::cos(created), 1e-5f);
        // Cosine alone would also accept the angle mirrored about zero; the sine settles its sign.
        EXPECT_NEAR(std::sin(angle), std::sin(created), 1e-5f);
    }
}

// ---- user data ------------------------------------------------------------

TEST(UserData, TagsRecordsAndEmptyFixturesAreToldApart)
{
    auto world = makeWorld();
    // The user data gives back this very address, as the pointer comparison below demands, so the
    // record must outlive the body that carries it; static storage sees to that.
    static const physics::BodyRecord record{physics::BodyKind::Rig, 0, "bike_body"};
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.userData.pointer = physics::recordUserData(&record);
    b2Body* body = world->CreateBody(&def);

    b2Fixture* tagged1 = addBox(body, 0.1f, 0.1f, 1.0f, physics::tagUserData(1));
    b2Fixture* tagged16 = addBox(body, 0.1f, 0.1f, 1.0f, physics::tagUserData(16));
    b2Fixture* named = addBox(body, 0.1f, 0.1f, 1.0f, physics::recordUserData(&record));
    b2Fixture* empty = addBox(body, 0.1f, 0.1f, 1.0f);

    EXPECT_EQ(physics::bodyRecord(body), &record);
    EXPECT_STREQ(physics::bodyName(body), "bike_body");

    // Reading one kind as the other must give a neutral answer: a tag yields no record, and a
    // record yields tag 0. An empty fixture also has tag 0, so the tag alone cannot tell it from a
    // named one; the record does.
    EXPECT_EQ(physics::fixtureTag(tagged1), 1);
    EXPECT_EQ(physics::fixtureRecord(tagged1), nullptr);
    EXPECT_EQ(physics::fixtureTag(tagged16), 16);
    EXPECT_EQ(physics::fixtureName(tagged16), nullptr);
    EXPECT_EQ(physics::fixtureTag(named), 0);
    EXPECT_STREQ(physics::fixtureName(named), "bike_body");
    EXPECT_EQ(physics::fixtureTag(empty), 0);
    EXPECT_EQ(physics::fixtureRecord(empty), nullptr);

    b2Body* bare = makeBody(*world, b2_staticBody, b2Vec2(0, 0));
    EXPECT_EQ(physics::bodyRecord(bare), nullptr);
    EXPECT_EQ(physics::bodyName(bare), nullptr);
}

// ---- motors and forces wake their bodies -----------------------------------

struct JointPair
{
    // Default initializers run before the constructor's body, so the world already exists when the
    // bodies and joints are made in it. It owns them, and the raw pointers below need no cleanup.
    std::unique_ptr<b2World> world = makeWorld();
    b2Body* a = nullptr;
    b2Body* b = nullptr;
    b2WheelJoint* wheel = nullptr;
    b2RevoluteJoint* revolute = nullptr;

    // Both joints link the same two bodies, so one rig serves the wheel and the revolute helpers,
    // and a helper called on either joint should wake the same pair.
    JointPair()
    {
        a = makeBody(*world, b2_dynamicBody, b2Vec2(0, 0));
        b = makeBody(*world, b2_dynamicBody, b2Vec2(0, 1));
        addBox(a, 0.2f, 0.2f, 1.0f);
        addBox(b, 0.2f, 0.2f, 1.0f);
        b2WheelJointDef wd;
        wd.Initialize(a, b, b->GetPosition(), b2Vec2(1, 0));
        wheel = static_cast<b2WheelJoint*>(world->CreateJoint(&wd));
        b2RevoluteJointDef rd;
        rd.Initialize(a, b, b2Vec2(0, 0.5f));
        revolute = static_cast<b2RevoluteJoint*>(world->CreateJoint(&rd));
    }
    void sleep()
    {
        a->SetAwake(false);
        b->SetAwake(false);
    }
};

TEST(MotorHelpers, WakeBothBodiesEvenWhenTheValueIsUnchanged)
{
    JointPair rig;
    // The library alone leaves sleeping bodies asleep when nothing changes.
    rig.sleep();
    // Hands the joint the speed it already has, through the library's own setter.
    rig.wheel->SetMotorSpeed(rig.wheel->GetMotorSpeed());
    // Without this baseline the loop below would prove nothing, since the bodies might wake
    // without the helpers' doing; hence ASSERT.
    ASSERT_FALSE(rig.a->IsAwake());

    struct Call
    {
        const char* name;
        void (*run)(JointPair&);
    };
    // Each entry passes back the joint's present value, so nothing changes and waking can come
    // only from the helper. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    const Call calls[] = {
        {"wheel enable", [](JointPair& r) { physics::enableMotor(r.wheel, r.wheel->IsMotorEnabled()); }},
        {"wheel speed", [](JointPair& r) { physics::setMotorSpeed(r.wheel, r.wheel->GetMotorSpeed()); }},
        {"wheel torque",
         [](JointPair& r) { physics::setMaxMotorTorque(r.wheel, r.wheel->GetMaxMotorTorque()); }},
        {"revolute enable",
         [](JointPair& r) { physics::enableMotor(r.revolute, r.revolute->IsMotorEnabled()); }},
        {"revolute speed",
         [](JointPair& r) { physics::setMotorSpeed(r.revolute, r.revolute->GetMotorSpeed()); }},
        {"revolute torque",
         [](JointPair& r) { physics::setMaxMotorTorque(r.revolute, r.revolute->GetMaxMotorTorque()); }},
    };
    for (const Call& call : calls)
    {
        // Sleep is renewed before each call, or bodies woken by the previous entry would make this
        // one pass.
        rig.sleep();
        call.run(rig);
        EXPECT_TRUE(rig.a->IsAwake()) << call.name;
        EXPECT_TRUE(rig.b->IsAwake()) << call.name;
    }

    // The loop used values that were already set, so a helper that merely woke the bodies would
    // pass it. New values show that they also reach the joint.
    physics::setMotorSpeed(rig.wheel, -3.0f);
    physics::setMaxMotorTorque(rig.wheel, 12.0f);
    physics::enableMotor(rig.wheel, true);
    EXPECT_FLOAT_EQ(rig.wheel->GetMotorSpeed(), -3.0f);
    EXPECT_FLOAT_EQ(rig.wheel->GetMaxMotorTorque(), 12.0f);
    EXPECT_TRUE(rig.wheel->IsMotorEnabled());
}

TEST(ForceHelpers, WakeTheBodyAndMoveIt)
{
    struct Call
    {
        const char* name;
        void (*run)(b2Body*);
        // Chooses which velocity is checked after the step.
        bool moves; // linear, else angular
    };
    const Call calls[] = {
        {"force", [](b2Body* b) { physics::applyForce(b, b2Vec2(0, 50), b->GetPosition()); }, true},
        {"force to centre", [](b2Body* b) { physics::applyForceToCenter(b, b2Vec2(0, 50)); }, true},
        {"linear impulse",
         [](b2Body* b) { physics::applyLinearImpulse(b, b2Vec2(0, 5), b->GetWorldCenter()); }, true},
        {"torque", [](b2Body* b) { physics::applyTorque(b, 50.0f); }, false},
        {"angular impulse", [](b2Body* b) { physics::applyAngularImpulse(b, 5.0f); }, false},
    };
    for (const Call& call : calls)
    {
        // A fresh world without gravity for each call, so any velocity comes from that call alone.
        auto world = std::make_unique<b2World>(b2Vec2(0, 0));
        b2Body* body = makeBody(*world, b2_dynamicBody, b2Vec2(0, 0));
        // One square metre at density 1 gives a mass of 1 and some inertia, so both pushes and
        // torques have something to act on.
        addBox(body, 0.5f, 0.5f, 1.0f);
        // The library discards a force or impulse applied to a body left asleep, so a missed wake
        // would show up in the velocity as well.
        body->SetAwake(false);
        call.run(body);
        EXPECT_TRUE(body->IsAwake()) << call.name;
        // Impulses change the velocity at once, but forces and torques only during a step; one
        // step serves both. A force of 50 on a mass of 1 for 1/30 s gives about 1.67 m/s.
        world->Step(1.0f / 30.0f, 8, 3);
        if (call.moves)
        {
            EXPECT_GT(body->GetLinearVelocity().y, 0.0f) << call.name;
        }
        else
        {
            EXPECT_GT(body->GetAngularVelocity(), 0.0f) << call.name;
        }
    }
}

// ---- wheel springs --------------------------------------------------------

TEST(WheelSprings, CoefficientsUseTheEffectiveMassAlongTheAxis)
{
    // 5 is the frequency in hertz and 0.7 the damping ratio, as the expected values use them:
    // omega = 2 pi * 5, about 31.4 rad/s, stiffness m * omega^2 and damping 2 * m * 0.7 * omega.
    const physics::WheelSpring spring{5.0f, 0.7f};
    const float omega = 2.0f * kPi * 5.0f;

    // A wheel on a fixed frame, anchored at its centre: only its own mass counts.
    {
        auto world = makeWorld();
        b2Body* frame = makeBody(*world, b2_staticBody, b2Vec2(0, 0));
        b2Body* wheel = makeWheel(*world, b2Vec2(0, 1));
        b2WheelJointDef def;
        def.Initialize(frame, wheel, wheel->GetPosition(), b2Vec2(1, 0));
        auto* joint = static_cast<b2WheelJoint*>(world->CreateJoint(&def));
        const physics::SpringCoefficients k = physics::springCoefficients(joint, spring);
        // A static frame adds no inverse mass, and an anchor at the wheel's centre gives its
        // rotation no lever. With m about 0.143 the stiffness comes to about 141 and the damping
        // to about 6.3.
        const float m = wheel->GetMass();
        EXPECT_NEAR(k.stiffness, m * omega * omega, 1e-4f * k.stiffness);
        EXPECT_NEAR(k.damping, 2.0f * m * 0.7f * omega, 1e-4f * k.damping);
    }

    // Both bodies free, the anchor one metre off the frame's centre and across
    // the axis: the frame's rotation softens the spring by 1 / I.
    {
        auto world = makeWorld();
        b2Body* frame = makeBody(*world, b2_dynamicBody, b2Vec2(0, 0));
        addBox(frame, 0.5f, 0.25f, 2.0f);
        b2Body* wheel = makeWheel(*world, b2Vec2(1, 0));
        b2WheelJointDef def;
        def.Initialize(frame, wheel, wheel->GetPosition(), b2Vec2(0, 1));
        auto* joint = static_cast<b2WheelJoint*>(world->CreateJoint(&def));

        // The half extents 0.5 and 0.25 make a 1 by 0.5 box, so mA is 1.
        const float mA = 2.0f * 1.0f * 0.5f; // density x area
        const float iA = mA * (0.5f * 0.5f + 0.25f * 0.25f) / 3.0f;
        const float mB = wheel->GetMass();
        // The inverse masses add up along the axis: 1 for the frame, about 6.98 for the wheel and
        // 9.6 for the frame's rotation with a lever of one metre. The sum of about 17.6 gives m of
        // about 0.057.
        const float m = 1.0f / (1.0f / mA + 1.0f / mB + 1.0f / iA);
        const physics::SpringCoefficients k = physics::springCoefficients(joint, spring);
        EXPECT_NEAR(k.stiffness, m * omega * omega, 1e-4f * k.stiffness);
        EXPECT_NEAR(k.damping, 2.0f * m * 0.7f * omega, 1e-4f * k.damping);
        // The library's own rule ignores the rotation and comes out stiffer.
        float libraryK = 0.0f, libraryC = 0.0f;
        b2LinearStiffness(libraryK, libraryC, 5.0f, 0.7f, frame, wheel);
        // Without the rotation term the inverse mass is about 7.98 instead of 17.6, so the
        // library's stiffness is about 2.2 times larger, well clear of the 1.2 margin.
        EXPECT_GT(libraryK, k.stiffness * 1.2f);
    }
}

TEST(WheelSprings, StepWorldSetsEverySprungJointAndLeavesTheOthers)
{
    auto world = makeWorld();
    static const physics::WheelSpring spring{5.0f, 0.7f};
    b2Body* frame = makeBody(*world, b2_staticBody, b2Vec2(0, 0));
    b2Body* sprungWheel = makeWheel(*world, b2Vec2(0, 1));
    b2Body* plainWheel = makeWheel(*world, b2Vec2(0, -1));

    b2WheelJointDef def;
    def.Initialize(frame, sprungWheel, sprungWheel->GetPosition(), b2Vec2(1, 0));
    def.userData.pointer = physics::springUserData(&spring);
    auto* sprung = static_cast<b2WheelJoint*>(world->CreateJoint(&def));
    def.Initialize(frame, plainWheel, plainWheel->GetPosition(), b2Vec2(1, 0));
    // Initialize sets only the bodies, anchors and axis, so the reused definition still carries
    // the first joint's spring; unless cleared, the plain joint would count as sprung too.
    def.userData.pointer = 0;
    def.stiffness = 123.0f;
    def.damping = 4.0f;
    auto* plain = static_cast<b2WheelJoint*>(world->CreateJoint(&def));

    ASSERT_EQ(physics::wheelSpring(sprung), &spring);
    ASSERT_EQ(physics::wheelSpring(plain), nullptr);

    // Two seconds of simulated time. The swing dies away at about 0.7 * omega, or 22 per second,
    // so the wheel is at rest well before the end.
    for (int i = 0; i < 60; ++i)
    {
        physics::stepWorld(world.get(), 1.0f / 30.0f, 8, 3);
    }
    // With a static frame and the anchor at the wheel's centre, the effective mass does not depend
    // on the pose, so coefficients worked out now must equal those set during the steps.
    const physics::SpringCoefficients k = physics::springCoefficients(sprung, spring);
    EXPECT_FLOAT_EQ(sprung->GetStiffness(), k.stiffness);
    EXPECT_FLOAT_EQ(sprung->GetDamping(), k.damping);
    EXPECT_FLOAT_EQ(plain->GetStiffness(), 123.0f);
    EXPECT_FLOAT_EQ(plain->GetDamping(), 4.0f);
    // Hanging under gravity along the axis, the wheel sags by g / omega^2.
    const float omega = 2.0f * kPi * 5.0f;
    // Stiffness grows with the mass, so the mass cancels out: 9.81 / 987 is a sag of about 1 cm,
    // negative because gravity points against the axis.
    EXPECT_NEAR(sprung->GetJointTranslation(), -9.81f / (omega * omega), 1e-3f);
}

// ---- polygons -------------------------------------------------------------

TEST(PolygonShapes, AcceptsUsablePolygonsAndGivesThemOurSkin)
{
    const float r = 0.5f;
    std::vector<b2Vec2> octagon;
    // Eight corners is the most a library polygon holds, so this outline tests the upper limit.
    for (int i = 0; i < 8; ++i)
    {
        octagon.emplace_back(r * std::cos(i * kPi / 4), r * std::sin(i * kPi / 4));
    }
    const std::vector<std::vector<b2Vec2>> usable = {
        {{0, 0}, {1, 0}, {0, 1}},
        {{0, 0}, {0, 1}, {1, 0}}, // clockwise: the library reorders
        {{-0.1f, 0.25f}, {-0.2f, 0.2f}, {-0.2f, -0.2f}, {-0.1f, -0.25f}},
        {{0, 0}, {0.003f, 0}, {0, 0.003f}},             // small but above the weld distance
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}}, // an inner point is dropped
        octagon,
    };
    for (size_t i = 0; i < usable.size(); ++i)
    {
        b2PolygonShape shape;
        ASSERT_TRUE(physics::setPolygon(shape, usable[i].data(), static_cast<int>(usable[i].size()))) << i;
        // The count may fall below the number of points given: the square with an inner point
        // keeps four of its five.
        EXPECT_GE(shape.m_count, 3) << i;
        EXPECT_FLOAT_EQ(shape.m_radius, physics::kPolygonRadius) << i;
    }
}

TEST(PolygonShapes, RefusesWhatTheLibraryWouldAbortOn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> points;
    };
    // The 1 mm triangle is refused here while the 3 mm one above is accepted, so the weld distance
    // lies between. The four points of "two left after welding" form two pairs about 1 mm apart:
    // they pass a plain count but leave only two corners.
    const std::vector<Case> cases = {
        {"two points", {{0, 0}, {1, 0}}},
        {"nine points", {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {1, 3}, {0, 3}, {-1, 2}, {-1, 1}, {-0.5f, 0.2f}}},
        {"not a number", {{0, 0}, {1, 0}, {nan, 1}}},
        {"infinite", {{0, 0}, {inf, 0}, {0, 1}}},
        {"welded together", {{0, 0}, {0.001f, 0}, {0, 0.001f}}},
        {"two left after welding", {{0, 0}, {1, 0}, {1.001f, 0.001f}, {0.001f, 0}}},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"collinear on a slope", {{0, 0}, {0.5f, 0.5f}, {1, 1}}},
        {"area overflows", {{-big, -big}, {big, -big}, {big, big}}},
    };
    for (const Case& c : cases)
    {
        b2PolygonShape shape;
        // Fills the shape with a known box first, so that a refusal which had already overwritten
        // part of it would show.
        physics::setBox(shape, 2.0f, 3.0f);
        EXPECT_FALSE(physics::setPolygon(shape, c.points.data(), static_cast<int>(c.points.size())))
            << c.name;
        // Left as it was.
        EXPECT_EQ(shape.m_count, 4) << c.name;
        // Corner 2 of a box is (hx, hy), here (2, 3).
        EXPECT_FLOAT_EQ(shape.m_vertices[2].x, 2.0f) << c.name;
    }
    b2PolygonShape shape;
    // The count of 3 is acceptable in itself, so the refusal must come from the null pointer.
    EXPECT_FALSE(physics::setPolygon(shape, nullptr, 3));
}

// Random near-degenerate outlines: whatever the guard lets through must build
// a fixture with mass without tripping an assertion (which would end the run).
TEST(PolygonShapes, EverythingAcceptedBuildsAFixture)
{
    // A fixed seed repeats the same outlines on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> countOf(3, 8);
    const float scales[] = {1e-4f, 1e-3f, 2.5e-3f, 5e-3f, 1e-2f, 1.0f, 100.0f};
    auto world = makeWorld();
    b2Body* body = makeBody(*world, b2_dynamicBody, b2Vec2(0, 0));
    int accepted = 0, refused = 0;
    for (int trial = 0; trial < 20000; ++trial)
    {
        const float scale = scales[trial % 7];
        const int count = countOf(rng);
        b2Vec2 points[8];
        // Seven scales and a flat outline every third trial share no factor, so each scale meets
        // both flat and open outlines within 21 trials.
        const bool flat = trial % 3 == 0; // squashed onto a line, nearly collinear
        for (int i = 0; i < count; ++i)
        {
            const float x = unit(rng) * scale;
            points[i] = b2Vec2(x, flat ? x * 0.5f + unit(rng) * scale * 1e-6f : unit(rng) * scale);
        }
        b2PolygonShape shape;
        if (!physics::setPolygon(shape, points, count))
        {
            ++refused;
            continue;
        }
        ++accepted;
        b2Fixture* fixture = body->CreateFixture(&shape, 1.0f);
        ASSERT_GE(static_cast<const b2PolygonShape*>(fixture->GetShape())->m_count, 3);
        // Empties the body again, so the next outline is its first fixture and its mass is worked
        // out from that shape alone.
        body->DestroyFixture(fixture);
    }
    // Both branches were exercised.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
}

// A dynamic body works out its inertia about its centre of mass by a float
// subtraction that loses the inertia of a piece far smaller than its distance
// from the body origin; the body then asserts and the run ends. Such pieces
// are refused, small pieces close by are kept.
TEST(PolygonShapes, PiecesTooSmallForTheirDistanceFromTheOriginAreRefused)
{
    struct Case
    {
        const char* name;
        // The triangle's right-angled corner and the centre of the box.
        b2Vec2 at;
        float size;
        bool usable;
    };
    // A square of side s has inertia s^2 / 6 per unit mass about its centre, against d^2 for its
    // distance from the origin. 5 cm at 5 m gives 0.0004 against 25, which a float still resolves;
    // 3 mm at (10, 10) gives 0.0000015 against 200, less than one float step.
    const Case cases[] = {
        {"3 mm at the origin", {0, 0}, 0.003f, true},
        {"10 cm a metre out", {1, 1}, 0.1f, true},
        {"5 cm five metres out", {5, 0}, 0.05f, true},
        {"3 mm ten metres out", {10, 10}, 0.003f, false},
        {"1 cm a hundred metres out", {-60, 80}, 0.01f, false},
    };
    auto world = makeWorld();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const b2Vec2 triangle[3] = {c.at, c.at + b2Vec2(c.size, 0), c.at + b2Vec2(0, c.size)};
        b2PolygonShape polygon;
        EXPECT_EQ(physics::setPolygon(polygon, triangle, 3), c.usable);
        b2PolygonShape box;
        // Half extents of half the size make a square with the same side as the triangle's legs,
        // turned by 0.3 radians so the rotated path is tried too.
        EXPECT_EQ(physics::setBox(box, 0.5f * c.size, 0.5f * c.size, c.at, 0.3f), c.usable);
        if (c.usable)
        {
            for (const b2PolygonShape* shape : {&polygon, &box})
            {
                // Each shape gets a body of its own, so neither can lend the other mass or
                // inertia.
                b2Body* body = makeBody(*world, b2_dynamicBody, b2Vec2(0, 0));
                body->CreateFixture(shape, 1.0f);
                EXPECT_GT(body->GetMass(), 0.0f);
                EXPECT_GT(body->GetInertia(), 0.0f);
            }
        }
    }
    // Long boxes far out keep their inertia: the world's floor and end walls.
    b2PolygonShape wall;
    EXPECT_TRUE(physics::setBox(wall, 1.0f, 2000.0f, b2Vec2(-1.0f, -1000.0f), 0.0f));
    // Half extents of 50 and 3 give about 836 per unit mass against 2400^2, or 5.76 million: a
    // small share, but over a thousand float steps.
    EXPECT_TRUE(physics::setBox(wall, 50.0f, 3.0f, b2Vec2(-1.0f, 2400.0f), 0.0f));
    EXPECT_TRUE(physics::setBox(wall, 50.0f, 3.0f, b2Vec2(-1.0f, -2400.0f), 0.0f));
}

// Random small pieces anywhere up to a few kilometres from a dynamic body's
// origin, each the body's first fixture: whatever is accepted builds.
TEST(PolygonShapes, EverythingAcceptedBuildsOnADynamicBodyWhereverItLies)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> countOf(3, 8);
    auto world = makeWorld();
    int accepted = 0, refused = 0;
    for (int trial = 0; trial < 6000; ++trial)
    {
        // The exponent runs from 0 to 3, so sizes spread evenly by ratio from 3 mm to 3 m.
        const float size = 0.003f * std::pow(10.0f, 1.5f * (unit(rng) + 1.0f));
        // Likewise from 1 m to 10^3.6, about 4 km, so that near and far places are equally well
        // covered.
        const float reach = std::pow(10.0f, 1.8f * (unit(rng) + 1.0f));
        const b2Vec2 at(unit(rng) * reach, unit(rng) * reach);
        const int count = countOf(rng);
        b2Vec2 points[8];
        for (int i = 0; i < count; ++i)
        {
            points[i] = at + b2Vec2(unit(rng) * size, unit(rng) * size);
        }
        b2PolygonShape shape;
        if (!physics::setPolygon(shape, points, count))
        {
            ++refused;
            continue;
        }
        ++accepted;
        // A new body per trial keeps the shape its first fixture, when no earlier inertia can hide
        // what the subtraction loses.
        b2Body* body = makeBody(*world, b2_dynamicBody, b2Vec2(0, 0));
        body->CreateFixture(&shape, 0.5f);
        ASSERT_GT(body->GetInertia(), 0.0f);
        world->DestroyBody(body);
    }
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
}

TEST(PolygonShapes, BoxesTakeCentreAngleAndSkin)
{
    b2PolygonShape shape;
    ASSERT_TRUE(physics::setBox(shape, 0.05f, 0.133f, b2Vec2(-0.1f, -0.38f), -kPi / 3.0f));
    EXPECT_FLOAT_EQ(shape.m_radius, physics::kPolygonRadius);
    // A box is symmetric, so its centroid must be the given centre whatever the angle.
    EXPECT_NEAR(shape.m_centroid.x, -0.1f, 1e-6f);
    EXPECT_NEAR(shape.m_centroid.y, -0.38f, 1e-6f);
    // First corner (-hx, -hy) turned by -60 degrees about the centre.
    const float c = std::cos(-kPi / 3.0f), s = std::sin(-kPi / 3.0f);
    // With c = 0.5 and s about -0.866 the corner lands near (-0.240, -0.403).
    EXPECT_NEAR(shape.m_vertices[0].x, -0.1f + (-0.05f * c + 0.133f * s), 1e-6f);
    EXPECT_NEAR(shape.m_vertices[0].y, -0.38f + (-0.05f * s - 0.133f * c), 1e-6f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Bad
    {
        float hx, hy, cx, angle;
    };
    // Zero, negative and not-a-number inputs, and last a box whose sides are positive but so short
    // that its corners weld together.
    const Bad bad[] = {{0, 1, 0, 0},   {1, -1, 0, 0},  {nan, 1, 0, 0},
                       {1, 1, nan, 0}, {1, 1, 0, nan}, {1e-5f, 1e-5f, 0, 0}};
    for (const Bad& b : bad)
    {
        b2PolygonShape box;
        physics::setBox(box, 2.0f, 3.0f);
        EXPECT_FALSE(physics::setBox(box, b.hx, b.hy, b2Vec2(b.cx, 0), b.angle)) << b.hx << " " << b.hy;
        // Corner 2 still has the height of the earlier 2 by 3 box, so the refused call left the
        // shape alone.
        EXPECT_FLOAT_EQ(box.m_vertices[2].y, 3.0f);
    }
}

} // namespace
