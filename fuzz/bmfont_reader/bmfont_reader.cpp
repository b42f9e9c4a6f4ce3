// Feeds arbitrary bytes to the BMFont description reader, then measures and
// lays out a text with whatever it read.
#include <cstddef>
#include <cstdint>

#include "render/BitmapFont.h"
#include "xt/resources/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static xt::QuadBatcher batcher(1024, 32768, 98304);
    static TextureEntry page = []
    {
        TextureEntry e;
        e.width = 512;
        e.height = 256;
        return e;
    }();
    xt::MemoryInStream in(data, int64_t(size), "fuzz.fnt");
    BitmapFont font(&batcher, &page, in);

    TextStyle style;
    style.align = uint32_t(size) & 15u;
    // The first bytes double as text: any UTF-8, valid or not.
    const int32_t length = int32_t(size < 64 ? size : 64);
    font.measureString(style, reinterpret_cast<const char*>(data), length);
    font.drawString(10.0f, 20.0f, style, reinterpret_cast<const char*>(data), length);
    font.drawString(0.0f, 0.0f, style, "AV \xC3\xA9\xE2\x96\xA1\xE2");
    batcher.rangeCount = batcher.triangleCount = batcher.vertexCount = 0;
    return 0;
}
