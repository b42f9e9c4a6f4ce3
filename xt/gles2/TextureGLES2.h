#pragma once
// GLES2 textures and render targets: a 2D texture that uploads every engine
// pixel format with its mipmap levels, a depth buffer made of a depth texture,
// and a framebuffer object with one colour and one depth attachment.

#include <cstdint>

#include "xt/gles2/Texture.h"

namespace xt
{

// GL values of a format; internalFormat 0 marks one with no GL upload.
struct GlPixelFormat
{
    uint32_t internalFormat;
    uint32_t format; // 0 for compressed formats
    uint32_t type;
};
const GlPixelFormat& glPixelFormat(int32_t format);

// Whether the driver's extension list offers a compressed format.
bool driverDecodes(int32_t format);

class Texture2D_GLES2 : public Texture2D
{
  public:
    // Owns a fresh GL name with no storage and no parameters.
    Texture2D_GLES2();
    ~Texture2D_GLES2() override;

    // Formats the driver cannot take (no GL values, or a compressed format
    // it lacks) are reported and leave the texture as it was.
    void upload(const char* name, int32_t width, int32_t height, int32_t levels, int32_t format,
                int32_t filter, const void* const* levelData) override;

    // One level of storage without data, clamped, for render targets.
    void allocate(int32_t width, int32_t height, int32_t format, int32_t filter);

    uint32_t glName = 0;
};

class DepthStencilBufferGLES2 : public DepthStencilBuffer
{
  public:
    DepthStencilBufferGLES2(int32_t width, int32_t height, int32_t format);
    ~DepthStencilBufferGLES2() override;
    Texture2D* texture() const override { return m_texture; }

  private:
    Texture2D_GLES2* m_texture;
};

class FrameBufferGLES2 : public FrameBuffer
{
  public:
    FrameBufferGLES2(int32_t colorCount, DepthStencilBuffer* const* colorBuffers,
                     DepthStencilBuffer* depthBuffer);
    ~FrameBufferGLES2() override;

    uint32_t glName = 0;
};

Texture2D_GLES2* createTexture2D();
DepthStencilBufferGLES2* createDepthStencilBuffer(int32_t width, int32_t height, int32_t format);
// colorBuffers may be null when colorCount is 0. Creation leaves the bound
// framebuffer as it was.
FrameBufferGLES2* createFrameBuffer(int32_t colorCount, DepthStencilBuffer* const* colorBuffers,
                                    DepthStencilBuffer* depthBuffer);

} // namespace xt
