#pragma once
// The 2D layer of every frame: the layout values all screens share, the
// sprite quad they draw with and the hit rule of the on-screen buttons.
// Overlay units are pixels of the surface, origin bottom-left, y up.

#include <cstdint>

#include "state/FixedString.h"

class GameData;
class RenderContext;
struct EngineContext;
struct TextureEntry;

struct OverlayMetrics
{
    float uiScale = 0.0f; // S = H / 768
    float width = 0.0f;   // W
    float height = 0.0f;  // H
    // Scratch size shared by the screens; the fade sets it to the loading
    // picture's, the end of every pass to H x 4/3 by H.
    float scratchWidth = 0.0f;
    float scratchHeight = 0.0f;
    float polaroidScale = 0.0f; // the size unit of the level cards
    float lineHeight = 0.0f;    // LH, the base text size
    FixedString<256> textBuffer;
    uint8_t textAlpha = 255;
    // This frame's touch point for the pressed look of buttons (touch units, y up).
    double touchX = 0.0;
    double touchY = 0.0;
    float projection2D[16] = {};
};

// The one set of metrics, filled at start-up and after every resize.
OverlayMetrics& overlayMetrics();

// Fills the metrics from the surface size and restarts the frame counter.
void initOverlayMetrics(GameData& g);

// Seconds since 1 January 2001, the clock the frame-rate text samples.
double overlayClockNow();

// Queues one sprite on the engine's render layer: (x, y) its top-left corner,
// extending w right and h down, at depth z, under modelMatrix (16 floats).
void drawSpriteQuad(EngineContext& ctx, const TextureEntry* texture, const float* modelMatrix, float x,
                    float y, float w, float h, float r, float g, float b, float a, float z);
void drawSpriteQuadDefault(EngineContext& ctx, const TextureEntry* texture, float x, float y, float w,
                           float h, float r, float g, float b, float a, float z);

// What is queued next stands in front of everything drawn so far: the
// queued draws are drawn, the depth they and the scene wrote is cleared (the
// 3D models some screens draw into the overlay write it), and the overlay's
// own effect is selected again, whatever effect a screen left.
void bringNextDrawsToFront(RenderContext& rc);
// The start of what is drawn over every screen (the fade, the alert) and
// must look the same over each: in front of everything, in the plain font,
// whatever font a screen left set (the HUD leaves the outline one). Its
// text size and colour are set by each.
void beginOverEveryScreen(RenderContext& rc);

// Whether a touch point (touch units, y up) lies strictly inside a button
// whose top-left corner is (rx, ry) in overlay pixels. Touches are scaled to
// pixels by the whole-number ratios of the surface to the touch extents.
bool isTouchInButton(bool flipped, double x, double y, double rx, double ry, double w, double h);
