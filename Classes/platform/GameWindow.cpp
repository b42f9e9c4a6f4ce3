#include "platform/GameWindow.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>

#include "game/FrameDriver.h"
#include "platform/DisplayCheck.h"
#include "platform/SdlInput.h"
#include "state/GameData.h"
#include "xt/base/Log.h"

SurfaceSize surfaceSize(int32_t drawableWidth, int32_t drawableHeight, int32_t windowWidth,
                        int32_t windowHeight)
{
    SurfaceSize s;
    s.screenWidth = drawableWidth;
    s.screenHeight = drawableHeight;
    if (windowWidth > 0 && windowHeight > 0)
        s.pixelsPerPoint =
            std::clamp(std::min(drawableWidth / windowWidth, drawableHeight / windowHeight), 1, 2);
    s.touchWidth = drawableWidth / s.pixelsPerPoint;
    s.touchHeight = drawableHeight / s.pixelsPerPoint;
    return s;
}

SDL_Rect fitWindow(int32_t width, int32_t height, const SDL_Rect& usable, const WindowFrame& frame)
{
    const int64_t roomW = std::max<int64_t>(1, int64_t(usable.w) - frame.left - frame.right);
    const int64_t roomH = std::max<int64_t>(1, int64_t(usable.h) - frame.top - frame.bottom);
    int64_t w = std::max(1, width), h = std::max(1, height);
    if (w > roomW || h > roomH)
    {
        // The tighter side sets the scale.
        if (roomW * h <= roomH * w)
        {
            h = std::max<int64_t>(1, h * roomW / w);
            w = roomW;
        }
        else
        {
            w = std::max<int64_t>(1, w * roomH / h);
            h = roomH;
        }
    }
    return SDL_Rect{int32_t(usable.x + frame.left + (roomW - w) / 2),
                    int32_t(usable.y + frame.top + (roomH - h) / 2), int32_t(w), int32_t(h)};
}

WindowMeasure realWindowMeasure(const WindowMeasure& reported, int32_t surfaceWidth, int32_t surfaceHeight)
{
    if (surfaceWidth <= 0 || surfaceHeight <= 0 ||
        (surfaceWidth == reported.drawableWidth && surfaceHeight == reported.drawableHeight))
        return reported;
    WindowMeasure real{surfaceWidth, surfaceHeight, surfaceWidth, surfaceHeight};
    if (reported.windowWidth > 0 && reported.windowHeight > 0 && reported.drawableWidth > 0 &&
        reported.drawableHeight > 0)
    {
        real.windowWidth = std::max<int32_t>(
            1, int32_t(int64_t(surfaceWidth) * reported.windowWidth / reported.drawableWidth));
        real.windowHeight = std::max<int32_t>(
            1, int32_t(int64_t(surfaceHeight) * reported.windowHeight / reported.drawableHeight));
    }
    return real;
}

void setupView(int32_t width, int32_t height)
{
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
}

namespace
{

void setContextAttributes(bool multisample)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window system resolves the samples before it shows the picture.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
}

} // namespace

