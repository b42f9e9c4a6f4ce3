// Zandrel entry point: the window, the input and the 30 Hz frame loop.
#include <cstdio>
#include <string>

#include <GLES2/gl2.h>

#include "platform/GameWindow.h"
#include "platform/SdlInput.h"
#include "state/GameData.h"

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
    GameData& g = GameData::instance();
    {
        SdlInput input;
        g.touch_reader = &input.touches();
        window->publishSize(g, input);
        FrameLoop loop(*window, input, g);
        // Until the frame driver draws the game, the window shows its clear colour.
        loop.run({nullptr, [&]
                  {
                      glViewport(0, 0, window->drawableWidth(), window->drawableHeight());
                      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
                      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                  }});
        g.touch_reader = nullptr;
    }
    window.reset();
    SDL_Quit();
    return 0;
}
