/*
 * Turns a wheel joint's frequency and damping ratio into the stiffness and damping that Box2D
 * takes, afresh before each step. stepWorld calls applyWheelSprings, which finds the WheelSpring
 * through the joint's user data, has springCoefficients work out the values for the current pose
 * and writes them to the joint.
 */
#include "physics/Box2dAdapter.h"

#include <cassert>

namespace physics
{

namespace
{

float inverseMass(const b2Body* body)
{
    const float mass = body->GetMass();
    // A static body has mass zero in Box2D; an inverse of zero makes it immovable in the sum.
    return mass > 0.0f ? 1.0f / mass : 0.0f;
}

// GetInertia is about the body origin; the solver works about the centre of mass.
float inverseCentralInertia(const b2Body* body)
{
    if (body->IsFixedRotation())
    {
        return 0.0f;
    }
    const b2Vec2& lc = body->GetLocalCenter();
    // Parallel axis theorem: an inertia of 5 about the origin with mass 2 and a centre 1 away
    // leaves 3, so the inverse is 1/3.
    const float inertia = body->GetInertia() - body->GetMass() * b2Dot(lc, lc);
    return inertia > 0.0f ? 1.0f / inertia : 0.0f;
}

} // namespace

std::uintptr_t springUserData(const WheelSpring* spring)
{
    assert(spring != nullptr);
    return reinterpret_cast<std::uintptr_t>(spring);
}

const WheelSpring* wheelSpring(const b2WheelJoint* joint)
{
    assert(joint != nullptr);
    const std::uintptr_t data = const_cast<b2WheelJoint*>(joint)->GetUserData().pointer;
    return reinterpret_cast<const WheelSpring*>(data);
}

SpringCoefficients springCoefficients(const b2WheelJoint* joint, const WheelSpring& spring)
{
    assert(joint != nullptr);
    SpringCoefficients out;
    if (spring.frequencyHz <= 0.0f)
    {
        return out;
    }
    // GetBodyA/B have no const overloads in 2.4.1; nothing is changed here.
    auto* mutableJoint = const_cast<b2WheelJoint*>(joint);
    const b2Body* a = mutableJoint->GetBodyA();
    const b2Body* b = mutableJoint->GetBodyB();
    const b2Rot& qA = a->GetTransform().q;
    const b2Rot& qB = b->GetTransform().q;

    const b2Vec2 rA = b2Mul(qA, joint->GetLocalAnchorA() - a->GetLocalCenter());
    const b2Vec2 rB = b2Mul(qB, joint->GetLocalAnchorB() - b->GetLocalCenter());
    const b2Vec2 d = b->GetWorldCenter() + rB - a->GetWorldCenter() - rA;
    const b2Vec2 axis = b2Mul(qA, joint->GetLocalAxisA());
    // Lever arms of a force along the axis about each centre of mass. Squared and weighted by the
    // inverse inertia, they add the bodies' turning to the effective mass.
    const float sAx = b2Cross(d + rA, axis);
    const float sBx = b2Cross(rB, axis);

    const float invMass = inverseMass(a) + inverseMass(b) + inverseCentralInertia(a) * sAx * sAx +
                          inverseCentralInertia(b) * sBx * sBx;
    // Neither body can give way along the axis, so there is no finite mass to divide out.
    if (invMass <= 0.0f)
    {
        return out;
    }
    const float mass = 1.0f / invMass;
    // With mass 2, 1 Hz and ratio 0.5, omega is about 6.28, the stiffness about 79 and the damping
    // about 12.6.
    const float omega = 2.0f * b2_pi * spring.frequencyHz;
    out.stiffness = mass * omega * omega;
    out.damping = 2.0f * mass * spring.dampingRatio * omega;
    return out;
}

void applyWheelSprings(b2World* world)
{
    assert(world != nullptr);
    for (b2Joint* joint = world->GetJointList(); joint != nullptr; joint = joint->GetNext())
    {
        if (joint->GetType() != e_wheelJoint)
        {
            continue;
        }
        auto* wheel = static_cast<b2WheelJoint*>(joint);
        const WheelSpring* spring = wheelSpring(wheel);
        // A wheel joint without a record keeps the stiffness and damping it already has.
        if (spring == nullptr)
        {
            continue;
        }
        const SpringCoefficients k = springCoefficients(wheel, *spring);
        wheel->SetStiffness(k.stiffness);
        wheel->SetDamping(k.damping);
    }
}

void stepWorld(b2World* world, float dt, int velocityIterations, int positionIterations)
{
    applyWheelSprings(world);
    world->Step(dt, velocityIterations, positionIterations);
}

} // namespace physics
