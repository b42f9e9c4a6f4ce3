/*
 * Draws simple sprite art into 8-bit RGBA images stored row by row from the top. Shapes and
 * textures mostly go through blendPixel, which clips to the sprite and lays the new colour over
 * what is there, so the order of calls is the order of layers. The gradient and the soft blob
 * overwrite every pixel instead and so belong at the bottom of a stack. The colour helpers derive
 * repeatable colours from names, palette cells or other colours.
 */
#include "tools/bundle/SpriteArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "tools/bundle/SpriteText.h"

namespace bundle
{
namespace
{

// Hue is in turns, so 1 wraps round to red. c is the spread between the strongest and weakest
// channel, x the middle channel, and m lifts all three up to v. For h = 0.25, s = 1, v = 1, hp is
// 1.5 and x is 0.5, which gives (128, 255, 0).
Rgba hsv(float h, float s, float v)
{
    const float c = v * s;
    const float hp = std::fmod(h * 6.0f, 6.0f);
    const float x = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    if (hp < 1)
        r = c, g = x;
    else if (hp < 2)
        r = x, g = c;
    else if (hp < 3)
        g = c, b = x;
    else if (hp < 4)
        g = x, b = c;
    else if (hp < 5)
        r = x, b = c;
    else
        r = c, b = x;
    const float m = v - c;
    auto byte = [](float f) { return std::uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return {byte(r + m), byte(g + m), byte(b + m), 255};
}

} // namespace

// Source-over blending with colours not premultiplied by alpha, hence the division by outA. White
// at coverage 0.5 over opaque black gives grey 128, still opaque. Pixels outside the sprite are
// ignored and coverage is clamped, so callers may overshoot both.
void blendPixel(SpriteImage& s, int x, int y, Rgba c, float coverage)
{
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return;
    std::uint8_t* p = &s.rgba[(size_t(y) * s.width + x) * 4];
    const float a = float(c.a) / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    const float da = float(p[3]) / 255.0f;
    const float outA = a + da * (1.0f - a);
    // Both layers are fully transparent here, and going on would divide by zero.
    if (outA <= 0.0f)
        return;
    const std::uint8_t src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
        p[i] = std::uint8_t(std::lround((float(src[i]) * a + float(p[i]) * da * (1.0f - a)) / outA));
    p[3] = std::uint8_t(std::lround(outA * 255.0f));
}

SpriteImage solidSprite(const std::string& name, int width, int height, Rgba colour)
{
    SpriteImage s{name, width, height, std::vector<std::uint8_t>(size_t(width) * height * 4)};
    for (size_t i = 0; i < s.rgba.size(); i += 4)
    {
        s.rgba[i] = colour.r;
        s.rgba[i + 1] = colour.g;
        s.rgba[i + 2] = colour.b;
        s.rgba[i + 3] = colour.a;
    }
    return s;
}

void fillRect(SpriteImage& s, int x, int y, int w, int h, Rgba colour)
{
    // The range is clipped before the loop, so a rectangle partly or wholly outside costs nothing
    // for its hidden pixels.
    for (int py = std::max(0, y); py < std::min(s.height, y + h); ++py)
        for (int px = std::max(0, x); px < std::min(s.width, x + w); ++px)
            blendPixel(s, px, py, colour);
}

void fillPolygon(SpriteImage& s, const std::vector<std::pair<float, float>>& points, Rgba colour)
{
    // Even-odd test: a ray to the right flips the answer at each edge it crosses, so areas covered
    // twice become holes.
    auto inside = [&points](float x, float y)
    {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            // The first condition rejects horizontal edges, which keeps yj - yi from being zero,
            // and counts a corner shared by two edges consistently.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    };
    if (points.empty())
        return;
    // Only the pixels of the polygon's bounding box can be covered.
    float left = points[0].first, right = left, top = points[0].second, bottom = top;
    for (const auto& [px, py] : points)
    {
        left = std::min(left, px), right = std::max(right, px);
        top = std::min(top, py), bottom = std::max(bottom, py);
    }
    const int x0 = std::max(0, int(std::floor(left))), x1 = std::min(s.width, int(std::ceil(right)));
    const int y0 = std::max(0, int(std::floor(top))), y1 = std::min(s.height, int(std::ceil(bottom)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            // Four sample points per pixel smooth the outline: three hits give a coverage of 0.75.
            int hits = 0;
            for (float dy : {0.25f, 0.75f})
                for (float dx : {0.25f, 0.75f})
                    hits += inside(float(x) + dx, float(y) + dy);
            if (hits > 0)
                blendPixel(s, x, y, colour, float(hits) / 4.0f);
        }
}

void verticalGradient(SpriteImage& s, Rgba top, Rgba bottom)
{
    for (int y = 0; y < s.height; ++y)
    {
        // Reaches exactly 1 on the last row; a sprite one pixel high takes the top colour.
        const float t = s.height > 1 ? float(y) / float(s.height - 1) : 0.0f;
        auto mix = [t](std::uint8_t a, std::uint8_t b) { return std::uint8_t(std::lround(a + (b - a) * t)); };
        const Rgba c{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a)};
        for (int x = 0; x < s.width; ++x)
        {
            std::uint8_t* p = &s.rgba[(size_t(y) * s.width + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
}

void panel(SpriteImage& s, Rgba fill, Rgba border, int radius)
{
    // Limiting the radius to half of each side also keeps the lower bound of the clamps below from
    // passing the upper one, which std::clamp requires.
    radius = std::min({radius, s.width / 2, s.height / 2});
    const int borderWidth = std::max(1, std::min(s.width, s.height) / 16);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            // Distance outside the rounded rectangle shrunk by the radius.
            const float cx = std::clamp(float(x) + 0.5f, float(radius), float(s.width - radius));
            const float cy = std::clamp(float(y) + 0.5f, float(radius), float(s.height - radius));
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            std::uint8_t* p = &s.rgba[(size_t(y) * s.width + x) * 4];
            // Clearing the alpha first leaves the corners transparent and makes the blend below
            // ignore whatever was drawn here before.
            p[3] = 0;
            // Distance in from the rounded outline plus half a pixel, used as coverage so that the
            // curve is smoothed.
            const float inside = float(radius) - d + 0.5f;
            if (radius > 0 && inside <= 0.0f)
                continue;
            const float edge =
                std::min({float(x), float(y), float(s.width - 1 - x), float(s.height - 1 - y)});
            // With radius 8 and a border of 2, pixel centres 0.5 and 1.5 in from a straight side
            // give 1 and 2, below 2.5, and are border; the next gives 3 and is fill. Square panels
            // count whole pixels from the nearest edge.
            const bool onBorder = radius > 0 ? inside < float(borderWidth) + 0.5f : edge < float(borderWidth);
            Rgba c = onBorder ? border : fill;
            if (!onBorder && y < s.height / 2)
                c = darker(c, -12); // a lighter top half
            blendPixel(s, x, y, c, radius > 0 ? inside : 1.0f);
        }
}

void label(SpriteImage& s, const std::string& text, Rgba colour, int x, int y, int w, int h)
{
    std::string upper = text;
    // The cast matters because toupper is undefined for negative char values.
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    TextStyle style;
    style.colour = colour;
    // The shadow grows with the box: 1 at a height of 24, and no more than 2 from 48 up.
    style.shadow = std::clamp(float(h) / 24.0f, 0.0f, 2.0f);
    drawText(s, upper, style, x, y, w, h);
}

void softBlob(SpriteImage& s, Rgba colour)
{
    const float cx = float(s.width) / 2.0f, cy = float(s.height) / 2.0f;
    const float r = std::min(cx, cy);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / r;
            std::uint8_t* p = &s.rgba[(size_t(y) * s.width + x) * 4];
            // Squared below for a soft falloff: halfway out, an opaque colour has alpha 64. The
            // colour is stored even where alpha is 0, so halfSize, which averages each channel on
            // its own, does not tint the rim.
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
            p[3] = std::uint8_t(std::lround(float(colour.a) * a * a));
        }
}

void ring(SpriteImage& s, Rgba colour, float radius, float width)
{
    const float cx = float(s.width) / 2.0f, cy = float(s.height) / 2.0f;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            // Distance from the ring's centre line. A width of 4 is solid up to 1.5 pixels away,
            // half covered at 2 and gone at 2.5.
            const float d = std::fabs(std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - radius);
            blendPixel(s, x, y, colour, width / 2.0f - d + 0.5f);
        }
}

void stripes(SpriteImage& s, int period, int depth)
{
    for (int y = 0; y < s.height; ++y)
    {
        // Swings between 0 and 1 once per period, and the black overlay's alpha between 0 and
        // depth, which must fit in a byte. The max keeps a period of 0 from dividing by zero.
        const float t = 0.5f + 0.5f * std::sin(float(y) * 6.2831853f / float(std::max(1, period)));
        fillRect(s, 0, y, s.width, 1, Rgba{0, 0, 0, std::uint8_t(float(depth) * t)});
    }
}

void noise(SpriteImage& s, std::uint32_t seed, int depth)
{
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            // Uses the top byte because the low bits of such a generator repeat quickly. Scaling
            // by depth / 255 makes depth the strongest alpha, so it should lie in 0 to 255.
            blendPixel(s, x, y, Rgba{0, 0, 0, std::uint8_t((state >> 24) * std::uint32_t(depth) / 255)});
        }
}

void stars(SpriteImage& s, std::uint32_t seed)
{
    std::uint32_t state = seed * 2654435761u + 7;
    // One star per 900 pixels: a 300 by 300 sprite gets 100.
    const int count = s.width * s.height / 900;
    for (int i = 0; i < count; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const int x = int((state >> 8) % std::uint32_t(s.width));
        state = state * 1664525u + 1013904223u;
        const float t = float((state >> 8) % 1000u) / 1000.0f;
        // Squaring t crowds the stars towards the top, and the 0.8 keeps the lowest fifth empty.
        // In a sprite 400 high, t = 0.5 lands on row 80 with brightness 180, so lower stars are
        // fainter.
        const int y = int(t * t * float(s.height) * 0.8f);
        const auto bright = std::uint8_t(255 - int(t * 150.0f));
        blendPixel(s, x, y, Rgba{255, 255, 240, bright});
        blendPixel(s, x + 1, y, Rgba{255, 255, 240, std::uint8_t(bright / 3)});
        blendPixel(s, x, y + 1, Rgba{255, 255, 240, std::uint8_t(bright / 3)});
    }
}

SpriteImage halfSize(const SpriteImage& s)
{
    SpriteImage out{s.name, std::max(1, s.width / 2), std::max(1, s.height / 2), {}};
    out.rgba.resize(size_t(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                int sum = 0, n = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        // The clamp matters for a side of one pixel, which is then read twice. An
                        // odd larger side loses its last row or column: a width of 5 becomes 2 and
                        // reads columns 0 to 3.
                        const int sx = std::min(s.width - 1, 2 * x + dx),
                                  sy = std::min(s.height - 1, 2 * y + dy);
                        sum += s.rgba[(size_t(sy) * s.width + sx) * 4 + c];
                        ++n;
                    }
                // Adding n / 2 rounds to nearest: a sum of 10 gives 3, not 2.
                out.rgba[(size_t(y) * out.width + x) * 4 + c] = std::uint8_t((sum + n / 2) / n);
            }
    return out;
}

// Hashes the name to a hue in whole degrees; saturation and value are fixed, so different names
// differ in hue alone.
Rgba nameColour(const std::string& name)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return hsv(float(h % 360) / 360.0f, 0.55f, 0.8f);
}

// A positive percent moves towards black and a negative one towards white, leaving alpha alone. 25
// turns 200 into 150; -25 turns it into 213, the fraction being dropped.
Rgba darker(Rgba c, int percent)
{
    auto scale = [percent](std::uint8_t v)
    {
        const int out = percent >= 0 ? v * (100 - percent) / 100 : v + (255 - v) * -percent / 100;
        return std::uint8_t(std::clamp(out, 0, 255));
    };
    return {scale(c.r), scale(c.g), scale(c.b), c.a};
}

// The last row holds greys, falling by 17 per column from white to black at column 15. In the
// other rows the column runs from pale and bright to strong and dark. The hue stops short of a
// full turn, so the first row's red is not repeated.
Rgba paletteColour(int column, int row)
{
    if (row == kPaletteCells - 1)
    {
        const auto v = std::uint8_t(255 - column * 17);
        return {v, v, v, 255};
    }
    const float t = float(column) / float(kPaletteCells - 1);
    return hsv(float(row) / float(kPaletteCells - 1), 0.25f + 0.6f * t, 1.0f - 0.75f * t);
}

SpriteImage paletteSprite(const std::string& name)
{
    const int side = kPaletteCells * kPaletteCellPixels;
    SpriteImage s = solidSprite(name, side, side, Rgba{});
    // The cells tile the whole sprite and paletteColour is opaque, so nothing of the starting
    // colour shows through.
    for (int row = 0; row < kPaletteCells; ++row)
        for (int col = 0; col < kPaletteCells; ++col)
            fillRect(s, col * kPaletteCellPixels, row * kPaletteCellPixels, kPaletteCellPixels,
                     kPaletteCellPixels, paletteColour(col, row));
    return s;
}

} // namespace bundle
