/*
 * Turns UTF-8 text into antialiased coverage and blends it onto a sprite. The lines are first laid
 * out in font units, so the ink's size is known before a pixel scale is chosen; fit then picks
 * scale and position for the box. layoutText stops there, while drawText goes on to rasterise the
 * glyphs into a float mask, derive rim and shadow masks from it and paint them bottom to top. Both
 * take the same path through fit, so measured and drawn text agree. The loaded faces are the only
 * state kept between calls.
 */
#include "tools/bundle/SpriteText.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tools/bundle/FontRaster.h"

namespace bundle
{
namespace
{

struct LoadedFont
{
    // stbtt_fontinfo points into these bytes rather than copying them, so they must live as long
    // as info and must not be resized after stbtt_InitFont.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0; // font units, y up
};

const char* fontFile(TextWeight weight)
{
    switch (weight)
    {
    case TextWeight::Book:
        return kDejaVuSans;
    case TextWeight::CondensedBold:
        return kDejaVuSansCondensedBold;
    case TextWeight::Bold:
        break;
    }
    // Bold leaves the switch and lands here, so a value outside the enum also gets a file name.
    return kDejaVuSansBold;
}

// Each face is read once per run of the tool; sprites are drawn many times
// (atlas, Low twin, contact sheet).
const LoadedFont& font(TextWeight weight)
{
    // Indexed by the enum's value, so the 3 must grow along with TextWeight.
    static std::array<std::unique_ptr<LoadedFont>, 3> fonts;
    std::unique_ptr<LoadedFont>& slot = fonts[size_t(weight)];
    if (!slot)
    {
        // Built aside and moved into the slot only once it has parsed: a throw leaves the slot
        // empty, and the next call tries again.
        auto f = std::make_unique<LoadedFont>();
        f->bytes = readFontFile(fontFile(weight));
        if (!stbtt_InitFont(&f->info, f->bytes.data(), stbtt_GetFontOffsetForIndex(f->bytes.data(), 0)))
            throw std::runtime_error(std::string("not a TrueType font: ") + fontFile(weight));
        // The font's own line gap is read and dropped; baselines stand ascent minus descent apart.
        int gap = 0;
        stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &gap);
        slot = std::move(f);
    }
    return *slot;
}

std::vector<std::u32string> splitLines(const std::string& text)
{
    // One line exists from the start, so empty text yields one blank line and a trailing newline
    // adds another.
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < text.size();)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and the shifted mask strips its length bits.
        // For C3 A9, extra is 1 and C3 & 1F is 3; then (3 << 6) | 29 gives E9, the letter é. The
        // bytes are not validated.
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        // The size test keeps a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k <= extra && i + size_t(k) < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        i += size_t(extra) + 1;
        if (cp == U'\n')
            lines.emplace_back();
        else
            lines.back().push_back(cp);
    }
    return lines;
}

struct PlacedGlyph
{
    int glyph = 0;
    float x = 0.0f;    // pen, font units from the line's centre
    float base = 0.0f; // baseline, font units down from the block's ink top
    float half = 0.0f; // half the ink width of the glyph's line
};

// The text in font units: every glyph's pen and baseline, and the ink's size.
struct UnitLayout
{
    std::vector<PlacedGlyph> glyphs;
    float width = 0.0f, height = 0.0f;
};

UnitLayout layoutUnits(const LoadedFont& f, const std::string& text)
{
    UnitLayout out;
    const float pitch = float(f.ascent - f.descent);
    // Top starts above bottom in value, which marks "no ink yet" and is tested again after the
    // loop.
    float inkTop = 1e9f, inkBottom = -1e9f;
    const std::vector<std::u32string> lines = splitLines(text);
    for (size_t n = 0; n < lines.size(); ++n)
    {
        // Here y grows downwards while glyph boxes have y up, hence base minus y1 for the top of
        // the ink.
        const float base = float(f.ascent) + pitch * float(n);
        float pen = 0.0f, left = 1e9f, right = -1e9f;
        const size_t first = out.glyphs.size();
        for (size_t i = 0; i < lines[n].size(); ++i)
        {
            int glyph = stbtt_FindGlyphIndex(&f.info, int(lines[n][i]));
            if (glyph == 0)
                glyph = stbtt_FindGlyphIndex(&f.info, 0x25A1); // the white square
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // Glyphs without an outline, such as the space, report no box: they move the pen but
            // do not count as ink, so spaces at a line's ends do not push it off centre.
            if (stbtt_GetGlyphBox(&f.info, glyph, &x0, &y0, &x1, &y1))
            {
                left = std::min(left, pen + float(x0));
                right = std::max(right, pen + float(x1));
                inkTop = std::min(inkTop, base - float(y1));
                inkBottom = std::max(inkBottom, base - float(y0));
            }
            out.glyphs.push_back({glyph, pen, base});
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&f.info, glyph, &advance, &bearing);
            pen += float(advance);
            // Kerning belongs to a pair of letters, so the last one on a line has none to add.
            if (i + 1 < lines[n].size())
                pen += float(stbtt_GetCodepointKernAdvance(&f.info, int(lines[n][i]), int(lines[n][i + 1])));
        }
        if (right < left)
            continue; // a blank line keeps its place and adds no ink
        // Centred on the ink, not on the advances. Ink from 100 to 1300 has its centre at 700 and
        // a half width of 600, and a pen at 0 moves to -700.
        const float centre = (left + right) / 2.0f;
        for (size_t g = first; g < out.glyphs.size(); ++g)
        {
            out.glyphs[g].x -= centre;
            out.glyphs[g].half = (right - left) / 2.0f;
        }
        out.width = std::max(out.width, right - left);
    }
    // Text of blanks alone gives an empty layout, which fit turns into scale 0 and drawText into
    // no drawing.
    if (inkBottom < inkTop)
        return {};
    for (PlacedGlyph& g : out.glyphs)
        g.base -= inkTop;
    out.height = inkBottom - inkTop;
    return out;
}

