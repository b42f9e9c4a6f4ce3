#pragma once
// Where the in-game alert box stands, as plain data: the panel's size, the
// message wrapped to it and the buttons at its bottom. The box's drawing
// (OverlayAlert.h) and its input (AlertInput.h) place it the same way, so
// what is drawn is what a click answers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/ScreenRect.h"

class GameData;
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

// A title may hold line breaks ("Downloading Level\nPlease Wait..."): one line each.
std::vector<std::string> alertTitleLines(const std::string& title);

// Where the alert box draws its buttons.
struct AlertButtons
{
    ScreenRect buttons[2] = {};
    int32_t count = 0; // button i answers the alert's button i
};
// grow: how much taller than the plain panel a long message made it
// (AlertBox); the buttons stay at its bottom.
AlertButtons alertButtons(const GameData& g, float W, float H, float S, float grow = 0.0f);
