#pragma once
// Where the level editor's tools sit on the screen, for its drawing and for
// its press handler alike. Rectangles are overlay pixels: (x, y) the top-left
// corner with y measured up, extending w right and h down. Sizes are the
// sprites' sizes in points times S; a sprite whose atlas is not loaded has
// size 0 and so a rectangle nothing lies inside.

#include <cstdint>

struct EngineContext;
class GameData;

namespace editor
{

struct Rect
{
    float x = 0, y = 0, w = 0, h = 0;
};

// A sprite's size in points times scale; 0 by 0 for a missing sprite.
struct Size
{
    float w = 0, h = 0;
};
Size spriteSize(const EngineContext& ctx, int32_t slot, float scale);

// The tools as the press tests them. The zoom and delete buttons take 1.2
// times their drawn size, so a finger finds them easily.
struct ToolRects
{
    Rect testRide;
    Rect editorMenu;
    Rect deleteElement;
    Rect snapping;
    Rect locations;
    Rect cameraZoom;
    Rect texture;
    Rect palette; // the strip down the left edge
};
ToolRects pressRects(const EngineContext& ctx, float W, float H, float S);

// Which palette entry a distance from the top edge (pixels) falls on, with
// the list scrolled by dashOff; -1 above the first entry or below the last
// of count. Entry i owns 90 S i < yd - dashOff <= 90 S (i + 1).
int32_t paletteEntryAt(double yd, float dashOff, float S, int32_t count);

// The overlay's alpha from the frames an element move has lasted: the tools
// fade out between the 11th and the 15th frame, so they never hide what the
// finger is placing.
float hudAlpha(int32_t elementSelectedTimer);

// The zoom factor of an editor camera type: its distance relative to type 1.
float cameraFactor(int32_t camType);
// The radius of the selected element's handle ring in metres: inside moves,
// on it (0.7 f either side) turns.
float handleRingRadius(float bsRadius, int32_t camType);

// Whole-number ratio of pixels to touch units (1 on an ordinary display).
int32_t touchPixelRatio(const GameData& g);

} // namespace editor
