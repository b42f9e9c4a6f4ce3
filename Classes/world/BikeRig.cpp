/*
 * Builds the player's Box2D bodies in g.myWorld as three separate groups (riding bike, ragdoll,
 * mascot) and keeps the results as raw handles in GameData. Each build first destroys the bodies
 * behind its old handles, then creates bodies with their fixtures, joins them, and stores the new
 * handles. The frame made by createMotorbike supplies the position or angle that the shorter
 * createDriver and createKostrel start from, so it has to exist before them. createDriver also
 * removes an old mascot when driverCreated is set, so createKostrel belongs after it. The
 * driverCreated flag is only read here. The optional push at the end goes through pushAway, with
 * strengths chosen by was_impact_explode.
 */
#include "world/BikeRig.h"

#include "state/GameData.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{

constexpr float deg(float degrees)
{
    return degrees * b2_pi / 180.0f;
}

// The point at local offset (lx, ly) from base, turned by angle.
b2Vec2 turned(const b2Vec2& base, float lx, float ly, float angle)
{
    // Positive angles turn counter-clockwise. At a quarter turn c is 0 and s is 1, so the offset
    // (-0.36, -0.53) becomes (0.53, -0.36).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return b2Vec2(base.x + lx * c - ly * s, base.y + lx * s + ly * c);
}

