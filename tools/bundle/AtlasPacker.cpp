/*
 * Packs sprites into the smallest power-of-two page that takes them, paints the page and writes it
 * with a text listing the rectangles. packAtlas checks the sprites, sorts their indices and tries
 * one page size after another with packFreeRects. writeAtlas then blits every sprite into its
 * rectangle, chooses the encoding and writes the page before the text. The sprite's index ties the
 * steps together: rects[i] belongs to sprites[i], whatever order the packing took.
 */
#include "tools/bundle/AtlasPacker.h"
#include "tools/bundle/PageFormat.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <set>
#include <stdexcept>

namespace bundle
{
namespace
{

void checkSprite(const std::string& atlasName, const SpriteImage& s)
{
    // Blanks separate the fields of the ".atlas" text, so a name may hold none. The limit of 511
    // bytes keeps each line within writeAtlas's buffer of 1100.
    const bool badName = s.name.empty() || s.name.size() > 511 ||
                         s.name.find_first_of(" \t\r\n") != std::string::npos ||
                         s.name.find('.') != std::string::npos;
    // The product is formed as size_t, and only after both sides are known to be positive.
    const bool badPixels = s.width < 1 || s.height < 1 || s.rgba.size() != size_t(s.width) * s.height * 4;
    if (badName || badPixels)
        throw std::runtime_error(
            "atlas " + atlasName + ": sprite '" + s.name + "' " +
            (badName ? "needs a name without blanks or extension" : "has no pixels or the wrong byte count"));
}

// Free-rectangle packing: the page's free space is kept as the list of
// every maximal empty rectangle (they overlap), and each sprite, tallest
// first, goes where it leaves the shorter side of the leftover smallest, so
// that sprites of one height close up into rows and small ones fill the
// corners beside big ones. Much tighter than shelves for mixed sizes; false
// when the sprites do not fit.
struct Cell
{
    // Top-left corner and size in pixels; x + w and y + h lie just outside the cell.
    int x, y, w, h;
};

// Two equal cells contain each other, which the pruning in packFreeRects has to allow for.
bool contains(const Cell& outer, const Cell& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The free rectangles that remain of f once `used` is taken out of it.
void splitFree(const Cell& f, const Cell& used, std::vector<Cell>& out)
{
    // Cells that only share an edge do not overlap, so f stays whole.
    if (used.x >= f.x + f.w || used.x + used.w <= f.x || used.y >= f.y + f.h || used.y + used.h <= f.y)
    {
        out.push_back(f);
        return;
    }
    // Each strip keeps the full height or width of f, so strips overlap at the corners. Taking 8 x
    // 8 from the corner of 16 x 16 leaves 8 x 16 on the right and 16 x 8 below. If `used` covers
    // f, nothing is left.
    if (used.x > f.x)
        out.push_back({f.x, f.y, used.x - f.x, f.h});
    if (used.x + used.w < f.x + f.w)
        out.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
    if (used.y > f.y)
        out.push_back({f.x, f.y, f.w, used.y - f.y});
    if (used.y + used.h < f.y + f.h)
        out.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
}

// rects must already have an entry for every sprite. After a false return it is partly filled and
// means nothing.
bool packFreeRects(const std::vector<SpriteImage>& sprites, const std::vector<size_t>& order, int pageW,
                   int pageH, std::vector<AtlasRect>& rects)
{
    std::vector<Cell> free = {{0, 0, pageW, pageH}}, next;
    for (size_t i : order)
    {
        // The cell includes the padding on both sides: a sprite 10 wide takes 14.
        const int cw = sprites[i].width + 2 * kAtlasPadding;
        const int ch = sprites[i].height + 2 * kAtlasPadding;
        const Cell* best = nullptr;
        long bestShort = 0, bestLong = 0;
        for (const Cell& f : free)
        {
            if (f.w < cw || f.h < ch)
                continue;
            const long shortSide = std::min(f.w - cw, f.h - ch), longSide = std::max(f.w - cw, f.h - ch);
            // Ties go to the higher, then the lefter place, so that the page
            // fills from its top-left corner.
            if (!best || shortSide < bestShort || (shortSide == bestShort && longSide < bestLong) ||
                (shortSide == bestShort && longSide == bestLong &&
                 (f.y < best->y || (f.y == best->y && f.x < best->x))))
            {
                best = &f;
                bestShort = shortSide;
                bestLong = longSide;
            }
        }
        if (!best)
            return false;
        // A copy, because best points into free, which is cleared further down.
        const Cell used = {best->x, best->y, cw, ch};
        rects[i] = {used.x + kAtlasPadding, used.y + kAtlasPadding, sprites[i].width, sprites[i].height};

        next.clear();
        // All free rectangles are split, not just the chosen one, since others may overlap the
        // same place.
        for (const Cell& f : free)
            splitFree(f, used, next);
        // Drop the rectangles that lie inside another one.
        free.clear();
        for (size_t a = 0; a < next.size(); ++a)
        {
            bool inside = false;
            for (size_t b = 0; b < next.size() && !inside; ++b)
                inside = a != b && contains(next[b], next[a]) &&
                         (!contains(next[a], next[b]) || b < a); // of two equal ones keep the first
            if (!inside)
                free.push_back(next[a]);
        }
    }
    return true;
}

// Copies a sprite into the page and repeats its edge pixels into the padding,
// so filtering at the rectangle's border never picks up a neighbour.
void blit(const SpriteImage& s, const AtlasRect& r, int pageW, int pageH, std::vector<std::uint8_t>& page)
{
    // Walks the rectangle with its padding and clamps back into the sprite. For a sprite 8 wide at
    // r.x = 2, columns 0 and 1 repeat its column 0, and columns 10 and 11 its column 7.
    for (int py = r.y - kAtlasPadding; py < r.y + r.height + kAtlasPadding; ++py)
    {
        if (py < 0 || py >= pageH)
            continue;
        const int sy = std::clamp(py - r.y, 0, s.height - 1);
        for (int px = r.x - kAtlasPadding; px < r.x + r.width + kAtlasPadding; ++px)
        {
            if (px < 0 || px >= pageW)
                continue;
            const int sx = std::clamp(px - r.x, 0, s.width - 1);
            std::copy_n(&s.rgba[(size_t(sy) * s.width + sx) * 4], 4, &page[(size_t(py) * pageW + px) * 4]);
        }
    }
}

} // namespace

AtlasLayout packAtlas(const std::string& atlasName, const std::vector<SpriteImage>& sprites)
{
    std::set<std::string> names;
    for (const SpriteImage& s : sprites)
    {
        checkSprite(atlasName, s);
        if (!names.insert(s.name).second)
            throw std::runtime_error("atlas " + atlasName + ": sprite '" + s.name + "' is named twice");
    }
    // Indices are sorted instead of sprites, so the rectangles keep the caller's order. The stable
    // sort leaves sprites of equal size as given, which makes the layout repeatable.
    std::vector<size_t> order(sprites.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b)
                     {
                         if (sprites[a].height != sprites[b].height)
                             return sprites[a].height > sprites[b].height;
                         return sprites[a].width > sprites[b].width;
                     });

