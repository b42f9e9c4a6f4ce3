// The render layer's draws: every call stores a record in the current queue,
// and drawQueues sends the queues to the device once per pass.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "render/Light.h"
#include "render/RenderContext.h"
#include "render/RenderContextData.h"
#include "xt/base/Log.h"
#include "xt/base/Matrix.h"
#include "xt/fx/Effect.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/ShaderProgramGLES2.h"
#include "xt/resources/ResourceManager.h"

namespace
{

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Bottom-left, bottom-right, top-right, top-left with v growing downward, the same order as the
// positions in queueSpriteQuad. The two lists must change together.
const float kUnitCorners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

// A record in the current queue with the layer's light, cube and effect.
DrawRecord* queueRecord(RenderContextData& d, const float* modelMatrix)
{
    if (!d.currentQueue)
        return nullptr; // before init nothing is queued
    // Between beginBackdrop and endBackdrop the record goes to the backdrop queue, whichever queue
    // is current.
    DrawRecord& r = (d.queuingBackdrop ? d.backdropQueue : *d.currentQueue).append();
    // The light is kept by pointer and its direction by copy, so a later change of direction does
    // not reach records already queued, while a change of intensity does.
    r.light = d.light;
    std::memcpy(r.lightDirection, d.lightDirection, sizeof r.lightDirection);
    r.lightCube = d.lightCube;
    r.effect = d.currentEffect;
    r.layer = d.drawLayer;
    std::memcpy(r.modelMatrix, modelMatrix ? modelMatrix : kIdentity, sizeof r.modelMatrix);
    return &r;
}

void setTexture(DrawRecord& r, const TextureEntry& entry)
{
    r.texture = entry.texture;
    r.texScaleOffset[0] = entry.scaleU;
    r.texScaleOffset[1] = entry.scaleV;
    r.texScaleOffset[2] = entry.offsetU;
    r.texScaleOffset[3] = entry.offsetV;
}

// Returns whether a record was drawn with front faces culled.
bool drawQueue(DrawQueue& queue, bool cullFront)
{
    bool culledFront = false;
    for (int32_t i = 0; i < queue.order.count; ++i)
    {
        // order holds indices into records, so sorting can change the drawing sequence without
        // this loop knowing about it.
        const DrawRecord& r = queue.records[int32_t(queue.order.data[i])];
        const EffectSlot* slot = r.effect;
        if (!slot || !slot->drawable())
            continue;
        // The switch to the twin has to come before the parameter table is taken: the parameter
        // indices, pass and program used below all belong to the slot chosen here.
        if (slot->vertexTexelTwin && r.geometry && r.geometry->desc().texCoordsFlat)
            slot = slot->vertexTexelTwin;
        xt::UniformTable& p = *slot->parameters;
        p.setStandardValue(xt::StdMvMatrix, xt::UniformMat4, 16, 1, r.modelMatrix);
        p.setStandardTexture(xt::StdTextureMain, xt::UniformTexture2D, 1, r.texture);
        p.setStandardValue(xt::StdTex0ScaleOffset, xt::UniformVec4, 4, 1, r.texScaleOffset);
        // The record's alpha stands in for the colour's own.
        const float color[4] = {r.color[0], r.color[1], r.color[2], r.alpha};
        p.setStandardValue(xt::StdColor, xt::UniformVec4, 4, 1, color);
        if (r.light)
        {
            // A negative index means the effect lacks that parameter, and the value is skipped.
            if (slot->lightDir >= 0)
                p.setValue(slot->lightDir, xt::UniformVec3, 3, 1, r.lightDirection);
            // Read now: the intensity may have changed since the draw was queued.
            if (slot->lightIntensity >= 0)
                p.setValue(slot->lightIntensity, xt::UniformFloat, 1, 1, &r.light->intensity);
        }
        if (slot->texRepeat >= 0)
        {
            // Quads carry atlas coordinates already; only a mesh may repeat.
            const float repeat = r.geometry && r.geometry->desc().texCoordsRepeat ? 1.0f : 0.0f;
            p.setValue(slot->texRepeat, xt::UniformFloat, 1, 1, &repeat);
        }
        if (r.lightCube)
        {
            if (slot->lightCube >= 0)
                p.setTexture(slot->lightCube, xt::UniformTextureCube, 1, r.lightCube);
            if (slot->mMatrix >= 0)
                p.setValue(slot->mMatrix, xt::UniformMat4, 16, 1, r.modelMatrix);
        }
        slot->pass->apply();
        // This must follow apply, because a pass with a rasterizer block of its own would
        // otherwise replace the front-face state.
        if (cullFront && slot->frontFaceState)
        {
            xt::RenderDevice::applyRasterizerState(*slot->frontFaceState);
            culledFront = true;
        }
        // Quad geometry is shared between records, so a record draws just its index range of it,
        // while a mesh is drawn whole.
        if (r.quadGeometry)
            xt::RenderDevice::drawRange(r.quadGeometry, int32_t(r.firstIndex), int32_t(r.indexCount),
                                        slot->program, r.modelMatrix);
        else if (r.geometry)
            xt::RenderDevice::draw(r.geometry, slot->program, r.modelMatrix);
    }
    // The queue is emptied even of records skipped above, so nothing carries over to the next
    // pass.
    queue.clear();
    return culledFront;
}

// Whether every draw of the queue gives the same picture in any order.
bool orderFree(const DrawQueue& queue)
{
    for (int32_t i = 0; i < queue.records.count; ++i)
    {
        const EffectSlot* slot = queue.records.data[i].effect;
        // Records that drawQueue would skip cannot affect the picture and are passed over. An
        // empty queue counts as order free.
        if (slot && slot->drawable() && !slot->orderFree)
            return false;
    }
    return true;
}

bool drawBackdrop(RenderContextData& d, bool cullFront)
{
    if (d.backdropQueue.empty())
        return false;
    // The projection is copied so that it can be put back: the queues drawn after the backdrop
    // rely on the device's own one.
    const xt::Matrix4 projection = xt::RenderDevice::projection();
    xt::RenderDevice::setProjection(d.backdropProjection);
    const bool culledFront = drawQueue(d.backdropQueue, cullFront);
    xt::RenderDevice::setProjection(projection);
    return culledFront;
}

void flushTextBatches(RenderContextData& d, const float* matrix)
{
    const EffectSlot& text = d.effects[kTextEffectSlot];
    for (FontSlot& font : d.fonts)
    {
        if (text.drawable())
        {
            text.pass->apply();
            font.batcher->flush(text.program, matrix);
        }
        else
        {
            // Without the Text effect the counts are zeroed by hand, or undrawn text would pile up
            // in the batch from flush to flush.
            font.batcher->rangeCount = font.batcher->triangleCount = font.batcher->vertexCount = 0;
        }
    }
    // Queued quad records hold index ranges into this geometry, so in drawQueues this comes after
    // the queues have been drawn.
    if (d.quadGeometry)
        d.quadGeometry->reset();
}

} // namespace

