#include "ui/Overlay.h"

#include <chrono>

#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/ScreenServices.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/RenderDevice.h"

namespace
{

OverlayMetrics g_metrics;

} // namespace

double overlayClockNow()
{
    using namespace std::chrono;
    constexpr double kReferenceDate = 978307200.0; // 2001-01-01 in Unix seconds
    return duration<double>(system_clock::now().time_since_epoch()).count() - kReferenceDate;
}

OverlayMetrics& overlayMetrics()
{
    return g_metrics;
}

void initOverlayMetrics(GameData& g)
{
    OverlayMetrics& m = g_metrics;
    m.width = float(g.screen_max_x);
    m.height = float(g.screen_max_y);
    m.uiScale = m.height / 768.0f;
    m.lineHeight = m.height * 0.06f;
    m.polaroidScale = g.polaroid_width / 0.69f;
    m.textBuffer.assign("");
    m.textAlpha = 255;
    m.touchX = m.touchY = 0.0;
    g.fpsc = "fps: none";
    g.time_now = overlayClockNow();
    g.last_time = g.time_now;
}

void drawSpriteQuad(EngineContext& ctx, const TextureEntry* texture, const float* modelMatrix, float x,
                    float y, float w, float h, float r, float g, float b, float a, float z)
{
    if (ctx.renderContext)
        drawSpriteQuad(*ctx.renderContext, texture, modelMatrix, x, y, w, h, r, g, b, a, z);
}

void drawSpriteQuadDefault(EngineContext& ctx, const TextureEntry* texture, float x, float y, float w,
                           float h, float r, float g, float b, float a, float z)
{
    drawSpriteQuad(ctx, texture, xt::Matrix4::identity().m, x, y, w, h, r, g, b, a, z);
}

void bringNextDrawsToFront(RenderContext& rc)
{
    rc.flush();
    // Through the device, whose mirror of the GL state must follow: a bare
    // glDepthMask left depth writes on behind its back, so every later
    // sprite wrote depth and the record plate hid its turned time.
    xt::RenderDevice::clear(0, nullptr, 1, 0, 0, 1.0f);
    rc.setEffect(EffectDepthlessAlphaBlendColorize);
}

void beginOverEveryScreen(RenderContext& rc)
{
    bringNextDrawsToFront(rc);
    rc.setFont(0);
}

bool isTouchInButton(bool flipped, double x, double y, double rx, double ry, double w, double h)
{
    // The desktop delivers touches in the landscape frame, as newer phone
    // systems do, so the buttons share the screen's one hit rule.
    return isPointInRectFlipped(flipped, x, y, rx, ry, w, h);
}
