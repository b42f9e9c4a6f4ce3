#pragma once
// The drawing primitives every menu shares: a nine-slice panel, a three-slice
// bar and a labelled button on the bar. Each is anchored at the top-left
// corner of what it draws (overlay pixels, y up) and extends right and down.
// They draw into the engine's render layer at once and keep no state.

#include <cstdint>

struct EngineContext;
struct TextureEntry;

// Nine quads: the corners are `corner` pixels on screen, half that without
// fullCorners, and always sample `corner` texels of the sprite's corners.
void drawPanel9(EngineContext& ctx, float x, float y, const TextureEntry* texture, bool fullCorners,
                float width, float height, float corner, float z, float r, float g, float b, float a);

// Three quads: caps height / 2 wide taking a third of the sprite each, the
// middle third stretched; turned by angle (radians, counter-clockwise) about
// the top-left corner.
void drawBar3(EngineContext& ctx, float x, float y, const TextureEntry* texture, float width, float height,
              float r, float g, float b, float a, float angle);

// The button sprite's slot in EngineContext::uiSprites for a style.
int32_t buttonSpriteSlot(int32_t style, bool pressed);

// A bar with its label centred in the outline font, drawn over everything
// queued before it. (x, y) is the corner relative to the pivot before the
// turn, and the whole button turns about the pivot. Style 0 is thick, 1 thin,
// any other the normal thick look. The label is a format without arguments:
// "%%" shows one percent sign; one too long for the bar is drawn smaller
// until it fits between the bar's round ends. Alpha 0 to 255.
void drawButton(EngineContext& ctx, const char* label, float x, float y, float pivotX, float pivotY,
                int32_t style, bool pressed, float width, float height, float textScale, float angle,
                float alpha, float labelDepth);
