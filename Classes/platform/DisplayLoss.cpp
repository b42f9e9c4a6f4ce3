#include "platform/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/EndingSignals.h"
#include "xt/base/Log.h"

namespace
{

using XIoErrorHandler = int (*)(Display*);
using XIoErrorExitHandler = void (*)(Display*, void*);

struct Watch
{
    Display* x11 = nullptr;
    std::atomic<XIoErrorHandler> previous{nullptr}; // for connections to any other display
    char* (*displayString)(Display*) = nullptr;
    std::atomic<bool> watchingX{false}; // once x11, name and previous are set
    wl_display* wayland = nullptr;
    int (*waylandError)(wl_display*) = nullptr;
    std::string name;
    std::atomic<bool> xGone{false};
};

Watch& watch()
{
    static Watch w;
    return w;
}

// The library SDL loaded for its driver, looked up without loading another
// copy; it stays loaded as long as the game runs.
void* loadedLibrary(const char* name)
{
    return dlopen(name, RTLD_NOW | RTLD_NOLOAD);
}

template <typename Function> Function symbol(void* library, const char* name)
{
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

// Whether a connection goes to the watched display: the window's, or
// another to the same display (SDL keeps one for its wake-ups, any thread's
// event can write to it). Any thread.
bool toWatchedDisplay(Display* display)
{
    const Watch& w = watch();
    if (!w.watchingX.load(std::memory_order_acquire))
        return false;
    if (display == w.x11)
        return true;
    const char* name = w.displayString ? w.displayString(display) : nullptr;
    return name && w.name == name;
}

// The name a connection was opened with, for the start's line.
std::string displayName(Display* display)
{
    static const auto displayString =
        reinterpret_cast<char* (*)(Display*)>(dlsym(RTLD_NEXT, "XDisplayString"));
    const char* name = displayString ? displayString(display) : nullptr;
    return name ? name : "";
}

// A connection that fails before the watch begins (its display gone while
// the window opens) ends the start, which leaves its link first.
void endStartOnLoss(Display* display)
{
    const int error = errno; // Xlib's own line reports it next
    endStartEarly("the loss of the display \"" + displayName(display) + "\"");
    errno = error;
}

int onXIoError(Display* display)
{
    if (!toWatchedDisplay(display))
    {
        endStartOnLoss(display);
        const XIoErrorHandler previous = watch().previous.load(std::memory_order_acquire);
        return previous ? previous(display) : 0;
    }
    // Xlib's own handler would print its line and end the process here.
    watch().xGone = true;
    return 0;
}

// Returning lets the Xlib call that failed return to its caller; a
// connection to a display not watched ends the process as Xlib's own does.
void onXIoErrorExit(Display* display, void*)
{
    if (toWatchedDisplay(display))
        return;
    endStartOnLoss(display);
    std::exit(1);
}

using XSetIOErrorHandlerFunction = XIoErrorHandler (*)(XIoErrorHandler);
using XSetIOErrorExitHandlerFunction = void (*)(Display*, XIoErrorExitHandler, void*);

// Xlib's fatal-error handler is this program's from the first connection on
// (whoever opens it), and is taken back at every later one and at the watch
// should anyone have set another meanwhile. The one it replaced the first
// time takes the connections not watched: never a later one, which may hand
// errors back to this one.
void takeXIoErrors(XSetIOErrorHandlerFunction setHandler)
{
    static std::atomic<bool> taken{false};
    if (!setHandler)
        return;
    const XIoErrorHandler before = setHandler(onXIoError);
    if (!taken.exchange(true))
        watch().previous.store(before, std::memory_order_release);
}

void watchX11(Display* display)
{
    void* xlib = loadedLibrary("libX11.so.6");
    const auto setHandler = symbol<XSetIOErrorHandlerFunction>(xlib, "XSetIOErrorHandler");
    const auto setExitHandler = symbol<XSetIOErrorExitHandlerFunction>(xlib, "XSetIOErrorExitHandler");
    const auto displayString = symbol<char* (*)(Display*)>(xlib, "XDisplayString");
    if (!display || !setHandler || !setExitHandler)
        return; // an older Xlib ends the process whatever the handler does
    Watch& w = watch();
    w.x11 = display;
    w.displayString = displayString;
    const char* name = displayString ? displayString(display) : std::getenv("DISPLAY");
    w.name = name ? name : "";
    setExitHandler(display, onXIoErrorExit, nullptr);
    takeXIoErrors(setHandler);
    // Published last, so a thread that sees the watch on sees the handler it
    // hands other displays to; until then every error ends the process, as
    // Xlib's own handling does.
    w.watchingX.store(true, std::memory_order_release);
}

void watchWayland(wl_display* display)
{
    Watch& w = watch();
    w.waylandError =
        symbol<int (*)(wl_display*)>(loadedLibrary("libwayland-client.so.0"), "wl_display_get_error");
    if (!display || !w.waylandError)
        return;
    w.wayland = display;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    w.name = name && *name ? name : "wayland-0";
}

} // namespace

void watchDisplay()
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info))
        return;
    if (info.subsystem == SDL_SYSWM_X11)
        watchX11(info.info.x11.display);
    else if (info.subsystem == SDL_SYSWM_WAYLAND)
        watchWayland(info.info.wl.display);
}

std::string lostDisplay()
{
    const Watch& w = watch();
    const bool gone = w.xGone || (w.wayland && w.waylandError(w.wayland) != 0);
    return gone ? w.name : std::string();
}

void* nextXlibFunction(const char* name)
{
    void* function = dlsym(RTLD_NEXT, name);
    if (!function)
    {
        const char* why = dlerror();
        xt::logError("[ERROR] Xlib's %s cannot be found (%s): calls to it fail\n", name,
                     why ? why : "no reason");
    }
    return function;
}

// Xlib takes a connection's exit handler before it calls the error handler,
// so one set once the error has come is too late; and SDL hands out only
// its window's connection. So every connection opened in this process gets
// it as it opens, SDL's second one too (an SDL linked against libX11, as
// Debian's is, calls through the dynamic linker, which finds this one
// first; one that loads libX11 itself bypasses it, and its connections end
// the process as before): until the watch begins, or for a display not
// watched, it ends the process as Xlib's own does, after the start has left
// its link for the next.
Display* XOpenDisplay(const char* name)
{
    static const auto open = reinterpret_cast<Display* (*)(const char*)>(nextXlibFunction("XOpenDisplay"));
    static const auto setExitHandler =
        reinterpret_cast<XSetIOErrorExitHandlerFunction>(dlsym(RTLD_NEXT, "XSetIOErrorExitHandler"));
    // Taken first: the connection's setup itself asks the server and waits.
    takeXIoErrors(reinterpret_cast<XSetIOErrorHandlerFunction>(dlsym(RTLD_NEXT, "XSetIOErrorHandler")));
    Display* display = open ? open(name) : nullptr;
    if (display && setExitHandler)
        setExitHandler(display, onXIoErrorExit, nullptr);
    return display;
}
