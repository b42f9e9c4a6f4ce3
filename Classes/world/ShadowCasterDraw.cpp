#include "world/ShadowCasterDraw.h"

#include "render/RenderContext.h"
#include "state/ShadowCaster.h"

void drawShadowCaster(const ShadowCaster& caster, RenderContext& render, const TextureEntry* red,
                      const float* modelView)
{
    if (!caster.drawable())
        return;
    render.setEffect(EffectDepthlessOpaque);
    render.drawGeometry(caster.geometry, red, modelView);
}
