/*
 * Draws a shadow caster's geometry and works out which window pixels its shadow volume can cover.
 * For the rectangle, each volume triangle goes to clip space, is cut at the near plane and widens
 * a running minimum and maximum, which are then mapped to the viewport. Doubtful input gives the
 * whole viewport, so the result errs on the large side.
 */
#include "world/ShadowCasterDraw.h"

#include <algorithm>
#include <cmath>

#include "render/RenderContext.h"
#include "state/ShadowCaster.h"

void drawShadowCaster(const ShadowCaster& caster, RenderContext& render, const TextureEntry* red,
                      const float* modelView)
{
    if (!caster.drawable())
        return;
    render.setEffect(EffectDepthlessOpaque);
    render.drawGeometry(caster.geometry.get(), red, modelView);
}

namespace
{

struct Clip
{
    float x, y, z, w;
};

// The matrix is column by column, with the translation in m[12] to m[14].
Clip transform(const float* m, const Vec3f& v)
{
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14], m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15]};
}

// Distance to the near plane, z = -w in clip space; the visible side is positive.
float nearSide(const Clip& c)
{
    return c.z + c.w;
}

// Blends all four components before the division by w, where a straight edge can still be cut
// linearly.
Clip between(const Clip& a, const Clip& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

} // namespace

PixelRect shadowVolumeRect(const ShadowCaster& caster, const float* modelView, const float* projection,
                           const int32_t viewport[4])
{
    if (!caster.drawable())
        return {};
    const PixelRect whole{viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3]};
    float mvp[16];
    // Projection times model-view, built once so that each corner needs a single transform.
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += projection[4 * k + row] * modelView[4 * col + k];
            mvp[4 * col + row] = sum;
        }
    // Starts inside out, so if no corner survives the cut, lo stays above hi and the result is
    // empty.
    float lo[2] = {INFINITY, INFINITY};
    float hi[2] = {-INFINITY, -INFINITY};
    for (uint32_t t = 0; t < caster.volumeTriangleCount; ++t)
    {
        Clip corner[3];
        for (int k = 0; k < 3; ++k)
        {
            const uint16_t index = caster.volumeIndices.data[3 * t + uint32_t(k)];
            if (index >= caster.volumeVertexCount)
                return whole;
            corner[k] = transform(mvp, caster.volumeVertices.data[index]);
        }
        // The triangle cut at the near plane: up to four corners.
        Clip kept[4];
        int count = 0;
        for (int k = 0; k < 3; ++k)
        {
            const Clip& a = corner[k];
            const Clip& b = corner[(k + 1) % 3];
            const float da = nearSide(a);
            const float db = nearSide(b);
            if (da >= 0.0f)
                kept[count++] = a;
            // The edge crosses the plane, so da and db differ in sign and the divisor is not zero.
            // With da = 1 and db = -3 the cut lies at t = 0.25.
            if ((da >= 0.0f) != (db >= 0.0f))
                kept[count++] = between(a, b, da / (da - db));
        }
        for (int k = 0; k < count; ++k)
        {
            const Clip& c = kept[k];
            // Past what a division can place (or not a number): take it all.
            if (!(c.w > 1e-6f) || !std::isfinite(c.x) || !std::isfinite(c.y))
                return whole;
            const float ndc[2] = {c.x / c.w, c.y / c.w};
            for (int axis = 0; axis < 2; ++axis)
            {
                lo[axis] = std::min(lo[axis], ndc[axis]);
                hi[axis] = std::max(hi[axis], ndc[axis]);
            }
        }
    }
    if (!(lo[0] <= hi[0]) || !(lo[1] <= hi[1]))
        return {};
    // Window pixels, a pixel wider on every side than the corners reach.
    const auto pixel = [&](float ndc, int axis) {
        // The clamp keeps far-off corners within the range of an int32_t. In a viewport 800 wide
        // starting at 0, ndc 0.5 gives 600, and ndc 2 gives 1200, which the minimum below cuts to
        // 800.
        return float(viewport[axis]) +
               (std::clamp(ndc, -2.0f, 2.0f) + 1.0f) * 0.5f * float(viewport[2 + axis]);
    };
    PixelRect r;
    r.x0 = std::max(whole.x0, int32_t(std::floor(pixel(lo[0], 0))) - 1);
    r.y0 = std::max(whole.y0, int32_t(std::floor(pixel(lo[1], 1))) - 1);
    r.x1 = std::min(whole.x1, int32_t(std::ceil(pixel(hi[0], 0))) + 1);
    r.y1 = std::min(whole.y1, int32_t(std::ceil(pixel(hi[1], 1))) + 1);
    return r;
}
