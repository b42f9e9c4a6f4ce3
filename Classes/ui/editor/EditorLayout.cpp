/*
 * Works out the editor's screen and ring geometry from its arguments alone, keeping no state
 * between calls. A press gets the tool rectangles first, then the palette entry or the selected
 * element's ring. Sprite sizes are read anew each time, so the rectangles follow what is loaded.
 */
#include "ui/editor/EditorLayout.h"

#include <algorithm>
#include <cmath>

#include "assets/SpriteSlots.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "xt/gles2/Texture.h"

namespace editor
{

Size spriteSize(const EngineContext& ctx, int32_t slot, float scale)
{
    const TextureEntry* e = ctx.uiSprites[slot];
    return e ? Size{float(e->width) * scale, float(e->height) * scale} : Size{};
}

ToolRects pressRects(const EngineContext& ctx, float W, float H, float S)
{
    auto size = [&](int32_t slot) { return spriteSize(ctx, slot, S); };
    ToolRects r;
    const Size test = size(sprites::slot("Level-Editor-Item-TestLevel.tga"));
    // As y runs up and a rectangle extends down from it, y = H hangs a button from the top edge,
    // and y equal to its height stands it on the bottom.
    r.testRide = {0.7f * W, H, test.w, test.h};
    const Size menu = size(sprites::slot("button_pause.tga"));
    r.editorMenu = {W - menu.w, H, menu.w, menu.h};
    const Size del = size(sprites::slot("Level-Editor-Item-Delete.tga"));
    r.deleteElement = {W - 1.2f * del.w, 1.2f * del.h, 1.2f * del.w, 1.2f * del.h};
    const Size snap = size(sprites::slot("Level-Editor-Item-SnapOn.tga"));
    r.snapping = {0.1f * W, snap.h, snap.w, snap.h};
    const Size loc = size(sprites::slot("Level-Editor-Item-Locations.tga"));
    r.locations = {0.65f * W, loc.h, loc.w, loc.h};
    const Size cam = size(sprites::slot("Level-Editor-Item-Camera.tga"));
    r.cameraZoom = {0.55f * W, 1.2f * cam.h, 1.2f * cam.w, 1.2f * cam.h};
    const Size tex = size(sprites::slot("Level-Editor-Item-Texture.tga"));
    r.texture = {0.31f * W, tex.h, tex.w, tex.h};
    r.palette = {0.0f, H, 0.1f * W, H};
    return r;
}

int32_t paletteEntryAt(double yd, float dashOff, float S, int32_t count)
{
    const double band = 90.0 * double(S);
    if (band <= 0.0)
        return -1;
    // With S = 1 and no scroll, yd = 100 gives ceil(10 / 90) = 1, and yd = 50 gives ceil(-0.44), a
    // negative zero that still passes as entry 0.
    const double i = std::ceil((yd - band - double(dashOff)) / band);
    return i >= 0.0 && i < double(count) ? int32_t(i) : -1;
}

float hudAlpha(int32_t t)
{
    if (t <= 10)
        return 1.0f;
    if (t >= 15)
        return 0.0f;
    return 1.0f - float(t - 10) / 5.0f;
}

float cameraFactor(int32_t camType)
{
    return camType == 2 ? 1.6470588f : camType == 3 ? 0.5882353f : 1.0f;
}

float handleRingRadius(float bsRadius, int32_t camType)
{
    const float f = cameraFactor(camType);
    // At type 1 a bounding radius of 100 gives 1.3, raised to 2.7. The limits scale with f as
    // well.
    return std::clamp(0.013f * f * bsRadius, 2.7f * f, 3.0375f * f);
}

int32_t touchPixelRatio(const GameData& g)
{
    const int32_t ratio = g.touch_max_y > 0 ? g.screen_max_y / g.touch_max_y : 1;
    return std::max(ratio, 1);
}

} // namespace editor
