#pragma once
// Readers of texture containers: the header is read when the reader is made,
// the pixel data of every level on request into a level table.

#include <cstdint>

#include "xt/gles2/PixelFormat.h"

namespace xt
{

class TextureReader
{
  public:
    virtual ~TextureReader() = default;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual int32_t format() const = 0; // FormatNone when not supported
    virtual int32_t mipCount() const = 0;
    // Fills face 0 ... faces - 1 of every level through the converter, made
    // for the file's format and the one wanted.
    virtual void read(LevelTable& levels, PixelConverter& converter) = 0;
};

} // namespace xt
