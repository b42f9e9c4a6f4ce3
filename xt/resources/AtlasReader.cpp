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

void readAtlas(InStream& in, Texture* page, TextureEntryMap& entries)
{
    LineReader lines(in);
    char line[1024];
    char name[512] = "";
    int pageW = 0, pageH = 0;
    float inset = 0.0f;
    if (!lines.readLine(line, sizeof line) ||
        std::sscanf(line, "atlas name=%511s w=%10d h=%10d texeloffset=%10f", name, &pageW, &pageH, &inset) !=
            4 ||
        pageW < 1 || pageH < 1)
        throw IOException(format("atlas %s: the header line does not give a page size", in.name().c_str()));

    const float invW = 1.0f / float(pageW);
    const float invH = 1.0f / float(pageH);
    name[0] = '\0';
    int x = 0, y = 0, w = 0, h = 0;
    while (lines.readLine(line, sizeof line))
    {
        std::sscanf(line, " name=%511s x=%10d y=%10d w=%10d h=%10d", name, &x, &y, &w, &h);
        if (name[0] == '\0')
            continue; // nothing scanned yet to repeat
        TextureEntry** found = entries.find(name);
        TextureEntry* entry = found ? *found : nullptr;
        if (!entry)
        {
            entry = new TextureEntry;
            entry->width = entry->height = -1;
            entries.insert(name, entry);
        }
        const bool halved = isDoubleSizeName(name);
        entry->texture = page;
        entry->width = halved ? w / 2 : w;
        entry->height = halved ? h / 2 : h;
        entry->scaleU = invW * (float(w) - 2.0f * inset);
        entry->scaleV = invH * (float(h) - 2.0f * inset);
        entry->offsetU = invW * (float(x) + inset);
        entry->offsetV = (float(y) + inset) * invH;
    }
}

} // namespace xt