b2Vec2 toVec(const point& p)
{
    return b2Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

// Halves in double and narrows to float last, so coordinates 1 and 2 give 1.5.
b2Vec2 midpoint(const point& a, const point& b)
{
    return b2Vec2(static_cast<float>((a.x + b.x) * 0.5), static_cast<float>((a.y + b.y) * 0.5));
}

// Takes the handle by reference so that it is null afterwards and a second call does nothing.
// Box2D destroys the body's fixtures and joints along with it, so any joint pointer kept elsewhere
// is dead from then on.
void destroyBody(b2World* world, b2Body*& body)
{
    if (body != nullptr)
    {
        world->DestroyBody(body);
        body = nullptr;
    }
}

// The definition comes in by value, so the user data set here does not leak back and callers can
// reuse one definition for two bodies. The record is passed on by address and has to outlive the
// body. Box2D creates nothing while the world is locked, and the assert is gone in release builds,
// so callers must keep out of the step.
b2Body* createBody(b2World* world, b2BodyDef def, const physics::BodyRecord& record)
{
    assert(!world->IsLocked());
    def.userData.pointer = physics::recordUserData(&record);
    return world->CreateBody(&def);
}

// The fixture definition carries over from one fixture to the next within an
// operation; only the shape changes here.
void addFixture(b2Body* body, b2FixtureDef& def, const b2Shape& shape)
{
    // CreateFixture clones the shape, so a temporary may be passed. The pointer left in def is
    // stale after the call, which is harmless only because the next call replaces it before use.
    def.shape = &shape;
    body->CreateFixture(&def);
}

b2PolygonShape box(float hx, float hy, b2Vec2 centre = b2Vec2(0.0f, 0.0f), float angle = 0.0f)
{
    b2PolygonShape shape;
    [[maybe_unused]] const bool ok = physics::setBox(shape, hx, hy, centre, angle);
    assert(ok);
    return shape;
}

// Box2D reads the group first: two fixtures with the same non-zero group always collide if it is
// positive and never if it is negative. Otherwise each one's category must be in the other's mask.
b2Filter filter(std::uint16_t category, std::uint16_t mask, std::int16_t group)
{
    b2Filter f;
    f.categoryBits = category;
    f.maskBits = mask;
    f.groupIndex = group;
    return f;
}

// Scales d to length 1, so (3, 4) becomes (0.6, 0.8). A body practically on the impact point has
// no usable direction; its tiny vector is returned as it is, which avoids a division by zero and
// leaves almost no push.
b2Vec2 normalisedOrSelf(const b2Vec2& d)
{
    const float length = d.Length();
    if (length < FLT_EPSILON)
    {
        return d;
    }
    const float inverse = 1.0f / length;
    return b2Vec2(d.x * inverse, d.y * inverse);
}

// A throw away from the impact, applied at the body's own position.
void pushAway(b2Body* body, const b2Vec2& impact, float scale, bool normalise)
{
    // A missing handle is allowed, so callers can push parts that may not exist.
    if (body == nullptr || body->GetType() != b2_dynamicBody)
    {
        return;
    }
    const b2Vec2 position = body->GetPosition();
    const b2Vec2 d = position - impact;
    // Without normalising, the strength grows with distance: scale 200 at distance 2 gives 400.
    // Normalised, scale 40 gives 40 at any distance. The point is the body's origin, not its
    // centre of mass, so a body with uneven mass can also start to spin.
    physics::applyForce(body, scale * (normalise ? normalisedOrSelf(d) : d), position);
}

// The wheel turns about its own centre and slides along axis, which is given in world coordinates
// and stored relative to the frame. Both bodies must already be in their final place and have
// their fixtures, since Initialize reads their transforms and their mass comes from the fixtures.
b2WheelJoint* createWheelJoint(b2World* world, b2Body* frame, b2Body* wheel, const b2Vec2& axis, bool motorOn)
{
    b2WheelJointDef def;
    def.Initialize(frame, wheel, wheel->GetPosition(), axis);
    def.collideConnected = false;
    def.enableMotor = motorOn;
    // With no torque allowed, even an enabled motor does nothing until this limit is raised.
    def.maxMotorTorque = 0.0f;
    def.motorSpeed = 0.0f;
    def.userData.pointer = physics::springUserData(&rig::kSuspension);
    auto* joint = static_cast<b2WheelJoint*>(world->CreateJoint(&def));
    // Sprung from the start; stepWorld keeps the coefficients up to date.
    const physics::SpringCoefficients k = physics::springCoefficients(joint, rig::kSuspension);
    joint->SetStiffness(k.stiffness);
    joint->SetDamping(k.damping);
    return joint;
}

// The starting pose of one arm or leg in world coordinates; joint is the elbow or knee where the
// two parts meet.
struct Limb
{
    b2Vec2 upperCentre;
    b2Vec2 lowerCentre;
    b2Vec2 joint;
    float upperAngle;
    float lowerAngle;
};

// Angles in radians, measured from the pose in which the joint was created.
struct JointLimit
{
    bool on;
    float lower;
    float upper;
};

// Speed in radians per second, of the second body relative to the first; maxTorque caps how hard
// the motor works to reach it.
struct JointMotor
{
    bool on;
    float speed;
    float maxTorque;
};

constexpr JointLimit kNoLimit{false, 0.0f, 0.0f};
constexpr JointMotor kNoMotor{false, 0.0f, 0.0f};

// A ragdoll joint. The reference angle is the difference of the angles the
// two bodies were created with, so every joint starts at angle 0, inside its
// limits, even where one body starts a full turn away from the other (the
// torso is lifted to a non-negative angle, the limbs are not).
b2RevoluteJoint* createRagdollJoint(b2World* world, b2Body* a, float angleA, b2Body* b, float angleB,
                                    const b2Vec2& anchor, JointLimit limit, JointMotor motor)
{
    b2RevoluteJointDef def;
    def.Initialize(a, b, anchor);
    // Set after Initialize, which writes this field too. With the torso lifted from -0.2 to 6.08
    // and a limb at -1.5, the reference is -7.58, so the joint angle is -1.5 - 6.08 + 7.58 = 0.
    // Without the extra turn in the reference, the joint would start far outside its limits.
    def.referenceAngle = angleB - angleA;
    def.collideConnected = false;
    def.enableLimit = limit.on;
    def.lowerAngle = limit.lower;
    def.upperAngle = limit.upper;
    def.enableMotor = motor.on;
    def.motorSpeed = motor.speed;
    def.maxMotorTorque = motor.maxTorque;
    return static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));
}

