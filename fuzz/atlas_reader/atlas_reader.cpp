// ".atlas" texts as the resource manager reads them, twice into one map so
// known names are updated in place.
#include <cstddef>
#include <cstdint>

#include "xt/base/Exception.h"
#include "xt/resources/AtlasReader.h"
#include "xt/resources/MemoryStream.h"

namespace
{

struct Page : xt::Texture
{
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Page page;
    xt::TextureEntryMap entries(128);
    for (int pass = 0; pass < 2; ++pass)
    {
        xt::MemoryInStream in(data, int64_t(size), "fuzz.atlas");
        try
        {
            xt::readAtlas(in, &page, entries);
        }
        catch (const xt::IOException&)
        {
        }
    }
    for (int32_t b = 0; b < entries.buckets.count; ++b)
        for (int32_t i = entries.buckets.data[b]; i != -1; i = entries.entries.data[i].next)
            delete entries.entries.data[i].value;
    return 0;
}