int32_t RenderContext::drawGeometry(xt::StaticGeometry* geometry, const TextureEntry* entry,
                                    const float* modelMatrix)
{
    return drawGeometryAlpha(geometry, entry, modelMatrix, 1.0f);
}

int32_t RenderContext::drawGeometryAlpha(xt::StaticGeometry* geometry, const TextureEntry* entry,
                                         const float* modelMatrix, float alpha)
{
    DrawRecord* r = queueRecord(*d, modelMatrix);
    if (!r)
        return 0;
    r->geometry = geometry;
    // Without an entry the null texture's whole entry is used, its scale and offset included.
    setTexture(*r, entry ? *entry : d->nullTexture);
    r->alpha = alpha;
    // Only the first three components count at draw time, since drawQueue takes the fourth from
    // the record's alpha.
    std::memcpy(r->color, d->drawColor, sizeof r->color);
    return 0;
}

int32_t RenderContext::drawSprite(const float* positions, int32_t vertexCount, const TextureEntry* entry,
                                  const float* modelMatrix, const float* color, const float* texMatrix)
{
    if (entry)
    {
        xt::Matrix4 m;
        if (texMatrix)
            std::memcpy(m.m, texMatrix, sizeof m.m);
        for (int k = 0; k < 4; ++k)
        {
            xt::Vector2 corner{kUnitCorners[k][0], kUnitCorners[k][1]};
            // The texture matrix works on the unit square, before the entry maps the corner into
            // the atlas. With a matrix giving u = 0.25 to 0.75 and an entry of scaleU 0.5 and
            // offsetU 0.25, the quad ends up with u = 0.375 to 0.625.
            if (texMatrix)
                corner = xt::transformPoint2D(m, corner);
            float* set = d->spriteUvs + 4 * k;
            set[0] = corner.x * entry->scaleU + entry->offsetU;
            set[1] = corner.y * entry->scaleV + entry->offsetV;
            set[2] = set[3] = 0.0f;
        }
    }
    // One colour is passed for the whole sprite, the layer's sprite colour when the caller gives
    // none.
    return drawQuads(positions, vertexCount, nullptr, 0, color ? color : d->spriteColor, 1, d->spriteUvs, 4,
                     entry ? entry->texture : nullptr, modelMatrix);
}