std::unique_ptr<GameWindow> GameWindow::open(const WindowSettings& settings, std::string* error)
{
    // Left to choose, SDL goes on past the desktop's window systems to
    // drivers whose window no screen shows.
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); !chosen || !*chosen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, windowDrivers().c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
    {
        *error = std::string("the window system cannot start: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");

    std::unique_ptr<GameWindow> w(new GameWindow());
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int32_t width = settings.width, height = settings.height;
    // A window bigger than the desktop would hang off the screen, under its
    // panels: it shrinks to what the desktop leaves free.
    SDL_Rect usable{};
    const bool fitted =
        !settings.fullScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (settings.fullScreen)
    {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Made as big as the desktop, the window fills the screen even where
        // no window manager is there to make it full screen.
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
        {
            width = desktop.w;
            height = desktop.h;
        }
    }
    const SDL_Rect place =
        fitted ? fitWindow(width, height, usable, {})
               : SDL_Rect{int32_t(SDL_WINDOWPOS_CENTERED), int32_t(SDL_WINDOWPOS_CENTERED), width, height};
    for (const bool multisample : {settings.multisample, false})
    {
        setContextAttributes(multisample);
        w->window = SDL_CreateWindow("Zandrel", place.x, place.y, place.w, place.h, flags);
        if (w->window)
            w->context = SDL_GL_CreateContext(w->window);
        if (w->context)
        {
            w->samples = multisample;
            break;
        }
        *error = std::string(w->window ? "no OpenGL ES 2.0 context: " : "the window cannot be made: ") +
                 SDL_GetError();
        if (w->window)
            SDL_DestroyWindow(w->window);
        w->window = nullptr;
        if (!multisample)
            return nullptr;
    }
    error->clear();
    // Once shown, the window manager's frame is known: the window and its
    // frame together must fit.
    WindowFrame frame;
    if (fitted &&
        SDL_GetWindowBordersSize(w->window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
        (frame.top | frame.left | frame.bottom | frame.right) != 0)
    {
        const SDL_Rect framed = fitWindow(width, height, usable, frame);
        SDL_SetWindowSize(w->window, framed.w, framed.h);
        SDL_SetWindowPosition(w->window, framed.x, framed.y);
    }
    // The loop keeps its own tick; waiting on the screen's refresh too would
    // only add to it.
    SDL_GL_SetSwapInterval(0);
    // Text input runs only while a text field has the focus, so no input
    // method takes the game's keys.
    SDL_StopTextInput();
    return w;
}

GameWindow::~GameWindow()
{
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

void GameWindow::raise() const
{
    const uint32_t flags = SDL_GetWindowFlags(window);
    if (flags & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(window);
    // Without a window manager nothing reports the window mapped again, so
    // SDL would still count it hidden and the game would not go on.
    if (flags & SDL_WINDOW_HIDDEN)
        SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

bool GameWindow::present() const
{
    // SDL reports a failed swap only through its error text.
    SDL_ClearError();
    SDL_GL_SwapWindow(window);
    const char* failure = SDL_GetError();
    return !failure || !*failure;
}

WindowMeasure GameWindow::measure() const
{
    WindowMeasure reported;
    SDL_GL_GetDrawableSize(window, &reported.drawableWidth, &reported.drawableHeight);
    SDL_GetWindowSize(window, &reported.windowWidth, &reported.windowHeight);
    // SDL's figures follow what it asked of the window system; the surface
    // the context draws into is what the window really is.
    EGLint surfaceWidth = 0, surfaceHeight = 0;
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE ||
        !eglQuerySurface(display, surface, EGL_WIDTH, &surfaceWidth) ||
        !eglQuerySurface(display, surface, EGL_HEIGHT, &surfaceHeight))
        surfaceWidth = surfaceHeight = 0;
    return realWindowMeasure(reported, surfaceWidth, surfaceHeight);
}

void GameWindow::publishSize(GameData& g, SdlInput& input) const
{
    const WindowMeasure size = measure();
    const int32_t pw = size.windowWidth, ph = size.windowHeight;
    const SurfaceSize s = surfaceSize(size.drawableWidth, size.drawableHeight, pw, ph);
    g.screen_max_x = s.screenWidth;
    g.screen_max_y = s.screenHeight;
    g.touch_max_x = s.touchWidth;
    g.touch_max_y = s.touchHeight;
    input.setTouchSpace(s.touchWidth, s.touchHeight, pw, ph);
}

void GameWindow::resize(OpenGLRenderer& renderer, GameData& g, SdlInput& input) const
{
    renderer.resizeWithWidth(uint32_t(drawableWidth()), uint32_t(drawableHeight()), 0, 0);
    publishSize(g, input);
}

namespace
{
// The message of a GL error; null for one without a name of its own.
const char* glErrorText(uint32_t error)
{
    switch (error)
    {
    case GL_INVALID_ENUM:
        return "OpenGL error: Invalid enum";
    case GL_INVALID_VALUE:
        return "OpenGL error: Invalid value";
    case GL_INVALID_OPERATION:
        return "OpenGL error: Invalid operation";
    case GL_OUT_OF_MEMORY:
        return "OpenGL error: Out of memory";
    default:
        return nullptr;
    }
}
} // namespace

void drainGlErrors(uint32_t (*nextError)())
{
    for (uint32_t e = nextError(); e != GL_NO_ERROR; e = nextError())
    {
        // The named ones end no line, as the game always printed them.
        if (const char* text = glErrorText(e))
            xt::logPrintf("%s", text);
        else
            xt::logPrintf("OpenGL error: Unknown\n");
    }
}

void runFrame(const FrameCallbacks& frame, const std::function<bool()>& present)
{
    if (frame.update)
        frame.update();
    if (!present())
        xt::logPrintf("Failed to swap renderbuffer in %s\n", "-[ES2Renderer render:]");
    if (frame.render)
        frame.render();
    drainGlErrors([]() -> uint32_t { return glGetError(); });
}

void FrameLoop::followSize(const FrameCallbacks& frame, bool always)
{
    const WindowMeasure now = window.measure();
    if (!always && now == shown)
        return;
    shown = now;
    window.publishSize(g, input);
    if (frame.resized)
        frame.resized();
}

bool FrameLoop::pumpEvents(const FrameCallbacks& frame)
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        if (e.type == SDL_QUIT)
        {
            if (frame.quit)
                frame.quit();
            return false;
        }
        if (e.type == SDL_WINDOWEVENT)
        {
            if (frame.window)
                frame.window(e.window);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                followSize(frame, true);
        }
        input.handleEvent(g, e);
    }
    return true;
}

namespace
{
double nowMs()
{
    return 1000.0 * double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}
} // namespace

void FrameLoop::run(const FrameCallbacks& frame, uint64_t maxFrames)
{
    running = true;
    uint64_t linkStart = 0;
    double next = 0.0;
    while (running && (maxFrames == 0 || frameCount < maxFrames))
    {
        if (!pumpEvents(frame))
            break;
        if (frame.terminate && frame.terminate())
        {
            if (frame.quit)
                frame.quit();
            break;
        }
        if (!link.isAnimating())
        {
            SDL_WaitEventTimeout(nullptr, 50);
            continue;
        }
        if (link.starts() != linkStart)
        {
            // A fresh link fires at once.
            linkStart = link.starts();
            next = nowMs();
        }
        runFrame(frame, [this] { return window.present(); });
        followSize(frame, false);
        input.frameSeen();
        ++frameCount;

        next += link.framePeriodMs();
        const double now = nowMs();
        if (next > now)
            SDL_Delay(uint32_t(next - now));
        else
            next = now; // fell behind: no burst of frames to catch up
    }
    running = false;
}
