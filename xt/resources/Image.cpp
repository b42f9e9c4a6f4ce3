/*
 * Holds RGBA pictures in memory and decodes them from a stream with stb_image. load reads the rest
 * of the stream, checks the picture's dimensions from its header, decodes it with the file's own
 * channel count, and widens the result into a new Image. The other methods work on the pixel
 * array, whose count resize keeps equal to width times height.
 */
#include "xt/resources/Image.h"

#include <stb_image.h>

#include <cassert>
#include <cstring>
#include <vector>

#include "xt/base/Exception.h"

namespace xt
{
namespace
{

struct StbPixels
{
    // Freed by the destructor, so the throw after a failed decode and a failed Image allocation
    // both release it; stbi_image_free accepts null.
    stbi_uc* data = nullptr;
    ~StbPixels() { stbi_image_free(data); }
};

// Widens the decoder's 1 to 4 channels to RGBA.
void widen(const uint8_t* in, int channels, size_t count, uint8_t* out)
{
    switch (channels)
    {
    // One channel is grey and two are grey with alpha, as stb_image orders them; grey is repeated
    // into R, G and B.
    case 1:
        for (size_t i = 0; i < count; ++i, out += 4)
        {
            out[0] = out[1] = out[2] = in[i];
            out[3] = 255;
        }
        break;
    case 2:
        for (size_t i = 0; i < count; ++i, out += 4, in += 2)
        {
            out[0] = out[1] = out[2] = in[0];
            out[3] = in[1];
        }
        break;
    case 3:
        for (size_t i = 0; i < count; ++i, out += 4, in += 3)
        {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
        break;
    default:
        std::memcpy(out, in, count * 4);
        break;
    }
}

} // namespace

Image::Image(uint32_t w, uint32_t h)
{
    resize(w, h);
}

void Image::resize(uint32_t w, uint32_t h)
{
    const uint64_t count = uint64_t(w) * h;
    // The largest count, 16384 * 16384 = 268435456, still fits the int32_t casts below.
    assert(count <= uint64_t(kMaxSide) * kMaxSide);
    // Only the product matters: going from 256x128 to 128x256 keeps the storage and the old pixel
    // values.
    if (uint64_t(pixels.capacity) != count)
    {
        pixels.clear();
        pixels.reserve(int32_t(count));
        if (pixels.data)
            std::memset(pixels.data, 0xFF, size_t(pixels.capacity) * 4);
    }
    pixels.count = int32_t(count);
    width = w;
    height = h;
}

void Image::fill(uint32_t value)
{
    for (uint32_t& p : pixels)
        p = value;
}

void Image::copyAlphaFrom(const Image& other)
{
    assert(other.pixels.count >= pixels.count);
    const uint8_t* in = other.bytes();
    uint8_t* out = bytes();
    for (int32_t i = 0; i < pixels.count; ++i)
        out[4 * i + 3] = in[4 * i];
}

bool Image::hasTranslucentPixel() const
{
    const uint8_t* p = bytes();
    for (int32_t i = 0; i < pixels.count; ++i)
        if (p[4 * i + 3] != 255)
            return true;
    return false;
}

std::unique_ptr<Image> Image::load(InStream& stream)
{
    const int64_t size = stream.size() - stream.position();
    // The upper limit exists because both the stream's read and stb_image take the length as a
    // 32-bit int.
    if (size <= 0 || size > INT32_MAX)
        throw IOException("unable to load image: ");
    std::vector<uint8_t> file(static_cast<size_t>(size));
    const int32_t got = stream.read(file.data(), int32_t(size));

    // The size is checked before anything is allocated for the pixels.
    int w = 0, h = 0, channels = 0;
    if (got <= 0 || !stbi_info_from_memory(file.data(), got, &w, &h, &channels) || w <= 0 || h <= 0 ||
        uint32_t(w) > kMaxSide || uint32_t(h) > kMaxSide)
        throw IOException("unable to load image: ");
    StbPixels decoded;
    decoded.data = stbi_load_from_memory(file.data(), got, &w, &h, &channels, 0);
    if (!decoded.data || channels < 1 || channels > 4)
        throw IOException("unable to load image: ");

    auto image = std::make_unique<Image>(uint32_t(w), uint32_t(h));
    widen(decoded.data, channels, size_t(w) * size_t(h), image->bytes());
    return image;
}

} // namespace xt
