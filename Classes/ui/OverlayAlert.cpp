/*
 * Draws the modal alert over whatever the screen has drawn: a dark sheet, the panel, the title,
 * the wrapped message and up to two buttons. The box is measured afresh on each draw from the
 * alert's texts and the screen metrics, and its growth is handed on to the button layout, so
 * panel, text and buttons stay in step.
 */
#include "ui/OverlayAlert.h"

#include <string>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/AlertLayout.h"
#include "ui/Overlay.h"
#include "ui/Panels.h"
#include "xt/gles2/Texture.h"

void drawOverlayAlert(GameData& g, EngineContext& ctx)
{
    if (!g.ui_alert_on || !ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    // Nothing a screen drew or left set (a 3D model's depth, the HUD's
    // outline font, a culling effect) reaches the box.
    beginOverEveryScreen(rc);
    const OverlayMetrics& m = overlayMetrics();
    const float W = m.width;
    const float H = m.height;
    const float S = m.uiScale;
    const AlertBox box = alertBox(g.ui_alert_title, g.ui_alert_message, W, H, S, renderTextMeasure(rc));
    const float b = box.layout.base;
    const float k = box.layout.scale;
    // Everything keeps its place below the panel's top edge; the buttons
    // move down with its bottom.
    const float top = (box.height + H) / 2.0f;

    // Darkens the whole screen at 87 percent, so it has to come before the panel.
    drawSpriteQuadDefault(ctx, ctx.uiSprites[sprites::slot("black.png")], 0, H, W, H, 1, 1, 1, 0.87f, 99.9f);
    const TextureEntry* panel = ctx.uiSprites[sprites::slot("Level-Editor-Pause-Background.png")];
    if (panel)
        drawPanel9(ctx, (W - box.width) / 2.0f, top, panel, g.iRetina, box.width, box.height,
                   float(panel->width) * 0.3f, 100.0f, 1, 1, 1, 1);

    // The size must be set before each line is measured, or the centring would use another size's
    // width.
    rc.setTextScale(box.titleSize);
    rc.setTextColor(0.04f, 0.04f, 0.04f, 1.0f);
    const float titleStep = k * m.lineHeight * 1.1f * S;
    int32_t row = 0;
    for (const std::string& text : alertTitleLines(g.ui_alert_title))
    {
        rc.drawLiteralText(text.c_str(), W * 0.5f - rc.literalTextWidth(text.c_str()) * 0.5f,
                           top - 0.07f * b - float(row) * titleStep);
        ++row;
    }

    rc.setTextScale(box.textSize);
    for (size_t i = 0; i < box.lines.size(); ++i)
    {
        // Offsets use the plain panel's height b, not the grown one: at b = 300 the title starts
        // 21 pixels below the top edge and the message 78, however long it is.
        const char* text = box.lines[i].c_str();
        rc.drawLiteralText(text, W * 0.5f - rc.literalTextWidth(text) * 0.5f,
                           top - 0.26f * b - float(i) * box.lineStep);
    }

    rc.setTextScale(k * S * m.lineHeight);
    const AlertButtons buttons = alertButtons(g, W, H, S, box.grow);
    // Same order as the button rectangles: 0 is OK, 1 is cancel.
    const std::string* titles[2] = {&g.ui_alert_ok_button_title, &g.ui_alert_cancel_button_title};
    for (int32_t i = 0; i < buttons.count; ++i)
    {
        const ScreenRect& r = buttons.buttons[i];
        // Tests the rectangle that is drawn, so the pressed look follows the button when a long
        // message moves it down.
        const bool pressed = isTouchInButton(g.flip_screen, m.touchX, m.touchY, r.x, r.y, r.w, r.h);
        // A lone button is the OK button, whichever title the alert gave it.
        const std::string& title = titles[i]->empty() ? *titles[1 - i] : *titles[i];
        drawButton(ctx, title.c_str(), r.x, r.y, 0, 0, 0, pressed, r.w, r.h, S, 0, 255, 0);
    }
}
