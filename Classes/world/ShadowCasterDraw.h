#pragma once
// Queuing a shadow caster's volume for the scene pass, which counts it into
// the stencil buffer with the state it sets around the queue.

class RenderContext;
struct ShadowCaster;
struct TextureEntry;

// Queues the volume of the last extrusion with the DepthlessOpaque effect:
// nothing for a caster that was never loaded or extruded, or whose last
// extrusion found no silhouette. red: the "red01.png" sprite; modelView:
// 16 floats, view x model.
void drawShadowCaster(const ShadowCaster& caster, RenderContext& render, const TextureEntry* red,
                      const float* modelView);
