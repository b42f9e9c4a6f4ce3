#pragma once
// The game's window with its OpenGL ES 2.0 context, and the frame loop that
// the display link drives.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/DisplayLink.h"

class GameData;
class OpenGLRenderer;
class SdlInput;

struct WindowSettings
{
    // The first window's size; on a smaller desktop it shrinks to fit, in the
    // same shape.
    int32_t width = 1280;
    int32_t height = 720;
    bool fullScreen = false;
    // A 4-sample default framebuffer, where the window system offers one.
    bool multisample = false;
};

// The surface in pixels and the touch space in points, with a whole number
// of pixels to the point: 1, or 2 on a high-density display. A scale between
// (1.5 say) takes the whole number below it, and the mouse is scaled into
// the touch space.
struct SurfaceSize
{
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t touchWidth = 0;
    int32_t touchHeight = 0;
    int32_t pixelsPerPoint = 1;
};
SurfaceSize surfaceSize(int32_t drawableWidth, int32_t drawableHeight, int32_t windowWidth,
                        int32_t windowHeight);

// Where the first window goes: the size asked for, made smaller in the same
// shape until the window with its frame fits in the desktop's usable area
// (the screen less its panels), and centred there. The place is the inside
// of the frame, as SDL places windows.
struct WindowFrame
{
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};
SDL_Rect fitWindow(int32_t width, int32_t height, const SDL_Rect& usable, const WindowFrame& frame);

// What the window system says of the window (its GL drawable in pixels and
// the window in points) and, where known, the size of the surface the
// context really draws into. Without a window manager to honour it, a
// full-screen request leaves the window as it was while SDL reports the
// desktop's size; the surface holds, and the window's points keep the
// drawable's ratio to them. A zero surface size means unknown.
struct WindowMeasure
{
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    bool operator==(const WindowMeasure&) const = default;
};
WindowMeasure realWindowMeasure(const WindowMeasure& reported, int32_t surfaceWidth, int32_t surfaceHeight);

// The GL state every frame starts from: depth test (LESS) and writes, back
// faces culled (clockwise front), blending off with (ONE, ONE_MINUS_SRC_ALPHA),
// no dithering, the scissor box the whole surface with its test off, all
// colour channels written, the viewport the whole surface.
void setupView(int32_t width, int32_t height);

class GameWindow
{
  public:
    // The window, or null with the reason in error. Without the multisampled
    // framebuffer asked for, the window opens without it. Unless
    // SDL_VIDEODRIVER chooses, it opens only through the window systems
    // windowDrivers() names.
    static std::unique_ptr<GameWindow> open(const WindowSettings& settings, std::string* error);
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    ~GameWindow();

    // Screen extents in pixels, touch extents in points, and the input's
    // touch space.
    void publishSize(GameData& g, SdlInput& input) const;
    // The surface's size given to the frame driver, then published: the
    // window's own measure of the touch space wins over the device class's.
    void resize(OpenGLRenderer& renderer, GameData& g, SdlInput& input) const;
    // False when the window system could not show the picture.
    bool present() const;
    // Brings the window to the front, restored when it was minimised, as a
    // later start on the same data folder asks.
    void raise() const;
    int32_t drawableWidth() const { return measure().drawableWidth; }
    int32_t drawableHeight() const { return measure().drawableHeight; }
    // The window's size as the frame is drawn and the mouse points into it.
    WindowMeasure measure() const;
    bool multisampled() const { return samples; }

  private:
    GameWindow() = default;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool samples = false;
};

// What one frame of the loop calls.
// Any of them may be left out (designated initialisers name only the ones used).
struct FrameCallbacks
{
    std::function<void()> update{};
    std::function<void()> render{};
    // After the window's size changed and was published.
    std::function<void()> resized{};
    // Every window event (focus, minimise, restore...), before the input.
    std::function<void(const SDL_WindowEvent&)> window{};
    // The window was closed or terminate() returned true; the loop then ends.
    std::function<void()> quit{};
    // Polled between frames and while the link is stopped.
    std::function<bool()> terminate{};
};

// One frame: the update, then the present of the picture drawn on the
// previous tick ("Failed to swap renderbuffer in ..." when it fails, and the
// frame goes on), then the drawing of the next, then the GL errors.
void runFrame(const FrameCallbacks& frame, const std::function<bool()>& present);

// Reads GL errors until there is none and prints each.
void drainGlErrors(uint32_t (*nextError)());

class FrameLoop
{
  public:
    static constexpr uint32_t kFrameMs = 1000 / 30;

    FrameLoop(GameWindow& window, SdlInput& input, GameData& g)
        : window(window), input(input), g(g), shown(window.measure())
    {
    }
    // Handles events until a quit, running a frame whenever the display link
    // is due; at most maxFrames frames when it is not zero. While the link is
    // stopped the loop only waits for events.
    void run(const FrameCallbacks& frame, uint64_t maxFrames = 0);
    void stop() { running = false; }
    uint64_t frames() const { return frameCount; }
    DisplayLink& displayLink() { return link; }

  private:
    // Returns false on a quit.
    bool pumpEvents(const FrameCallbacks& frame);
    // Publishes the window's size again when it is not the one published
    // (a resize, or a surface that took its new size only at the last swap).
    void followSize(const FrameCallbacks& frame, bool always);

    GameWindow& window;
    SdlInput& input;
    GameData& g;
    DisplayLink link;
    bool running = false;
    uint64_t frameCount = 0;
    WindowMeasure shown;
};
