/*
 * Checks how an Image decodes, resizes and takes alpha from another. PNG inputs are encoded in
 * memory, go through decode, and come back as bytes from pixel or as packed 32-bit values. In the
 * packed form red is the lowest byte and alpha the highest.
 */
#include <gtest/gtest.h>

#include <array>

#include "TestFiles.h"
#include "xt/base/Exception.h"
#include "xt/resources/Image.h"
#include "xt/resources/MemoryStream.h"

using restest::Bytes;

namespace
{

std::unique_ptr<xt::Image> decode(const Bytes& file)
{
    xt::MemoryInStream in(file.data(), int64_t(file.size()));
    return xt::Image::load(in);
}

std::array<uint8_t, 4> pixel(const xt::Image& image, int i)
{
    const uint8_t* p = image.bytes() + 4 * i;
    return {p[0], p[1], p[2], p[3]};
}

TEST(ImageTest, EveryChannelCountWidensToRgba)
{
    struct Case
    {
        int channels;
        Bytes pixels; // two pixels
        std::array<uint8_t, 4> first, second;
    };
    // Grey is repeated into red, green and blue, and a missing alpha becomes 0xFF. With two
    // channels the second byte is the alpha: 0x80, 0x20 gives 80 80 80 20.
    const Case cases[] = {
        {1, {0x80, 0x10}, {0x80, 0x80, 0x80, 0xFF}, {0x10, 0x10, 0x10, 0xFF}},
        {2, {0x80, 0x20, 0x40, 0xC0}, {0x80, 0x80, 0x80, 0x20}, {0x40, 0x40, 0x40, 0xC0}},
        {3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 0xFF}, {4, 5, 6, 0xFF}},
        {4, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4}, {5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channels);
        auto image = decode(restest::encodePng(2, 1, c.channels, c.pixels));
        ASSERT_EQ(image->width, 2u);
        ASSERT_EQ(image->height, 1u);
        EXPECT_EQ(pixel(*image, 0), c.first);
        EXPECT_EQ(pixel(*image, 1), c.second);
    }
}

TEST(ImageTest, ResizeKeepsPixelsOnlyWhenTheCapacityMatches)
{
    xt::Image image(3, 2);
    for (int i = 0; i < 6; ++i)
        image.pixels[i] = uint32_t(i + 1);
    // 3 x 2 and 2 x 3 both need six pixels, so the values stay in linear order, not at their old
    // row and column.
    image.resize(2, 3);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 3u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.pixels[i], uint32_t(i + 1));

    // A one-pixel image holds room for four, so the same size gets new storage.
    xt::Image one(1, 1);
    // A marker that would survive if the old storage were kept; new storage must read as opaque
    // white.
    one.pixels[0] = 0x12345678;
    one.resize(1, 1);
    EXPECT_EQ(one.pixels[0], 0xFFFFFFFFu);
}

TEST(ImageTest, CopyAlphaTakesTheFirstByteAndLeavesColour)
{
    auto grey = decode(restest::encodePng(2, 1, 1, {0x30, 0xD0}));
    xt::Image target(2, 1);
    target.fill(0x00332211); // R 0x11, G 0x22, B 0x33, A 0
    target.copyAlphaFrom(*grey);
    EXPECT_EQ(target.pixels[0], 0x30332211u);
    EXPECT_EQ(target.pixels[1], 0xD0332211u);
    EXPECT_TRUE(target.hasTranslucentPixel());
}

TEST(ImageTest, UndecodableDataIsRefused)
{
    Bytes png = restest::solidPng(4, 4, 0xFF0000FF);
    // A header that claims a picture far larger than any texture: refused
    // before the decoder allocates for it.
    Bytes huge = png;
    // A PNG holds its width big-endian in bytes 16 to 19, after the signature and the first
    // chunk's length and type, so 00 01 00 00 reads as 65536.
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00; // width 65536
    const Bytes cases[] = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        Bytes(png.begin(), png.begin() + long(png.size() / 2)),
        huge,
    };
    for (const Bytes& file : cases)
    {
        SCOPED_TRACE(file.size());
        try
        {
            decode(file);
            ADD_FAILURE() << "decoded";
        }
        catch (const xt::IOException& e)
        {
            EXPECT_STREQ(e.message.c_str(), "unable to load image: ");
        }
    }
}

} // namespace
