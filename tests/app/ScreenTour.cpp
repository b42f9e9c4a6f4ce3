/*
 * Drives the game headlessly or in its own window for picture tests: the constructor makes the
 * drawing surface, launches the game and hands the renderer a pointer to the tour's input. Input
 * changes and game state set by the tour take effect only as frames are run, so each action is
 * followed by updates. Updating and drawing are separate: after start-up, a frame is drawn only
 * when a picture is asked for, which is then read back, written as a PNG and checked.
 */
#include "app/ScreenTour.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "assets/ScreenAssets.h"
#include "platform/GameWindow.h"
#include "platform/Launch.h"
#include "support/GlContext.h"
#include "ui/UiScreens.h"
#include "world/LevelTable.h"

namespace tour
{

namespace fs = std::filesystem;

namespace
{

constexpr int32_t kStartupFramesDrawn = 4;

// The share of pixels of another colour than the first one: a picture of one
// flat colour has none.
double shareNotFlat(const std::vector<uint8_t>& rgba)
{
    // Packs red, green and blue into one number and leaves alpha out, so pixels differing only in
    // alpha count as equal. The picture must hold at least one pixel, as the first is read
    // unconditionally.
    const auto pixel = [&](size_t i)
    { return uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]; };
    const uint32_t first = pixel(0);
    size_t other = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        other += pixel(i) != first;
    return double(other) / double(rgba.size() / 4);
}

} // namespace

Surface::Surface(int32_t width, int32_t height)
{
    if (!std::getenv("ZANDREL_SCREENS_WINDOW"))
    {
        m_offscreen = std::make_unique<support::GlContext>(width, height);
        return;
    }
    WindowSettings settings;
    settings.width = width;
    settings.height = height;
    std::string error;
    m_window = GameWindow::open(settings, &error);
    if (!m_window)
        throw std::runtime_error("no window for the tour: " + error);
    // Pictures are read back at the tour's size, so a window of another size ends the tour here.
    if (m_window->drawableWidth() != width || m_window->drawableHeight() != height)
        throw std::runtime_error("the window is " + std::to_string(m_window->drawableWidth()) + " x " +
                                 std::to_string(m_window->drawableHeight()) + ", not the tour's size");
}

Surface::~Surface() = default;

void Surface::present()
{
    if (m_window)
        m_window->present();
}

Tour::Tour(int32_t width, int32_t height, fs::path folder)
    : m_width(width), m_height(height), m_folder(std::move(folder)), m_surface(width, height)
{
    fs::create_directories(m_folder);
    didFinishLaunching(GameData::instance(), launchOptions(""));
    setupView(width, height);
    m_renderer = std::make_unique<OpenGLRenderer>(GameData::instance(), 0);
    m_renderer->screenSteps() = uiScreenSteps();
    // A fixed seed keeps the renderer's random choices from varying between runs.
    m_renderer->setRandomSeed(1234);
    m_renderer->resizeWithWidth(uint32_t(width), uint32_t(height), 0, 0);
    m_renderer->setInput(&m_input);
}

Tour::~Tour()
{
    m_renderer.reset();
    if (EngineContext::instance())
        defaultLoaderSteps().destroy();
}

void Tour::run(int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        m_renderer->update();
}

// The start-up's first frames are drawn: the render device starts on them.
// Later ones need not be.
bool Tour::start()
{
    for (int32_t i = 0; i < 300; ++i)
    {
        m_renderer->update();
        if (i < kStartupFramesDrawn)
            m_renderer->render();
        if (m_renderer->startupFailed())
            return false;
        if (g().game_state == GameState::Race && settled())
            return true;
    }
    return false;
}

bool Tour::runUntil(const std::function<bool()>& done, int32_t maxFrames)
{
    // The condition is tested before each update, so one that already holds costs no frame; the
    // test after the loop catches one met by the last update.
    for (int32_t i = 0; i < maxFrames; ++i)
    {
        if (done())
            return true;
        m_renderer->update();
    }
    return done();
}

bool Tour::settled() const
{
    const GameData& game = GameData::instance();
    return !game.fade_in && !game.fade_out;
}

bool Tour::reachState(GameState state, int32_t maxFrames)
{
    // Waiting for the fades too keeps a caller from acting on a state still covered by a
    // transition.
    return runUntil([&] { return g().game_state == state && settled(); }, maxFrames);
}

void Tour::tap(int32_t x, int32_t y)
{
    m_input.touches = 1;
    m_input.x = x;
    m_input.y = y;
    run(1);
    m_input.touches = 0;
    run(1);
}

void Tour::tapOverlay(float x, float y)
{
    // Overlay y grows upwards and touch y downwards, hence the flip: at height 720, y = 700
    // becomes 20 before scaling. The width's ratio scales both axes.
    const float pointsPerPixel = float(g().touch_max_x) / float(m_width);
    tap(int32_t(x * pointsPerPixel), int32_t((float(m_height) - y) * pointsPerPixel));
}

void Tour::press(int32_t button)
{
    // One frame down and one up, so that a following press of the same button is seen as a new
    // one.
    m_input.buttons[button] = true;
    run(1);
    m_input.buttons[button] = false;
    run(1);
}

void Tour::togglePause()
{
    // The value is flipped and left so, unlike a button, which is released again.
    m_input.pause ^= 1;
    run(2);
}

void Tour::startEasyLevel(int32_t number)
{
    GameData& game = g();
    game.menu_levels_tab = 0;
    game.actual_luid = number;
    // Slots and names count from 0, level numbers from 1: level 7 has slot 6, while its path takes
    // 7.
    game.menu_levels_slot = number - 1;
    game.online_level = 0;
    game.online_unofficial_level = 0;
    game.actual_level_name = getLocalLevelName(0, number - 1);
    game.loadlevel_a_file_path = getFullLevelPath(ctx(), 0, number);
    game.loadlevel_a_init_pos = true;
    game.loadlevel_a_add_dynamic_elements = true;
    // This only begins the change; the caller runs frames until the race is reached.
    game.fadeIn(kFadeLoadLevel);
}

void Tour::picture(const std::string& name)
{
    SCOPED_TRACE(name);
    m_renderer->render();
    glFinish();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const size_t row = size_t(m_width) * 4;
    std::vector<uint8_t> rgba(row * size_t(m_height));
    // Read before presenting, since a swap may leave the back buffer undefined.
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    m_surface.present();
    std::vector<uint8_t>& topDown = m_lastPicture;
    topDown.resize(rgba.size());
    // OpenGL's rows run bottom up and PNG's top down: at height 720, row 0 is taken from row 719.
    for (int32_t y = 0; y < m_height; ++y)
        std::copy_n(&rgba[size_t(m_height - 1 - y) * row], row, &topDown[size_t(y) * row]);
    for (size_t i = 3; i < topDown.size(); i += 4)
        topDown[i] = 255;
    const std::string path = (m_folder / (name + ".png")).string();
    // With an old picture gone, the existence check below can only be met by this write.
    fs::remove(path);
    ASSERT_NE(stbi_write_png(path.c_str(), m_width, m_height, 4, topDown.data(), int(row)), 0) << path;
    EXPECT_TRUE(fs::exists(path));
    EXPECT_GT(shareNotFlat(topDown), 0.02) << "one flat colour";
}

} // namespace tour
