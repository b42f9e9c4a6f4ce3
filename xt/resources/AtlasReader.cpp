/*
 * Turns atlas text into texture entries or a plain set of names. One template, walkAtlas, does the
 * scanning: it reads the header, then hands the rectangle of every entry line to a callback.
 * readAtlas works out sizes and texture coordinates in that callback, while readAtlasNames only
 * collects names. A bad header throws before the first callback, so the map is then left as it
 * was.
 */
#include "xt/resources/AtlasReader.h"

#include <cstdio>
#include <cstring>

#include "xt/base/Exception.h"

namespace xt
{

bool isDoubleSizeName(const char* name)
{
    const size_t n = std::strlen(name);
    return n >= 3 && std::strcmp(name + n - 3, "_2x") == 0;
}

namespace
{

struct AtlasPage
{
    int w = 0, h = 0;
    float inset = 0.0f;
};

struct AtlasRect
{
    // Points into walkAtlas's buffer, which the next line overwrites, so it holds only during the
    // callback.
    const char* name;
    int x, y, w, h;
};

// Reads the header, then calls each(page, rect) for every entry line.
template <typename F> void walkAtlas(InStream& in, F each)
{
    LineReader lines(in);
    char line[1024];
    char name[512] = "";
    AtlasPage page;
    if (!lines.readLine(line, sizeof line) ||
        std::sscanf(line, "atlas name=%511s w=%10d h=%10d texeloffset=%10f", name, &page.w, &page.h,
                    &page.inset) != 4 ||
        page.w < 1 || page.h < 1)
        throw IOException(format("atlas %s: the header line does not give a page size", in.name().c_str()));

    name[0] = '\0';
    int x = 0, y = 0, w = 0, h = 0;
    while (lines.readLine(line, sizeof line))
    {
        // sscanf stops at the first field that does not match, so that field and those after it
        // keep the previous line's values.
        std::sscanf(line, " name=%511s x=%10d y=%10d w=%10d h=%10d", name, &x, &y, &w, &h);
        if (name[0] == '\0')
            continue; // nothing scanned yet to repeat
        each(page, AtlasRect{name, x, y, w, h});
    }
}

} // namespace

void readAtlas(InStream& in, Texture* page, TextureEntryMap& entries)
{
    walkAtlas(in,
              [&](const AtlasPage& p, const AtlasRect& r)
              {
                  const float invW = 1.0f / float(p.w);
                  const float invH = 1.0f / float(p.h);
                  const float inset = p.inset;
                  TextureEntry** found = entries.find(r.name);
                  TextureEntry* entry = found ? *found : nullptr;
                  if (!entry)
                  {
                      entry = new TextureEntry;
                      entry->width = entry->height = -1;
                      entries.insert(r.name, entry);
                  }
                  const bool halved = isDoubleSizeName(r.name);
                  entry->texture = page;
                  entry->width = halved ? r.w / 2 : r.w;
                  entry->height = halved ? r.h / 2 : r.h;
                  // The halving for "_2x" names does not reach the texture coordinates, which use
                  // full pixels. With a page 256 wide, x=64, w=128 and inset 0.5, scaleU is
                  // 127/256 and offsetU 64.5/256, so u spans texels 64.5 to 191.5.
                  entry->scaleU = invW * (float(r.w) - 2.0f * inset);
                  entry->scaleV = invH * (float(r.h) - 2.0f * inset);
                  entry->offsetU = invW * (float(r.x) + inset);
                  entry->offsetV = (float(r.y) + inset) * invH;
              });
}

void readAtlasNames(InStream& in, HashMap<bool>& names)
{
    walkAtlas(in,
              [&](const AtlasPage&, const AtlasRect& r)
              {
                  if (!names.find(r.name))
                      names.insert(r.name, true);
              });
}

} // namespace xt
