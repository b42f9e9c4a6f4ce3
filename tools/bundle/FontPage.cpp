/*
 * Turns a rasterised font into one RGBA page image and a matching text descriptor in the BMFont
 * style. Each glyph becomes its own pixel cell, the cells are given places on a shared page, and
 * then they are copied there and described. The cell list stays parallel to font.glyphs, so one
 * index means the same glyph in both; packing therefore sorts a separate list of indices.
 */
#include "tools/bundle/FontPage.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace bundle
{
namespace
{

// Transparent pixels between glyphs, so linear filtering never reaches a neighbour.
constexpr int kPadding = 2;
// The rim colour of the outlined font.
constexpr float kRim = 24.0f;

// Pixels are rows of four bytes, RGBA. A width of 0 marks a glyph with nothing to draw: it takes
// no room and keeps place 0, 0.
struct Cell
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    int x = 0, y = 0; // place on the page
};

// A glyph as page pixels: white with its coverage as alpha, or laid over a
// dark rim of the given radius (a disc dilation with a soft edge).
Cell glyphCell(const FontGlyphBitmap& g, int outline)
{
    Cell c;
    if (g.width == 0)
        return c;
    // The rim needs room on all four sides: a 10 by 12 glyph with outline 2 gets a 14 by 16 cell.
    c.width = g.width + 2 * outline;
    c.height = g.height + 2 * outline;
    c.rgba.assign(size_t(c.width) * size_t(c.height) * 4, 0);
    // Takes cell coordinates and answers 0 outside the glyph, so the rim search below may step
    // past any edge.
    auto coverage = [&](int x, int y) -> float
    {
        x -= outline;
        y -= outline;
        if (x < 0 || y < 0 || x >= g.width || y >= g.height)
            return 0.0f;
        return float(g.coverage[size_t(y) * size_t(g.width) + size_t(x)]) / 255.0f;
    };
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
        {
            const float glyph = coverage(x, y);
            float rim = 0.0f;
            // Without the outline test, radius 0 would still run once with a reach of 0.5 and lay
            // a half-strength rim under plain glyphs.
            for (int dy = -outline; dy <= outline && outline > 0; ++dy)
                for (int dx = -outline; dx <= outline; ++dx)
                {
                    // For outline 2, offsets up to 1.5 pixels away count fully, a distance of 2
                    // counts half and the corner at 2.83 not at all.
                    const float reach =
                        std::clamp(float(outline) + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                    rim = std::max(rim, coverage(x + dx, y + dy) * reach);
                }
            // The glyph over its rim.
            const float alpha = glyph + rim * (1.0f - glyph);
            // Colour is stored unmultiplied, hence the division by alpha; clear pixels stay white
            // and avoid dividing by zero. Glyph 0.5 over a full rim gives alpha 1 and shade 127.5
            // + 12 = 139.5, stored as 140.
            const float shade =
                alpha > 0.0f ? (255.0f * glyph + kRim * rim * (1.0f - glyph)) / alpha : 255.0f;
            uint8_t* p = &c.rgba[(size_t(y) * size_t(c.width) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = uint8_t(std::lround(shade));
            p[3] = uint8_t(std::lround(alpha * 255.0f));
        }
    return c;
}

// Shelf packing, tallest first, into the narrowest page no taller than wide.
// Pages are a power of two less the atlas padding on both sides, so the
// font atlas itself stays a power of two without waste.
void place(std::vector<Cell>& cells, int& pageWidth, int& pageHeight)
{
    std::vector<size_t> byHeight(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        byHeight[i] = i;
    // Stable, so glyphs of equal height keep their font order and the layout is repeatable.
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [&](size_t a, size_t b) { return cells[a].height > cells[b].height; });
    for (int span = 128; span <= kAtlasMaxPage; span *= 2)
    {
        const int width = span - 2 * kAtlasPadding;
        int x = kPadding, y = kPadding, row = 0;
        bool fits = true;
        for (size_t i : byHeight)
        {
            Cell& c = cells[i];
            if (c.width == 0)
                continue;
            // Too wide even for an empty row, so only a larger span can help.
            if (c.width + 2 * kPadding > width)
            {
                fits = false;
                break;
            }
            if (x + c.width + kPadding > width)
            {
                x = kPadding;
                y += row + kPadding;
                row = 0;
            }
            c.x = x;
            c.y = y;
            x += c.width + kPadding;
            row = std::max(row, c.height);
        }
        // Height is checked only once all cells are placed; a failed span is simply packed again
        // from scratch at the next size, overwriting the places.
        const int used = y + row + kPadding;
        if (!fits || used > width)
            continue;
        pageWidth = width;
        // The loop cannot pass span, because used is at most span less both paddings.
        int height = 1;
        while (height - 2 * kAtlasPadding < used)
            height *= 2;
        pageHeight = height - 2 * kAtlasPadding;
        return;
    }
    throw std::runtime_error("font glyphs do not fit one atlas page");
}

} // namespace

FontPage buildFontPage(const RasterFont& font, const std::string& entryName, int outline)
{
    std::vector<Cell> cells;
    for (const FontGlyphBitmap& g : font.glyphs)
        cells.push_back(glyphCell(g, outline));
    int width = 0, height = 0;
    place(cells, width, height);

    FontPage page;
    page.image.name = entryName;
    page.image.width = width;
    page.image.height = height;
    page.image.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    for (const Cell& c : cells)
        for (int y = 0; y < c.height; ++y)
            std::copy_n(&c.rgba[size_t(y) * size_t(c.width) * 4], size_t(c.width) * 4,
                        &page.image.rgba[(size_t(c.y + y) * size_t(width) + size_t(c.x)) * 4]);

    std::ostringstream fnt;
    fnt << "info face=\"" << entryName << "\" size=" << font.lineHeight
        << " bold=1 italic=0 unicode=1 padding=" << kPadding << "," << kPadding << "," << kPadding << ","
        << kPadding << " outline=" << outline << "\n";
    fnt << "common lineHeight=" << font.lineHeight << " base=" << font.base << " scaleW=" << width
        << " scaleH=" << height << " pages=1 packed=0 alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4\n";
    fnt << "page id=0 file=\"FontAtlas.png\"\n";
    fnt << "chars count=" << font.glyphs.size() << "\n";
    for (size_t i = 0; i < font.glyphs.size(); ++i)
    {
        const FontGlyphBitmap& g = font.glyphs[i];
        const Cell& c = cells[i];
        // Moves a grown cell back by the rim so the glyph itself stays put: xoffset 1 with outline
        // 2 becomes -1. The advance is unchanged.
        const int shift = c.width ? outline : 0;
        fnt << "char id=" << g.codePoint << " x=" << c.x << " y=" << c.y << " width=" << c.width
            << " height=" << c.height << " xoffset=" << g.xoffset - shift << " yoffset=" << g.yoffset - shift
            << " xadvance=" << g.xadvance << " page=0 chnl=15\n";
    }
    fnt << "kernings count=" << font.kernings.size() << "\n";
    for (const FontKerning& k : font.kernings)
        fnt << "kerning first=" << k.first << " second=" << k.second << " amount=" << k.amount << "\n";
    page.fnt = fnt.str();
    return page;
}

} // namespace bundle
