// Feeds arbitrary bytes to the BMFont description reader, then measures and
// lays out a text with whatever it read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/BitmapFont.h"
#include "xt/base/Stream.h"

namespace
{

class BytesInStream : public xt::InStream
{
  public:
    BytesInStream(const uint8_t* data, size_t size) : m_data(data), m_size(int64_t(size)) {}
    xt::String name() const override { return "fuzz.fnt"; }
    bool isValid() const override { return true; }
    int64_t size() const override { return m_size; }
    void close() override {}
    int32_t readAt(uint8_t* dst, int64_t offset, int32_t n) override
    {
        if (offset < 0 || offset >= m_size || n < 1)
            return 0;
        const int32_t count = int32_t(n < m_size - offset ? n : m_size - offset);
        std::memcpy(dst, m_data + offset, size_t(count));
        return count;
    }

  private:
    const uint8_t* m_data;
    int64_t m_size;
};

} // namespace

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
    BytesInStream in(data, size);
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