    // Page sizes from the smallest area up; of equal areas the wider first.
    std::vector<std::pair<int, int>> sizes;
    // Eight sizes a side, 64 pages in all.
    for (int w = 16; w <= kAtlasMaxPage; w *= 2)
        for (int h = 16; h <= kAtlasMaxPage; h *= 2)
            sizes.emplace_back(w, h);
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const auto& a, const auto& b)
                     {
                         const long areaA = long(a.first) * a.second, areaB = long(b.first) * b.second;
                         // 32 x 16 comes before 16 x 32, both being 512 texels.
                         return areaA != areaB ? areaA < areaB : a.first > b.first;
                     });

    // The padded area is only a lower bound: it skips hopeless pages, while packFreeRects decides
    // on the rest. Without sprites it is 0 and the first page, 16 x 16, is returned with no
    // rectangles.
    long needed = 0;
    for (const SpriteImage& s : sprites)
        needed += long(s.width + 2 * kAtlasPadding) * (s.height + 2 * kAtlasPadding);
    AtlasLayout layout;
    layout.rects.resize(sprites.size());
    for (const auto& [w, h] : sizes)
    {
        if (long(w) * h < needed)
            continue;
        // A successful try writes every rectangle anew, so nothing remains of failed tries on
        // smaller pages.
        if (packFreeRects(sprites, order, w, h, layout.rects))
        {
            layout.width = w;
            layout.height = h;
            return layout;
        }
    }
    throw std::runtime_error("atlas " + atlasName + ": the sprites do not fit a 2048 x 2048 page");
}

void writeAtlas(const std::filesystem::path& bundle, const std::string& atlasName,
                const std::vector<SpriteImage>& sprites, PageStorage storage)
{
    const AtlasLayout layout = packAtlas(atlasName, sprites);
    // Zero bytes leave the gaps between sprites fully transparent.
    std::vector<std::uint8_t> page(size_t(layout.width) * layout.height * 4, 0);
    for (size_t i = 0; i < sprites.size(); ++i)
        blit(sprites[i], layout.rects[i], layout.width, layout.height, page);

    const std::filesystem::path base = bundle / atlasName;
    std::filesystem::create_directories(base.parent_path());
    std::string whyRgba8;
    // With Rgba8 no choice is made, so whyRgba8 stays empty and nothing is printed.
    const PageEncoding format =
        storage == PageStorage::Rgba8
            ? PageEncoding(PageFormat::Rgba8)
            : choosePageFormat(page, layout.width, storage == PageStorage::SmallestDithered, &whyRgba8);
    if (!whyRgba8.empty())
        std::printf("atlas %s stays RGBA8, as 16 bits %s\n", atlasName.c_str(), whyRgba8.c_str());
    // Adds the atlas name to the error. The text is not touched yet, so a failed page leaves no
    // new rectangles behind.
    try
    {
        writePage(base, layout.width, layout.height, page, format);
    }
    catch (const std::runtime_error& e)
    {
        throw std::runtime_error("atlas " + atlasName + ": " + e.what());
    }

    const std::string text = base.string() + ".atlas";
    std::ofstream out(text, std::ios::binary | std::ios::trunc);
    char line[1100];
    std::snprintf(line, sizeof line, "atlas name=%s w=%d h=%d texeloffset=%f\n", base.filename().c_str(),
                  layout.width, layout.height, double(kAtlasTexelInset));
    out << line;
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        const AtlasRect& r = layout.rects[i];
        std::snprintf(line, sizeof line, "  name=%s x=%d y=%d w=%d h=%d\n", sprites[i].name.c_str(), r.x, r.y,
                      r.width, r.height);
        out << line;
    }
    out.close();
    // Tested after close(), so a failed open, write or final flush all end up here.
    if (!out)
        throw std::runtime_error("atlas " + atlasName + ": cannot write " + text);
}

} // namespace bundle
