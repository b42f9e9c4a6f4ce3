#pragma once
// The in-game alert box: a dark backdrop, a panel with the title, the
// message wrapped to the panel and up to two buttons.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GameData;
struct EngineContext;
class RenderContext;

struct AlertLayout
{
    float base;       // b: the panel's height, at most 300 pixels
    float scale;      // k: how much the clamp shrank it, for the text and buttons
    float panelWidth; // p = 1.8 b
};
AlertLayout alertLayout(float height, float uiScale);

// A text's width at a text size.
using TextMeasure = std::function<float(const std::string& text, float size)>;
// The render layer's measure, its text size left as it was.
TextMeasure renderTextMeasure(RenderContext& rc);

// The box a message needs. Three lines fit the panel of alertLayout; a
// longer message first widens the panel (up to 0.92 W), then makes it taller
// (up to 0.94 H) by a line step a line, then takes a smaller text until it
// fits. The panel stays centred on the screen.
struct AlertBox
{
    AlertLayout layout;
    float width = 0.0f;     // the panel's
    float height = 0.0f;    // the panel's
    float grow = 0.0f;      // height - b: how much taller than the plain panel
    float textSize = 0.0f;  // the message's
    float lineStep = 0.0f;  // between the message's lines
    float titleSize = 0.0f; // the title's, smaller when a line of it is wider than the panel
    std::vector<std::string> lines;
};
AlertBox alertBox(const std::string& title, const std::string& message, float W, float H, float S,
                  const TextMeasure& width);

// Queues the alert while ui_alert_on is set.
void drawOverlayAlert(GameData& g, EngineContext& ctx);