// Room the rim, the shadow and the anti-aliased edge need on each side.
float margin(const TextStyle& style)
{
    // The shadow counts twice because drawText uses it both as offset and as blur radius. An
    // outline of 1.5 with a shadow of 2 needs 1.5 + 4 + 1 = 6.5 pixels.
    return style.outline + 2.0f * style.shadow + 1.0f;
}

struct Fitted
{
    TextLayout box;
    float scale = 0.0f; // pixels per font unit
    float inkLeft = 0.0f, inkTop = 0.0f;
};

Fitted fit(const LoadedFont& f, const UnitLayout& units, const TextStyle& style, float x, float y, float w,
           float h)
{
    Fitted out;
    if (units.width <= 0.0f || units.height <= 0.0f)
        return out;
    const float pitch = float(f.ascent - f.descent);
    const float m = margin(style);
    // The tighter direction decides: ink of 12000 by 1500 units in a 200 by 40 box with margin 1
    // gives min(198 / 12000, 38 / 1500) = 0.0165. A box smaller than its margins makes this
    // negative, which the check below catches.
    float scale = std::min((w - 2.0f * m) / units.width, (h - 2.0f * m) / units.height);
    if (style.maxLineHeight > 0.0f)
        scale = std::min(scale, style.maxLineHeight / pitch);
    // Text that would come out too small gets the minimum scale but an empty box, so layoutText
    // reports line height 0 while drawText still has something to draw.
    const bool fits = scale * pitch >= kMinLineHeight;
    if (!fits)
        scale = kMinLineHeight / pitch;
    out.scale = scale;
    out.inkLeft = style.align == TextAlign::Left ? x + m : x + (w - units.width * scale) / 2.0f;
    out.inkTop = y + (h - units.height * scale) / 2.0f;
    if (fits)
        out.box = {scale * pitch, out.inkLeft, out.inkTop, out.inkLeft + units.width * scale,
                   out.inkTop + units.height * scale};
    return out;
}

// Coverage of a rectangle of the sprite around the text, one float a pixel.
struct Mask
{
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<float> cover;
    Mask sameArea() const { return {left, top, width, height, std::vector<float>(cover.size(), 0.0f)}; }
    // Reads outside the mask count as empty, so the filters below need no special case at the
    // borders.
    float at(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f
                                                           : cover[size_t(y) * size_t(width) + size_t(x)];
    }
};

