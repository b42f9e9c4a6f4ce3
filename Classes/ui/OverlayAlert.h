#pragma once
// The in-game alert box: a dark backdrop, a panel with the title, the
// message wrapped to the panel and up to two buttons.

#include <cstdint>
#include <functional>

class GameData;
struct EngineContext;

struct AlertLayout
{
    float base;       // b: the panel's height, at most 300 pixels
    float scale;      // k: how much the clamp shrank it, for the text and buttons
    float panelWidth; // p = 1.8 b
};
AlertLayout alertLayout(float height, float uiScale);

// Breaks the message into words at white space and fills lines up to
// maxWidth as measured by width(). Calls line(i, text) for each line to draw:
// a word too wide for a line of its own still gets one, after the line
// before it, which is drawn even when empty.
void wrapAlertMessage(const char* message, float maxWidth, const std::function<float(const char*)>& width,
                      const std::function<void(int32_t, const char*)>& line);

// Queues the alert while ui_alert_on is set.
void drawOverlayAlert(GameData& g, EngineContext& ctx);
