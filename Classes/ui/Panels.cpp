#include "ui/Panels.h"

#include <cmath>
#include <cstring>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "ui/TextFit.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/Texture.h"

namespace
{

constexpr float kPi = 3.14159265358979323846f;
// What a button's label keeps clear of at its two ends together, in bar
// heights: the round caps.
constexpr float kLabelEndsInHeights = 0.6f;

// A sprite the primitives can map: one with a size (they divide by it).
bool usable(const TextureEntry* t)
{
    return t && t->width > 0 && t->height > 0;
}

// One cell: screen corners x0..x1, y0 (top) .. y1 (bottom), sprite
// coordinates u0..u1, v0 (top) .. v1, mapped into the page. Vertices run
// bottom-left, top-left, top-right, bottom-right.
void drawCell(RenderContext& rc, const TextureEntry& t, const float* model, const float* color, float x0,
              float x1, float y0, float y1, float u0, float u1, float v0, float v1)
{
    const float positions[12] = {x0, y1, 0, x0, y0, 0, x1, y0, 0, x1, y1, 0};
    const float us[4] = {u0, u0, u1, u1};
    const float vs[4] = {v1, v0, v0, v1};
    float uvs[16];
    for (int i = 0; i < 4; ++i)
    {
        uvs[4 * i] = us[i] * t.scaleU + t.offsetU;
        uvs[4 * i + 1] = vs[i] * t.scaleV + t.offsetV;
        uvs[4 * i + 2] = uvs[4 * i + 3] = 0.0f;
    }
    rc.drawQuads(positions, 4, nullptr, 0, color, 1, uvs, 4, t.texture, model);
}

// Rotation about z by angle (radians), then translation to (x, y, z).
xt::Matrix4 turnedAt(float angle, float x, float y, float z)
{
    const float axis[3] = {0.0f, 0.0f, 1.0f};
    xt::Matrix4 m = xt::rotationMatrix(axis, angle * 180.0f / kPi);
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

struct Point
{
    float x;
    float y;
};

// pivot + R(angle) p, R counter-clockwise.
Point aboutPivot(float pivotX, float pivotY, float angle, float px, float py)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {pivotX + px * c - py * s, pivotY + px * s + py * c};
}

// The label as the format would print it with no arguments: "%%" becomes
// "%", any other percent sign stays as it is.
void unescapePercent(const char* label, char* out, size_t size)
{
    size_t n = 0;
    for (const char* p = label; *p && n + 1 < size; ++p)
    {
        out[n++] = *p;
        if (p[0] == '%' && p[1] == '%')
            ++p;
    }
    out[n] = '\0';
}

} // namespace

int32_t buttonSpriteSlot(int32_t style, bool pressed)
{
    if (style == 1)
        return pressed ? sprites::slot("Button-Blue-Thin-Pressed.png")
                       : sprites::slot("Button-Blue-Thin.png");
    if (style == 0 && pressed)
        return sprites::slot("Button-Blue-Thick-Pressed.png");
    return sprites::slot("Button-Blue-Thick.png");
}

void drawPanel9(EngineContext& ctx, float x, float y, const TextureEntry* texture, bool fullCorners,
                float width, float height, float corner, float z, float r, float g, float b, float a)
{
    if (!ctx.renderContext || !usable(texture))
        return;
    const float c = fullCorners ? corner : corner / 2.0f;
    const float xs[4] = {0.0f, c, width - c, width};
    const float ys[4] = {0.0f, -c, -(height - c), -height};
    const float du = corner / float(texture->width);
    const float dv = corner / float(texture->height);
    const float us[4] = {0.0f, du, 1.0f - du, 1.0f};
    const float vs[4] = {0.0f, dv, 1.0f - dv, 1.0f};
    const float color[4] = {r, g, b, a};
    xt::Matrix4 model = xt::Matrix4::identity();
    model[12] = x;
    model[13] = y;
    model[14] = z;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            drawCell(*ctx.renderContext, *texture, model.m, color, xs[col], xs[col + 1], ys[row], ys[row + 1],
                     us[col], us[col + 1], vs[row], vs[row + 1]);
}

namespace
{

void drawBarAt(EngineContext& ctx, float x, float y, float z, const TextureEntry* texture, float width,
               float height, float r, float g, float b, float a, float angle)
{
    if (!ctx.renderContext || !usable(texture))
        return;
    const float xs[4] = {0.0f, height / 2.0f, width - height / 2.0f, width};
    const float tw = float(texture->width);
    const float t = (tw / 3.0f) / tw;
    const float us[4] = {0.0f, t, 1.0f - t, 1.0f};
    const float color[4] = {r, g, b, a};
    const xt::Matrix4 model = turnedAt(angle, x, y, z);
    for (int col = 0; col < 3; ++col)
        drawCell(*ctx.renderContext, *texture, model.m, color, xs[col], xs[col + 1], 0.0f, -height, us[col],
                 us[col + 1], 0.0f, 1.0f);
}

} // namespace

void drawBar3(EngineContext& ctx, float x, float y, const TextureEntry* texture, float width, float height,
              float r, float g, float b, float a, float angle)
{
    drawBarAt(ctx, x, y, 0.0f, texture, width, height, r, g, b, a, angle);
}

void drawButton(EngineContext& ctx, const char* label, float x, float y, float pivotX, float pivotY,
                int32_t style, bool pressed, float width, float height, float textScale, float angle,
                float alpha, float labelDepth)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    rc.flush();

    const int32_t sprite = buttonSpriteSlot(style, pressed);
    const Point corner = aboutPivot(pivotX, pivotY, angle, x, y);
    // The bar lies just under its label, so whatever the button is drawn over
    // (a panel, a card) never hides it.
    drawBarAt(ctx, corner.x, corner.y, labelDepth - 0.0005f, ctx.uiSprites[sprite], width, height, 1.0f, 1.0f,
              1.0f, alpha / 255.0f, angle);
    rc.flush();

    rc.setTextScale(textScale * 39.0f);
    rc.setFont(1);
    if (pressed)
        rc.setTextColor(120.0f / 255.0f, 163.0f / 255.0f, 204.0f / 255.0f, alpha / 255.0f);
    else
        rc.setTextColor(1.0f, 1.0f, 1.0f, alpha / 255.0f);
    char text[512];
    unescapePercent(label ? label : "", text, sizeof text);
    float lw = 0.0f;
    float ts = 0.0f;
    rc.measureLiteralText(&lw, &ts, text);
    // A label too long for the bar is written smaller, clear of its round ends.
    const float room = width - kLabelEndsInHeights * height;
    if (lw > room && room > 0.0f)
    {
        rc.setTextScale(sizeToFitWidth(ts, lw, room));
        rc.measureLiteralText(&lw, &ts, text);
    }
    const Point at =
        aboutPivot(pivotX, pivotY, angle, x + width / 2.0f - lw / 2.0f, y - height / 2.0f + 0.45f * ts);
    rc.drawLiteralText(text, 0.0f, 0.0f);
    const xt::Matrix4 place = turnedAt(angle, at.x, at.y, labelDepth);
    rc.flushText(place.m);
    rc.setFont(0);
}
