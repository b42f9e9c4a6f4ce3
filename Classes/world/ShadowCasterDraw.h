#pragma once
// Queuing a shadow caster's volume for the scene pass, which counts it into
// the stencil buffer with the state it sets around the queue.

#include <cstdint>

#include "render/PixelRect.h"

class RenderContext;
struct ShadowCaster;
struct TextureEntry;

// Queues the volume of the last extrusion with the DepthlessOpaque effect:
// nothing for a caster that was never loaded or extruded, or whose last
// extrusion found no silhouette. red: the "red01.png" sprite; modelView:
// 16 floats, view x model.
void drawShadowCaster(const ShadowCaster& caster, RenderContext& render, const TextureEntry* red,
                      const float* modelView);

// The window pixels that the caster's last volume can cover when drawn with
// modelView under projection on the viewport (x, y, width, height): the
// bounds of its triangles cut at the near plane, as the rasteriser cuts
// them, grown by a pixel. Empty for a caster drawShadowCaster would skip.
PixelRect shadowVolumeRect(const ShadowCaster& caster, const float* modelView, const float* projection,
                           const int32_t viewport[4]);
