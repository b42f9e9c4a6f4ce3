#pragma once
// Version 3 PVR textures: a 52-byte little-endian header, optional metadata,
// then every mipmap level from the largest, each with all its faces.

#include <cstdint>

#include "xt/base/Stream.h"
#include "xt/resources/TextureReader.h"

namespace xt
{

class TextureReaderPVR : public TextureReader
{
  public:
    static constexpr int32_t kHeaderSize = 52;
    // Larger sides are refused: a level of them would not fit a 32-bit size.
    static constexpr uint32_t kMaxSide = 4096;

    // Reads the header from the stream's position (the start of the file);
    // the stream is borrowed.
    explicit TextureReaderPVR(InStream& stream);

    int32_t width() const override { return int32_t(m_width); }
    int32_t height() const override { return int32_t(m_height); }
    int32_t format() const override { return m_format; }
    int32_t mipCount() const override { return int32_t(m_mipCount); }
    uint32_t faces() const { return m_faces; }
    int64_t dataOffset() const { return m_dataOffset; }

    // Throws IOException naming the stream unless the file fits the loader's
    // level table (one face and surface, depth 1, at most 13 levels), has
    // sides from 1 to kMaxSide, a supported format and all its level data.
    void check() const;

    // Bytes of every level of one face in the file's format.
    int64_t levelBytes() const;

    // A read that reaches the end early stops filling where the data ends.
    void read(LevelTable& levels, PixelConverter& converter) override;

    // The engine format of a PVR pixel format and channel type.
    static int32_t mapFormat(uint64_t pixelFormat, uint32_t channelType);

  private:
    InStream& m_stream;
    bool m_complete = false; // all 52 header bytes were there
    uint32_t m_flags = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_depth = 0;
    uint32_t m_surfaces = 0;
    uint32_t m_faces = 0;
    uint32_t m_mipCount = 1;
    int32_t m_format = FormatNone;
    int64_t m_dataOffset = kHeaderSize;
};

} // namespace xt