// Every ragdoll body: dynamic, a bullet, may sleep, undamped.
b2Body* createRagdollPart(b2World* world, b2FixtureDef& fixture, const physics::BodyRecord& record,
                          const b2Vec2& position, float angle, const b2PolygonShape& shape, const b2Filter& f)
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.angle = angle;
    def.bullet = true;
    def.allowSleep = true;
    b2Body* body = createBody(world, def, record);
    // The filter and record are replaced for each part, while density, friction and restitution
    // stay as the caller set them.
    fixture.filter = f;
    fixture.userData.pointer = physics::recordUserData(&record);
    addFixture(body, fixture, shape);
    return body;
}

// Holds references only, so it must not outlive the shapes and filters it was made from;
// createDriver builds it just for the call.
struct LimbBuild
{
    const physics::BodyRecord& upper;
    const physics::BodyRecord& lower;
    const b2PolygonShape& shape;
    const b2Filter& filter;
};

struct LimbJoints
{
    JointLimit rootLimit; // shoulder or hip
    JointMotor rootMotor;
    JointLimit middleLimit; // elbow or knee
};

// The elbow or knee joint is not returned: the world owns it, and it goes when either of its
// bodies is destroyed.
struct LimbParts
{
    b2Body* upper;
    b2Body* lower;
    b2RevoluteJoint* root;
};

// Upper part, its joint to the torso, lower part, its joint to the upper
// part: each joint right after the body it attaches.
LimbParts createLimb(b2World* world, b2FixtureDef& fixture, b2Body* torso, float torsoAngle,
                     const LimbBuild& build, const Limb& pose, const b2Vec2& rootAnchor,
                     const LimbJoints& joints)
{
    LimbParts parts{};
    // Both parts must stand in their final pose before they are joined, because the joint takes
    // its local anchors from where the bodies are at that moment.
    parts.upper = createRagdollPart(world, fixture, build.upper, pose.upperCentre, pose.upperAngle,
                                    build.shape, build.filter);
    parts.root = createRagdollJoint(world, torso, torsoAngle, parts.upper, pose.upperAngle, rootAnchor,
                                    joints.rootLimit, joints.rootMotor);
    parts.lower = createRagdollPart(world, fixture, build.lower, pose.lowerCentre, pose.lowerAngle,
                                    build.shape, build.filter);
    createRagdollJoint(world, parts.upper, pose.upperAngle, parts.lower, pose.lowerAngle, pose.joint,
                       joints.middleLimit, kNoMotor);
    return parts;
}

// Mask 0xFFF3 leaves out 0x0004 and 0x0008, so torso and head pass through arms and legs. They
// share category 0x0002, which the mask lets through; what keeps those two apart is their joint's
// collideConnected = false.
const b2Filter kTorsoFilter = filter(0x0002, 0xFFF3, 0);
// Mask 0xFFF1 leaves out all three ragdoll categories, so the arms touch no ragdoll part, not even
// each other.
const b2Filter kArmFilter = filter(0x0004, 0xFFF1, 0);
// Group -4 is also the group of the frame and wheels, so the legs pass through the bike, while the
// torso, head and arms can hit it.
const b2Filter kLegFilter = filter(0x0008, 0xFFF1, -4);

} // namespace