// The glyphs over the box and its margin, wherever that lies on the sprite.
Mask rasterise(const LoadedFont& f, const UnitLayout& units, const Fitted& placed, const TextStyle& style)
{
    // dilate and softShadow keep the mask's size, so the room they spread into has to be here from
    // the start.
    const int m = int(std::ceil(margin(style))) + 2;
    const int left = int(std::floor(placed.inkLeft)) - m, top = int(std::floor(placed.inkTop)) - m;
    const int width = int(std::ceil(units.width * placed.scale)) + 2 * m + 1;
    const int height = int(std::ceil(units.height * placed.scale)) + 2 * m + 1;
    Mask mask{left, top, width, height, std::vector<float>(size_t(width) * size_t(height), 0.0f)};
    const float centre = placed.inkLeft + units.width * placed.scale / 2.0f;
    std::vector<unsigned char> bitmap;
    for (const PlacedGlyph& g : units.glyphs)
    {
        // Glyph positions are relative to their line's centre. For left alignment that centre lies
        // half the line's own width from the shared left edge; otherwise all lines share the
        // block's centre.
        const float lineCentre =
            style.align == TextAlign::Left ? placed.inkLeft + g.half * placed.scale : centre;
        const float px = lineCentre + g.x * placed.scale, py = placed.inkTop + g.base * placed.scale;
        // The whole pixel places the bitmap and the fraction is rasterised into it, so letter
        // spacing is not rounded: 12.3 becomes 12 and 0.3.
        const float ix = std::floor(px), iy = std::floor(py);
        const float sx = px - ix, sy = py - iy;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&f.info, g.glyph, placed.scale, placed.scale, sx, sy, &x0, &y0, &x1,
                                        &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        if (gw <= 0 || gh <= 0)
            continue;
        bitmap.assign(size_t(gw) * size_t(gh), 0);
        stbtt_MakeGlyphBitmapSubpixel(&f.info, bitmap.data(), gw, gh, gw, placed.scale, placed.scale, sx, sy,
                                      g.glyph);
        for (int by = 0; by < gh; ++by)
            for (int bx = 0; bx < gw; ++bx)
            {
                const int tx = int(ix) + x0 + bx - left, ty = int(iy) + y0 + by - top;
                if (tx < 0 || ty < 0 || tx >= width || ty >= height)
                    continue;
                float& c = mask.cover[size_t(ty) * size_t(width) + size_t(tx)];
                // Coverage adds up where neighbouring glyphs touch, capped at full.
                c = std::min(1.0f, c + float(bitmap[size_t(by) * size_t(gw) + size_t(bx)]) / 255.0f);
            }
    }
    return mask;
}

// The mask grown by radius pixels with a soft edge.
Mask dilate(const Mask& m, float radius)
{
    Mask out = m.sameArea();
    const int r = int(std::ceil(radius));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
        {
            float best = 0.0f;
            for (int dy = -r; dy <= r && best < 1.0f; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                {
                    // Full within the radius less half a pixel, then falling to nothing over one
                    // pixel. With radius 1.5 a neighbour at distance 1 counts fully, a diagonal
                    // one at 1.41 about 0.59, and one at 2 not at all.
                    const float reach =
                        std::clamp(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                    best = std::max(best, m.at(x + dx, y + dy) * reach);
                }
            out.cover[size_t(y) * size_t(m.width) + size_t(x)] = best;
        }
    return out;
}

// A box blur of the mask, radius pixels each way, shifted by offset pixels.
Mask softShadow(const Mask& m, int radius, int offset)
{
    // Blurs rows, then columns, which costs far less than a square window. Only the first pass
    // applies the offset, or the shadow would move twice. With radius and offset 2, one full pixel
    // becomes a 5 by 5 patch of 1/25 each, centred 2 right and 2 down.
    Mask across = m.sameArea();
    Mask out = m.sameArea();
    const float n = float(2 * radius + 1);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
        {
            float sum = 0.0f;
            for (int d = -radius; d <= radius; ++d)
                sum += m.at(x - offset + d, y - offset);
            across.cover[size_t(y) * size_t(m.width) + size_t(x)] = sum / n;
        }
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
        {
            float sum = 0.0f;
            for (int d = -radius; d <= radius; ++d)
                sum += across.at(x, y + d);
            out.cover[size_t(y) * size_t(m.width) + size_t(x)] = sum / n;
        }
    return out;
}

void paint(SpriteImage& s, const Mask& m, Rgba colour)
{
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (const float c = m.cover[size_t(y) * size_t(m.width) + size_t(x)]; c > 0.0f)
                blendPixel(s, m.left + x, m.top + y, colour, c);
}

} // namespace

TextLayout layoutText(const std::string& text, const TextStyle& style, float x, float y, float w, float h)
{
    const LoadedFont& f = font(style.weight);
    return fit(f, layoutUnits(f, text), style, x, y, w, h).box;
}

void drawText(SpriteImage& s, const std::string& text, const TextStyle& style, int x, int y, int w, int h)
{
    const LoadedFont& f = font(style.weight);
    const UnitLayout units = layoutUnits(f, text);
    const Fitted placed = fit(f, units, style, float(x), float(y), float(w), float(h));
    // Only text without ink has scale 0; text too big for its box still passes.
    if (placed.scale <= 0.0f)
        return;
    const Mask glyphs = rasterise(f, units, placed, style);
    if (style.shadow > 0.0f)
    {
        // At least one pixel, so a faint shadow is still blurred and shifted. It is cast from the
        // rim's shape when there is a rim, so that it shows beyond it.
        const int radius = std::max(1, int(std::lround(style.shadow)));
        paint(s, softShadow(style.outline > 0.0f ? dilate(glyphs, style.outline) : glyphs, radius, radius),
              style.shadowColour);
    }
    if (style.outline > 0.0f)
        paint(s, dilate(glyphs, style.outline), style.outlineColour);
    paint(s, glyphs, style.colour);
}

} // namespace bundle
