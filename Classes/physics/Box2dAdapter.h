// The one place where the game meets Box2D 2.4.1. Everything above this
// folder reads angles, user data, motors, forces, springs and polygon shapes
// through these helpers, so the behaviour the game was tuned for (atan2
// angles, waking motor setters, a frequency-based wheel spring, a thin
// polygon skin) holds whatever the library does by default.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

namespace physics
{

// ---- tolerances ----------------------------------------------------------

// The game was tuned with a thinner collision skin than the library's; the
// solver keeps its own slop, these are ours where we compute with them.
inline constexpr float kLinearSlop = 0.0018f;
inline constexpr float kPolygonRadius = 0.0036f;

// Loose props get a thicker skin. With two skins that total less than about
// 0.0113 m, the library's time-of-impact pass keeps waking a resting pair, so a
// crate on the ground or on another crate never falls asleep and costs every
// step; from 0.0077 on, 50 resting crates sleep within two seconds. The rig,
// the static ground and everything else keep the thin skin they were tuned with.
inline constexpr float kLoosePropPolygonRadius = 0.008f;

// ---- angles --------------------------------------------------------------

// A body's angle as the angle of its rotation, in (-pi, pi]. Flip counting and
// every stored angle depend on this seam; never read b2Body::GetAngle, which
// is the unwrapped sweep angle.
float bodyAngle(const b2Body* body);

// ---- user data -----------------------------------------------------------

enum class BodyKind : std::uint8_t
{
    Prop = 1,
    Rig = 2,
    Edge = 3
};

// What a body's user data points to. Owned by whoever destroys the body; rig
// bodies point to constant records that live for the whole run.
struct BodyRecord
{
    BodyKind kind = BodyKind::Prop;
    std::int32_t elementUid = 0;
    const char* name = nullptr; // constant text such as "bike_body"
};

// Level fixtures carry a small integer tag; every other fixture that carries
// anything points to its body's record. A pointer is never 1..16.
inline constexpr int kMinFixtureTag = 1;
inline constexpr int kMaxFixtureTag = 16;

std::uintptr_t tagUserData(int tag);                     // asserts 1..16
std::uintptr_t recordUserData(const BodyRecord* record); // asserts non-null

const BodyRecord* bodyRecord(const b2Body* body);          // null when none
const char* bodyName(const b2Body* body);                  // null when none
int fixtureTag(const b2Fixture* fixture);                  // 0 when not a tag
const BodyRecord* fixtureRecord(const b2Fixture* fixture); // null for tags and empty data
const char* fixtureName(const b2Fixture* fixture);         // null when none

// ---- waking --------------------------------------------------------------

// Sets the awake flag and zeroes the sleep time (static bodies never sleep).
void wakeBody(b2Body* body);

// ---- motors: wake both bodies, then set ----------------------------------

// Box2D 2.4 wakes the bodies only when the value changes; the game expects
// every call to wake them, so a sleeping bike answers the throttle.
void enableMotor(b2WheelJoint* joint, bool on);
void setMotorSpeed(b2WheelJoint* joint, float speed);
void setMaxMotorTorque(b2WheelJoint* joint, float torque);
void enableMotor(b2RevoluteJoint* joint, bool on);
void setMotorSpeed(b2RevoluteJoint* joint, float speed);
void setMaxMotorTorque(b2RevoluteJoint* joint, float torque);

// ---- forces and impulses, always waking ----------------------------------

void applyForce(b2Body* body, const b2Vec2& force, const b2Vec2& point);
void applyForceToCenter(b2Body* body, const b2Vec2& force);
void applyTorque(b2Body* body, float torque);
void applyLinearImpulse(b2Body* body, const b2Vec2& impulse, const b2Vec2& point);
void applyAngularImpulse(b2Body* body, float impulse);

// ---- wheel springs -------------------------------------------------------

// A suspension given as a frequency and a damping ratio. Each step the spring
// constant and damping are worked out from the effective mass along the
// axis, rotational terms included, so the suspension is as soft as it was
// tuned. A wheel joint takes part when its user data points to one of these;
// the record must outlive the joint (use constants).
struct WheelSpring
{
    float frequencyHz = 0.0f;
    float dampingRatio = 0.0f;
};

struct SpringCoefficients
{
    float stiffness = 0.0f;
    float damping = 0.0f;
};

std::uintptr_t springUserData(const WheelSpring* spring);
const WheelSpring* wheelSpring(const b2WheelJoint* joint); // null when none

// k = m w^2 and c = 2 m zeta w for the joint's current pose.
SpringCoefficients springCoefficients(const b2WheelJoint* joint, const WheelSpring& spring);

// Sets stiffness and damping of every wheel joint of the world that carries a
// WheelSpring. Must run before every Step; stepWorld does both.
void applyWheelSprings(b2World* world);

// The only way the game steps a world: springs first, then the library.
void stepWorld(b2World* world, float dt, int velocityIterations, int positionIterations);

// ---- ray casts -----------------------------------------------------------

// The fraction (0..1) of the way from `from` to `to` at which the segment
// first meets a solid fixture of a static body, or a negative number when it
// meets none (or the world is null, or the ends are not finite). Sensors and
// moving bodies are passed through; one-sided chains stop it only from their
// outside, as they collide.
float firstStaticHit(const b2World* world, const b2Vec2& from, const b2Vec2& to);

// ---- polygon shapes ------------------------------------------------------

// Shapes reach at most this far (metres) from their body's origin. Far beyond
// the world's few kilometres, and small enough that no mass or inertia
// overflows a float (Box2D asserts on the NaN that follows).
inline constexpr float kMaxShapeExtent = 1.0e5f;

// True when Box2D can build a polygon from these points without tripping an
// assertion, also as a fixture of a dynamic body: 3..8 finite points within
// kMaxShapeExtent, at least 3 left after welding, a convex hull of at least 3 points, a positive,
// finite area, and an inertia of its own that float rounding does not lose
// (a piece hundreds of times smaller than its distance from the body origin
// is refused).
bool isValidPolygon(const b2Vec2* points, int count);

// Sets the shape from the points and gives it our skin. Returns false and
// leaves the shape untouched when the points cannot make a polygon.
bool setPolygon(b2PolygonShape& shape, const b2Vec2* points, int count);

// Boxes of half extents (hx, hy), optionally with a centre and an angle, with
// our skin. Return false and leave the shape untouched for non-finite,
// degenerate or oversized extents, or a box too small for its distance from
// the origin.
bool setBox(b2PolygonShape& shape, float hx, float hy);
bool setBox(b2PolygonShape& shape, float hx, float hy, const b2Vec2& centre, float angle);

// Gives every polygon fixture of the body this skin (circles keep their
// radius). The broad phase's margin covers the change, so it may follow the
// fixtures' creation; the body's next step refits their boxes.
void setPolygonSkin(b2Body* body, float radius);

} // namespace physics
