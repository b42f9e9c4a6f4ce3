/*
 * Runs the flat pass of a frame from start to end. It sets the orthographic projection, tints the
 * stencilled shadows and refreshes the touch point, then draws the screens, the fade, the alert
 * and the debug line in that order. The screens read the sizes and the touch point from the shared
 * overlay metrics, so these steps must come first, and the screens are flushed before the fade
 * begins.
 */
#include "ui/OverlayPass.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/AlertInput.h"
#include "ui/Overlay.h"
#include "ui/OverlayAlert.h"
#include "ui/OverlayFade.h"
#include "ui/OverlayScreens.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/RenderDevice.h"

namespace
{

// The scene pass leaves the stencil test set to pass outside the lit value,
// so this quad reaches exactly the pixels inside shadow volumes; it is cut
// to the volumes' rectangle, outside which every pixel keeps the lit value.
void darkenShadows(RenderContext& rc, EngineContext& ctx, float W, float H)
{
    PixelRect area;
    const bool cut = rc.stencilArea(&area);
    // A known but empty area leaves nothing to darken. When stencilArea returns false there is no
    // rectangle to cut to, and the quad goes over the full screen under the stencil test alone.
    if (cut && area.empty())
        return;
    drawSpriteQuadDefault(ctx, ctx.uiSprites[sprites::slot("white01.png")], 0, H, W, H, 0, 0, 0.078f, 0.47f,
                          100);
    glEnable(GL_STENCIL_TEST);
    if (cut)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    }
    // The queued quad has to reach GL while the tests are still enabled, so the flush stands
    // between enabling and disabling them.
    rc.flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
}

void drawDebugLine(GameData& g, EngineContext& ctx, RenderContext& rc, const OverlayMetrics& m)
{
    rc.setTextScale(m.lineHeight);
    rc.setTextColor(1, 1, 1, 1);
    rc.setFont(1);
    rc.drawText("%s, tr3D: %d, glDE3D: %d, tr2D: %d, glDE2D: %d, pc: %d/%d, ts: %d, %s", m.uiScale * 10.0f,
                m.uiScale * 35.0f, g.fpsc.c_str(), ctx.frameStats[0], ctx.frameStats[1], ctx.frameStats[2],
                ctx.frameStats[3], g.particle_count, g.drawn_particle_count, 0, "VBO: normal");
    rc.setFont(0);
}

} // namespace

void countOverlayFrame(GameData& g, double now)
{
    g.time_now = now;
    g.frames += 1;
    const double elapsed = g.time_now - g.last_time;
    if (elapsed > 1.0)
    {
        char text[64];
        // For example, 60 frames in 1.2 seconds give "fps: 50.00". Between samples fpsc keeps its
        // last text.
        std::snprintf(text, sizeof text, "fps: %3.2f", double(g.frames) / elapsed);
        g.fpsc = text;
        g.last_time = g.time_now;
        g.frames = 0;
    }
}

void drawOverlay(GameData& g, EngineContext& ctx)
{
    if (g.shutting_down || !ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    OverlayMetrics& m = overlayMetrics();
    const float W = m.width;
    const float H = m.height;

    const xt::Matrix4 projection = xt::orthoMatrix(0, W, 0, H, -110, 110);
    std::copy(projection.m, projection.m + 16, m.projection2D);
    xt::RenderDevice::setProjection(projection);

    if (g.shadows_on && g.game_state != GameState::MainMenu)
        darkenShadows(rc, ctx, W, H);

    // Wider than int32: the touch start's "none" marker must not overflow.
    m.touchX = double(g.menu_touch_prev_x);
    // Touches count y from the top and the overlay from the bottom: with touch_max_y 640, a touch
    // at 100 becomes 540.
    m.touchY = double(int64_t(g.touch_max_y) - int64_t(g.menu_touch_prev_y));

    const float textAlpha = float(m.textAlpha) / 255.0f;
    rc.setColor(1, 1, 1, 1);
    rc.setFont(0);
    rc.setTextScale(m.lineHeight);
    rc.setTextColor(1, 1, 1, textAlpha);
    countOverlayFrame(g, overlayClockNow());
    rc.setTextScale(m.lineHeight);
    rc.setTextColor(1, 1, 1, textAlpha);

    const OverlayScreenList screens = overlayScreens(g);
    for (int32_t i = 0; i < screens.count; ++i)
        drawOverlayScreen(screens.screens[i], g, ctx);
    rc.flush();

    drawOverlayFade(g, ctx);
    syncAlertBox(g);
    drawOverlayAlert(g, ctx);
    if (g.debug_on)
        drawDebugLine(g, ctx, rc, m);

    // The fade may have left a picture's size here, so the scratch size goes back to a 4:3 area of
    // the overlay's height: 768 high gives 1024 wide.
    m.scratchHeight = H;
    m.scratchWidth = H * 4.0f / 3.0f;
}
