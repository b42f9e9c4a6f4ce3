/*
 * Creates the GL textures, depth buffers and framebuffers behind the engine's interfaces and maps
 * engine pixel formats to GL ones. A texture gets its GL name on construction and its storage
 * either from upload, which sends ready image levels, or from allocate, which reserves one empty
 * level to render into. A depth buffer owns one such allocated texture, and a framebuffer attaches
 * the textures of buffers it only borrows. Both texture paths bind through RenderDevice, and the
 * texture destructor reports the deleted name to it. A GL context must be current throughout.
 */
#include "xt/gles2/TextureGLES2.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cassert>

#include "xt/base/Log.h"
#include "xt/gles2/RenderDevice.h"

namespace xt
{
namespace
{

// Indexed by engine pixel format, so the order must follow that enum. An internalFormat of 0 marks
// a format with no direct upload. Compressed formats fill in internalFormat alone, since
// glCompressedTexImage2D takes no format or type.
const GlPixelFormat kGlFormats[FormatCount] = {
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
    {0, 0, 0}, // A8R8G8B8: converted to R8G8B8A8 first
    {0, 0, 0}, // R8G8B8X8: converted to R8G8B8 first
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE}, // B8G8R8A8: converted to R8G8B8A8 first
    {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0},
    {GL_ETC1_RGB8_OES, 0, 0},
};

const GlPixelFormat kNoGlFormat = {0, 0, 0};

} // namespace

// An unknown number gives the all-zero entry, so callers test internalFormat rather than a
// pointer.
const GlPixelFormat& glPixelFormat(int32_t format)
{
    return format >= 0 && format < FormatCount ? kGlFormats[format] : kNoGlFormat;
}

// Answers for compressed formats only; an uncompressed one gives false, so upload looks at
// info->compressed first.
bool driverDecodes(int32_t format)
{
    switch (format)
    {
    case FormatPVRTC2_RGB:
    case FormatPVRTC2_RGBA:
    case FormatPVRTC4_RGB:
    case FormatPVRTC4_RGBA:
        return RenderDevice::hasExtension("GL_IMG_texture_compression_pvrtc");
    case FormatETC1_RGB:
        return RenderDevice::hasExtension("GL_OES_compressed_ETC1_RGB8_texture");
    default:
        return false;
    }
}

Texture2D_GLES2::Texture2D_GLES2()
{
    GLuint n = 0;
    glGenTextures(1, &n);
    glName = n;
}

Texture2D_GLES2::~Texture2D_GLES2()
{
    const GLuint n = glName;
    glDeleteTextures(1, &n);
    // GL may hand the freed name to a later texture, so the device is told that this one is gone.
    RenderDevice::forgetTexture(glName);
}

void Texture2D_GLES2::upload(const char* textureName, int32_t w, int32_t h, int32_t levelCount, int32_t fmt,
                             int32_t filterMode, const void* const* levelData)
{
    const PixelFormatInfo* info = pixelFormatInfo(fmt);
    const GlPixelFormat& gl = glPixelFormat(fmt);
    // Both checks come before any member changes, so a refused upload leaves the object as it was.
    // A format can have a table entry and still need conversion, hence the question to the device.
    if (!info || gl.internalFormat == 0 || RenderDevice::uploadFormat(fmt) != fmt)
    {
        logPrintf("ERROR: texture %s: pixel format %d must be converted before upload\n",
                  textureName ? textureName : "", int(fmt));
        return;
    }
    if (info->compressed && !driverDecodes(fmt))
    {
        logPrintf("ERROR: texture %s: the driver does not support the compressed format %s\n",
                  textureName ? textureName : "", info->name);
        return;
    }

    name = textureName;
    width = w;
    height = h;
    levels = levelCount;
    format = fmt;
    filter = filterMode;

    RenderDevice::bindTexture2D(glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const GLint mag = filter == FilterNearest ? GL_NEAREST : GL_LINEAR;
    GLint min = mag;
    // With a single level larger than 1x1, a mipmap filter would make the texture incomplete, so
    // min stays equal to mag. With more levels GLES2 expects the full chain down to 1x1, 7 levels
    // for 64x16. Filter values other than nearest and linear, the default 3 included, give
    // trilinear.
    if (levels > 1)
        min = filter == FilterNearest  ? GL_NEAREST
              : filter == FilterLinear ? GL_LINEAR_MIPMAP_NEAREST
                                       : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);

    for (int32_t i = 0; i < levels; ++i)
    {
        // Each side halves on its own and stops at 1: level 5 of a 64x16 texture is 2x1, as 16 >>
        // 5 is 0.
        const GLsizei lw = std::max(1, width >> i);
        const GLsizei lh = std::max(1, height >> i);
        if (info->compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, i, gl.internalFormat, lw, lh, 0, levelSize(lw, lh, format),
                                   levelData[i]);
        else
            glTexImage2D(GL_TEXTURE_2D, i, GLint(gl.internalFormat), lw, lh, 0, gl.format, gl.type,
                         levelData[i]);
    }
}

