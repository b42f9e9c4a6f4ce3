/*
 * Works out the size of the alert box, its wrapped message and title, and where its buttons stand.
 * alertLayout gives the plain panel; alertBox starts from it and makes the panel wider, the text
 * smaller or the panel taller until the message fits. The resulting grow is handed to
 * alertButtons, which needs the same W, H and S to match the box. Nothing is kept between calls.
 */
#include "ui/AlertLayout.h"

#include <algorithm>

#include "render/RenderContext.h"
#include "state/GameData.h"
#include "ui/TextFit.h"

namespace
{

constexpr int32_t kPlainLines = 3; // what the plain panel holds
constexpr float kWidestShare = 0.92f;
constexpr float kTallestShare = 0.94f;
// From its capitals' tops to its descenders our face takes about 0.9 of a
// text size: lines a text size and a tenth apart keep room between them.
constexpr float kLineSpacing = 1.1f;

} // namespace

AlertLayout alertLayout(float height, float uiScale)
{
    AlertLayout l{height * 0.4f * uiScale, 1.0f, 0.0f};
    // Caps the base at 300 and keeps the ratio for text and button heights: height 1000 at uiScale
    // 1 gives base 300, scale 0.75 and panelWidth 540.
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
    // Holds rc by reference, so it must not outlive the context. The text scale is shared state
    // and is put back after measuring.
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
    // Neither limit falls below the plain panel, so widening never narrows it and tallest - b is
    // never negative.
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
        // From 540 towards 920 the steps are 635, 730, 825 and 920.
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
    // The factor is tested before it shrinks, so the fifth and last cut leaves about 0.44.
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
    for (const std::string& line : alertTitleLines(title))
        box.titleSize =
            std::min(box.titleSize, sizeToFitWidth(plainTitle, width(line, plainTitle), 0.95f * box.width));
    return box;
}

std::vector<std::string> alertTitleLines(const std::string& title)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets an empty title give one empty line, and a trailing newline a last empty one.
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

AlertButtons alertButtons(const GameData& g, float W, float H, float S, float grow)
{
    const AlertLayout l = alertLayout(H, S);
    const float p = l.panelWidth;
    const float bh = l.scale * H * 0.1f * S;
    // With H 1000, base 300 and grow 94, y is 500 - 51 - 47 = 402.
    const float y = H / 2.0f - 0.17f * l.base - grow / 2.0f;
    const float w = 0.4f * p;
    AlertButtons out;
    const bool ok = !g.ui_alert_ok_button_title.empty();
    const bool cancel = !g.ui_alert_cancel_button_title.empty();
    if (ok && cancel)
    {
        // The pair is centred with a gap of 0.05 p: for W 1000 and p 540 they span 270.5 to 486.5
        // and 513.5 to 729.5.
        out.buttons[0] = {(W - 0.85f * p) / 2.0f, y, w, bh};
        out.buttons[1] = {(0.05f * p + W) / 2.0f, y, w, bh};
        out.count = 2;
    }
    else if (ok || cancel)
    {
        // A lone button takes index 0, even when it has the cancel title.
        out.buttons[0] = {(W - 0.4f * p) / 2.0f, y, w, bh};
        out.count = 1;
    }
    return out;
}
