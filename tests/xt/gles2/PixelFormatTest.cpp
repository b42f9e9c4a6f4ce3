#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "xt/gles2/PixelFormat.h"

namespace
{

using Bytes = std::vector<uint8_t>;

TEST(PixelFormatTest, LevelSizesRoundUpToCompressedBlocks)
{
    struct Case
    {
        int32_t w, h, format, bytes;
    };
    const Case cases[] = {
        {1, 1, xt::FormatPVRTC2_RGB, 32},
        {1, 1, xt::FormatPVRTC4_RGB, 32},
        {1, 1, xt::FormatETC1_RGB, 8},
        {4, 4, xt::FormatR5G6B5, 32},
        {3, 3, xt::FormatR8G8B8, 27},
        {32, 16, xt::FormatPVRTC2_RGBA, 128},
        {16, 8, xt::FormatPVRTC4_RGBA, 64},
        {8, 4, xt::FormatETC1_RGB, 16},
        {5, 1, xt::FormatL8, 5},
        {2, 2, xt::FormatDepth16, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xt::levelSize(c.w, c.h, c.format), c.bytes) << c.w << "x" << c.h << " format " << c.format;
}

// One pixel in each format and the RGBA8 it decodes to.
struct Sample
{
    int32_t format;
    Bytes pixel;
    Bytes rgba;
};

const Sample kSamples[] = {
    {xt::FormatL8, {0x40}, {0x40, 0x40, 0x40, 0xFF}},
    {xt::FormatA8, {0x40}, {0xFF, 0xFF, 0xFF, 0x40}},
    {xt::FormatL8A8, {0x40, 0x80}, {0x40, 0x40, 0x40, 0x80}},
    {xt::FormatR5G6B5, {0x00, 0xF8}, {0xFF, 0x00, 0x00, 0xFF}}, // only the five red bits
    {xt::FormatR5G6B5, {0xE0, 0x07}, {0x00, 0xFF, 0x00, 0xFF}},
    {xt::FormatR5G6B5, {0x1F, 0x00}, {0x00, 0x00, 0xFF, 0xFF}},
    {xt::FormatR4G4B4A4, {0x0F, 0x80}, {0x88, 0x00, 0x00, 0xFF}},
    {xt::FormatR5G5B5A1, {0x01, 0xF8}, {0xFF, 0x00, 0x00, 0xFF}},
    {xt::FormatR8G8B8, {1, 2, 3}, {1, 2, 3, 0xFF}},
    {xt::FormatA8R8G8B8, {4, 1, 2, 3}, {1, 2, 3, 4}},
    {xt::FormatR8G8B8X8, {1, 2, 3, 9}, {1, 2, 3, 0xFF}},
    {xt::FormatR8G8B8A8, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {xt::FormatB8G8R8A8, {3, 2, 1, 4}, {1, 2, 3, 4}},
};

TEST(PixelFormatTest, EveryUncompressedFormatDecodesToRgba)
{
    for (const Sample& s : kSamples)
    {
        xt::PixelConverter converter(s.format, xt::FormatR8G8B8A8);
        Bytes out(4, 0);
        converter.convert(1, s.pixel.data(), out.data());
        EXPECT_EQ(out, s.rgba) << xt::pixelFormatInfo(s.format)->name;
    }
}

TEST(PixelFormatTest, EveryUncompressedFormatEncodesFromRgba)
{
    for (const Sample& s : kSamples)
    {
        if (s.format == xt::FormatR8G8B8X8 || s.format == xt::FormatR4G4B4A4)
            continue; // the pad byte and the dropped low bits do not come back
        xt::PixelConverter converter(xt::FormatR8G8B8A8, s.format);
        Bytes out(s.pixel.size(), 0);
        converter.convert(1, s.rgba.data(), out.data());
        EXPECT_EQ(out, s.pixel) << xt::pixelFormatInfo(s.format)->name;
    }
    // Luminance is the rounded mean; the 4-bit channels keep their high bits.
    const Bytes rgba = {10, 20, 31, 200, 255, 128, 0, 255};
    Bytes la(4, 0), rgba4(4, 0), x8(8, 0);
    xt::PixelConverter(xt::FormatR8G8B8A8, xt::FormatL8A8).convert(2, rgba.data(), la.data());
    EXPECT_EQ(la, (Bytes{21, 200, 128, 255}));
    xt::PixelConverter(xt::FormatR8G8B8A8, xt::FormatR4G4B4A4).convert(2, rgba.data(), rgba4.data());
    EXPECT_EQ(rgba4[2] | rgba4[3] << 8, 0xF80F); // red 15, green 8, blue 0, alpha 15
    xt::PixelConverter(xt::FormatR8G8B8A8, xt::FormatR8G8B8X8).convert(2, rgba.data(), x8.data());
    EXPECT_EQ(x8, (Bytes{10, 20, 31, 255, 255, 128, 0, 255}));
}

TEST(PixelFormatTest, ConvertsLongRunsAcrossTheWorkBuffer)
{
    const int n = 600; // more than two runs of the work buffer
    Bytes l8(n), rgb(3 * n, 0);
    for (int i = 0; i < n; ++i)
        l8[size_t(i)] = uint8_t(i * 7);
    xt::PixelConverter(xt::FormatL8, xt::FormatR8G8B8).convert(n, l8.data(), rgb.data());
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ(rgb[size_t(3 * i)], uint8_t(i * 7)) << i;
        ASSERT_EQ(rgb[size_t(3 * i + 2)], uint8_t(i * 7)) << i;
    }
}

TEST(PixelFormatTest, EqualFormatsCopyAndLeaveSharedMemoryAlone)
{
    Bytes src = {1, 2, 3, 4, 5, 6}, dst(6, 0);
    xt::PixelConverter same(xt::FormatR5G6B5, xt::FormatR5G6B5);
    same.convert(3, src.data(), dst.data());
    EXPECT_EQ(dst, src);
    same.convert(3, src.data(), src.data());
    EXPECT_EQ(src, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(PixelFormatTest, FormatsWithoutADecoderLeaveTheWorkBufferAsItWas)
{
    // A depth source decodes nothing: the work buffer still holds its start
    // value, opaque white.
    const Bytes depth = {0x12, 0x34};
    Bytes out(4, 0);
    xt::PixelConverter(xt::FormatDepth16, xt::FormatR8G8B8A8).convert(1, depth.data(), out.data());
    EXPECT_EQ(out, (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(xt::pixelFormatInfo(xt::FormatNone), nullptr);
    EXPECT_TRUE(xt::pixelFormatInfo(xt::FormatETC1_RGB)->compressed);
}

// ETC1 keeps 8 bytes for each block of 4 x 4 pixels, a part block whole; a
// smaller size makes the upload fail and the texture sample black, and puts
// the PVR reader's later levels at wrong offsets.
TEST(PixelFormatTest, Etc1LevelsTakeWholeBlocksOfEightBytes)
{
    struct Case
    {
        int32_t w, h, bytes;
    };
    const Case cases[] = {{6, 6, 32}, {5, 9, 48},    {2, 2, 8}, {12, 4, 24},
                          {4, 4, 8},  {16, 16, 128}, {1, 7, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(xt::levelSize(c.w, c.h, xt::FormatETC1_RGB), c.bytes) << c.w << "x" << c.h;
}

} // namespace
