// "Menu-Captions.png": the words and soft pictures of the menu's bar. The
// speech bubbles of the two riders who talk, and the translucent pictures
// the scene lays over itself: flames, light shafts from the windows and the
// stage's soft shadow; and the menu's invitation to choose a rider on its
// ribbon, a sprite of its own.
#include "tools/bundle/MenuScene.h"

#include "tools/bundle/FontRaster.h"
#include "tools/bundle/SpriteArt.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace bundle
{

const char* const kSpeechLines[2] = {"WHO SMASHED\nMY DOOR?!", "ARE THEY LAUGHING\nWITH ME?"};

namespace
{

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Box
{
    int x, y, w, h;
};

Box pixels(CaptionArea a, int width, int height)
{
    const int x0 = int(std::lround(a.u0 * float(width))), y0 = int(std::lround(a.v0 * float(height)));
    return {x0, y0, int(std::lround(a.u1 * float(width))) - x0, int(std::lround(a.v1 * float(height))) - y0};
}

void put(SpriteImage& s, int x, int y, Rgba c, float alpha)
{
    if (x < 0 || y < 0 || x >= s.width || y >= s.height || alpha <= 0.0f)
        return;
    uint8_t* p = &s.rgba[(size_t(y) * size_t(s.width) + size_t(x)) * 4];
    const float a = std::min(alpha, 1.0f) * float(c.a) / 255.0f, keep = 1.0f - a;
    const float out = a + float(p[3]) / 255.0f * keep;
    const uint8_t rgb[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
        p[i] =
            out > 0
                ? uint8_t(std::lround((float(rgb[i]) * a + float(p[i]) * float(p[3]) / 255.0f * keep) / out))
                : 0;
    p[3] = uint8_t(std::lround(out * 255.0f));
}

// Copies a picture drawn on its own into the captions at (x, y).
void place(SpriteImage& s, const SpriteImage& part, int x, int y)
{
    for (int py = 0; py < part.height; ++py)
        for (int px = 0; px < part.width; ++px)
        {
            const uint8_t* q = &part.rgba[(size_t(py) * size_t(part.width) + size_t(px)) * 4];
            put(s, x + px, y + py, Rgba{q[0], q[1], q[2], 255}, float(q[3]) / 255.0f);
        }
}

struct Lines
{
    std::vector<std::string> text;
    RasterFont font;
    int width = 0;
};

int lineWidth(const RasterFont& font, const std::string& line)
{
    int w = 0;
    for (unsigned char c : line)
        for (const FontGlyphBitmap& g : font.glyphs)
            if (g.codePoint == c)
                w += g.xadvance;
    return w;
}

// The lines in the house font at the largest size that fits the box.
Lines fitted(const std::string& text, int boxWidth, int boxHeight)
{
    Lines l;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        l.text.push_back(line);
    std::vector<uint32_t> points;
    for (unsigned char c : text)
        if (c != '\n' && std::find(points.begin(), points.end(), c) == points.end())
            points.push_back(c);
    for (int size = boxHeight / int(l.text.size()); size > 6; size -= 2)
    {
        l.font = rasteriseFont(kFontFile, size, points);
        l.width = 0;
        for (const std::string& line : l.text)
            l.width = std::max(l.width, lineWidth(l.font, line));
        if (l.width <= boxWidth)
            break;
    }
    return l;
}

void drawGlyphs(SpriteImage& s, const RasterFont& font, const std::string& line, int x, int top, Rgba c)
{
    for (unsigned char ch : line)
        for (const FontGlyphBitmap& g : font.glyphs)
            if (g.codePoint == ch)
            {
                for (int gy = 0; gy < g.height; ++gy)
                    for (int gx = 0; gx < g.width; ++gx)
                        put(s, x + g.xoffset + gx, top + g.yoffset + gy, c,
                            float(g.coverage[size_t(gy) * size_t(g.width) + size_t(gx)]) / 255.0f);
                x += g.xadvance;
            }
}

// Centred lines in the box, with a dark rim of `rim` pixels when asked.
void text(SpriteImage& s, const std::string& words, Box box, Rgba colour, Rgba rimColour, int rim)
{
    const Lines l = fitted(words, box.w - 2 * rim, box.h - 2 * rim);
    const int lineHeight = l.font.lineHeight;
    int top = box.y + (box.h - lineHeight * int(l.text.size())) / 2;
    for (const std::string& line : l.text)
    {
        const int x = box.x + (box.w - lineWidth(l.font, line)) / 2;
        for (int dy = -rim; dy <= rim && rim > 0; ++dy)
            for (int dx = -rim; dx <= rim; ++dx)
                if (dx * dx + dy * dy <= rim * rim)
                    drawGlyphs(s, l.font, line, x + dx, top + dy, rimColour);
        drawGlyphs(s, l.font, line, x, top, colour);
        top += lineHeight;
    }
}

void ribbon(SpriteImage& s, Box b)
{
    SpriteImage r = solidSprite("ribbon", b.w, b.h, Rgba{0, 0, 0, 0});
    panel(r, Rgba{170, 40, 30, 255}, Rgba{235, 185, 70, 255}, b.h / 3);
    place(s, r, b.x, b.y);
    const Box inner{b.x + b.h / 3, b.y + b.h / 10, b.w - 2 * (b.h / 3), b.h - b.h / 5};
    text(s, "CHOOSE YOUR RIDER", inner, Rgba{255, 246, 220, 255}, Rgba{70, 15, 10, 255},
         std::max(1, b.h / 26));
}

void bubble(SpriteImage& s, Box b, const std::string& words)
{
    // A round-cornered bubble with its tail out to the right, toward the
    // speaker's face.
    const int tail = b.w / 7;
    const Rgba ink{40, 30, 25, 255}, paper{255, 255, 250, 255};
    SpriteImage bub = solidSprite("bubble", b.w - tail, b.h, Rgba{0, 0, 0, 0});
    panel(bub, paper, ink, b.h / 3);
    const float right = float(b.x + b.w - tail), y = float(b.y), h = float(b.h);
    fillPolygon(
        s, {{right - 4, y + h * 0.40f}, {float(b.x + b.w), y + h * 0.78f}, {right - 4, y + h * 0.70f}}, ink);
    place(s, bub, b.x, b.y);
    fillPolygon(
        s, {{right - 6, y + h * 0.46f}, {float(b.x + b.w) - 5, y + h * 0.74f}, {right - 6, y + h * 0.64f}},
        paper);
    const Box inner{b.x + b.h / 6, b.y + b.h / 8, b.w - tail - b.h / 3, b.h - b.h / 4};
    text(s, words, inner, ink, Rgba{}, 0);
}

float smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A soft dark ellipse, darkest in the middle.
void shadow(SpriteImage& s, Box b)
{
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
        {
            const float dx = (float(x) + 0.5f) / float(b.w) * 2 - 1,
                        dy = (float(y) + 0.5f) / float(b.h) * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            put(s, b.x + x, b.y + y, Rgba{20, 12, 8, 255}, 0.6f * (1.0f - smooth(0.3f, 1.0f, d)));
        }
}

// Sunlight in the air: bright at the window, fading to nothing by the
// floor, soft at both sides.
void ray(SpriteImage& s, Box b)
{
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
        {
            const float u = (float(x) + 0.5f) / float(b.w), v = (float(y) + 0.5f) / float(b.h);
            const float side = smooth(0.0f, 0.3f, u) * smooth(0.0f, 0.3f, 1.0f - u);
            put(s, b.x + x, b.y + y, Rgba{255, 236, 180, 255}, 0.34f * side * std::pow(1.0f - v, 1.4f));
        }
}

// One tongue of fire: a white-yellow heart, orange toward the edges and red
// at the flickering tip.
void flame(SpriteImage& s, Box b)
{
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
        {
            const float u = (float(x) + 0.5f) / float(b.w) * 2 - 1;
            const float t = 1.0f - (float(y) + 0.5f) / float(b.h); // 0 at the bottom
            const float centre = 0.18f * std::sin(t * 5.5f) * t;
            const float width =
                0.92f * std::sqrt(std::max(0.0f, 1.0f - t)) * std::min(1.0f, 0.35f + 3.0f * t);
            if (width <= 0.0f)
                continue;
            const float d = std::fabs(u - centre) / width;
            const float alpha = (1.0f - smooth(0.65f, 1.0f, d)) * (1.0f - smooth(0.75f, 1.0f, t));
            const float heat = std::clamp(1.0f - 0.8f * d - 0.7f * t, 0.0f, 1.0f);
            const Rgba c{255, uint8_t(70 + 180 * heat), uint8_t(20 + 170 * heat * heat), 255};
            put(s, b.x + x, b.y + y, c, alpha);
        }
}

} // namespace

SpriteImage chooseRiderRibbon(int width, int height)
{
    SpriteImage s = solidSprite("Menu-ChooseRider", width, height, Rgba{0, 0, 0, 0});
    ribbon(s, Box{0, 0, width, height});
    return s;
}

SpriteImage menuCaptions(int width, int height)
{
    SpriteImage s = solidSprite("Menu-Captions", width, height, Rgba{0, 0, 0, 0});
    for (int i = 0; i < 2; ++i)
    {
        Box b = pixels(kSpeechAreas[i], width, height);
        bubble(s, {b.x + 2, b.y + 2, b.w - 4, b.h - 4}, kSpeechLines[i]);
    }
    shadow(s, pixels(kShadowArea, width, height));
    ray(s, pixels(kRayArea, width, height));
    flame(s, pixels(kFlameArea, width, height));
    return s;
}

} // namespace bundle
