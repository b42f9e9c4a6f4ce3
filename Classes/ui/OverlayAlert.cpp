#include "ui/OverlayAlert.h"

#include <algorithm>
#include <string>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/AlertInput.h"
#include "ui/Overlay.h"
#include "ui/Panels.h"
#include "ui/TextFit.h"
#include "xt/gles2/Texture.h"

namespace
{

constexpr int32_t kPlainLines = 3; // what the plain panel holds
constexpr float kWidestShare = 0.92f;
constexpr float kTallestShare = 0.94f;
// From its capitals' tops to its descenders our face takes about 0.9 of a
// text size: lines a text size and a tenth apart keep room between them.
constexpr float kLineSpacing = 1.1f;

// A title may hold line breaks ("Downloading Level\nPlease Wait..."): one line each.
std::vector<std::string> titleLines(const std::string& title)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= title.size())
    {
        size_t end = title.find('\n', start);
        if (end == std::string::npos)
            end = title.size();
        lines.push_back(title.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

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

TextMeasure renderTextMeasure(RenderContext& rc)
{
    return [&rc](const std::string& text, float size)
    {
        const float kept = rc.textScale();
        rc.setTextScale(size);
        const float width = rc.literalTextWidth(text.c_str());
        rc.setTextScale(kept);
        return width;
    };
}

AlertBox alertBox(const std::string& title, const std::string& message, float W, float H, float S,
                  const TextMeasure& width)
{
    AlertBox box;
    box.layout = alertLayout(H, S);
    const float b = box.layout.base;
    const float LH = 0.06f * H;
    const float plainSize = box.layout.scale * LH * 0.9f * S;
    const float widest = std::max(box.layout.panelWidth, kWidestShare * W);
    const float tallest = std::max(b, kTallestShare * H);

    auto wrapAt = [&](float panelWidth, float size) {
        return wrapText(message, 0.8f * panelWidth,
                        [&](const std::string& text) { return width(text, size); });
    };
    box.width = box.layout.panelWidth;
    box.textSize = plainSize;
    box.lines = wrapAt(box.width, box.textSize);
    // Wider first, a quarter of the way to the widest at a time.
    for (int32_t step = 1; step <= 4 && int32_t(box.lines.size()) > kPlainLines; ++step)
    {
        box.width = box.layout.panelWidth + (widest - box.layout.panelWidth) * float(step) / 4.0f;
        box.lines = wrapAt(box.width, box.textSize);
    }
    // Then taller, with smaller text once the screen's height is reached.
    // The first line keeps its place and the plain panel holds three.
    auto growFor = [&](size_t lines, float step)
    {
        const float plainStep = 0.11f * b;
        return std::max(0.0f, float(int32_t(lines) - 1) * step - float(kPlainLines - 1) * plainStep);
    };
    float factor = 1.0f;
    while (b + growFor(box.lines.size(), kLineSpacing * plainSize * factor) > tallest && factor > 0.5f)
    {
        factor *= 0.85f;
        box.textSize = plainSize * factor;
        box.lines = wrapAt(box.width, box.textSize);
    }
    box.lineStep = kLineSpacing * box.textSize;
    box.grow = std::min(growFor(box.lines.size(), box.lineStep), tallest - b);
    box.height = b + box.grow;

    const float plainTitle = box.layout.scale * LH * 1.1f * S;
    box.titleSize = plainTitle;
    for (const std::string& line : titleLines(title))
        box.titleSize =
            std::min(box.titleSize, sizeToFitWidth(plainTitle, width(line, plainTitle), 0.95f * box.width));
    return box;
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
    const AlertBox box = alertBox(g.ui_alert_title, g.ui_alert_message, W, H, S, renderTextMeasure(rc));
    const float b = box.layout.base;
    const float k = box.layout.scale;
    // Everything keeps its place below the panel's top edge; the buttons
    // move down with its bottom.
    const float top = (box.height + H) / 2.0f;

    drawSpriteQuadDefault(ctx, ctx.uiSprites[sprites::slot("black.png")], 0, H, W, H, 1, 1, 1, 0.87f, 99.9f);
    const TextureEntry* panel = ctx.uiSprites[sprites::slot("Level-Editor-Pause-Background.png")];
    if (panel)
        drawPanel9(ctx, (W - box.width) / 2.0f, top, panel, g.iRetina, box.width, box.height,
                   float(panel->width) * 0.3f, 100.0f, 1, 1, 1, 1);

    rc.setTextScale(box.titleSize);
    rc.setTextColor(0.04f, 0.04f, 0.04f, 1.0f);
    const float titleStep = k * m.lineHeight * 1.1f * S;
    int32_t row = 0;
    for (const std::string& text : titleLines(g.ui_alert_title))
    {
        rc.drawLiteralText(text.c_str(), W * 0.5f - rc.literalTextWidth(text.c_str()) * 0.5f,
                           top - 0.07f * b - float(row) * titleStep);
        ++row;
    }

    rc.setTextScale(box.textSize);
    for (size_t i = 0; i < box.lines.size(); ++i)
    {
        const char* text = box.lines[i].c_str();
        rc.drawLiteralText(text, W * 0.5f - rc.literalTextWidth(text) * 0.5f,
                           top - 0.26f * b - float(i) * box.lineStep);
    }

    rc.setTextScale(k * S * m.lineHeight);
    const AlertButtons buttons = alertButtons(g, W, H, S, box.grow);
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