bool BikeRig::createMotorbike(GameData& g, float x, float y, float angle)
{
    b2World* world = g.myWorld;
    assert(world != nullptr);

    // The wheel joints go with their bodies.
    g.motor_front = nullptr;
    g.motor_back = nullptr;
    // Handles may be null here, so the first build and a rebuild take the same path.
    destroyBody(world, g.frontWheelBody);
    destroyBody(world, g.backWheelBody);
    destroyBody(world, g.driverCollisionBody);
    destroyBody(world, g.driverPickupBody);
    destroyBody(world, g.mainBody);

    const b2Vec2 origin(x, y);
    // One definition serves all the rig's fixtures. A value set for one body stays in force until
    // it is overwritten, so moving a block changes the fixtures that follow it.
    b2FixtureDef fixture;

    // Frame.
    b2BodyDef frameDef;
    frameDef.type = b2_dynamicBody;
    frameDef.position = origin;
    frameDef.angle = angle;
    frameDef.linearDamping = 0.3f;
    frameDef.angularDamping = 0.3f;
    frameDef.allowSleep = true;
    frameDef.bullet = false;
    b2Body* frame = createBody(world, frameDef, rig::kBikeBody);
    fixture.density = 1.25f;
    fixture.friction = 0.025f;
    fixture.restitution = 0.75f;
    fixture.filter.groupIndex = -4;
    fixture.userData.pointer = physics::recordUserData(&rig::kBikeBody);
    addFixture(frame, fixture, box(0.1f, 0.5f, b2Vec2(-0.02f, 0.0f), 0.0f));
    addFixture(frame, fixture, box(0.05f, 0.133f, b2Vec2(-0.1f, -0.38f), deg(-60.0f)));
    addFixture(frame, fixture, box(0.05f, 0.133f, b2Vec2(-0.15f, 0.25f), deg(-150.0f)));
    {
        // A trapezium on the frame's -x side, listed counter-clockwise: 0.5 long on the inner edge
        // and 0.4 on the outer one.
        const b2Vec2 points[4] = {{-0.1f, 0.25f}, {-0.2f, 0.2f}, {-0.2f, -0.2f}, {-0.1f, -0.25f}};
        b2PolygonShape shape;
        [[maybe_unused]] const bool ok = physics::setPolygon(shape, points, 4);
        assert(ok);
        addFixture(frame, fixture, shape);
    }
    fixture.density = 0.9f;
    addFixture(frame, fixture, box(0.1f, 0.15f, b2Vec2(0.12f, -0.1f), deg(30.0f)));

    // Rider contact bodies; restitution 0.75 carries over from the frame.
    b2BodyDef riderDef;
    riderDef.type = b2_dynamicBody;
    riderDef.position = origin;
    riderDef.angle = angle;
    riderDef.allowSleep = true;
    riderDef.bullet = true;
    b2Body* collision = createBody(world, riderDef, rig::kDriverCollision);
    // Tiny but not zero: the body has a mass of its own yet hardly weighs on anything it touches.
    fixture.density = 0.00001f;
    fixture.friction = 0.0f;
    // The pickup body keeps this group too, so the two rider bodies, created on the same spot,
    // never collide with each other.
    fixture.filter.groupIndex = -5;
    fixture.userData.pointer = physics::recordUserData(&rig::kDriverCollision);
    addFixture(collision, fixture, box(0.2f, 0.1f));

    b2Body* pickup = createBody(world, riderDef, rig::kDriverPickup);
    // A sensor reports overlaps without pushing back. The flag has to be cleared again before the
    // wheels, or they would fall through the ground.
    fixture.isSensor = true;
    fixture.userData.pointer = physics::recordUserData(&rig::kDriverPickup);
    // The same player_checkpoints test selects the larger torso and head in createDriver.
    addFixture(pickup, fixture, g.player_checkpoints == 1 ? box(0.5f, 0.2f) : box(0.2f, 0.1f));

    // Wheels.
    b2BodyDef wheelDef;
    wheelDef.type = b2_dynamicBody;
    wheelDef.angle = angle;
    wheelDef.linearDamping = 0.3f;
    wheelDef.angularDamping = 0.3f;
    // Box2D lets connected bodies sleep only as a group, so wheels that may not sleep also keep
    // the frame awake, despite its own allowSleep.
    wheelDef.allowSleep = false;
    wheelDef.bullet = false;
    fixture.density = 0.73f;
    // Box2D's default mix is the square root of the product, so 10 against a surface of 0.4 gives
    // 2 and the wheels grip even slippery ground.
    fixture.friction = 10.0f;
    fixture.restitution = 0.0f;
    fixture.filter.groupIndex = -4;
    fixture.isSensor = false;
    b2CircleShape circle;

    // In frame coordinates -x points down to the wheels and -y to the front. With angle at a
    // quarter turn the bike stands upright facing right: this wheel lands at (+0.53, -0.36) from
    // the origin and the back one at (-0.55, -0.36).
    wheelDef.position = turned(origin, -0.359808f, -0.53f, angle);
    b2Body* front = createBody(world, wheelDef, rig::kFrontWheel);
    circle.m_radius = rig::kFrontWheelRadius;
    fixture.userData.pointer = physics::recordUserData(&rig::kFrontWheel);
    addFixture(front, fixture, circle);

    wheelDef.position = turned(origin, -0.359808f, 0.55f, angle);
    b2Body* back = createBody(world, wheelDef, rig::kBackWheel);
    // Changing the radius leaves the front wheel alone, as its fixture has its own copy of the
    // circle.
    circle.m_radius = rig::kBackWheelRadius;
    fixture.userData.pointer = physics::recordUserData(&rig::kBackWheel);
    addFixture(back, fixture, circle);

    // Suspension, 30 degrees either side of the frame's axis.
    const float c30 = std::cos(deg(30.0f));
    const float s30 = std::sin(deg(30.0f));
    const b2Vec2 zero(0.0f, 0.0f);
    // Turning about zero rotates a pure direction. Both axes run from the wheel up towards the
    // middle of the frame. Only the back joint has its motor enabled, making it the driven wheel.
    g.motor_front = createWheelJoint(world, frame, front, turned(zero, c30, s30, angle), false);
    g.motor_back = createWheelJoint(world, frame, back, turned(zero, c30, -s30, angle), true);

    g.mainBody = frame;
    g.frontWheelBody = front;
    g.backWheelBody = back;
    g.driverCollisionBody = collision;
    g.driverPickupBody = pickup;
    return true;
}

