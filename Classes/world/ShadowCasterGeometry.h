#pragma once
// A shadow caster's volume on the GPU: made by the first extrusion that finds
// a silhouette, updated by later ones, and freed here when the record lets
// its handle go. Needs a GL context.

struct ShadowCaster;

#include <cmath>

// buildVolume, then the volume onto the GPU (created by the first extrusion
// with triangles, updated by later ones). A matrix that cannot be inverted
// leaves the volume and its geometry as they were. reach: as buildVolume
// takes it, world units along the light.
void extrudeShadowCaster(ShadowCaster& caster, const float* model, const float* lightDirection,
                         float reach = INFINITY);