void Texture2D_GLES2::allocate(int32_t w, int32_t h, int32_t fmt, int32_t filterMode)
{
    const GlPixelFormat& gl = glPixelFormat(fmt);
    // Rules out compressed formats too, as their format field is 0.
    assert(gl.internalFormat != 0 && gl.format != 0);
    width = w;
    height = h;
    format = fmt;
    filter = filterMode;
    levels = 1;

    RenderDevice::bindTexture2D(glName);
    // Clamping keeps samples at an edge from picking up the opposite side, and GLES2 allows it for
    // sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // There is one level only, so trilinear falls back to linear.
    const GLint f = filter != FilterNearest ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    if (fmt == FormatDepth16 && RenderDevice::hasExtension("GL_EXT_shadow_samplers"))
    {
        // Lets the shadow map be sampled through a shadow sampler.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
        // The comparison gives 1 where the reference is not beyond the stored depth: against a
        // stored 0.5, a reference of 0.4 gives 1 and 0.6 gives 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
    }
    // Null data reserves storage with undefined contents, to be cleared or drawn before it is
    // read.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.internalFormat), width, height, 0, gl.format, gl.type, nullptr);
}

DepthStencilBufferGLES2::DepthStencilBufferGLES2(int32_t w, int32_t h, int32_t fmt)
{
    // Buffer formats have their own numbering: 0 here becomes FormatDepth16 for the texture.
    assert(fmt == 0 && "Depth16 is the only depth-buffer format");
    width = w;
    height = h;
    format = fmt;
    m_texture = new Texture2D_GLES2();
    m_texture->allocate(w, h, FormatDepth16, FilterNearest);
}

DepthStencilBufferGLES2::~DepthStencilBufferGLES2()
{
    delete m_texture;
}

// The size comes from the first colour buffer, else from the depth buffer, and stays 0 with
// neither. The buffers passed in must outlive their use through this object.
FrameBufferGLES2::FrameBufferGLES2(int32_t count, DepthStencilBuffer* const* colors,
                                   DepthStencilBuffer* depth)
{
    assert(count >= 0 && count <= kMaxColorBuffers);
    colorCount = count;
    for (int32_t i = 0; i < count; ++i)
        colorBuffers[i] = colors[i];
    depthBuffer = depth;
    if (count >= 1)
    {
        width = colors[0]->width;
        height = colors[0]->height;
    }
    else if (depth)
    {
        width = depth->width;
        height = depth->height;
    }

    // Attaching needs the new framebuffer bound, so the current binding is saved here and put back
    // at the end; creating one while another is in use does not redirect later draws.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint n = 0;
    glGenFramebuffers(1, &n);
    glName = n;
    glBindFramebuffer(GL_FRAMEBUFFER, glName);
    // Further colour buffers are kept but not attached: GLES2 has one.
    if (count >= 1)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               static_cast<Texture2D_GLES2*>(colors[0]->texture())->glName, 0);
    if (depth)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                               static_cast<Texture2D_GLES2*>(depth->texture())->glName, 0);
    glCheckFramebufferStatus(GL_FRAMEBUFFER); // incompleteness is not reported
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

// Deletes only the GL framebuffer object; the attached textures stay with their owners.
FrameBufferGLES2::~FrameBufferGLES2()
{
    const GLuint n = glName;
    glDeleteFramebuffers(1, &n);
}

// This and the two functions below return plain new objects, which the caller must delete.
Texture2D_GLES2* createTexture2D()
{
    return new Texture2D_GLES2();
}

DepthStencilBufferGLES2* createDepthStencilBuffer(int32_t width, int32_t height, int32_t format)
{
    return new DepthStencilBufferGLES2(width, height, format);
}

FrameBufferGLES2* createFrameBuffer(int32_t colorCount, DepthStencilBuffer* const* colorBuffers,
                                    DepthStencilBuffer* depthBuffer)
{
    return new FrameBufferGLES2(colorCount, colorBuffers, depthBuffer);
}

} // namespace xt