bool BikeRig::createDriver(GameData& g, bool push)
{
    assert(g.mainBody != nullptr);
    // driver_angle is relative to the bike, so the bike's present angle is added.
    const float riderAngle = physics::bodyAngle(g.mainBody) + g.driver_angle;
    const float quarterTurn = b2_pi * 0.5f;
    // The arm box is long in x and the leg box long in y. Taking a quarter turn off the arm angles
    // lays the arm along the line that a leg box would take at the stored angle.
    const Limb arm{midpoint(g.armb, g.armm), midpoint(g.armm, g.arme), toVec(g.armm),
                   g.driver_angle_arm_r_s1 - quarterTurn, g.driver_angle_arm_r_s2 - quarterTurn};
    const Limb leg{midpoint(g.legb, g.legm), midpoint(g.legm, g.lege), toVec(g.legm), g.driver_angle_leg_r_s1,
                   g.driver_angle_leg_r_s2};
    // The left arm and leg take the right side's values.
    return createDriver(g, push, g.mainBody->GetPosition(), toVec(g.driver_pos), riderAngle,
                        toVec(g.head_pos), g.head_angle, arm.upperCentre, arm.lowerCentre, arm.joint,
                        arm.upperAngle, arm.lowerAngle, arm.upperCentre, arm.lowerCentre, arm.joint,
                        arm.upperAngle, arm.lowerAngle, leg.upperCentre, leg.lowerCentre, leg.joint,
                        leg.upperAngle, leg.lowerAngle, leg.upperCentre, leg.lowerCentre, leg.joint,
                        leg.upperAngle, leg.lowerAngle);
}

float BikeRig::torsoAngle(float riderAngle)
{
    if (riderAngle >= 0.0f)
    {
        return riderAngle;
    }
    // Adds whole turns only, so the torso looks the same. For -0.2, floor gives -1 and one turn is
    // added: 6.08. For -4, floor gives -2 and two turns are added: 8.57, so the result can exceed
    // a full turn.
    const double a = riderAngle;
    const double pi = std::numbers::pi;
    return static_cast<float>(a + 2.0 * pi * std::fabs(std::floor(a / pi)));
}

