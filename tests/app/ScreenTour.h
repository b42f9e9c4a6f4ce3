#pragma once
// The game as the shell runs it, on the current GL context or in a real
// window, with one finger and a gamepad the tour holds, and a picture of each
// screen it comes to written as a PNG. The screen pictures test drives it on
// Mesa's surfaceless context; scripts/screenshots drives the same tour in the
// game's window on Xvfb.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/FrameDriver.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/ScriptedInput.h"

class GameWindow;
namespace support
{
class GlContext;
}

namespace tour
{

// Fade functions the tour waits for.
constexpr int32_t kFadeLeaveRace = 1;
constexpr int32_t kFadeLoadLevel = 2;
constexpr int32_t kFadeEditSlot = 3;

// Where the pictures are drawn: a surfaceless pbuffer, or the game's window
// when ZANDREL_SCREENS_WINDOW is set (the tour then needs a display).
class Surface
{
  public:
    Surface(int32_t width, int32_t height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    // After a picture is read: the window shows it.
    void present();

  private:
    std::unique_ptr<support::GlContext> m_offscreen;
    std::unique_ptr<GameWindow> m_window;
};

class Tour
{
  public:
    Tour(int32_t width, int32_t height, std::filesystem::path folder);
    ~Tour();
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    GameData& g() { return GameData::instance(); }
    EngineContext& ctx() { return *EngineContext::instance(); }
    support::ScriptedInput& input() { return m_input; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

    // Game frames without drawing them: the world and the screens move on
    // as in play; only the pictures are drawn.
    void run(int32_t frames);
    // The start-up until the first race has settled; false when it fails.
    bool start();
    // Frames until the condition holds; false after maxFrames.
    bool runUntil(const std::function<bool()>& done, int32_t maxFrames);
    bool settled() const;
    bool reachState(GameState state, int32_t maxFrames = 200);
    // A tap at a point of the touch view (points, y down): the finger lands
    // on one frame and lifts on the next.
    void tap(int32_t x, int32_t y);
    // A tap at a point of the overlay (pixels, y up).
    void tapOverlay(float x, float y);
    // A gamepad button held for one frame.
    void press(int32_t button);
    void togglePause();
    // A built-in Easy level by its number, as a tap on its card starts it.
    void startEasyLevel(int32_t number);
    // Draws the frame, writes it as <name>.png and checks that it shows
    // something.
    void picture(const std::string& name);
    // The last picture's RGBA pixels, rows from the top.
    const std::vector<uint8_t>& lastPicture() const { return m_lastPicture; }

  private:
    int32_t m_width;
    int32_t m_height;
    std::filesystem::path m_folder;
    Surface m_surface;
    support::ScriptedInput m_input;
    std::unique_ptr<OpenGLRenderer> m_renderer;
    std::vector<uint8_t> m_lastPicture;
};

} // namespace tour
