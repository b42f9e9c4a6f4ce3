/*
 * Describes the pixel formats, computes the byte size of an image level and converts runs of
 * pixels between formats. A conversion goes through a work buffer of four bytes per pixel in the
 * order red, green, blue, alpha: decode fills it from the source and encode packs it into the
 * target. Each format thus needs one case in either direction, not one for every pair. Equal
 * formats skip the buffer and are copied as they are, which is the one way compressed data passes
 * through.
 */
#include "xt/gles2/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace xt
{
namespace
{

// Indexed by the format value, so the entries must stand in the order of the format constants.
const PixelFormatInfo kFormats[FormatCount] = {
    {"L8", 8, false},        {"A8", 8, false},         {"L8A8", 16, false},     {"R5G6B5", 16, false},
    {"R4G4B4A4", 16, false}, {"R5G5B5A1", 16, false},  {"R8G8B8", 24, false},   {"A8R8G8B8", 32, false},
    {"R8G8B8X8", 32, false}, {"R8G8B8A8", 32, false},  {"B8G8R8A8", 32, false}, {"Depth16", 16, false},
    {"PVRTC2_RGB", 2, true}, {"PVRTC2_RGBA", 2, true}, {"PVRTC4_RGB", 4, true}, {"PVRTC4_RGBA", 4, true},
    {"ETC1_RGB", 4, true},
};

// Bytes one pixel takes in an uncompressed format (0 for compressed or unknown).
int32_t bytesPerPixel(int32_t format)
{
    const PixelFormatInfo* info = pixelFormatInfo(format);
    return info && !info->compressed ? info->bitsPerPixel / 8 : 0;
}

uint16_t readWord(const uint8_t* p)
{
    // Puts the low byte first whatever the machine's byte order, and needs no alignment; writeWord
    // is its counterpart.
    return uint16_t(p[0] | p[1] << 8);
}

void writeWord(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

uint8_t expand5(uint32_t v)
{
    // Repeats the top three bits at the bottom so the full range is reached: 31 gives 248 + 7 =
    // 255 and 16 gives 128 + 4 = 132. A plain shift would end at 248.
    return uint8_t(v << 3 | v >> 2);
}

uint8_t luminance(const uint8_t* rgba)
{
    // The plain average of the three channels, rounded up: 10, 20 and 31 add up to 61 and give 21.
    return uint8_t((rgba[0] + rgba[1] + rgba[2] + 2) / 3);
}

} // namespace

const PixelFormatInfo* pixelFormatInfo(int32_t format)
{
    return format >= 0 && format < FormatCount ? &kFormats[format] : nullptr;
}

int32_t levelSize(int32_t w, int32_t h, int32_t format)
{
    switch (format)
    {
    case FormatPVRTC2_RGB:
    case FormatPVRTC2_RGBA:
        // Small levels are counted as 16 x 8 pixels, so a 4 x 4 level still takes 16 * 8 * 2 / 8 =
        // 32 bytes.
        return (std::max(w, 16) * std::max(h, 8) * 2 + 7) / 8;
    case FormatPVRTC4_RGB:
    case FormatPVRTC4_RGBA:
        // The smallest size here is 8 x 8 pixels, again 32 bytes.
        return (std::max(w, 8) * std::max(h, 8) * 4 + 7) / 8;
    case FormatETC1_RGB:
        // 8-byte blocks of 4 x 4 pixels; a side that is no multiple of 4 takes a whole block.
        return ((std::max(w, 1) + 3) / 4) * ((std::max(h, 1) + 3) / 4) * 8;
    default:
    {
        const PixelFormatInfo* info = pixelFormatInfo(format);
        // Rounds up to whole bytes; an unknown format has size 0.
        return info ? (w * h * info->bitsPerPixel + 7) / 8 : 0;
    }
    }
}

PixelConverter::PixelConverter(int32_t sourceFormat, int32_t targetFormat)
    : m_source(sourceFormat), m_target(targetFormat)
{
    // A source format that decode does not handle never changes these bytes, so it converts to
    // opaque white.
    std::memset(m_work, 255, sizeof m_work);
}

void PixelConverter::convert(int32_t pixelCount, const void* source, void* target)
{
    if (m_source == m_target)
    {
        const PixelFormatInfo* info = pixelFormatInfo(m_source);
        // memmove because the two ranges may overlap. The size is rounded up to whole bytes.
        if (info && source != target && pixelCount > 0)
            std::memmove(target, source, (size_t(pixelCount) * size_t(info->bitsPerPixel) + 7) / 8);
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(target);
    const int32_t inStep = bytesPerPixel(m_source);
    const int32_t outStep = bytesPerPixel(m_target);
    // Works in runs of at most kRun pixels so that the work buffer can stay small. A run is read
    // completely before any of it is written, so converting in place works as long as a target
    // pixel is no larger than a source pixel.
    for (int32_t done = 0; done < pixelCount; done += kRun)
    {
        const int32_t n = std::min(kRun, pixelCount - done);
        decode(n, in);
        encode(n, out);
        in += n * inStep;
        out += n * outStep;
    }
}

// Source formats that are not listed (depth, compressed) leave the work
// buffer as it was.
void PixelConverter::decode(int32_t n, const uint8_t* in)
{
    uint8_t* w = m_work;
    for (int32_t i = 0; i < n; ++i, w += 4)
    {
        switch (m_source)
        {
        case FormatL8:
            w[0] = w[1] = w[2] = in[i];
            w[3] = 255;
            break;
        case FormatA8:
            w[0] = w[1] = w[2] = 255;
            w[3] = in[i];
            break;
        case FormatL8A8:
            w[0] = w[1] = w[2] = in[2 * i];
            w[3] = in[2 * i + 1];
            break;
        case FormatR5G6B5:
        {
            const uint32_t v = readWord(in + 2 * i);
            // Each channel moves to the top of its byte and its own highest bits fill the gap, as
            // in expand5. For 0xF800 red is 0xF8 | 7 = 255 and the others are 0.
            w[0] = uint8_t((v >> 8 & 0xF8) | v >> 13);
            w[1] = uint8_t((v >> 3 & 0xFC) | (v >> 9 & 3));
            w[2] = uint8_t((v << 3 & 0xF8) | (v >> 2 & 7));
            w[3] = 255;
            break;
        }
        case FormatR4G4B4A4:
        {
            const uint32_t v = readWord(in + 2 * i);
            // Multiplying by 17 repeats the four bits in both halves of the byte: 8 becomes 0x88
            // and 15 becomes 255.
            w[0] = uint8_t((v >> 12) * 17);
            w[1] = uint8_t((v >> 8 & 15) * 17);
            w[2] = uint8_t((v >> 4 & 15) * 17);
            w[3] = uint8_t((v & 15) * 17);
            break;
        }
        case FormatR5G5B5A1:
        {
            // Red, green and blue take five bits each from the top down, and alpha is the lowest
            // bit.
            const uint32_t v = readWord(in + 2 * i);
            w[0] = expand5(v >> 11 & 31);
            w[1] = expand5(v >> 6 & 31);
            w[2] = expand5(v >> 1 & 31);
            w[3] = (v & 1) ? 255 : 0;
            break;
        }
        case FormatR8G8B8:
            std::memcpy(w, in + 3 * i, 3);
            w[3] = 255;
            break;
        case FormatA8R8G8B8:
            // Alpha is the first byte in memory here, so the colour starts one byte later.
            std::memcpy(w, in + 4 * i + 1, 3);
            w[3] = in[4 * i];
            break;
        case FormatR8G8B8X8:
            std::memcpy(w, in + 4 * i, 3);
            w[3] = 255;
            break;
        case FormatR8G8B8A8:
            std::memcpy(w, in + 4 * i, 4);
            break;
        case FormatB8G8R8A8:
            w[0] = in[4 * i + 2];
            w[1] = in[4 * i + 1];
            w[2] = in[4 * i];
            w[3] = in[4 * i + 3];
            break;
        default:
            return;
        }
    }
}

// Target formats that are not listed (depth, compressed) are left unwritten.
void PixelConverter::encode(int32_t n, uint8_t* out) const
{
    const uint8_t* w = m_work;
    for (int32_t i = 0; i < n; ++i, w += 4)
    {
        // Widened to 32 bits so the channels can be shifted and joined into a word below.
        const uint32_t r = w[0], g = w[1], b = w[2], a = w[3];
        switch (m_target)
        {
        case FormatL8:
            out[i] = luminance(w);
            break;
        case FormatA8:
            out[i] = uint8_t(a);
            break;
        case FormatL8A8:
            out[2 * i] = luminance(w);
            out[2 * i + 1] = uint8_t(a);
            break;
        case FormatR5G6B5:
            // Low bits are cut off, not rounded. Since decode keeps the original bits at the top
            // of each byte, a decoded value packs back to the same word.
            writeWord(out + 2 * i, (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
            break;
        case FormatR4G4B4A4:
            // The top half of each channel is kept: 0x12, 0x34, 0x56, 0x78 pack to 0x1357.
            writeWord(out + 2 * i, (r & 0xF0) << 8 | (g & 0xF0) << 4 | (b & 0xF0) | a >> 4);
            break;
        case FormatR5G5B5A1:
            // Blue's top five bits land in bits 1 to 5, and alpha becomes 1 from 128 upwards.
            writeWord(out + 2 * i, (r & 0xF8) << 8 | (g & 0xF8) << 3 | (b >> 2 & 0x3E) | a >> 7);
            break;
        case FormatR8G8B8:
            std::memcpy(out + 3 * i, w, 3);
            break;
        case FormatA8R8G8B8:
            out[4 * i] = uint8_t(a);
            std::memcpy(out + 4 * i + 1, w, 3);
            break;
        case FormatR8G8B8X8:
            std::memcpy(out + 4 * i, w, 3);
            // The fourth byte carries no alpha; it is filled with 255 so the output does not
            // depend on what the target held.
            out[4 * i + 3] = 255;
            break;
        case FormatR8G8B8A8:
            std::memcpy(out + 4 * i, w, 4);
            break;
        case FormatB8G8R8A8:
            out[4 * i] = uint8_t(b);
            out[4 * i + 1] = uint8_t(g);
            out[4 * i + 2] = uint8_t(r);
            out[4 * i + 3] = uint8_t(a);
            break;
        default:
            return;
        }
    }
}

} // namespace xt
