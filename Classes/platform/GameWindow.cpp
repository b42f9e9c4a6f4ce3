#include "platform/GameWindow.h"

#include <cstdlib>

#include "platform/SdlInput.h"
#include "state/GameData.h"

std::string displayProblem()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver)
        return {}; // chosen on purpose, headless runs included
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return {};
}

std::unique_ptr<GameWindow> GameWindow::open(const WindowSettings& settings, std::string* error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
    {
        *error = std::string("the window system cannot start: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    std::unique_ptr<GameWindow> w(new GameWindow());
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window = SDL_CreateWindow("Zandrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                 settings.height, flags);
    if (!w->window)
    {
        *error = std::string("the window cannot be made: ") + SDL_GetError();
        return nullptr;
    }
    w->context = SDL_GL_CreateContext(w->window);
    if (!w->context)
    {
        *error = std::string("no OpenGL ES 2.0 context: ") + SDL_GetError();
        return nullptr;
    }
    // The loop keeps its own 30 Hz tick; waiting on the screen's refresh too
    // would only add to it.
    SDL_GL_SetSwapInterval(0);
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

int32_t GameWindow::drawableWidth() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return w;
}

int32_t GameWindow::drawableHeight() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return h;
}

void GameWindow::publishSize(GameData& g, SdlInput& input) const
{
    int pw = 0, ph = 0;
    SDL_GetWindowSize(window, &pw, &ph);
    g.screen_max_x = drawableWidth();
    g.screen_max_y = drawableHeight();
    g.touch_max_x = pw;
    g.touch_max_y = ph;
    input.setTouchSpace(pw, ph);
}

bool FrameLoop::pumpEvents(const FrameCallbacks& frame)
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        if (e.type == SDL_QUIT)
            return false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        {
            window.publishSize(g, input);
            if (frame.resized)
                frame.resized();
        }
        input.handleEvent(g, e);
    }
    return true;
}

void FrameLoop::run(const FrameCallbacks& frame, uint64_t maxFrames)
{
    running = true;
    uint64_t next = SDL_GetTicks64();
    while (running && (maxFrames == 0 || frameCount < maxFrames))
    {
        if (!pumpEvents(frame))
            break;
        if (frame.update)
            frame.update();
        window.present();
        if (frame.render)
            frame.render();
        ++frameCount;

        next += kFrameMs;
        const uint64_t now = SDL_GetTicks64();
        if (next > now)
            SDL_Delay(uint32_t(next - now));
        else
            next = now; // fell behind: no burst of frames to catch up
    }
    running = false;
}
