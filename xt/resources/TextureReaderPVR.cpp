/*
 * Turns a PVR file into filled texture levels in three steps. The constructor parses the header
 * and maps its format; a short header or an unknown format is only recorded there, and check() is
 * what throws for it. A caller therefore runs check() before read(), which sizes its buffer and
 * its reads from the same header fields. read() then walks the levels from the largest down,
 * copying the bytes directly or passing them through the converter when the two formats differ.
 */
#include "xt/resources/TextureReaderPVR.h"

#include <algorithm>
#include <vector>

#include "xt/base/Exception.h"

namespace xt
{
namespace
{

constexpr uint64_t channels(char a, char b = 0, char c = 0, char d = 0)
{
    // The cast to uint8_t comes first so that a negative char cannot sign-extend into the higher
    // bytes.
    return uint64_t(uint8_t(a)) | uint64_t(uint8_t(b)) << 8 | uint64_t(uint8_t(c)) << 16 |
           uint64_t(uint8_t(d)) << 24;
}

// Widths go in the upper half, in the same order as the letters in the lower: r, g, b with 5, 6, 5
// gives 0x0005060500626772.
constexpr uint64_t bits(uint8_t a, uint8_t b = 0, uint8_t c = 0, uint8_t d = 0)
{
    return (uint64_t(a) | uint64_t(b) << 8 | uint64_t(c) << 16 | uint64_t(d) << 24) << 32;
}

struct UncompressedFormat
{
    uint32_t channelType;
    uint64_t pixelFormat;
    int32_t format;
};

constexpr uint32_t kUnsignedByteNorm = 0;
constexpr uint32_t kUnsignedShortNorm = 4;

// Both fields must match exactly, channel order included, so a file storing b, g, r, a finds no
// entry and ends as FormatNone.
constexpr UncompressedFormat kUncompressed[] = {
    {kUnsignedByteNorm, channels('r', 'g', 'b', 'a') | bits(8, 8, 8, 8), FormatR8G8B8A8},
    {kUnsignedByteNorm, channels('r', 'g', 'b') | bits(8, 8, 8), FormatR8G8B8},
    {kUnsignedByteNorm, channels('l', 'a') | bits(8, 8), FormatL8A8},
    {kUnsignedByteNorm, channels('a') | bits(8), FormatA8},
    {kUnsignedByteNorm, channels('l') | bits(8), FormatL8},
    {kUnsignedShortNorm, channels('r', 'g', 'b') | bits(5, 6, 5), FormatR5G6B5},
    {kUnsignedShortNorm, channels('r', 'g', 'b', 'a') | bits(5, 5, 5, 1), FormatR5G5B5A1},
    {kUnsignedShortNorm, channels('r', 'g', 'b', 'a') | bits(4, 4, 4, 4), FormatR4G4B4A4},
};

} // namespace

int32_t TextureReaderPVR::mapFormat(uint64_t pixelFormat, uint32_t channelType)
{
    // An empty upper half means no channel widths, so the value is a compressed format's number
    // and the channel type is ignored.
    if (pixelFormat < (uint64_t(1) << 32))
    {
        switch (pixelFormat)
        {
        case 0:
            return FormatPVRTC2_RGB;
        case 1:
            return FormatPVRTC2_RGBA;
        case 2:
            return FormatPVRTC4_RGB;
        case 3:
            return FormatPVRTC4_RGBA;
        case 6:
            return FormatETC1_RGB;
        default:
            return FormatNone; // 4 and 5 are the second-generation PVRTC
        }
    }
    for (const UncompressedFormat& f : kUncompressed)
        if (f.channelType == channelType && f.pixelFormat == pixelFormat)
            return f.format;
    return FormatNone;
}

TextureReaderPVR::TextureReaderPVR(InStream& stream) : m_stream(stream)
{
    uint8_t header[kHeaderSize] = {};
    // Bytes that were not read stay zero, and a zero pixel format maps to FormatPVRTC2_RGB, so a
    // short header can only be recognised by this flag.
    m_complete = stream.read(header, kHeaderSize) == kHeaderSize;
    auto u32 = [&](int offset)
    {
        return uint32_t(header[offset]) | uint32_t(header[offset + 1]) << 8 |
               uint32_t(header[offset + 2]) << 16 | uint32_t(header[offset + 3]) << 24;
    };
    // The version at 0 and the colour space at 16 are not used.
    m_flags = u32(4);
    const uint64_t pixelFormat = uint64_t(u32(8)) | uint64_t(u32(12)) << 32;
    const uint32_t channelType = u32(20);
    m_height = u32(24);
    m_width = u32(28);
    m_depth = u32(32);
    m_surfaces = u32(36);
    m_faces = u32(40);
    // A count of 0 is taken as 1, so the base level is still measured and read.
    m_mipCount = std::max<uint32_t>(1, u32(44));
    // The sum is 64-bit, so a huge metadata length cannot wrap to a small offset before check()
    // compares it with the stream size.
    m_dataOffset = kHeaderSize + int64_t(u32(48));
    m_format = mapFormat(pixelFormat, channelType);
}

void TextureReaderPVR::check() const
{
    const String file = m_stream.name();
    // Each call throws, so later tests can rely on earlier ones: levelBytes() runs only once
    // format, level count and sides are known to be in range.
    auto refuse = [&](const char* why)
    { throw IOException(xt::format("PVR file %s: %s", file.c_str(), why)); };
    if (!m_complete)
        refuse("shorter than its header");
    if (m_format == FormatNone)
        refuse("unsupported pixel format");
    if (m_faces != 1 || m_surfaces != 1 || m_depth != 1)
        refuse("only single 2D textures are read (one face, one surface, depth 1)");
    if (m_mipCount > uint32_t(LevelTable::kLevels))
        refuse("more than 13 mipmap levels");
    if (m_width < 1 || m_height < 1 || m_width > kMaxSide || m_height > kMaxSide)
        refuse("width and height must lie from 1 to 4096");
    if (m_dataOffset + levelBytes() > m_stream.size())
        refuse("shorter than its level data");
}

int64_t TextureReaderPVR::levelBytes() const
{
    int64_t total = 0;
    // Sides halve per level but stop at 1: 8x2 with four levels is 8x2, 4x1, 2x1, 1x1. The shift
    // needs a level count of at most 32.
    for (uint32_t m = 0; m < m_mipCount; ++m)
        total += levelSize(std::max(1, int32_t(m_width >> m)), std::max(1, int32_t(m_height >> m)), m_format);
    return total;
}

void TextureReaderPVR::read(LevelTable& levels, PixelConverter& converter)
{
    m_stream.seek(m_dataOffset, 0);
    const int32_t fileFormat = converter.sourceFormat();
    const bool convert = fileFormat != converter.targetFormat();
    std::vector<uint8_t> work;
    // Sized for level 0, the largest, and reused for every smaller one.
    if (convert)
        work.resize(size_t(levelSize(int32_t(m_width), int32_t(m_height), fileFormat)));
    const uint32_t faces = std::min<uint32_t>(m_faces, LevelTable::kFaces);
    const uint32_t mips = std::min<uint32_t>(m_mipCount, LevelTable::kLevels);
    for (uint32_t m = 0; m < mips; ++m)
    {
        const int32_t w = std::max(1, int32_t(m_width >> m));
        const int32_t h = std::max(1, int32_t(m_height >> m));
        const int32_t n = levelSize(w, h, fileFormat);
        for (uint32_t f = 0; f < faces; ++f)
        {
            void* target = levels.levels[f][m];
            if (!target)
                continue;
            if (!convert)
            {
                // Data is sequential, so after a short read nothing is left for later levels.
                if (m_stream.read(target, n) < n)
                    return;
                continue;
            }
            const int32_t got = m_stream.read(work.data(), n);
            const PixelFormatInfo* info = pixelFormatInfo(fileFormat);
            const int32_t bytesPerPixel = info ? info->bitsPerPixel / 8 : 0;
            // Only whole pixels are converted: 10 bytes at 4 per pixel give 2. The test also
            // avoids dividing by zero.
            const int32_t whole = bytesPerPixel > 0 ? got / bytesPerPixel : 0;
            converter.convert(std::min(whole, w * h), work.data(), target);
            if (got < n)
                return;
        }
    }
}

} // namespace xt
