#include "platform/GameWindow.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "platform/SdlInput.h"
#include "state/GameData.h"

namespace
{

// Sets or clears an environment variable for one scope.
class EnvVar
{
  public:
    EnvVar(const char* name, const char* value) : name(name)
    {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had)
            saved = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar()
    {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

  private:
    const char* name;
    bool had = false;
    std::string saved;
};

TEST(DisplayProblemTest, OnlyWithoutADisplayOrAChosenDriver)
{
    struct Case
    {
        const char *driver, *x11, *wayland;
        bool problem;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true},      {nullptr, "", "", true},
        {nullptr, ":0", nullptr, false},        {nullptr, nullptr, "wayland-0", false},
        {"offscreen", nullptr, nullptr, false},
    };
    for (const Case& c : cases)
    {
        EnvVar driver("SDL_VIDEODRIVER", c.driver);
        EnvVar x11("DISPLAY", c.x11);
        EnvVar wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(!displayProblem().empty(), c.problem)
            << (c.x11 ? c.x11 : "-") << (c.wayland ? c.wayland : "-");
    }
}

// SDL's offscreen driver gives a real GLES 2.0 context on Mesa.
TEST(GameWindowTest, FramesUpdatePresentAndDrawInOrderAtThirtyHertz)
{
    // Mesa unloads its driver when SDL ends the display, which would hide
    // the driver's own process-long allocations from the leak suppressions.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    GameData::resetForTests();
    std::string error;
    std::unique_ptr<GameWindow> window = GameWindow::open(WindowSettings{320, 200, false}, &error);
    if (!window)
        GTEST_SKIP() << "no GLES context here: " << error;
    SdlInput input;
    GameData& g = GameData::instance();
    window->publishSize(g, input);
    EXPECT_EQ(g.screen_max_x, 320);
    EXPECT_EQ(g.screen_max_y, 200);
    EXPECT_EQ(g.touch_max_y, 200);

    int32_t stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(stencilBits, 8);

    FrameLoop loop(*window, input, g);
    std::string order;
    const uint64_t start = SDL_GetTicks64();
    loop.run({[&] { order += 'u'; },
              [&]
              {
                  order += 'r';
                  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
                  glClear(GL_COLOR_BUFFER_BIT);
              }},
             6);
    const uint64_t elapsed = SDL_GetTicks64() - start;
    EXPECT_EQ(order, "urururururur");
    EXPECT_EQ(loop.frames(), 6u);
    EXPECT_GE(elapsed, 5 * FrameLoop::kFrameMs);
    uint8_t pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A quit ends the loop before the next frame.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    loop.run({[&] { order += 'u'; }, nullptr});
    EXPECT_EQ(loop.frames(), 6u);
    window.reset();
    GameData::resetForTests();
}

} // namespace