bool BikeRig::createDriver(GameData& g, bool push, b2Vec2 /*bikePosition*/, b2Vec2 riderPosition,
                           float riderAngle, b2Vec2 headPosition, float headAngle, b2Vec2 armRUpperCentre,
                           b2Vec2 armRLowerCentre, b2Vec2 armRJoint, float armRUpperAngle,
                           float armRLowerAngle, b2Vec2 armLUpperCentre, b2Vec2 armLLowerCentre,
                           b2Vec2 armLJoint, float armLUpperAngle, float armLLowerAngle,
                           b2Vec2 legRUpperCentre, b2Vec2 legRLowerCentre, b2Vec2 legRJoint,
                           float legRUpperAngle, float legRLowerAngle, b2Vec2 legLUpperCentre,
                           b2Vec2 legLLowerCentre, b2Vec2 legLJoint, float legLUpperAngle,
                           float legLLowerAngle)
{
    b2World* world = g.myWorld;
    assert(world != nullptr);

    // When the flag is false, the old handles are simply overwritten further down, so they must
    // not refer to live bodies then. The mascot goes here as well, although this method does not
    // rebuild it.
    if (g.driverCreated)
    {
        destroyBody(world, g.ragdollBody);
        destroyBody(world, g.ragdollHead);
        destroyBody(world, g.ragdollArmR1);
        destroyBody(world, g.ragdollArmR2);
        destroyBody(world, g.ragdollArmL1);
        destroyBody(world, g.ragdollArmL2);
        destroyBody(world, g.ragdollLegR1);
        destroyBody(world, g.ragdollLegR2);
        destroyBody(world, g.ragdollLegL1);
        destroyBody(world, g.ragdollLegL2);
        destroyBody(world, g.kostrelBody);
    }

    const bool large = g.player_checkpoints == 1;
    const float torso = torsoAngle(riderAngle);
    // The untouched riderAngle gives the same points as the lifted torso angle, since they differ
    // by whole turns. Both arms share this shoulder and both legs the hip.
    const b2Vec2 shoulder = turned(riderPosition, 0.2f, 0.05f, riderAngle);
    const b2Vec2 hip = turned(riderPosition, -0.2f, 0.03f, riderAngle);
    const b2PolygonShape armShape = box(0.17f, 0.05f);
    const b2PolygonShape legShape = box(0.05f, 0.175f);

    b2FixtureDef fixture;
    fixture.density = 0.3f;
    fixture.friction = 0.025f;
    fixture.restitution = 0.85f;

    b2Body* body = createRagdollPart(world, fixture, rig::kRagdollBody, riderPosition, torso,
                                     large ? box(0.25f, 0.15f) : box(0.23f, 0.1f), kTorsoFilter);
    // The head's origin is its neck joint, so the box is shifted along local x to sit beyond the
    // neck rather than around it.
    b2Body* head = createRagdollPart(
        world, fixture, rig::kRagdollHead, headPosition, headAngle,
        large ? box(0.15f, 0.15f, b2Vec2(0.06f, 0.0f)) : box(0.15f, 0.1f, b2Vec2(0.1f, 0.0f)), kTorsoFilter);
    createRagdollJoint(world, body, torso, head, headAngle, headPosition, {true, deg(-30.0f), deg(30.0f)},
                       kNoMotor);

    // These limits count from the starting pose and must include 0. The elbow can only turn to the
    // negative side, while the knee has 90 degrees one way and 15 the other.
    const JointLimit elbow{true, deg(-90.0f), 0.0f};
    const JointLimit hipLimit{true, deg(-120.0f), deg(18.0f)};
    const JointLimit knee{true, deg(-15.0f), deg(90.0f)};
    // The shoulders have no limit and a running motor, so the arms flail right round. The left one
    // is driven at -14.2 against -10 here, so the two drift out of step.
    const LimbParts armR = createLimb(
        world, fixture, body, torso, {rig::kRagdollArmR1, rig::kRagdollArmR2, armShape, kArmFilter},
        {armRUpperCentre, armRLowerCentre, armRJoint, armRUpperAngle, armRLowerAngle}, shoulder,
        {kNoLimit, {true, -10.0f, 15.0f}, elbow});
    const LimbParts armL = createLimb(
        world, fixture, body, torso, {rig::kRagdollArmL1, rig::kRagdollArmL2, armShape, kArmFilter},
        {armLUpperCentre, armLLowerCentre, armLJoint, armLUpperAngle, armLLowerAngle}, shoulder,
        {kNoLimit, {true, -14.2f, 15.0f}, elbow});
    const LimbParts legR = createLimb(
        world, fixture, body, torso, {rig::kRagdollLegR1, rig::kRagdollLegR2, legShape, kLegFilter},
        {legRUpperCentre, legRLowerCentre, legRJoint, legRUpperAngle, legRLowerAngle}, hip,
        {hipLimit, kNoMotor, knee});
    const LimbParts legL = createLimb(
        world, fixture, body, torso, {rig::kRagdollLegL1, rig::kRagdollLegL2, legShape, kLegFilter},
        {legLUpperCentre, legLLowerCentre, legLJoint, legLUpperAngle, legLLowerAngle}, hip,
        {hipLimit, kNoMotor, knee});

    g.ragdollBody = body;
    g.ragdollHead = head;
    g.ragdollArmR1 = armR.upper;
    g.ragdollArmR2 = armR.lower;
    g.ragdollArmL1 = armL.upper;
    g.ragdollArmL2 = armL.lower;
    g.ragdollLegR1 = legR.upper;
    g.ragdollLegR2 = legR.lower;
    g.ragdollLegL1 = legL.upper;
    g.ragdollLegL2 = legL.lower;
    // Only the motor-driven joints are kept. They die with the torso or upper arm, so these
    // pointers are good only as long as those bodies.
    g.ragdollArmR = armR.root;
    g.ragdollArmL = armL.root;

    if (push)
    {
        const b2Vec2 impact = toVec(g.impact_position);
        if (g.was_impact_explode)
        {
            // Not normalised: the farther from the blast, the harder the push.
            pushAway(body, impact, 30.0f, false);
            pushAway(g.mainBody, impact, 200.0f, false);
            pushAway(g.frontWheelBody, impact, 40.0f, false);
            pushAway(g.backWheelBody, impact, 40.0f, false);
        }
        else
        {
            // A plain hit has fixed strength and leaves the wheels out. Of the ragdoll, only the
            // torso is pushed; its joints drag the head and limbs along.
            pushAway(g.mainBody, impact, 40.0f, true);
            pushAway(body, impact, 50.0f, true);
        }
    }
    return true;
}

