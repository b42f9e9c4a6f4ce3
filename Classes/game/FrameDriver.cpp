/*
 * Starts the game over the first two calls of update and runs one game frame on each later call.
 * The first call builds the engine and returns false; the second starts the game, plays a frame
 * and draws it itself before the level text fields are created. After that, drawing is left to the
 * caller.
 */
#include "game/FrameDriver.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <filesystem>

#include "game/TextFields.h"
#include "state/GameData.h"

void GamePadSnapshot::setIsGamePadButtonPressed(const uint8_t* buttons)
{
    // The old buttons must be saved before the new ones overwrite them, or a press could not be
    // told from a hold. The caller's array must have kButtonCount bytes.
    std::memcpy(isGamePadButtonPressedPrev, isGamePadButtonPressed, kButtonCount);
    std::memcpy(isGamePadButtonPressed, buttons, kButtonCount);
}

void GamePadSnapshot::setGamePadPauseState(int32_t state)
{
    gamePadPauseStatePrev = gamePadPauseState;
    gamePadPauseState = state;
}

OpenGLRenderer::OpenGLRenderer(GameData& game, uint32_t defaultFBO)
    : m_game(game), m_defaultFBOName(defaultFBO), m_loader(defaultLoaderSteps())
{
    // glGetError hands back one recorded flag per call, hence the loop.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

OpenGLRenderer::~OpenGLRenderer()
{
    // Clears the link only if it still points here, so another driver registered since then stays
    // registered.
    if (m_game._self == this)
        m_game._self = nullptr;
}

void OpenGLRenderer::setShuttingDown(bool flag)
{
    m_game.shutting_down = flag;
}

void OpenGLRenderer::resizeWithWidth(uint32_t w, uint32_t h, uint32_t originX, uint32_t originY)
{
    GameData& g = m_game;
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    g.screen_max_x = int32_t(w);
    g.screen_max_y = int32_t(h);
    g.screen_origin_x = int32_t(originX);
    g.screen_origin_y = int32_t(originY);
    // Touches arrive in points of the landscape view: a high-density screen
    // has two pixels to the point.
    const int32_t pixelsPerPoint = g.iRetina ? 2 : 1;
    g.touch_max_x = int32_t(w) / pixelsPerPoint;
    g.touch_max_y = int32_t(h) / pixelsPerPoint;
    g.polaroid_width = static_cast<float>(g.screen_max_y * 0.55) * 0.69f;
    if (m_screens.initOverlayMetrics)
        m_screens.initOverlayMetrics(g);
    initSceneRenderer(m_scene);
}

bool OpenGLRenderer::update()
{
    GameData& g = m_game;
    bool secondTick = false;
    if (!m_startupComplete)
    {
        if (m_startupFailed)
            return true; // nothing runs against the destroyed engine block
        if (!m_engineCreated)
        {
            initAll(g);
            createEngine(g);
            m_engineCreated = true;
            return false;
        }
        startGame(g);
        if (!m_startupComplete)
            return true;
        secondTick = true;
    }

    updateGame();
    keepTextFieldsOnTheirScreens(g);

    if (g.game_state == GameState::ReplayViewing && !g.replay_save_dir.empty())
    {
        // The error_code overloads do not throw on file system errors. create_directory makes just
        // the last folder of the path, so its parent must exist; a failure is ignored and tried
        // again on the next frame.
        std::error_code ignored;
        if (!std::filesystem::exists(g.replay_save_dir, ignored))
            std::filesystem::create_directory(g.replay_save_dir, ignored);
    }

    if (secondTick)
    {
        render();
        createLevelTextFields(g);
    }
    return true;
}
