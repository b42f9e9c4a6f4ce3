/*
 * Wraps Box2D calls so that angles, user data and waking follow the game's own rules. A fixture's
 * user data is one integer holding either a small tag or the address of a BodyRecord, and its size
 * alone tells them apart, so fixtureTag and fixtureRecord must split the range at the same limit.
 * The motor setters of both joint types share templates that wake the two bodies first.
 */
#include "physics/Box2dAdapter.h"

#include <cassert>

namespace physics
{

// Works from the rotation's sine and cosine, so whole turns drop out: a body turned by 370 degrees
// reads as about 10 degrees, in radians.
float bodyAngle(const b2Body* body)
{
    assert(body != nullptr);
    const float angle = body->GetTransform().q.GetAngle();
    // atan2 reads a half turn as -pi; the game counts it as +pi.
    return angle == -b2_pi ? b2_pi : angle;
}

std::uintptr_t tagUserData(int tag)
{
    // Zero cannot be a tag, because fixtureTag returns it to mean that there is none.
    assert(tag >= kMinFixtureTag && tag <= kMaxFixtureTag);
    return static_cast<std::uintptr_t>(tag);
}

std::uintptr_t recordUserData(const BodyRecord* record)
{
    assert(record != nullptr);
    return reinterpret_cast<std::uintptr_t>(record);
}

const BodyRecord* bodyRecord(const b2Body* body)
{
    assert(body != nullptr);
    // GetUserData has no const overload in 2.4.1; reading it changes nothing.
    const std::uintptr_t data = const_cast<b2Body*>(body)->GetUserData().pointer;
    // The cast is unchecked, so a body's user data must be zero or the address of a live
    // BodyRecord.
    return reinterpret_cast<const BodyRecord*>(data);
}

const char* bodyName(const b2Body* body)
{
    const BodyRecord* record = bodyRecord(body);
    return record != nullptr ? record->name : nullptr;
}

int fixtureTag(const b2Fixture* fixture)
{
    assert(fixture != nullptr);
    const std::uintptr_t data = const_cast<b2Fixture*>(fixture)->GetUserData().pointer;
    // Empty data fails the lower bound and an address fails the upper one.
    if (data >= static_cast<std::uintptr_t>(kMinFixtureTag) &&
        data <= static_cast<std::uintptr_t>(kMaxFixtureTag))
    {
        return static_cast<int>(data);
    }
    return 0;
}

const BodyRecord* fixtureRecord(const b2Fixture* fixture)
{
    assert(fixture != nullptr);
    const std::uintptr_t data = const_cast<b2Fixture*>(fixture)->GetUserData().pointer;
    if (data <= static_cast<std::uintptr_t>(kMaxFixtureTag))
    {
        return nullptr; // empty or a level tag
    }
    return reinterpret_cast<const BodyRecord*>(data);
}

const char* fixtureName(const b2Fixture* fixture)
{
    const BodyRecord* record = fixtureRecord(fixture);
    return record != nullptr ? record->name : nullptr;
}

void wakeBody(b2Body* body)
{
    assert(body != nullptr);
    body->SetAwake(true);
}

namespace
{

void wakeBodies(b2Joint* joint)
{
    assert(joint != nullptr);
    wakeBody(joint->GetBodyA());
    wakeBody(joint->GetBodyB());
}

} // namespace

template <typename Joint> void wakeAndEnableMotor(Joint* joint, bool on)
{
    wakeBodies(joint);
    joint->EnableMotor(on);
}

template <typename Joint> void wakeAndSetMotorSpeed(Joint* joint, float speed)
{
    wakeBodies(joint);
    joint->SetMotorSpeed(speed);
}

template <typename Joint> void wakeAndSetMaxMotorTorque(Joint* joint, float torque)
{
    wakeBodies(joint);
    joint->SetMaxMotorTorque(torque);
}

// These overloads instantiate the templates above, which can therefore stay out of the header.
void enableMotor(b2WheelJoint* joint, bool on)
{
    wakeAndEnableMotor(joint, on);
}
void setMotorSpeed(b2WheelJoint* joint, float speed)
{
    wakeAndSetMotorSpeed(joint, speed);
}
void setMaxMotorTorque(b2WheelJoint* joint, float torque)
{
    wakeAndSetMaxMotorTorque(joint, torque);
}
void enableMotor(b2RevoluteJoint* joint, bool on)
{
    wakeAndEnableMotor(joint, on);
}
void setMotorSpeed(b2RevoluteJoint* joint, float speed)
{
    wakeAndSetMotorSpeed(joint, speed);
}
void setMaxMotorTorque(b2RevoluteJoint* joint, float torque)
{
    wakeAndSetMaxMotorTorque(joint, torque);
}

// The point is in world coordinates; a force off the centre of mass also turns the body. Forces
// gather until the next step, while the impulses below change the velocity at once.
void applyForce(b2Body* body, const b2Vec2& force, const b2Vec2& point)
{
    assert(body != nullptr);
    body->ApplyForce(force, point, true);
}

void applyForceToCenter(b2Body* body, const b2Vec2& force)
{
    assert(body != nullptr);
    body->ApplyForceToCenter(force, true);
}

void applyTorque(b2Body* body, float torque)
{
    assert(body != nullptr);
    body->ApplyTorque(torque, true);
}

void applyLinearImpulse(b2Body* body, const b2Vec2& impulse, const b2Vec2& point)
{
    assert(body != nullptr);
    body->ApplyLinearImpulse(impulse, point, true);
}

void applyAngularImpulse(b2Body* body, float impulse)
{
    assert(body != nullptr);
    body->ApplyAngularImpulse(impulse, true);
}

} // namespace physics