void BikeRig::createKostrel(GameData& g, bool push)
{
    b2World* world = g.myWorld;
    assert(world != nullptr);
    assert(g.mainBody != nullptr);

    if (g.driverCreated)
    {
        // Does nothing if createDriver has just cleared the handle.
        destroyBody(world, g.kostrelBody);
    }

    const float bikeAngle = physics::bodyAngle(g.mainBody);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Local +x is up and +y is towards the back wheel, so on an upright bike facing right this is
    // 0.6 behind and 0.3 above the frame's origin.
    def.position = turned(g.mainBody->GetPosition(), 0.3f, 0.6f, bikeAngle);
    def.angle = bikeAngle;
    def.angularDamping = 1.5f;
    def.linearDamping = 0.0f;
    def.allowSleep = true;
    def.bullet = true;
    b2Body* kostrel = createBody(world, def, rig::kKostrelBody);

    // The filter keeps Box2D's defaults (category 0x0001, full mask, group 0), which the ragdoll
    // masks let through, so the mascot can hit both bike and ragdoll.
    b2FixtureDef fixture;
    fixture.density = 3.0f;
    fixture.friction = 0.01f;
    fixture.restitution = 0.7f;
    fixture.userData.pointer = physics::recordUserData(&rig::kKostrelBody);
    addFixture(kostrel, fixture, box(0.15f, 0.1f));
    g.kostrelBody = kostrel;

    if (push)
    {
        const b2Vec2 impact = toVec(g.impact_position);
        if (g.was_impact_explode)
        {
            pushAway(kostrel, impact, 30.0f, false);
        }
        else
        {
            pushAway(kostrel, impact, 20.0f, true);
        }
    }
}