int32_t RenderContext::drawQuads(const float* positions, int32_t vertexCount, const float* normals,
                                 int32_t normalCount, const float* colors, int32_t colorCount,
                                 const float* uvs, int32_t uvCount, xt::Texture* texture,
                                 const float* modelMatrix)
{
    // The current queue is checked before any vertices are written, which also guarantees that
    // queueRecord below returns a record.
    if (!d->quadGeometry || !d->currentQueue)
        return 0;
    const QuadGeometry::Range range =
        d->quadGeometry->write(d->mode == RenderMode3D, {positions, vertexCount, normals, normalCount, colors,
                                                         colorCount, uvs, uvCount});
    // A refused write leaves no range to draw, so no record is queued and the caller gets 0 quads.
    if (range.refused)
        return 0;
    DrawRecord* r = queueRecord(*d, modelMatrix);
    r->quadGeometry = d->quadGeometry->geometry;
    r->firstIndex = uint32_t(range.firstIndex);
    r->indexCount = uint32_t(range.indexCount);
    // Sprites without a texture draw with the null texture, whatever its entry maps.
    r->texture = texture ? texture : d->nullTexture.texture;
    // The top byte of the packed first colour is its alpha: 0x80 there gives 128 / 255, about 0.5.
    // The first colour's alpha stands for the whole range.
    r->alpha = float(range.firstColor >> 24) / 255.0f;
    return range.quads;
}

void RenderContext::drawQueues(bool cullFront)
{
    // The backdrop lies behind every depth-tested draw: drawn after them it
    // only shades the pixels they left open, as long as none of them leaves
    // its colour without its depth.
    const bool backdropLast =
        !d->submissionOrder && orderFree(d->opaqueQueue) && orderFree(d->alphaTestQueue);
    if (backdropLast)
    {
        // Nearest first lets the depth test reject hidden pixels early. It is allowed only here,
        // where both queues have been found to look the same in any order.
        d->opaqueQueue.sortNearestFirst();
        d->alphaTestQueue.sortNearestFirst();
    }
    bool culledFront = backdropLast ? false : drawBackdrop(*d, cullFront);
    // The |= on bools does not short-circuit, so each queue is drawn even when an earlier one has
    // already culled front faces.
    culledFront |= drawQueue(d->opaqueQueue, cullFront);
    culledFront |= drawQueue(d->alphaTestQueue, cullFront);
    if (backdropLast)
        culledFront |= drawBackdrop(*d, cullFront);
    // Blended draws mix with the colours beneath them, so they wait until the opaque, alpha-tested
    // and backdrop draws are done.
    d->blendedQueue.sortByDepth();
    culledFront |= drawQueue(d->blendedQueue, cullFront);
    // Passes without a rasterizer block keep the state they find: give them
    // the engine's default back, not this pass's front faces.
    if (culledFront && d->defaultRasterizer)
        xt::RenderDevice::applyRasterizerState(*d->defaultRasterizer);
    // Text goes last, over the finished queues, and the rasterizer default is restored before it.
    flushTextBatches(*d, kIdentity);
    if (d->resources)
        d->resources->onFrame();
}

void RenderContext::beginBackdrop(const xt::Matrix4& projection)
{
    assert(d->backdropQueue.empty()); // one backdrop, one projection, per flush
    d->backdropProjection = projection;
    // Set until endBackdrop; draws queued meanwhile are later drawn with the projection stored
    // here.
    d->queuingBackdrop = true;
}

void RenderContext::endBackdrop()
{
    d->queuingBackdrop = false;
}

void RenderContext::setSubmissionOrder(bool on)
{
    // When on, drawQueues draws the backdrop first and leaves the opaque and alpha-tested queues
    // unsorted. The blended queue is still sorted by depth.
    d->submissionOrder = on;
}

