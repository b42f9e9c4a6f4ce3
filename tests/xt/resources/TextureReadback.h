#pragma once
// Reads a texture's level 0 back through a framebuffer object, as RGBA bytes
// top row first.

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "xt/gles2/TextureGLES2.h"

namespace restest
{

inline std::vector<uint8_t> readTexture(const xt::Texture* texture)
{
    const auto* gles = static_cast<const xt::Texture2D_GLES2*>(texture);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gles->glName, 0);
    std::vector<uint8_t> pixels(size_t(texture->width) * size_t(texture->height) * 4);
    glReadPixels(0, 0, texture->width, texture->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

} // namespace restest
