#pragma once
// The engine's texture and render-target interfaces; GLES2 forms are in
// TextureGLES2.h.

#include <cstdint>

#include "xt/base/String.h"
#include "xt/gles2/PixelFormat.h"

namespace xt
{

// Minification and magnification choice given with every texture.
enum TextureFilter : int32_t
{
    FilterNearest = 0,
    FilterLinear = 1,
    FilterTrilinear = 2, // and above, when mipmaps exist
};

class Texture
{
  public:
    virtual ~Texture() = default;

    String name;
    int32_t width = 0;
    int32_t height = 0;
    int32_t levels = 0;
    int32_t format = FormatNone;
    int32_t filter = 3;

  protected:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
};

class Texture2D : public Texture
{
  public:
    // Stores the values and sends every level; levelData holds one pointer
    // per level, level 0 first. format must be one uploaded as itself.
    virtual void upload(const char* name, int32_t width, int32_t height, int32_t levels, int32_t format,
                        int32_t filter, const void* const* levelData) = 0;
};

// A depth buffer that can be sampled: its texture is operation 2.
class DepthStencilBuffer
{
  public:
    virtual ~DepthStencilBuffer() = default;
    virtual Texture2D* texture() const = 0;

    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0; // 0 is Depth16, the only one supported
};

// Up to one colour and one depth attachment are used; the buffers are
// borrowed.
class FrameBuffer
{
  public:
    static constexpr int kMaxColorBuffers = 4;

    virtual ~FrameBuffer() = default;

    int32_t width = 0;
    int32_t height = 0;
    int32_t colorCount = 0;
    DepthStencilBuffer* colorBuffers[kMaxColorBuffers] = {};
    DepthStencilBuffer* depthBuffer = nullptr;
};

} // namespace xt

// A drawable region of a texture page: unit texture coordinates map into the
// page as u' = u * scaleU + offsetU, v' = v * scaleV + offsetV.
struct TextureEntry
{
    xt::Texture* texture = nullptr; // borrowed page texture; null in the default entry
    xt::String name;
    int32_t width = 0; // size in points
    int32_t height = 0;
    float scaleU = 1.0f;
    float scaleV = 1.0f;
    float offsetU = 0.0f;
    float offsetV = 0.0f;
};
