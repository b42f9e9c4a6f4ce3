// The palette's entries as 3D models in the overlay: each kind's own model,
// turning a degree a frame and tilted toward the player, with a light
// silhouette a tenth larger behind it and, for limited kinds, a badge of how
// many more may be placed.
#include <cstdio>
#include <cstring>

#include "assets/SpriteSlots.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/Overlay.h"
#include "ui/TextFit.h"
#include "ui/editor/EditorKinds.h"
#include "ui/editor/EditorScreen.h"
#include "world/PropCatalogue.h"
#include "world/draw/DrawMath.h"
#include "world/draw/ModelNodes.h"
#include "xt/gles2/Texture.h"
#include "xt/resources/ResourceManager.h"

namespace editor
{
namespace
{

using draw::Mat4;

Mat4 uniformScale(float s)
{
    Mat4 m = Mat4::identity();
    m.m[0] = m.m[5] = m.m[10] = s;
    return m;
}

// The dynamic props keep a reddish tint in the palette as in the level.
float tintOf(int32_t type)
{
    switch (type)
    {
    case 20:
    case 21:
    case 22:
    case 53:
    case 54:
    case 55:
        return 150.0f / 255.0f;
    default:
        return 1.0f;
    }
}

const TextureEntry* byName(const EngineContext& ctx, const xt::String& name)
{
    if (!ctx.resources || name.c_str()[0] == '\0')
        return nullptr;
    return ctx.resources->findTexture(name.c_str());
}

const TextureEntry* first(const xt::Array<TextureEntry*>& table)
{
    return table.count > 0 ? table[0] : nullptr;
}

struct Entry
{
    const GameData& g;
    EngineContext& ctx;
    RenderContext& rc;
    const PaletteItem& item;
    const myElement& tpl;
    float S;
    int32_t frame;

    void drawMesh(const RenderModel& model, int32_t n)
    {
        const xt::String& name = model.nodeNames[n];
        xt::StaticGeometry* geometry = model.geometries[n];
        if (!geometry || draw::nameHas(name, "lee_"))
            return;
        const int32_t k = item.type;
        const bool glow = k == kGlowing && draw::nameHas(name, "Glow");
        const bool jetFlame = k == kJetpack && std::strcmp(name.c_str(), "le_jetpack_01-submesh1") == 0;
        const bool signFace = k == kSign && std::strcmp(name.c_str(), "le_sign_wood") != 0;

        // Every kind fills its entry by its bounding sphere; the checkpoint
        // gates, whose nodes carry their own placement, take a fifth of that
        // and stand a little lower, so the gate sits in its band.
        float scale = tpl.bs_radius != 0.0f ? 30.0f / tpl.bs_radius * S : 0.0f;
        float y = item.y;
        if (isCheckpoint(k))
        {
            scale *= 0.2f;
            y -= 25.0f * S;
        }
        // Read from right to left: node (checkpoints), the glow's own turns,
        // scale, spin, tilt, place.
        Mat4 inner = isCheckpoint(k) ? draw::frameMatrix(model, n, 0) : Mat4::identity();
        if (glow)
            inner = draw::multiply(
                draw::multiply(draw::rotation(0, 90.0f), draw::rotation(1, 5.0f * float(frame))), inner);
        const Mat4 turned =
            draw::multiply(draw::multiply(draw::rotation(0, 20.0f), draw::rotation(1, float(frame))),
                           draw::multiply(uniformScale(scale), inner));
        const Mat4 m = draw::multiply(draw::translation(item.x, y, 30.0f), turned);

        const bool blended = item.alpha < 1.0f || glow || jetFlame || signFace;
        const int32_t effect = blended ? EffectAlphaTestAndBlendColorize : EffectOpaque;
        const TextureEntry* texture = nullptr;
        if (!tpl.can_change_texture)
            texture = byName(ctx, model.textureNames[n]);
        else if (k != kSign)
            texture = first(ctx.materialSprites);
        else
            texture = signFace ? first(ctx.signSprites) : byName(ctx, model.textureNames[n]);

        const float c = tintOf(k);
        rc.setEffect(effect);
        if (texture)
        {
            rc.setColor(1, c, c, 1);
            if (item.alpha >= 1.0f)
                rc.drawGeometry(geometry, texture, m.m);
            else
                rc.drawGeometryAlpha(geometry, texture, m.m, item.alpha);
        }
        if (k == kSign || glow || jetFlame)
            return;
        const float depth = g.iPad && g.iRetina ? -10.0f : 10.0f;
        const Mat4 outline =
            draw::multiply(draw::translation(item.x, y, depth), draw::multiply(turned, uniformScale(1.1f)));
        rc.setColor(1, c, c, 1);
        const TextureEntry* white = ctx.uiSprites[sprites::slot("white01.png")];
        if (item.alpha >= 1.0f)
            rc.drawGeometry(geometry, white, outline.m);
        else
            rc.drawGeometryAlpha(geometry, white, outline.m, item.alpha);
    }

    void drawBadge(float alpha, float lineHeight)
    {
        const int32_t slot = sprites::slot("Menu-Item-NotificationBubble.tga");
        const TextureEntry* bubble = ctx.uiSprites[slot];
        const float bw = bubble ? float(bubble->width) * S : 0.0f;
        const float bh = bubble ? float(bubble->height) * S : 0.0f;
        rc.setEffect(EffectAlphaTestAndBlendColorize);
        const Mat4 at = draw::translation(item.x, item.y, 70.0f);
        drawSpriteQuad(ctx, bubble, at.m, 0.3f * bw, 0.8f * bh, bw, bh, 1, 1, 1, alpha, 0);
        OverlayMetrics& m = overlayMetrics();
        char text[16];
        std::snprintf(text, sizeof text, "%d", item.left);
        m.textBuffer.assign(text);
        // The count's line starts 0.65 bh above the entry's origin; a count
        // too wide for the bubble is drawn smaller about the same middle.
        const float size = lineHeight * 0.7f;
        rc.setTextScale(size);
        rc.setTextScale(badgeCountSize(size, rc.literalTextWidth(m.textBuffer.c_str()), bw));
        rc.setTextColor(1, 1, 1, alpha);
        const float width = rc.literalTextWidth(m.textBuffer.c_str());
        const float top = item.y + 0.65f * bh;
        const float middle = top - 0.5f * (kGlyphTop + kGlyphBaseline) * size;
        rc.drawLiteralText(m.textBuffer.c_str(), item.x + 0.75f * bw - width / 2,
                           anchorForGlyphCentre(middle, rc.textScale()));
    }
};

} // namespace

void drawPalette(const GameData& g, EngineContext& ctx, const HudPlan& plan, float S, float lineHeight)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    const int32_t frame = g.ianimator ? g.ianimator->getFrame() : 0;
    for (const PaletteItem& item : plan.palette)
    {
        if (item.type < 0 || item.type >= EngineContext::kElementTypeCount)
            continue;
        const le_object e = getVisibleLeObject(g, item.entry);
        Entry entry{g, ctx, rc, item, e.element, S, frame};
        if (const RenderModel* model = ctx.objectModels[item.type])
            for (int32_t n = model->nodeCount(); n-- > 0;)
                entry.drawMesh(*model, n);
        if (item.badge)
            entry.drawBadge(plan.alpha, lineHeight);
    }
    rc.setColor(1, 1, 1, 1);
}

} // namespace editor
