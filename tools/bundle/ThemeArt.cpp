/*
 * Paints theme skies, cloud pictures, tiling prop materials and level previews from code alone. A
 * theme's colours and light come from one table row, found by the theme's name inside the entry
 * string; each public function makes a fresh sprite and draws on it from back to front. All
 * variation comes from hashing coordinates and indices with fixed seeds, so the same entry and
 * size give the same picture again. The pixel helpers put and at index the RGBA bytes without
 * bounds checks, so the painters must clip first or keep their boxes inside the sprite.
 */
#include "tools/bundle/ThemeArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "assets/SceneLoader.h"

namespace bundle
{
namespace
{

constexpr float kPi = 3.14159265358979f;

// ---- pixel helpers ----------------------------------------------------

Rgba mix(Rgba a, Rgba b, float t)
{
    // Clamping lets callers pass a share that overshoots. Alpha is mixed like the colours, so a
    // caller that wants the old alpha must put it back, as glow does.
    t = std::clamp(t, 0.0f, 1.0f);
    auto m = [t](std::uint8_t x, std::uint8_t y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// The colour scaled by a brightness factor (1 keeps it).
Rgba lit(Rgba c, float f)
{
    // Factors above 1 saturate: 222 at 1.25 would be 278 and becomes 255. Alpha is left alone.
    auto s = [f](std::uint8_t v) { return std::uint8_t(std::clamp(std::lround(float(v) * f), 0L, 255L)); };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

// Replaces the pixel, alpha included, without blending; x and y must lie inside the sprite.
void put(SpriteImage& s, int x, int y, Rgba c)
{
    std::uint8_t* p = &s.rgba[(size_t(y) * s.width + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

Rgba at(const SpriteImage& s, int x, int y)
{
    const std::uint8_t* p = &s.rgba[(size_t(y) * s.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so results do not depend on the platform. Changing
    // a multiplier or a seed redraws the patterns built on it.
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float unit(std::uint32_t h)
{
    // Both ends are reachable: low bits of ffff give exactly 1, so a position scaled by the width
    // can equal the width and needs wrapping.
    return float(h & 0xffffu) / 65535.0f;
}

// Smooth value noise in 0..1 that repeats every `size` pixels both ways, on a
// lattice of cellsX x cellsY cells: the materials tile without a seam.
float tiledNoise(float x, float y, int size, int cellsX, int cellsY, std::uint32_t seed)
{
    // Pixel to lattice coordinates: with size 128 and 4 cells, x = 48 becomes 1.5, halfway between
    // lattice points 1 and 2.
    const float fx = x / float(size) * float(cellsX), fy = y / float(size) * float(cellsY);
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - float(x0), ty = fy - float(y0);
    auto corner = [&](int cx, int cy)
    {
        // The double modulo folds both ways: with 4 cells, 4 becomes 0 and -1 becomes 3. That is
        // what makes the right edge meet the left.
        const int wx = ((cx % cellsX) + cellsX) % cellsX, wy = ((cy % cellsY) + cellsY) % cellsY;
        return unit(hash(std::uint32_t(wx), std::uint32_t(wy), seed));
    };
    // Smoothstep flattens the slope at lattice points, where plain linear blending would show
    // creases.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
    const float bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Two octaves of the noise above, 0..1.
float grain(float x, float y, int size, int cellsX, int cellsY, std::uint32_t seed)
{
    // The weights add up to 1, which keeps the range. The finer octave doubles whole cell counts,
    // so it repeats over the same tile.
    return 0.65f * tiledNoise(x, y, size, cellsX, cellsY, seed) +
           0.35f * tiledNoise(x, y, size, cellsX * 2, cellsY * 2, seed + 1);
}

// Calls paint(x, y, d) for every pixel of the sprite inside the ellipse,
// d its distance from the centre (0) to the rim (1).
template <typename Paint> void inEllipse(SpriteImage& s, float cx, float cy, float rx, float ry, Paint paint)
{
    // The box is clipped to the sprite here, so the callbacks may use at and put directly. Both
    // radii must be above zero.
    const int x0 = std::max(0, int(cx - rx)), x1 = std::min(s.width - 1, int(cx + rx) + 1);
    const int y0 = std::max(0, int(cy - ry)), y1 = std::min(s.height - 1, int(cy + ry) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const float d = std::hypot((float(x) + 0.5f - cx) / rx, (float(y) + 0.5f - cy) / ry);
            if (d < 1.0f)
                paint(x, y, d);
        }
}

// An ellipse whose alpha fades over its outer `soft` share, laid over the
// sprite with the larger alpha winning (puffs merge without seams).
void softEllipse(SpriteImage& s, float cx, float cy, float rx, float ry, float soft, Rgba colour)
{
    inEllipse(s, cx, cy, rx, ry,
              [&](int x, int y, float d)
              {
                  // With soft 0.5, a pixel at d = 0.75 has edge 0.5 and gets half the colour's
                  // alpha; within d = 0.5 the alpha is full.
                  const float edge = std::clamp((1.0f - d) / soft, 0.0f, 1.0f);
                  const auto a = std::uint8_t(std::lround(float(colour.a) * edge * edge * (3 - 2 * edge)));
                  if (a > at(s, x, y).a)
                      put(s, x, y, Rgba{colour.r, colour.g, colour.b, a});
              });
}

// A glow blended over what is drawn, strongest at the centre; the sprite's
// alpha stays.
void glow(SpriteImage& s, float cx, float cy, float rx, float ry, Rgba colour)
{
    inEllipse(s, cx, cy, rx, ry,
              [&](int x, int y, float d)
              {
                  const Rgba old = at(s, x, y);
                  // The colour's alpha sets the strength at the centre, and the square makes it
                  // fall quickly: halfway out a quarter remains.
                  Rgba c = mix(old, colour, float(colour.a) / 255.0f * (1 - d) * (1 - d));
                  c.a = old.a;
                  put(s, x, y, c);
              });
}

// ---- skies ------------------------------------------------------------

enum class Light
{
    None,
    Sun,    // a bright disc with a glow
    LowSun, // a large warm disc near the horizon
    NightMoon,
    Earth,
};

struct SkyColours
{
    Rgba top, middle, horizon;
};

struct CloudColours
{
    Rgba top, bottom; // alpha 0: no clouds
};

// The editor preview's hill layers, far to near, and the ground.
struct HillColours
{
    Rgba far, middle, near, ground;
};

struct ThemeLook
{
    // Searched for inside entry names, so it must match their spelling and case; title is what the
    // preview prints.
    const char* theme;
    const char* title;
    SkyColours sky;
    CloudColours clouds;
    Light light;
    HillColours hills;
};

// Searched from the top, so a theme whose name contains another's has to stand before it.
const ThemeLook kLooks[] = {
    {"GreenHills",
     "GREEN HILLS",
     {{38, 104, 196, 255}, {96, 160, 228, 255}, {198, 230, 250, 255}},
     {{255, 255, 255, 255}, {196, 210, 226, 255}},
     Light::None,
     {{150, 190, 180, 255}, {96, 160, 80, 255}, {52, 118, 48, 255}, {104, 74, 44, 255}}},
    {"ColdMountains",
     "COLD MOUNTAINS",
     {{52, 82, 128, 255}, {118, 150, 190, 255}, {222, 232, 242, 255}},
     {{242, 246, 252, 255}, {176, 188, 206, 255}},
     Light::Sun,
     {{160, 176, 200, 255}, {236, 242, 250, 255}, {70, 98, 110, 255}, {112, 118, 128, 255}}},
    {"Desert",
     "DESERT",
     {{40, 110, 190, 255}, {120, 170, 215, 255}, {250, 222, 170, 255}},
     {{255, 250, 240, 190}, {240, 220, 200, 150}},
     Light::Sun,
     {{228, 186, 140, 255}, {214, 160, 92, 255}, {184, 120, 62, 255}, {196, 150, 90, 255}}},
    {"BlueNight",
     "BLUE NIGHT",
     {{4, 8, 32, 255}, {18, 32, 78, 255}, {52, 74, 132, 255}},
     {{96, 112, 156, 255}, {36, 44, 80, 255}},
     Light::NightMoon,
     {{40, 56, 104, 255}, {26, 38, 76, 255}, {14, 20, 44, 255}, {30, 30, 46, 255}}},
    {"HardRocks",
     "HARD ROCKS",
     {{70, 44, 72, 255}, {170, 88, 80, 255}, {246, 166, 96, 255}},
     {{250, 186, 150, 255}, {150, 92, 100, 255}},
     Light::LowSun,
     {{150, 96, 96, 255}, {110, 70, 58, 255}, {62, 44, 38, 255}, {92, 66, 50, 255}}},
    {"Moon",
     "MOON",
     {{0, 0, 0, 255}, {4, 4, 10, 255}, {24, 26, 40, 255}},
     {{0, 0, 0, 0}, {0, 0, 0, 0}},
     Light::Earth,
     {{120, 120, 126, 255}, {150, 150, 156, 255}, {96, 96, 102, 255}, {170, 170, 174, 255}}},
};

// The first row whose name occurs anywhere in the entry wins. An entry naming no theme throws
// instead of getting a default look.
const ThemeLook& lookOf(const std::string& entry)
{
    for (const ThemeLook& look : kLooks)
        if (entry.find(look.theme) != std::string::npos)
            return look;
    throw std::runtime_error("no theme in the entry " + entry);
}

// Fills every pixel with opaque colour, so it must come before anything else on the sprite. The
// lower part uses a power below 1, which brings the horizon colour in early: halfway between
// middle and horizon it already has a share of about 0.57.
void skyGradient(SpriteImage& s, const ThemeLook& look)
{
    for (int y = 0; y < s.height; ++y)
    {
        // The top row gets 0 and the last row 1; the test avoids dividing by zero on a sprite one
        // pixel high.
        const float t = s.height > 1 ? float(y) / float(s.height - 1) : 0.0f;
        // Most of the change happens low down, where the horizon glows.
        const Rgba c = t < 0.55f
                           ? mix(look.sky.top, look.sky.middle, t / 0.55f)
                           : mix(look.sky.middle, look.sky.horizon, std::pow((t - 0.55f) / 0.45f, 0.8f));
        for (int x = 0; x < s.width; ++x)
            put(s, x, y, c);
    }
}

// A night sky's stars: many faint ones, a few bright with a small cross.
void starField(SpriteImage& s, std::uint32_t seed, float density)
{
    // One star to 700 pixels at density 1: a 512 by 512 sky gets 374.
    const int count = int(float(s.width * s.height) / 700.0f * density);
    for (int i = 0; i < count; ++i)
    {
        // The second hash argument (17, 29, 41) separates the draws, so a star's column, height
        // and brightness do not follow one another.
        const std::uint32_t h = hash(std::uint32_t(i), 17, seed);
        const int x = int(h % std::uint32_t(s.width));
        const float t = unit(hash(std::uint32_t(i), 29, seed));
        // Squaring crowds the stars towards the top: t = 0.5 lands at about 0.21 of the height,
        // and none falls below 0.85.
        const int y = int(t * t * float(s.height) * 0.85f);
        // Ranges from 0.35 to 1 and dims with t. Passing the 0.85 needed for a cross takes t below
        // about 0.38, so crosses stay in roughly the top eighth.
        const float bright = 0.35f + 0.65f * unit(hash(std::uint32_t(i), 41, seed)) * (1.0f - t * 0.6f);
        const Rgba star = lit(Rgba{255, 250, 235, 255}, 1.0f);
        auto dot = [&](int px, int py, float share)
        {
            // The arms of a cross can step off the sprite even when its centre is inside.
            if (px < 0 || py < 0 || px >= s.width || py >= s.height)
                return;
            put(s, px, py, mix(at(s, px, py), star, bright * share));
        };
        dot(x, y, 1.0f);
        if (bright > 0.85f)
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                dot(x + dx, y + dy, 0.45f);
    }
}

// ---- clouds and the lights of the sky ----------------------------------

// One cloud in the box (x, y, w, h) of the sprite: puffs heaped on a flat
// base, lit from above and fading out at every edge.
void cloud(SpriteImage& s, float x, float y, float w, float h, const ThemeLook& look, int puffs,
           float flatness, std::uint32_t seed)
{
    // The puffs are merged as white alpha on a sprite of their own and coloured afterwards by
    // height alone, so no puff's outline shows in the shading.
    SpriteImage shape = solidSprite("", s.width, s.height, Rgba{0, 0, 0, 0});
    // The puffs rest at 78 percent of the box; what lies below leaves room for the base to fade.
    const float base = y + h * 0.78f;
    for (int i = 0; i < puffs; ++i)
    {
        const float u = (float(i) + 0.5f) / float(puffs) - 0.5f; // -0.5 .. 0.5 across
        const float hump = std::max(0.0f, 1.0f - 3.2f * u * u);  // taller in the middle
        // With six puffs, hump is about 0.98 in the middle and 0.44 at the ends, giving radii near
        // 0.42 and 0.30 of h before the random 0.85 to 1.15. Flatness 1 would remove the hump
        // altogether.
        const float r = h * (0.2f + 0.22f * hump * (1.0f - flatness)) *
                        (0.85f + 0.3f * unit(hash(std::uint32_t(i), 3, seed)));
        // Larger puffs are drawn in from the sides more than small ones, and what still passes the
        // box is cut off by the loops below.
        const float cx = x + w / 2 + u * (w - 2.2f * r);
        const float cy = base - r * (0.35f + 0.6f * hump * (1.0f - flatness));
        softEllipse(shape, cx, cy, r * 1.25f, r, 0.5f, Rgba{255, 255, 255, 255});
    }
    const float top = y + h * 0.1f;
    // The box itself is not clipped, so the caller has to pass one that lies inside the sprite.
    for (int py = int(y); py < int(y + h); ++py)
        for (int px = int(x); px < int(x + w); ++px)
        {
            const Rgba a = at(shape, px, py);
            if (a.a == 0)
                continue;
            // The base is soft too: fade out just under it.
            const float under = std::clamp((float(py) - base + 4.0f) / 12.0f, 0.0f, 1.0f);
            // Squared when used, so the lit colour reaches far down: halfway to the base only a
            // quarter of the bottom colour is mixed in.
            const float shade = std::clamp((float(py) - top) / (base - top), 0.0f, 1.0f);
            Rgba c = mix(look.clouds.top, look.clouds.bottom, shade * shade);
            // Three alphas multiply: the puffs' shape, the fade under the base and the theme's own
            // cloud alpha. The fade starts 4 pixels above the base and ends 8 below it, whatever
            // the cloud's size.
            c.a = std::uint8_t(std::lround(float(a.a) * (1.0f - under) * float(c.a) / 255.0f));
            put(s, px, py, c);
        }
}

// The moon theme's comet: a bright head, a fading tail behind it.
void comet(SpriteImage& s, float x, float y, float w, float h)
{
    // The head sits right of centre and high up, which leaves the tail room to run left and down.
    const float hx = x + w * 0.82f, hy = y + h * 0.3f;
    for (int py = int(y); py < int(y + h); ++py)
        for (int px = int(x); px < int(x + w); ++px)
        {
            // Along the tail (0 at the head) and across it.
            const float along = (hx - float(px)) / (w * 0.75f);
            // Distance from a line that drops 0.35 pixels for each pixel left of the head, divided
            // by a width that grows along the tail from 0.3 to 1.3 times its unit.
            const float across = (float(py) - hy - (hx - float(px)) * 0.35f) / (h * 0.12f * (0.3f + along));
            if (along < 0.0f || along > 1.0f)
                continue;
            // Fades along the tail and as a bell curve across it. On its middle line halfway
            // along, 0.5 * 0.8 = 0.4, an alpha of 102.
            const float a = (1.0f - along) * std::exp(-across * across) * 0.8f;
            put(s, px, py,
                Rgba{220, 235, 255, std::uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f))});
        }
    // The head comes after the tail, whose alpha stays at or below 204, so its opaque centre wins
    // softEllipse's comparison.
    softEllipse(s, hx, hy, h * 0.09f, h * 0.09f, 0.6f, Rgba{255, 255, 255, 255});
}

// A far ringed planet, for the moon theme's sky.
void ringedPlanet(SpriteImage& s, float cx, float cy, float r)
{
    auto ringAt = [&](int px, int py, bool front)
    {
        // Scales the flat ellipse to a unit circle, where the ring is the band from 0.62 to 1.
        // Rows below cy belong to the front half, the others to the back.
        const float dx = (float(px) - cx) / (r * 2.1f), dy = (float(py) - cy) / (r * 0.55f);
        const float d = std::hypot(dx, dy);
        return (front ? py > cy : py <= cy) && d > 0.62f && d < 1.0f;
    };
    // Each pixel is tried as back ring, then globe, then front ring. As put overwrites, the globe
    // hides the ring behind it and is crossed by the one in front.
    for (int py = int(cy - r * 1.2f); py < int(cy + r * 1.2f); ++py)
        for (int px = int(cx - r * 2.2f); px < int(cx + r * 2.2f); ++px)
        {
            if (px < 0 || py < 0 || px >= s.width || py >= s.height)
                continue;
            if (ringAt(px, py, false))
                put(s, px, py, Rgba{200, 180, 150, 200});
            const float d = std::hypot(float(px) - cx, float(py) - cy) / r;
            if (d < 1.0f)
            {
                const float band = 0.85f + 0.15f * std::sin(float(py - int(cy)) / r * 9.0f);
                // Lit from the left: the left rim reaches 1.5 and is held at 1.1, while the right
                // rim falls to 0.3.
                const float light = std::clamp(1.2f - (float(px) - cx) / r * 0.6f - d * 0.3f, 0.3f, 1.1f);
                put(s, px, py, lit(Rgba{214, 176, 120, 255}, band * light));
            }
            if (ringAt(px, py, true))
                put(s, px, py, Rgba{220, 200, 170, 220});
        }
}

// The light of a theme's sky, drawn into the stretched sky picture: radius r
// is in the picture's pixels across; down it is stretched by `tall` so that
// it shows round on a wide screen.
void skyLight(SpriteImage& s, float cx, float cy, float r, float tall, Light light)
{
    const float ry = r * tall;
    // The sun cases finish here and return; the moon and the earth lay down their glow and break
    // out to the shared globe code below.
    switch (light)
    {
    case Light::None:
        return;
    case Light::Sun:
        glow(s, cx, cy, r * 4.0f, ry * 4.0f, Rgba{255, 250, 225, 150});
        softEllipse(s, cx, cy, r, ry, 0.15f, Rgba{255, 253, 240, 255});
        return;
    case Light::LowSun:
        glow(s, cx, cy, r * 5.0f, ry * 3.0f, Rgba{255, 200, 130, 150});
        softEllipse(s, cx, cy, r * 1.4f, ry * 1.4f, 0.1f, Rgba{255, 222, 150, 255});
        return;
    case Light::NightMoon:
        glow(s, cx, cy, r * 4.0f, ry * 4.0f, Rgba{150, 170, 230, 110});
        break;
    case Light::Earth:
        glow(s, cx, cy, r * 1.5f, ry * 1.5f, Rgba{90, 140, 255, 120});
        break;
    }
    // A lit globe: the moon's grey seas or the earth's land and cloud, the
    // light from the upper left.
    for (int py = int(cy - ry) - 1; py <= int(cy + ry) + 1; ++py)
        for (int px = int(cx - r) - 1; px <= int(cx + r) + 1; ++px)
        {
            if (px < 0 || py < 0 || px >= s.width || py >= s.height)
                continue;
            // Dividing by each radius turns the stretched ellipse into a unit circle, so rim,
            // pattern and shading work in the globe's own frame.
            const float dx = (float(px) + 0.5f - cx) / r, dy = (float(py) + 0.5f - cy) / ry;
            const float d = std::hypot(dx, dy);
            if (d >= 1.0f)
                continue;
            // Patterns in the globe's own square frame, so they are not stretched.
            const float gx = dx * 64.0f + 64.0f, gy = dy * 64.0f + 64.0f;
            Rgba c;
            if (light == Light::NightMoon)
            {
                // gx and gy run from 0 to 128 across the globe, so the pattern keeps its layout at
                // any radius; noise above the threshold is a dark sea.
                const float seas = grain(gx, gy, 128, 4, 4, 61);
                c = seas > 0.58f ? Rgba{196, 198, 190, 255} : Rgba{240, 240, 226, 255};
            }
            else
            {
                // One noise field gives water up to 0.55, green land above it and dry highland
                // above 0.72, so highland lies inside land.
                const float land = grain(gx, gy, 128, 4, 4, 11);
                const float cloudy = grain(gx * 1.5f, gy, 128, 6, 6, 23);
                c = land > 0.55f ? Rgba{80, 150, 70, 255} : Rgba{30, 90, 200, 255};
                if (land > 0.72f)
                    c = Rgba{170, 150, 100, 255};
                // Cloud starts at 0.6 and is solid from 0.8, laid over land and water alike before
                // the shading darkens them together.
                if (cloudy > 0.6f)
                    c = mix(c, Rgba{250, 252, 255, 255}, std::min(1.0f, (cloudy - 0.6f) * 5.0f));
                // Night falls over its right side.
                c = lit(c, std::clamp(1.25f - (dx * 0.8f + dy * 0.3f + 0.35f) * 1.1f, 0.15f, 1.1f));
            }
            // Blends the outermost pixel into the sky. For r = 20 and d = 0.98, 0.4 of the globe's
            // colour is used.
            const float edge = std::clamp((1.0f - d) * r, 0.0f, 1.0f);
            put(s, px, py, mix(at(s, px, py), c, edge));
        }
}

// ---- materials --------------------------------------------------------

void woodPlanks(SpriteImage& s)
{
    // Needs a side divisible by four: 256 gives four planks of 64 rows, while other sizes leave a
    // thin strip of a fifth.
    const int n = s.width, planks = 4, plankH = n / planks;
    const Rgba base{156, 104, 58, 255};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const int plank = y / plankH;
            // Hashed by plank number alone, so every pixel of a plank agrees on its joint, and on
            // its tone in the next line.
            const int joint = int(unit(hash(std::uint32_t(plank), 5, 77)) * float(n));
            const float tone = 0.86f + 0.22f * unit(hash(std::uint32_t(plank), 9, 77));
            // Long grain: noise stretched along the plank, with fine stripes.
            const float g = grain(float(x), float(y), n, 2, 16, 31 + std::uint32_t(plank));
            const float lines = 0.5f + 0.5f * std::sin(float(y) * 1.9f + g * 9.0f);
            // The factors multiply, so gaps and nails darken the grain beneath them instead of
            // replacing it.
            float f = tone * (0.82f + 0.25f * g) * (0.9f + 0.12f * lines);
            const int inPlank = y % plankH;
            if (inPlank == 0)
                f *= 0.45f; // the gap between planks
            else if (inPlank == 1)
                f *= 1.18f; // the lit upper edge
            else if (inPlank == plankH - 1)
                f *= 0.72f;
            // Distance to the right of the joint, wrapped round the tile: with n = 256 and the
            // joint at 200, x = 10 gives 66. This also folds a joint that falls exactly on n.
            const int fromJoint = ((x - joint) % n + n) % n;
            if (fromJoint == 0)
                f *= 0.5f;
            // Two nails by every joint.
            for (int side : {4, n - 5})
                if (std::abs(((fromJoint - side) % n + n) % n) <= 1 && std::abs(inPlank - plankH / 2) <= 1)
                    f *= 0.45f;
            put(s, x, y, lit(base, f));
        }
}

// Stone blocks: cells around points scattered over the tile (wrapping), each
// of its own shade, with dark joints where two cells meet.
void stones(SpriteImage& s, Rgba base, int count, float spread, std::uint32_t seed)
{
    const int n = s.width;
    // Computed once, since each pixel below compares itself with all of them; the cost grows with
    // count times the tile's area.
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < count; ++i)
        points.push_back({unit(hash(std::uint32_t(i), 1, seed)) * float(n),
                          unit(hash(std::uint32_t(i), 2, seed)) * float(n)});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            float best = 1e9f, second = 1e9f;
            int owner = 0;
            for (int i = 0; i < count; ++i)
            {
                float dx = std::fabs(float(x) - points[size_t(i)].first);
                float dy = std::fabs(float(y) - points[size_t(i)].second);
                // The shorter way round the tile: on 256 pixels, a gap of 250 counts as 6. Stones
                // therefore continue across the edges.
                dx = std::min(dx, float(n) - dx);
                dy = std::min(dy, float(n) - dy);
                // Vertical distance weighs more, which makes the stones wider than they are tall.
                const float d = std::sqrt(dx * dx + dy * dy * 1.4f);
                // The old nearest must move to second before best is overwritten.
                if (d < best)
                    second = best, best = d, owner = i;
                else if (d < second)
                    second = d;
            }
            // Near the border of two cells both distances are almost equal, so a small difference
            // marks the joint; from 3 up the stone is fully lit.
            const float joint = std::clamp((second - best) / 3.0f, 0.0f, 1.0f);
            // Centred on 1: a spread of 0.35 gives stones between 0.825 and 1.175.
            const float tone = 1.0f - spread / 2 + spread * unit(hash(std::uint32_t(owner), 3, seed));
            const float speckle = grain(float(x), float(y), n, 16, 16, seed + 9);
            // Each stone a little lighter towards its top.
            const float rounded = 1.0f + 0.12f * std::clamp(1.0f - best / 22.0f, 0.0f, 1.0f);
            // Joints keep 0.45 of the light. The rounding term peaks at the cell's own point and
            // is gone 22 units away from it.
            const float f = tone * (0.85f + 0.3f * speckle) * rounded * (0.45f + 0.55f * joint);
            put(s, x, y, lit(base, f));
        }
}

void layeredRock(SpriteImage& s)
{
    const int n = s.width;
    const Rgba bands[4] = {{176, 128, 82, 255}, {150, 104, 66, 255}, {196, 150, 96, 255}, {128, 88, 58, 255}};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // The sine makes exactly one turn over the width and the noise wraps, so the layers
            // meet at the left and right edges.
            const float wave = 6.0f * std::sin(2 * kPi * float(x) / float(n) + 1.3f) +
                               10.0f * (tiledNoise(float(x), float(y), n, 4, 4, 5) - 0.5f);
            // Six layers to the tile's height, taking the four colours in turn.
            const float layer = (float(y) + wave) / (float(n) / 6.0f);
            // The wave can push the first rows below zero: -0.2 floors to -1 and becomes band 3,
            // where a plain remainder would index before the array.
            const int band = ((int(std::floor(layer)) % 4) + 4) % 4;
            const float within = layer - std::floor(layer);
            const float speckle = grain(float(x), float(y), n, 32, 32, 8);
            float f = 0.86f + 0.3f * speckle;
            // The first 8 percent of each layer is a dark line, about 3 rows on a 256 tile.
            if (within < 0.08f)
                f *= 0.7f;
            put(s, x, y, lit(bands[band], f));
        }
}

void ice(SpriteImage& s)
{
    const int n = s.width;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float g = grain(float(x), float(y), n, 4, 4, 14);
            // Light streaks across the face, as on polished ice.
            const float streak = 0.5f + 0.5f * std::sin(2 * kPi * float(x + y) / float(n) * 2.0f + g * 3.0f);
            // The shares add up to at most 0.75, so the face never reaches the palest colour.
            const Rgba c =
                mix(Rgba{150, 200, 232, 255}, Rgba{228, 246, 255, 255}, 0.35f * g + 0.4f * streak * streak);
            put(s, x, y, c);
        }
    // Cracks: a few jagged lines that wrap around the tile.
    for (int crack = 0; crack < 5; ++crack)
    {
        float x = unit(hash(std::uint32_t(crack), 1, 99)) * float(n);
        float y = unit(hash(std::uint32_t(crack), 2, 99)) * float(n);
        float angle = unit(hash(std::uint32_t(crack), 3, 99)) * 2 * kPi;
        for (int step = 0; step < 70; ++step)
        {
            // Each step moves one pixel and turns by at most 0.45 radians either way, which keeps
            // a crack jagged but running on.
            angle += (unit(hash(std::uint32_t(crack), std::uint32_t(step), 7)) - 0.5f) * 0.9f;
            x += std::cos(angle);
            y += std::sin(angle);
            // The position itself runs on freely; only the pixel is folded, so a crack leaving one
            // side comes back on the other.
            const int px = ((int(x) % n) + n) % n, py = ((int(y) % n) + n) % n;
            put(s, px, py, Rgba{86, 140, 180, 255});
            // A pale pixel to the right of the dark one gives the crack a lit edge; it wraps as
            // well.
            put(s, (px + 1) % n, py, Rgba{246, 252, 255, 255});
        }
    }
}

// A riveted steel panel in warning orange, one a tile, striped around its
// edge: the pieces that move.
void metalPanels(SpriteImage& s)
{
    const int n = s.width;
    const Rgba base{222, 132, 36, 255};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float brushed = 0.92f + 0.1f * tiledNoise(float(x), float(y), n, 32, 2, 4);
            float f = brushed;
            // Distance to the nearest edge, which sorts the pixel: 0 to 2 is the seam, 3 to 7 a
            // bevel lit at the top and left and dark at the bottom and right, 8 to 25 the striped
            // border.
            const int rim = std::min({x, y, n - 1 - x, n - 1 - y});
            if (rim < 3)
                f *= 0.45f; // the seam
            else if (rim < 8)
                f *= (x < 8 || y < 8) && x < n - 8 && y < n - 8 ? 1.25f : 0.75f;
            Rgba c = lit(base, f);
            // The diagonal stripes change every 12 steps of x + y and replace the orange, keeping
            // only its brushed shading.
            if (rim >= 8 && rim < 26 && ((x + y) / 12) % 2 == 0)
                c = lit(Rgba{50, 42, 36, 255}, brushed);
            // 16 and n - 17 lie equally far from opposite edges. The rivets are tested last, so
            // they cover the stripes.
            for (int cx : {16, n - 17})
                for (int cy : {16, n - 17})
                {
                    const float d = std::hypot(float(x - cx), float(y - cy));
                    if (d < 5.0f)
                        c = lit(Rgba{236, 226, 210, 255}, d < 2.5f ? 1.0f : 0.7f);
                }
            put(s, x, y, c);
        }
}

void charred(SpriteImage& s, std::uint32_t seed)
{
    const int n = s.width;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float g = grain(float(x), float(y), n, 8, 8, seed);
            Rgba c = lit(Rgba{70, 62, 56, 255}, 0.5f + 0.7f * g);
            // Hashed pixel by pixel, so the embers are single dots: about one in 200, or some 330
            // on a 256 tile.
            if (unit(hash(std::uint32_t(x), std::uint32_t(y), seed)) > 0.995f)
                c = Rgba{250, 150, 50, 255}; // embers
            put(s, x, y, c);
        }
}

// Where each theme's light hangs in its sky, in shares of the picture.
void themeLight(SpriteImage& s, const ThemeLook& look, float tall)
{
    const float w = float(s.width), h = float(s.height);
    // Positions and radius are shares of the sprite, so the light keeps its place at any size;
    // tall passes through for the vertical stretch.
    switch (look.light)
    {
    case Light::Sun:
        skyLight(s, w * 0.78f, h * 0.16f, w * 0.035f, tall, look.light);
        break;
    case Light::LowSun:
        skyLight(s, w * 0.7f, h * 0.34f, w * 0.05f, tall, look.light);
        break;
    case Light::NightMoon:
        skyLight(s, w * 0.8f, h * 0.17f, w * 0.045f, tall, look.light);
        break;
    case Light::Earth:
        skyLight(s, w * 0.76f, h * 0.15f, w * 0.05f, tall, look.light);
        break;
    case Light::None:
        break;
    }
}

} // namespace

// Declared ahead because themeSky passes cloud entries on to it.
SpriteImage themeClouds(const std::string& entry, int width, int height);

SpriteImage themeSky(const std::string& entry, int width, int height)
{
    // Must come before the sky is painted: cloud entries name a theme too, and lookOf would accept
    // them.
    if (entry.find("-Clouds") != std::string::npos)
        return themeClouds(entry, width, height);
    SpriteImage s = solidSprite(entry, width, height, Rgba{});
    const ThemeLook& look = lookOf(entry);
    skyGradient(s, look);
    // Stars go in before the light, so the globe covers those behind it. The earth's sky has more
    // than twice as many as the moonlit one.
    if (look.light == Light::NightMoon)
        starField(s, 3, 1.0f);
    if (look.light == Light::Earth)
        starField(s, 5, 2.2f);
    // The picture is stretched over a wide screen.
    themeLight(s, look, kSkyPictureAspect * float(width) / float(height));
    return s;
}

SpriteImage themeClouds(const std::string& entry, int width, int height)
{
    // Starts fully clear, because what is not painted must stay see-through over the sky.
    SpriteImage s = solidSprite(entry, width, height, Rgba{0, 0, 0, 0});
    const ThemeLook& look = lookOf(entry);
    // h is half the picture, so factors above 1 below reach into the lower half.
    const float w = float(width), h = float(height) / 2;
    // Each half its own picture, with a clear margin between them.
    if (look.light == Light::Earth)
    {
        comet(s, 0, 0, w, h);
        ringedPlanet(s, w / 2, h * 1.5f, h * 0.22f);
    }
    else
    {
        // This cloud spans 0.04 to 0.96 of h and the next 1.1 to 1.94, which leaves clear rows
        // between them and keeps both inside the sprite. The first is heaped, the second longer
        // and flatter.
        cloud(s, w * 0.03f, h * 0.04f, w * 0.94f, h * 0.92f, look, 6, 0.0f, 5);
        cloud(s, w * 0.03f, h * 1.1f, w * 0.94f, h * 0.84f, look, 8, 0.6f, 9);
    }
    return s;
}

SpriteImage propMaterial(const std::string& entry, int width, int height)
{
    SpriteImage s = solidSprite(entry, width, height, Rgba{});
    // The painters below take the width as the side in both directions, so another shape would
    // overrun or stay partly unpainted.
    if (width != height)
        throw std::runtime_error("a tiling material must be square: " + entry);
    // The first match decides. An entry matching none becomes charred, seeded by the length of its
    // name, so names of equal length share one pattern.
    if (entry.find("Wood") != std::string::npos)
        woodPlanks(s);
    else if (entry.find("Rock-01") != std::string::npos)
        stones(s, Rgba{150, 150, 146, 255}, 9, 0.35f, 21);
    else if (entry.find("Rock-02") != std::string::npos)
        layeredRock(s);
    else if (entry.find("Ice") != std::string::npos)
        ice(s);
    else if (entry.find("Dynamic") != std::string::npos)
        metalPanels(s);
    else
        charred(s, std::uint32_t(entry.size()));
    return s;
}

SpriteImage themePreview(const std::string& entry, int width, int height)
{
    const ThemeLook& look = lookOf(entry);
    SpriteImage s = solidSprite(entry, width, height, Rgba{});
    skyGradient(s, look);
    // Denser than in the full sky, at 3 and 1.5 against 2.2 and 1.
    if (look.light == Light::NightMoon || look.light == Light::Earth)
        starField(s, 7, look.light == Light::Earth ? 3.0f : 1.5f);
    // A stretch of 1, because the preview is not drawn for stretching as the sky picture is.
    themeLight(s, look, 1.0f);
    const float w = float(width), h = float(height);
    const float groundY = h * 0.66f;
    // A theme with clear clouds skips this: cloud overwrites pixels, so it would punch holes in
    // the sky instead of leaving it alone.
    if (look.clouds.top.a > 0)
        cloud(s, w * 0.05f, h * 0.06f, w * 0.4f, h * 0.2f, look, 5, 0.0f, 3);
    const std::string theme = look.theme;
    const bool mountains = theme == "ColdMountains" || theme == "HardRocks";
    auto layer = [&](float base, float height, float waves, float phase, bool peaks, Rgba colour)
    {
        // Starts with the two bottom corners; the ridge then runs from left to right, and the
        // polygon closes down the right side.
        std::vector<std::pair<float, float>> p = {{w, h}, {0, h}};
        for (int i = 0; i <= 48; ++i)
        {
            const float t = 2 * kPi * waves * float(i) / 48.0f + phase;
            // Either way k stays in 0..1. Peaks are a triangle wave: t = 0 gives 0, t = pi gives 1
            // and t = 2 pi gives 0 again; hills use a sine.
            const float k =
                peaks ? 1.0f - std::fabs(std::fmod(t / kPi + 10.0f, 2.0f) - 1.0f) : 0.5f + 0.5f * std::sin(t);
            p.push_back({w * float(i) / 48.0f, base - height * k});
        }
        fillPolygon(s, p, colour);
    };
    // Mountain crests reach 0.16 of the height (0.66 - 0.1 - 0.4), rolling hills only 0.36.
    layer(groundY - h * 0.1f, h * (mountains ? 0.4f : 0.2f), mountains ? 2.5f : 1.5f, 0.6f, mountains,
          look.hills.far);
    // Finds the peaks by their exact colour, so it has to follow the far layer and use the same
    // table entry. It stops at 0.34 of the height, leaving the slopes bare.
    if (theme == "ColdMountains")
        // Snow over the far peaks.
        for (int y = 0; y < int(groundY - h * 0.32f); ++y)
            for (int x = 0; x < width; ++x)
            {
                const Rgba c = at(s, x, y);
                if (c.r == look.hills.far.r && c.g == look.hills.far.g && c.b == look.hills.far.b)
                    put(s, x, y, Rgba{246, 250, 255, 255});
            }
    // Nearer layers sit lower and cover the feet of those behind; different wave counts and phases
    // keep the crests from lining up.
    layer(groundY - h * 0.03f, h * 0.14f, 2.2f, 2.0f, false, look.hills.middle);
    layer(groundY + h * 0.02f, h * 0.07f, 3.0f, 4.0f, false, look.hills.near);
    // Covers whatever the hills filled below the ground line, so it must come after them.
    fillRect(s, 0, int(groundY), width, height - int(groundY), look.hills.ground);
    fillRect(s, 0, int(groundY), width, 2, lit(look.hills.ground, 1.25f));
    // A tree of the theme on the near hills.
    const float tx = w * 0.2f, ty = groundY + 1;
    // An ellipse as a polygon of 20 sides.
    auto blob = [&](float cx, float cy, float rx, float ry, Rgba c)
    {
        std::vector<std::pair<float, float>> p;
        for (int i = 0; i < 20; ++i)
            p.push_back(
                {cx + rx * std::cos(2 * kPi * float(i) / 20), cy + ry * std::sin(2 * kPi * float(i) / 20)});
        fillPolygon(s, p, c);
    };
    const Rgba trunk{90, 60, 36, 255};
    if (theme == "GreenHills")
    {
        fillPolygon(
            s, {{tx - 2.5f, ty}, {tx + 2.5f, ty}, {tx + 1.5f, ty - h * 0.24f}, {tx - 1.5f, ty - h * 0.24f}},
            trunk);
        // Two dark crowns first, then a lighter one at the upper right, which reads as the sunlit
        // side.
        blob(tx, ty - h * 0.3f, h * 0.12f, h * 0.1f, Rgba{40, 110, 40, 255});
        blob(tx - h * 0.08f, ty - h * 0.24f, h * 0.07f, h * 0.06f, Rgba{40, 110, 40, 255});
        blob(tx + h * 0.05f, ty - h * 0.35f, h * 0.07f, h * 0.05f, Rgba{90, 170, 70, 255});
    }
    else if (theme == "ColdMountains")
        for (float fx : {tx, tx + w * 0.1f})
            for (int tier = 0; tier < 3; ++tier)
            {
                // Each tier stands 0.09 h higher and is narrower (0.09, 0.07, then 0.05 h to a
                // side). As a tier is 0.11 h tall, it overlaps the one below by 0.02 h and no gap
                // shows.
                const float top = ty - h * (0.14f + 0.09f * float(tier)),
                            half = h * (0.09f - 0.02f * float(tier));
                fillPolygon(s, {{fx - half, top + h * 0.11f}, {fx + half, top + h * 0.11f}, {fx, top}},
                            Rgba{30, 80, 60, 255});
                // The snow cap shares the tier's tip and covers about the top 0.4 of it, so it has
                // to be drawn second.
                fillPolygon(
                    s,
                    {{fx - half * 0.4f, top + h * 0.045f}, {fx + half * 0.4f, top + h * 0.045f}, {fx, top}},
                    Rgba{240, 246, 255, 255});
            }
    else if (theme == "Desert")
    {
        const Rgba green{60, 130, 60, 255};
        // A trunk six pixels wide, then two arms, each an upright and a short bar joining it to
        // the trunk. Heights follow the picture while widths are fixed pixels.
        fillRect(s, int(tx) - 3, int(ty - h * 0.3f), 6, int(h * 0.3f), green);
        fillRect(s, int(tx) - 10, int(ty - h * 0.22f), 4, int(h * 0.1f), green);
        fillRect(s, int(tx) - 10, int(ty - h * 0.13f), 10, 3, green);
        fillRect(s, int(tx) + 6, int(ty - h * 0.26f), 4, int(h * 0.1f), green);
        fillRect(s, int(tx), int(ty - h * 0.17f), 10, 3, green);
    }
    else if (theme == "HardRocks")
    {
        const Rgba dead{50, 36, 30, 255};
        fillPolygon(s, {{tx - 2, ty}, {tx + 2, ty}, {tx + 1, ty - h * 0.3f}, {tx - 1, ty - h * 0.3f}}, dead);
        // Both branches start inside the trunk, so no seam shows where they join it.
        fillPolygon(s,
                    {{tx, ty - h * 0.18f},
                     {tx + 12, ty - h * 0.32f},
                     {tx + 13, ty - h * 0.3f},
                     {tx + 1, ty - h * 0.15f}},
                    dead);
        fillPolygon(s,
                    {{tx, ty - h * 0.12f},
                     {tx - 10, ty - h * 0.24f},
                     {tx - 11, ty - h * 0.22f},
                     {tx, ty - h * 0.09f}},
                    dead);
    }
    else if (theme == "Moon")
        // Craters in the grey dust.
        for (auto [cx, cr] : {std::pair{0.3f, 0.08f}, {0.78f, 0.05f}})
        {
            // The darker, smaller ellipse that follows sits slightly lower, leaving the lighter
            // one visible as a rim, widest at the top.
            blob(w * cx, groundY + h * 0.08f, cr * w, cr * h * 0.4f, lit(look.hills.ground, 0.72f));
            blob(w * cx, groundY + h * 0.085f, cr * w * 0.8f, cr * h * 0.3f, lit(look.hills.ground, 0.55f));
        }
    // A ramp on the ground, as a level would have.
    fillPolygon(s, {{w * 0.52f, groundY}, {w * 0.8f, groundY}, {w * 0.8f, groundY - h * 0.14f}},
                Rgba{156, 104, 58, 255});
    // The theme's name on a dark band along the bottom.
    const int band = height / 5;
    fillRect(s, 0, height - band, width, band, Rgba{0, 0, 0, 150});
    // Margins are equal on both sides: a width of 280 starts the title at 20 and gives it 240.
    // Above and below, 3 pixels of the band stay free.
    label(s, look.title, Rgba{255, 255, 255, 255}, width / 14, height - band + 3, width - width / 7,
          band - 6);
    return s;
}

} // namespace bundle
