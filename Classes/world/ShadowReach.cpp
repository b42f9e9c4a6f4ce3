#include "world/ShadowReach.h"

#include "physics/Box2dAdapter.h"
#include "state/ShadowCaster.h"

#include <algorithm>
#include <cmath>

namespace
{

// The physics world lies turned against the picture: render (x, y) is
// 100 x (-y, x) in metres.
b2Vec2 toPhysics(float x, float y)
{
    return {y / 100.0f, -x / 100.0f};
}

constexpr int kRays = 5;

} // namespace

float shadowReach(const b2World* world, const ShadowCaster& caster, const float* model,
                  const float* lightDirection)
{
    if (!world || !caster.loaded || caster.positions.count == 0)
        return INFINITY;
    const float planar = std::hypot(lightDirection[0], lightDirection[1]);
    const float length = std::sqrt(planar * planar + lightDirection[2] * lightDirection[2]);
    if (!(planar > 1e-4f * length))
        return INFINITY;
    // u along the light in the picture plane, across it the perpendicular.
    const float ux = lightDirection[0] / planar;
    const float uy = lightDirection[1] / planar;
    float along = INFINITY;
    float acrossLo = INFINITY;
    float acrossHi = -INFINITY;
    for (uint32_t i = 0; i < caster.positions.count; ++i)
    {
        const Vec3f p = caster.positions.data[i];
        const float x = model[0] * p.x + model[4] * p.y + model[8] * p.z + model[12];
        const float y = model[1] * p.x + model[5] * p.y + model[9] * p.z + model[13];
        along = std::min(along, x * ux + y * uy);
        const float across = -x * uy + y * ux;
        acrossLo = std::min(acrossLo, across);
        acrossHi = std::max(acrossHi, across);
    }
    if (!std::isfinite(along) || !std::isfinite(acrossLo) || !std::isfinite(acrossHi))
        return INFINITY;
    float furthest = 0.0f;
    for (int r = 0; r < kRays; ++r)
    {
        const float across = acrossLo + (acrossHi - acrossLo) * float(r) / float(kRays - 1);
        const float sx = along * ux - across * uy;
        const float sy = along * uy + across * ux;
        const float hit = physics::firstStaticHit(
            world, toPhysics(sx, sy), toPhysics(sx + kShadowReachRange * ux, sy + kShadowReachRange * uy));
        if (hit < 0.0f)
            return INFINITY;
        furthest = std::max(furthest, hit * kShadowReachRange);
    }
    // A planar distance d along u is d x length / planar along the light.
    return (furthest + kShadowReachMargin) * length / planar;
}
