// The editor through the real frame loop, headless on Mesa with the built
// bundle, on a screen of the test's size: frames run and drawn, the mouse
// at pixels from the top-left corner, a new level opened in the editor and
// a kind dragged out of its palette.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "game/FrameDriver.h"
#include "game/FreshGameData.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/ScriptedInput.h"
#include "support/TempDataRoots.h"
#include "ui/UiScreens.h"
#include "world/PropCatalogue.h"

namespace editortest
{

class EditorFrames : public ::testing::Test
{
  protected:
    // The screen's size in pixels; the tests of other sizes say theirs.
    virtual int32_t width() const { return 640; }
    virtual int32_t height() const { return 360; }

    void SetUp() override
    {
        gl = std::make_unique<support::GlContext>(width(), height());
        gametest::freshGameData();
        roots = std::make_unique<support::TempDataRoots>();
        setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
        gametest::storeReturningPlayerPrefs();
        beforeStart();
        renderer = std::make_unique<OpenGLRenderer>(GameData::instance(), 0);
        renderer->setRandomSeed(1234);
        renderer->resizeWithWidth(uint32_t(width()), uint32_t(height()), 0, 0);
        renderer->screenSteps() = uiScreenSteps();
        renderer->setInput(&input);
        frames(2);
        ASSERT_TRUE(renderer->startupComplete());
    }
    void TearDown() override
    {
        renderer.reset();
        if (EngineContext::instance())
            defaultLoaderSteps().destroy();
        afterStop();
        gametest::freshGameData();
        roots.reset();
        gl.reset();
    }

    // What a test adds to the game's shell: before the frame loop starts on
    // the fresh game data, and once it has stopped.
    virtual void beforeStart() {}
    virtual void afterStop() {}

    static GameData& game() { return GameData::instance(); }
    double S() const { return height() / 768.0; }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            renderer->update();
            renderer->render();
        }
    }
    bool runUntil(int maxFrames, const std::function<bool()>& done)
    {
        for (int i = 0; i < maxFrames && !done(); ++i)
            frames(1);
        return done();
    }

    // The mouse at pixel (x, y) from the top-left corner, button down or up.
    void mouse(double x, double y, bool down)
    {
        const GameData& g = game();
        input.x = int32_t(x * g.touch_max_x / g.screen_max_x);
        input.y = int32_t(y * g.touch_max_y / g.screen_max_y);
        input.touches = down ? 1 : 0;
        frames(1);
    }

    // A new level in the editor, holding only its start and finish.
    bool openNewLevel()
    {
        GameData& g = game();
        g.editlevel_slot_id = 1;
        g.fadeIn(3);
        return runUntil(60,
                        [&] { return g.game_state == GameState::LevelEditor && !g.fade_in && !g.fade_out; });
    }

    // Drags a kind out of the palette to pixel (x, y) from the top-left and
    // lets go there; false when the palette does not offer it.
    bool dragOut(int32_t type, double x, double y)
    {
        const GameData& g = game();
        int32_t entry = -1;
        for (int32_t i = 0; i < getVisibleObjectsCount(g) && entry < 0; ++i)
            if (getVisibleLeObject(g, i).uid == type)
                entry = i;
        if (entry < 0)
            return false;
        const double fromTop = (90.0 * entry + 45.0) * S();
        mouse(20, fromTop, true);
        if (!g.le_drag_down)
            return false;
        for (const double f : {0.06, 0.2, 0.4, 1.0})
            mouse(f * x, y, true);
        mouse(x, y, false);
        return true;
    }

    std::unique_ptr<support::GlContext> gl;
    std::unique_ptr<support::TempDataRoots> roots;
    std::unique_ptr<OpenGLRenderer> renderer;
    support::ScriptedInput input;
};

} // namespace editortest
