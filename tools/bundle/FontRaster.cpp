/*
 * Turns a font file into glyph bitmaps, metrics and kerning measured in whole pixels.
 * rasteriseFont reads the file, derives one scale from the line height, then makes a first pass
 * over the code points for glyphs and a second over their ordered pairs for kerning. The first
 * pass must finish first, because the second looks up the glyph indices it gathered. Nothing is
 * kept between calls.
 */
#include "tools/bundle/FontRaster.h"

#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace bundle
{

std::vector<uint32_t> fontCodePoints()
{
    std::vector<uint32_t> points;
    for (uint32_t c = 0x20; c <= 0x7E; ++c)
        points.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c)
        points.push_back(c);
    // Dashes, quotes, bullet, ellipsis, euro and trade mark: what a keyboard
    // or a pasted name brings beyond Latin-1.
    for (uint32_t c :
         {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u})
        points.push_back(c);
    points.push_back(0x25A1); // the white square
    return points;
}

std::vector<unsigned char> readFontFile(const std::filesystem::path& ttf)
{
    std::ifstream in(ttf, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit without end-of-file. The iterators read the buffer directly,
    // so an empty result needs its own test.
    if ((!in.good() && !in.eof()) || bytes.empty())
        throw std::runtime_error("cannot read font " + ttf.string() + " (Debian package fonts-dejavu-core)");
    return bytes;
}

RasterFont rasteriseFont(const std::filesystem::path& ttf, int lineHeight,
                         const std::vector<uint32_t>& codePoints)
{
    // stb_truetype keeps a pointer into these bytes, so they must outlive every use of font below.
    const std::vector<unsigned char> bytes = readFontFile(ttf);
    stbtt_fontinfo font;
    if (bytes.empty() || !stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
        throw std::runtime_error("not a TrueType font: " + ttf.string() +
                                 " (Debian package fonts-dejavu-core)");

    // The line spans ascent to descent.
    const float scale = stbtt_ScaleForPixelHeight(&font, float(lineHeight));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);

    RasterFont out;
    out.lineHeight = lineHeight;
    // Rounded once and reused for the glyphs' vertical offsets, so they all sit on the same
    // baseline.
    out.base = int(std::lround(float(ascent) * scale));
    std::vector<int> indices;
    for (uint32_t c : codePoints)
    {
        const int glyph = stbtt_FindGlyphIndex(&font, int(c));
        if (glyph == 0)
            throw std::runtime_error(ttf.string() + " has no glyph for U+" + std::to_string(c));
        // One index per code point, in the same order; the kerning loop relies on that. A missing
        // glyph throws instead of leaving a gap.
        indices.push_back(glyph);

        FontGlyphBitmap g;
        g.codePoint = c;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font, glyph, &advance, &bearing);
        g.xadvance = int(std::lround(float(advance) * scale));
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&font, glyph, scale, scale, &x0, &y0, &x1, &y1);
        if (x1 > x0 && y1 > y0)
        {
            g.width = x1 - x0;
            g.height = y1 - y0;
            g.xoffset = x0;
            // y0 counts down from the baseline and is negative above it: with base 50 and y0 -40
            // the bitmap starts 10 pixels below the line's top.
            g.yoffset = out.base + y0;
            g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
            stbtt_MakeGlyphBitmap(&font, g.coverage.data(), g.width, g.height, g.width, scale, scale, glyph);
        }
        out.glyphs.push_back(std::move(g));
    }

    for (size_t a = 0; a < codePoints.size(); ++a)
        for (size_t b = 0; b < codePoints.size(); ++b)
        {
            // Order matters, so both (a, b) and (b, a) are asked for, and the work grows with the
            // square of the list. Kerning that rounds to zero pixels is dropped.
            const int kern = stbtt_GetGlyphKernAdvance(&font, indices[a], indices[b]);
            const int amount = int(std::lround(float(kern) * scale));
            if (amount != 0)
                out.kernings.push_back({codePoints[a], codePoints[b], amount});
        }
    return out;
}

} // namespace bundle
