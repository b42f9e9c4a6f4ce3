#pragma once
// Texture pixel formats: one index per layout, shared by the texture upload,
// the texture loader and the PVR reader, with the byte size of a mipmap level,
// the level table loaders hand over and a converter between uncompressed
// formats.

#include <cstdint>

namespace xt
{

enum PixelFormat : int32_t
{
    FormatL8 = 0,
    FormatA8 = 1,
    FormatL8A8 = 2,
    FormatR5G6B5 = 3,
    FormatR4G4B4A4 = 4,
    FormatR5G5B5A1 = 5,
    FormatR8G8B8 = 6,
    FormatA8R8G8B8 = 7,
    FormatR8G8B8X8 = 8,
    FormatR8G8B8A8 = 9,
    FormatB8G8R8A8 = 10,
    FormatDepth16 = 11,
    FormatPVRTC2_RGB = 12,
    FormatPVRTC2_RGBA = 13,
    FormatPVRTC4_RGB = 14,
    FormatPVRTC4_RGBA = 15,
    FormatETC1_RGB = 16,
    FormatCount = 17,        // formats with a table row
    FormatLoaderChoice = 18, // in texture parameters only
    FormatNone = 19,         // no or unsupported format
};

struct PixelFormatInfo
{
    const char* name;
    int32_t bitsPerPixel;
    bool compressed;
};

// The row of a format, or null for an index without one (17, 18, 19, ...).
const PixelFormatInfo* pixelFormatInfo(int32_t format);

// Bytes of one w x h level; compressed formats round up to their block size.
int32_t levelSize(int32_t width, int32_t height, int32_t format);

// Pixel data of a texture: 13 level pointers (level 0 first) for each of 6
// faces; null where a face or level is absent.
struct LevelTable
{
    static constexpr int kFaces = 6;
    static constexpr int kLevels = 13;
    void* levels[kFaces][kLevels] = {};
};

// Converts uncompressed pixels of one format into another through a small
// RGBA8 work buffer.
class PixelConverter
{
  public:
    PixelConverter(int32_t sourceFormat, int32_t targetFormat);

    int32_t sourceFormat() const { return m_source; }
    int32_t targetFormat() const { return m_target; }

    // Converts n pixels; equal formats copy the bytes (nothing when both
    // pointers are the same memory).
    void convert(int32_t pixelCount, const void* source, void* target);

  private:
    static constexpr int kRun = 256;

    void decode(int32_t n, const uint8_t* source);
    void encode(int32_t n, uint8_t* target) const;

    int32_t m_source;
    int32_t m_target;
    uint8_t m_work[kRun * 4];
};

} // namespace xt
