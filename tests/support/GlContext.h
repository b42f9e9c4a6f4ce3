#pragma once
// An OpenGL ES 2.0 context on Mesa's software rasteriser, with no display:
// EGL's surfaceless platform and a pbuffer of the asked size as the default
// framebuffer. A test that cannot get a context fails; it never skips.

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace support
{

class GlContext
{
  public:
    // OpenGL ES 2.0, as the game draws; desktop OpenGL for the measures ES 2.0
    // lacks (the fragment counter's occlusion queries).
    enum class Api
    {
        Es2,
        Desktop,
    };
    // Throws std::runtime_error with EGL's reason when no context can be made.
    GlContext(int width = 64, int height = 64, Api api = Api::Es2);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }

    // RGBA of one pixel of the bound framebuffer (origin bottom left).
    std::array<uint8_t, 4> readPixel(int x, int y) const;

  private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_surface = EGL_NO_SURFACE;
    int m_width;
    int m_height;
};

// For programs CTest does not start (the benchmarks): the tests' software GL
// limited to ES 2.0, surfaceless EGL and silent OpenAL, each unless already set.
void useTestEnvironment();

// Fixture: every test gets a fresh current context.
class GlTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    GlContext& gl() { return *m_gl; }

  private:
    GlContext* m_gl = nullptr;
};

} // namespace support
