// Words on sprites in the game's own typeface (DejaVu Sans, as the fonts):
// anti-aliased lines, centred and sized to the box they are given, with an
// optional rim or soft shadow where they sit over a busy face.
#pragma once

#include <string>

#include "tools/bundle/AtlasPacker.h"
#include "tools/bundle/SpriteArt.h"

namespace bundle
{

enum class TextWeight
{
    Book,
    Bold,
    CondensedBold, // narrower letters for long words in short boxes
};

enum class TextAlign
{
    Centre,
    Left,
};

struct TextStyle
{
    Rgba colour{255, 255, 255, 255};
    TextWeight weight = TextWeight::Bold;
    float outline = 0.0f; // pixels of rim around every glyph (0: none)
    Rgba outlineColour{20, 20, 30, 220};
    float shadow = 0.0f; // pixels the soft shadow falls below and right (0: none)
    Rgba shadowColour{0, 0, 0, 150};
    float maxLineHeight = 0.0f;          // pixels; 0 lets the box decide
    TextAlign align = TextAlign::Centre; // of the lines, and of the block in the box
};

// Where text lands in a box: the line height (from one baseline to the next)
// and the ink's rectangle, in sprite pixels. lineHeight is 0 when the text
// cannot fit at any readable size.
struct TextLayout
{
    float lineHeight = 0.0f;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// The smallest line height drawn; below it words stop reading at all.
constexpr float kMinLineHeight = 7.0f;

// Lays '\n'-separated UTF-8 lines out in x, y, w, h (centred, or from the
// left edge, and centred top to bottom) at the largest
// size whose ink (rim and shadow included) stays inside the box.
TextLayout layoutText(const std::string& text, const TextStyle& style, float x, float y, float w, float h);

// Draws the text as layoutText places it; text that cannot fit is drawn at
// the smallest size, centred, and clipped by the sprite.
void drawText(SpriteImage& s, const std::string& text, const TextStyle& style, int x, int y, int w, int h);

} // namespace bundle
