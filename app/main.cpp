// Zandrel entry point: the window, the input, the frame driver and the 30 Hz loop.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "game/FrameDriver.h"
#include "platform/GameWindow.h"
#include "platform/SdlInput.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/UiScreens.h"

namespace
{
volatile std::sig_atomic_t g_terminate = 0;

void onTerminate(int)
{
    g_terminate = 1;
}
} // namespace

int main()
{
    const std::string problem = displayProblem();
    if (!problem.empty())
    {
        std::fprintf(stderr, "zandrel: %s\n", problem.c_str());
        return 1;
    }
    std::string error;
    std::unique_ptr<GameWindow> window = GameWindow::open(WindowSettings{}, &error);
    if (!window)
    {
        std::fprintf(stderr, "zandrel: %s\n", error.c_str());
        SDL_Quit();
        return 1;
    }
    std::signal(SIGTERM, onTerminate);

    GameData& g = GameData::instance();
    int32_t status = 0;
    {
        SdlInput input;
        g.touch_reader = &input.touches();
        window->publishSize(g, input);
        auto renderer = std::make_unique<OpenGLRenderer>(0);
        renderer->screenSteps() = uiScreenSteps();
        const auto resize = [&] {
            renderer->resizeWithWidth(uint32_t(window->drawableWidth()), uint32_t(window->drawableHeight()),
                                      0, 0);
        };
        resize();
        renderer->setInput(&input);

        FrameLoop loop(*window, input, g);
        loop.run({[&]
                  {
                      if (g_terminate)
                          loop.stop();
                      renderer->update();
                  },
                  [&] { renderer->render(); }, resize});
        if (renderer->startupFailed())
        {
            std::fprintf(stderr, "zandrel: the game's assets could not be loaded\n");
            status = 1;
        }
        renderer.reset();
        if (EngineContext::instance())
            defaultLoaderSteps().destroy();
        g.touch_reader = nullptr;
    }
    window.reset();
    SDL_Quit();
    return status;
}
