#pragma once
// The engine's uncompressed picture: one 32-bit RGBA pixel per position, row
// after row with the top row first. A pixel holds R, G, B, A in memory order,
// so read as a little-endian word it is R | G << 8 | B << 16 | A << 24.

#include <cstdint>
#include <memory>

#include "xt/base/Array.h"
#include "xt/base/Stream.h"

namespace xt
{

class Image
{
  public:
    // Pictures wider or taller than this are refused before decoding.
    static constexpr uint32_t kMaxSide = 16384;

    // Every pixel starts as 0xFFFFFFFF (opaque white).
    Image(uint32_t width, uint32_t height);

    // New storage (all 0xFF) only when the capacity differs from
    // width x height; otherwise the pixels stay.
    void resize(uint32_t width, uint32_t height);
    void fill(uint32_t value);
    // Alpha of every pixel becomes the first byte of the pixel at the same
    // index in other, which must hold at least as many pixels.
    void copyAlphaFrom(const Image& other);
    // Whether any alpha byte is not 255.
    bool hasTranslucentPixel() const;

    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(pixels.data); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(pixels.data); }

    // Decodes a whole JPEG, PNG, TGA or BMP stream from its current position.
    // Throws IOException "unable to load image: " when it does not decode.
    static std::unique_ptr<Image> load(InStream& stream);

    uint32_t width = 0;
    uint32_t height = 0;
    Array<uint32_t> pixels;
};

} // namespace xt
