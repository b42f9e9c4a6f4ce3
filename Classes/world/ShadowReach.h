#pragma once
// How far the light must carry a moving caster's shadow volume: to the solid
// ground under it and a little into it, so the volume can end closed there
// instead of running on through the ground and out in front of the track,
// where it only costs fragments.

class b2World;
struct ShadowCaster;

// Past the first static ground the volume ends this far (render units, along
// the light's direction in the picture plane), inside the ground.
inline constexpr float kShadowReachMargin = 100.0f;
// Ground further than this (render units, in the picture plane) below the
// caster's light-side end is not looked for.
inline constexpr float kShadowReachRange = 10000.0f;

// The reach, in render units along the unit light, for the caster's mesh
// placed by model (render space) under a light travelling along
// lightDirection: from the mesh's light-side end to kShadowReachMargin past
// the furthest ground that rays along the light, spread across the mesh's
// width, meet first. Infinite (the far volume) when any of them meets none
// within kShadowReachRange, when the world is null, when the caster has no
// mesh, or when the light has no part in the picture plane.
float shadowReach(const b2World* world, const ShadowCaster& caster, const float* model,
                  const float* lightDirection);
