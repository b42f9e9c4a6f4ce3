/*
 * Walks a model's nodes from last to first and draws their geometries with one shared matrix and
 * alpha, looking textures up by name on each call and passing null when there is no resource
 * manager.
 */
#include "ui/OverlayModel.h"

#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "world/draw/ModelNodes.h"
#include "xt/resources/ResourceManager.h"

void drawOverlayModel(EngineContext& ctx, const RenderModel* model, const float* matrix, float alpha)
{
    if (!model || !ctx.renderContext)
        return;
    for (int32_t n = model->nodeCount(); n-- > 0;)
    {
        if (draw::nameHas(model->nodeNames[n], "lee_") || !model->geometries[n])
            continue;
        const TextureEntry* texture =
            ctx.resources ? ctx.resources->findTexture(model->textureNames[n].c_str()) : nullptr;
        ctx.renderContext->drawGeometryAlpha(model->geometries[n], texture, matrix, alpha);
    }
}
