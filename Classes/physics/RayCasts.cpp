/*
 * Casts a segment through the world and keeps the nearest hit on a solid static fixture,
 * shortening the ray at each accepted hit.
 */
#include "physics/Box2dAdapter.h"

#include <cmath>

namespace physics
{

namespace
{

class FirstStaticHit final : public b2RayCastCallback
{
  public:
    float fraction = -1.0f;

    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float hit) override
    {
        if (fixture->IsSensor() || fixture->GetBody()->GetType() != b2_staticBody)
            return -1.0f; // passed through
        // After a hit at 0.6 the ray ends there, so the last value stored is the smallest.
        fraction = hit;
        return hit; // only nearer hits from here on
    }
};

} // namespace

float firstStaticHit(const b2World* world, const b2Vec2& from, const b2Vec2& to)
{
    if (!world || !from.IsValid() || !to.IsValid())
        return -1.0f;
    const b2Vec2 d = to - from;
    // Box2D asserts on a ray without length.
    if (!(b2Dot(d, d) > 0.0f))
        return -1.0f;
    FirstStaticHit callback;
    world->RayCast(&callback, from, to);
    return callback.fraction;
}

} // namespace physics
