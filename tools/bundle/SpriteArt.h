// Simple original sprite art for the bundle's atlases: flat fills, gradients,
// panels with a border, soft blobs, rings, patterns and captions, drawn
// into RGBA sprites of the size a screen lays out.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/bundle/AtlasPacker.h"

namespace bundle
{

struct Rgba
{
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A sprite of one colour.
SpriteImage solidSprite(const std::string& name, int width, int height, Rgba colour);

// Blends colour over one pixel at the given coverage (0-1); pixels outside
// the sprite are left alone.
void blendPixel(SpriteImage& s, int x, int y, Rgba colour, float coverage = 1.0f);
// Blends colour over every pixel of the rectangle (clipped to the sprite).
void fillRect(SpriteImage& s, int x, int y, int w, int h, Rgba colour);
// Blends colour over a simple polygon (pixel corners, either winding), its
// edges smoothed by four samples a pixel.
void fillPolygon(SpriteImage& s, const std::vector<std::pair<float, float>>& points, Rgba colour);
// Top to bottom from one colour to the other.
void verticalGradient(SpriteImage& s, Rgba top, Rgba bottom);
// A panel: rounded corners (transparent outside), a border and a lighter top.
void panel(SpriteImage& s, Rgba fill, Rgba border, int radius);
// Centred words in upper case in the house bold face, sized to fit the box,
// over a soft shadow (see SpriteText.h for more control).
void label(SpriteImage& s, const std::string& text, Rgba colour, int x, int y, int w, int h);
// A disc of the colour whose alpha falls off from the centre.
void softBlob(SpriteImage& s, Rgba colour);
// A ring around the centre, width in pixels.
void ring(SpriteImage& s, Rgba colour, float radius, float width);
// Stripes or noise over the whole sprite, darkening by up to depth (0-255).
void stripes(SpriteImage& s, int period, int depth);
void noise(SpriteImage& s, std::uint32_t seed, int depth);
// Scattered small white dots, brighter and more of them near the top.
void stars(SpriteImage& s, std::uint32_t seed);

// Half the size in each direction (at least one pixel), averaging 2 x 2 blocks.
SpriteImage halfSize(const SpriteImage& s);

// A colour of its own for a name, stable from build to build.
Rgba nameColour(const std::string& name);
Rgba darker(Rgba c, int percent);

// Palette sprites are kPaletteCells x kPaletteCells flat cells of
// kPaletteCellPixels each; models put their texture coordinates at the
// centre of a cell. Row r holds hue r / 16 around the colour wheel, from
// light (column 0) to dark (column 15); row 15 is greys from white to black.
constexpr int kPaletteCells = 16;
constexpr int kPaletteCellPixels = 16;
Rgba paletteColour(int column, int row);
SpriteImage paletteSprite(const std::string& name);
// Unit texture coordinates of a cell's centre (v = 0 at the top).
inline float paletteU(int column)
{
    return (float(column) + 0.5f) / float(kPaletteCells);
}
inline float paletteV(int row)
{
    return (float(row) + 0.5f) / float(kPaletteCells);
}

} // namespace bundle
