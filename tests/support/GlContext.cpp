/*
 * Builds an off-screen EGL context and makes it current on the calling thread, so tests can draw
 * and read pixels back without a window. The contexts share one display, opened on first use and
 * left initialised, while each owns its pbuffer. The fixture makes one context per test and turns
 * a creation error into a test failure.
 */
#include "support/GlContext.h"

#include <EGL/eglext.h>

#include <cstdlib>
#include <stdexcept>

namespace support
{
namespace
{

std::string eglError(const char* what)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what, eglGetError());
    return text;
}

// One display for the process; EGL reference-counts initialisation anyway.
EGLDisplay surfacelessDisplay()
{
    // The lambda runs once per process and its result is kept, even EGL_NO_DISPLAY, so a failed
    // start is not retried.
    static EGLDisplay display = []
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            return EGL_NO_DISPLAY;
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && !eglInitialize(d, nullptr, nullptr))
            return EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}

} // namespace

GlContext::GlContext(int width, int height, Api api) : m_width(width), m_height(height)
{
    const bool es2 = api == Api::Es2;
    m_display = surfacelessDisplay();
    if (m_display == EGL_NO_DISPLAY)
        throw std::runtime_error(eglError("surfaceless EGL display"));
    // eglCreateContext makes a context for the API bound to this thread, so the binding has to
    // come first.
    if (!eglBindAPI(es2 ? EGL_OPENGL_ES_API : EGL_OPENGL_API))
        throw std::runtime_error(eglError("eglBindAPI"));

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    es2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_STENCIL_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // EGL reports success even when no config matches, hence the check of count as well.
    if (!eglChooseConfig(m_display, configAttribs, &config, 1, &count) || count < 1)
        throw std::runtime_error(eglError("eglChooseConfig (RGBA8, depth 24, stencil 8)"));

    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    m_surface = eglCreatePbufferSurface(m_display, config, surfaceAttribs);
    if (m_surface == EGL_NO_SURFACE)
        throw std::runtime_error(eglError("eglCreatePbufferSurface"));

    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, es2 ? contextAttribs : nullptr);
    if (m_context == EGL_NO_CONTEXT)
    {
        // The destructor does not run when a constructor throws, so what was made so far is
        // released by hand.
        eglDestroySurface(m_display, m_surface);
        throw std::runtime_error(eglError(es2 ? "eglCreateContext (ES 2.0)" : "eglCreateContext (desktop)"));
    }
    if (!eglMakeCurrent(m_display, m_surface, m_surface, m_context))
    {
        eglDestroyContext(m_display, m_context);
        eglDestroySurface(m_display, m_surface);
        throw std::runtime_error(eglError("eglMakeCurrent"));
    }
    glViewport(0, 0, width, height);
}

GlContext::~GlContext()
{
    // A context still current would only be marked for deletion, so it is released from the thread
    // first.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
    eglDestroySurface(m_display, m_surface);
}

std::array<uint8_t, 4> GlContext::readPixel(int x, int y) const
{
    std::array<uint8_t, 4> rgba{};
    // One RGBA pixel is exactly four bytes, which fills the array with no row padding.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

void useTestEnvironment()
{
    // Must run before the first EGL or OpenAL use, because the libraries read these variables as
    // they start.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
}

void GlTest::SetUp()
{
    try
    {
        m_gl = new GlContext();
    }
    catch (const std::exception& e)
    {
        // A fatal failure here keeps the test body from running, so gl() is not reached with a
        // null pointer.
        FAIL() << "no OpenGL ES 2.0 context: " << e.what();
    }
}

void GlTest::TearDown()
{
    // Also runs after a failed SetUp, when m_gl is still null and the delete does nothing.
    delete m_gl;
    m_gl = nullptr;
}

} // namespace support
