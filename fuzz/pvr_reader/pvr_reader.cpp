// PVR files as the texture loader reads them: the header check, then every
// level into buffers sized from the header, converted to RGBA when the file
// is uncompressed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "xt/base/Exception.h"
#include "xt/resources/MemoryStream.h"
#include "xt/resources/TextureReaderPVR.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xt::MemoryInStream in(data, int64_t(size), "fuzz.pvr");
    xt::TextureReaderPVR reader(in);
    try
    {
        reader.check();
    }
    catch (const xt::IOException&)
    {
        return 0;
    }
    const bool compressed = xt::pixelFormatInfo(reader.format())->compressed;
    const int32_t target = compressed ? reader.format() : int32_t(xt::FormatR8G8B8A8);
    std::vector<std::vector<uint8_t>> levels(size_t(reader.mipCount()));
    xt::LevelTable table;
    for (int32_t i = 0; i < reader.mipCount(); ++i)
    {
        const int32_t w = reader.width() >> i > 0 ? reader.width() >> i : 1;
        const int32_t h = reader.height() >> i > 0 ? reader.height() >> i : 1;
        levels[size_t(i)].resize(size_t(xt::levelSize(w, h, target)));
        table.levels[0][i] = levels[size_t(i)].data();
    }
    xt::PixelConverter converter(reader.format(), target);
    reader.read(table, converter);
    return 0;
}