void RenderContext::setDrawLayer(uint8_t layer)
{
    // Stamped on records queued from now on; those already queued keep their layer.
    d->drawLayer = layer;
}

void RenderContext::resetStencilArea()
{
    d->stencilArea = PixelRect{};
}

void RenderContext::growStencilArea(const PixelRect& rect)
{
    // An empty rectangle is ignored, as its coordinates would still stretch the bounds.
    if (rect.empty())
        return;
    PixelRect& a = d->stencilArea;
    // The first rectangle replaces an empty area instead of joining it, or the empty area's own
    // coordinates would count as a corner.
    if (a.empty())
    {
        a = rect;
        return;
    }
    // The area is a bounding box, not an exact union: (0,0)-(10,10) grown by (20,5)-(30,15)
    // becomes (0,0)-(30,15), gap included.
    a.x0 = std::min(a.x0, rect.x0);
    a.y0 = std::min(a.y0, rect.y0);
    a.x1 = std::max(a.x1, rect.x1);
    a.y1 = std::max(a.y1, rect.y1);
}

bool RenderContext::stencilArea(PixelRect* rect) const
{
    *rect = d->stencilArea;
    // The rectangle is written in either case; false tells the caller that submission order is on.
    return !d->submissionOrder;
}

void RenderContext::flushText(const float* matrix)
{
    flushTextBatches(*d, matrix ? matrix : kIdentity);
}

namespace
{

void queueSpriteQuad(RenderContext& render, const TextureEntry* sprite, const float* modelMatrix, float x,
                     float y, float w, float h, const float color[4], float z, const float* texMatrix)
{
    // Unlike drawSprite, which falls back to the null texture, a missing sprite draws nothing
    // here.
    if (!sprite)
        return;
    // The placement goes into the model matrix (modelMatrix x translation),
    // so the blended queue sorts the quad by its own depth.
    float m[16];
    // Works on a copy, so the caller's matrix stays as it was.
    std::memcpy(m, modelMatrix ? modelMatrix : kIdentity, sizeof m);
    // Column-major: elements 12 to 15 become the matrix times (x, y, z, 1). With a scale of 2 and
    // a translation of 10 along x, x = 3 gives 10 + 2 * 3 = 16.
    for (int i = 0; i < 4; ++i)
        m[12 + i] += m[i] * x + m[4 + i] * y + m[8 + i] * z;
    // Counter-clockwise from the bottom-left corner, as the sprite's atlas
    // corners run, so back-face culling keeps it.
    const float positions[12] = {0, -h, 0, w, -h, 0, w, 0, 0, 0, 0, 0};
    render.drawSprite(positions, 4, sprite, m, color, texMatrix);
}

} // namespace

// The point (x, y) is the quad's top-left corner in a y-up space: the quad spans x to x + w and y
// - h to y.
void drawSpriteQuad(RenderContext& render, const TextureEntry* sprite, const float* modelMatrix, float x,
                    float y, float w, float h, float r, float g, float b, float a, float z)
{
    const float color[4] = {r, g, b, a};
    queueSpriteQuad(render, sprite, modelMatrix, x, y, w, h, color, z, nullptr);
}

void drawSpriteQuadCovering(RenderContext& render, const TextureEntry* sprite, float pictureAspect, float x,
                            float y, float w, float h, float r, float g, float b, float a, float z)
{
    // The share of the picture's width (or height) the quad shows, centred.
    float keepU = 1.0f, keepV = 1.0f;
    // A size or aspect that is not positive keeps the whole picture and avoids dividing by zero.
    if (w > 0 && h > 0 && pictureAspect > 0)
    {
        const float quadAspect = w / h;
        // A quad narrower than the picture loses picture at the sides, a wider one at top and
        // bottom. A picture of aspect 2 on a square quad gives keepU = 1 / 2 and an offset of
        // 0.25, so u runs from 0.25 to 0.75.
        if (quadAspect < pictureAspect)
            keepU = quadAspect / pictureAspect;
        else if (quadAspect > pictureAspect)
            keepV = pictureAspect / quadAspect;
    }
    xt::Matrix4 crop = xt::Matrix4::identity();
    crop.m[0] = keepU;
    crop.m[5] = keepV;
    crop.m[12] = (1 - keepU) / 2;
    crop.m[13] = (1 - keepV) / 2;
    const float color[4] = {r, g, b, a};
    queueSpriteQuad(render, sprite, kIdentity, x, y, w, h, color, z, crop.m);
}
