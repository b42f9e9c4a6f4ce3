#pragma once
// Template elements made from model files: the prop catalogue's entries and
// the start and finish markers. Besides mesh, material and bounds, a model's
// outline guide ("lee_" or "edge" nodes: flat strips whose open border is the
// prop's collision shape) becomes the element's outline in metres, chained
// into one loop, and fixes the element's depth.
//
// The scenes read here stay loaded for the whole run: a template's mesh, and
// every copy of it, points into its scene.

#include <cstdint>

#include "state/Elements.h"

struct EngineContext;
struct PodScene;

// loadPodToElement(engine, path, nullptr, true).
myElement* loadPodToElement(const EngineContext& engine, const char* path);
// A new element (owned by the caller) from the model at the bundle path
// (relative to EngineContext::resourcePath). prefix: only mesh nodes whose
// names begin with it are taken (none: every node). A file that cannot be
// read gives an element with the defaults of a new one.
myElement* loadPodToElement(const EngineContext& engine, const char* path, const char* prefix,
                            bool buildOutline);
// The same from a scene already read. The outline guide's triangle indices
// are welded in place, and the element's mesh points into the scene.
myElement* elementFromPodScene(PodScene& scene, const char* prefix, bool buildOutline);

// Centre and radius of the box around count packed xyz positions: the half
// diagonal. One position: that point, radius 0; none: the origin, radius 0.
void computeBoundingBox(const float* positions, int32_t count, Vec3f& centre, float& radius);
