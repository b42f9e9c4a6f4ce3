#include "ui/OverlayAlert.h"

#include <cctype>
#include <string>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/AlertInput.h"
#include "ui/Overlay.h"
#include "ui/Panels.h"
#include "xt/gles2/Texture.h"

AlertLayout alertLayout(float height, float uiScale)
{
    AlertLayout l{height * 0.4f * uiScale, 1.0f, 0.0f};
    if (l.base > 300.0f)
    {
        l.scale = 300.0f / l.base;
        l.base = 300.0f;
    }
    l.panelWidth = 1.8f * l.base;
    return l;
}

void wrapAlertMessage(const char* message, float maxWidth, const std::function<float(const char*)>& width,
                      const std::function<void(int32_t, const char*)>& line)
{
    std::string current;
    std::string candidate;
    int32_t i = 0;
    const char* p = message ? message : "";
    while (*p)
    {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p == start)
            break;
        candidate = current;
        if (!current.empty())
            candidate += ' ';
        candidate.append(start, p);
        if (width(candidate.c_str()) > maxWidth)
        {
            line(i++, current.c_str());
            current.assign(start, p);
        }
        else
        {
            current.swap(candidate);
        }
    }
    if (!current.empty())
        line(i, current.c_str());
}

void drawOverlayAlert(GameData& g, EngineContext& ctx)
{
    if (!g.ui_alert_on || !ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    const OverlayMetrics& m = overlayMetrics();
    const float W = m.width;
    const float H = m.height;
    const float S = m.uiScale;
    const float LH = m.lineHeight;
    const AlertLayout l = alertLayout(H, S);
    const float b = l.base;
    const float k = l.scale;
    const float p = l.panelWidth;

    drawSpriteQuadDefault(ctx, ctx.uiSprites[sprites::slot("black.png")], 0, H, W, H, 1, 1, 1, 0.87f, 99.9f);
    const TextureEntry* panel = ctx.uiSprites[sprites::slot("Level-Editor-Pause-Background.png")];
    if (panel)
        drawPanel9(ctx, (W - p) / 2.0f, (b + H) / 2.0f, panel, g.iRetina, p, b, float(panel->width) * 0.3f,
                   100.0f, 1, 1, 1, 1);

    rc.setTextScale(k * LH * 1.1f * S);
    rc.setTextColor(0.04f, 0.04f, 0.04f, 1.0f);
    // A title may hold line breaks ("Downloading Level\nPlease Wait..."): one line each, downward.
    const float titleStep = k * LH * 1.1f * S;
    size_t start = 0;
    for (int32_t line = 0; start <= g.ui_alert_title.size(); ++line)
    {
        size_t end = g.ui_alert_title.find('\n', start);
        if (end == std::string::npos)
            end = g.ui_alert_title.size();
        const std::string text = g.ui_alert_title.substr(start, end - start);
        rc.drawLiteralText(text.c_str(), W * 0.5f - rc.literalTextWidth(text.c_str()) * 0.5f,
                           b * 0.43f + H * 0.5f - float(line) * titleStep);
        start = end + 1;
    }

    rc.setTextScale(k * LH * 0.9f * S);
    wrapAlertMessage(
        g.ui_alert_message.c_str(), 0.8f * p, [&rc](const char* text) { return rc.literalTextWidth(text); },
        [&](int32_t i, const char* text)
        {
            const float y = b * 0.02f + b * float(2 - i) * 0.11f + H * 0.5f;
            rc.drawLiteralText(text, W * 0.5f - rc.literalTextWidth(text) * 0.5f, y);
        });

    rc.setTextScale(k * S * LH);
    const AlertButtons buttons = alertButtons(g, W, H, S);
    const std::string* titles[2] = {&g.ui_alert_ok_button_title, &g.ui_alert_cancel_button_title};
    for (int32_t i = 0; i < buttons.count; ++i)
    {
        const ScreenRect& r = buttons.buttons[i];
        const bool pressed = isTouchInButton(g.flip_screen, m.touchX, m.touchY, r.x, r.y, r.w, r.h);
        // A lone button is the OK button, whichever title the alert gave it.
        const std::string& title = titles[i]->empty() ? *titles[1 - i] : *titles[i];
        drawButton(ctx, title.c_str(), r.x, r.y, 0, 0, 0, pressed, r.w, r.h, S, 0, 255, 0);
    }
}
