#pragma once
// The game's window with its OpenGL ES 2.0 context, and the 30 Hz frame loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <SDL.h>

class GameData;
class SdlInput;

// Why no window can be shown here, or empty when one can. SDL falls back to
// an invisible window of its own without a display, so that is caught first.
std::string displayProblem();

struct WindowSettings
{
    int32_t width = 1280;
    int32_t height = 720;
    bool fullScreen = false;
};

class GameWindow
{
  public:
    // The window, or null with the reason in error.
    static std::unique_ptr<GameWindow> open(const WindowSettings& settings, std::string* error);
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    ~GameWindow();

    // Screen extents in pixels, touch extents in points (the window's size).
    void publishSize(GameData& g, SdlInput& input) const;
    void present() const { SDL_GL_SwapWindow(window); }
    int32_t drawableWidth() const;
    int32_t drawableHeight() const;

  private:
    GameWindow() = default;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// One frame is the update, then the present of the picture drawn on the
// previous tick, then the drawing of the next. Runs at 30 frames a second
// until the window is closed or stop() is called.
struct FrameCallbacks
{
    std::function<void()> update;
    std::function<void()> render;
    // After the window's size changed and was published.
    std::function<void()> resized;
};

class FrameLoop
{
  public:
    static constexpr uint32_t kFrameMs = 1000 / 30;

    FrameLoop(GameWindow& window, SdlInput& input, GameData& g) : window(window), input(input), g(g) {}
    // Runs frames until a quit; at most maxFrames when it is not zero.
    void run(const FrameCallbacks& frame, uint64_t maxFrames = 0);
    void stop() { running = false; }
    uint64_t frames() const { return frameCount; }

  private:
    // Returns false on a quit.
    bool pumpEvents(const FrameCallbacks& frame);

    GameWindow& window;
    SdlInput& input;
    GameData& g;
    bool running = false;
    uint64_t frameCount = 0;
};
