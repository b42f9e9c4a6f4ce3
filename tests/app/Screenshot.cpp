/*
 * Turns the bytes of an X window dump into rows of packed RGB pixels and measures such pictures.
 * The parser checks the header first, since it takes the row length, the start of the pixels and
 * the channel masks from there, and throws before reading a pixel when they don't fit the data.
 * The two measures keep no state and work on parsed pictures alone.
 */
#include "app/Screenshot.h"

#include <cmath>
#include <stdexcept>

namespace e2e
{
namespace
{

// Each value is the index of a 32-bit word in the header, so the order must stay as it is. The
// count is set by hand because the named fields stop at index 19, while the fixed header has 25
// words, or 100 bytes.
enum XwdField
{
    kHeaderSize = 0,
    kFileVersion,
    kPixmapFormat,
    kPixmapDepth,
    kPixmapWidth,
    kPixmapHeight,
    kXOffset,
    kByteOrder,
    kBitmapUnit,
    kBitmapBitOrder,
    kBitmapPad,
    kBitsPerPixel,
    kBytesPerLine,
    kVisualClass,
    kRedMask,
    kGreenMask,
    kBlueMask,
    kBitsPerRgb,
    kColormapEntries,
    kColourCount,
    kFieldCount = 25,
};

constexpr uint32_t kZPixmap = 2;
constexpr uint32_t kTrueColor = 4;
constexpr uint32_t kDirectColor = 5;
constexpr uint32_t kLsbFirst = 0;
constexpr size_t kColourSize = 12;
constexpr int32_t kBlock = 40;

// Header words are read high byte first whatever the machine; the pixels follow the byte order
// field instead.
uint32_t bigEndian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The mask's bits of a pixel as 8 bits.
uint32_t channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u))
        ++shift;
    // The mask shifted down is also the channel's largest value, so narrow channels stretch to the
    // full range: with mask 0x7c00, a 16 of at most 31 gives 16 * 255 / 31 = 131.
    const uint32_t top = mask >> shift;
    return ((pixel & mask) >> shift) * 255u / top;
}

} // namespace

Picture parseXwd(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < kFieldCount * 4)
        throw std::runtime_error("xwd: short header");
    uint32_t h[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i)
        h[i] = bigEndian(data + 4 * i);
    // A screen that also shows a window of another visual (the game's GL
    // window when it does not cover the screen) comes as 24-bit direct colour,
    // whose default colour map is the identity.
    const size_t bytesPerPixel = h[kBitsPerPixel] / 8;
    if (h[kFileVersion] != 7 || h[kPixmapFormat] != kZPixmap ||
        (h[kVisualClass] != kTrueColor && h[kVisualClass] != kDirectColor) ||
        (h[kBitsPerPixel] != 32 && h[kBitsPerPixel] != 24) || h[kHeaderSize] < kFieldCount * 4)
        throw std::runtime_error("xwd: not a 24- or 32-bit true- or direct-colour picture");
    Picture p;
    p.width = int32_t(h[kPixmapWidth]);
    p.height = int32_t(h[kPixmapHeight]);
    const size_t line = h[kBytesPerLine];
    // The pixels follow the header, whose stated size may exceed 100 bytes, and 12 bytes for each
    // colour map entry.
    const size_t start = size_t(h[kHeaderSize]) + size_t(h[kColourCount]) * kColourSize;
    // Rows may be padded, so the stride can exceed the pixels' bytes: 1366 pixels of 3 bytes take
    // 4098, padded to 4100 for 32-bit alignment.
    if (p.width <= 0 || p.height <= 0 || line < size_t(p.width) * bytesPerPixel ||
        bytes.size() < start + line * size_t(p.height))
        throw std::runtime_error("xwd: picture data cut short");
    p.rgb.resize(size_t(p.width) * size_t(p.height));
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
        {
            const unsigned char* q = data + start + size_t(y) * line + size_t(x) * bytesPerPixel;
            uint32_t pixel = 0;
            for (size_t b = 0; b < bytesPerPixel; ++b)
                pixel |= h[kByteOrder] == kLsbFirst ? uint32_t(q[b]) << (8 * b)
                                                    : uint32_t(q[b]) << (8 * (bytesPerPixel - 1 - b));
            p.rgb[size_t(y) * size_t(p.width) + size_t(x)] = channel(pixel, h[kRedMask]) << 16 |
                                                             channel(pixel, h[kGreenMask]) << 8 |
                                                             channel(pixel, h[kBlueMask]);
        }
    return p;
}

double shareNotOfColour(const Picture& p, uint32_t rgb)
{
    // An empty picture would otherwise divide zero by zero.
    if (p.rgb.empty())
        return 0.0;
    size_t other = 0;
    for (uint32_t v : p.rgb)
        other += v != rgb;
    return double(other) / double(p.rgb.size());
}

double blockDifference(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height)
        throw std::runtime_error("pictures of different sizes");
    double total = 0.0;
    int32_t blocks = 0;
    // Only whole blocks count: strips under 40 pixels at the right and bottom are ignored, and a
    // picture smaller than one block gives 0.
    for (int32_t by = 0; by + kBlock <= a.height; by += kBlock)
        for (int32_t bx = 0; bx + kBlock <= a.width; bx += kBlock)
        {
            double sum[2][3] = {};
            for (int32_t y = by; y < by + kBlock; ++y)
                for (int32_t x = bx; x < bx + kBlock; ++x)
                {
                    const size_t i = size_t(y) * size_t(a.width) + size_t(x);
                    for (int c = 0; c < 3; ++c)
                    {
                        sum[0][c] += double((a.rgb[i] >> (16 - 8 * c)) & 0xff);
                        sum[1][c] += double((b.rgb[i] >> (16 - 8 * c)) & 0xff);
                    }
                }
            // Sums are compared only once the block is complete, so movement within a block
            // cancels out. If 16 of its 1600 pixels change by 200 in one channel, that adds just
            // 2.
            for (int c = 0; c < 3; ++c)
                total += std::fabs(sum[0][c] - sum[1][c]) / double(kBlock * kBlock);
            ++blocks;
        }
    return blocks ? total / (3.0 * blocks) : 0.0;
}

} // namespace e2e
