// The editor through the real frame loop, headless on Mesa with the built
// bundle: a new level opened in the editor, one box dragged out of the
// palette with the mouse, the test button pressed, and the race starting
// with the box in the world as a body of its own.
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
#include "ui/editor/EditorLayout.h"
#include "world/PropCatalogue.h"

namespace
{

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;
constexpr int32_t kSquareBox = 40;

class EditorRide : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gl = std::make_unique<support::GlContext>(kWidth, kHeight);
        gametest::freshGameData();
        roots = std::make_unique<support::TempDataRoots>();
        setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
        gametest::storeReturningPlayerPrefs();
        renderer = std::make_unique<OpenGLRenderer>(0);
        renderer->setRandomSeed(1234);
        renderer->resizeWithWidth(kWidth, kHeight, 0, 0);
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
        gametest::freshGameData();
        roots.reset();
        gl.reset();
    }

    static GameData& game() { return GameData::instance(); }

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

    std::unique_ptr<support::GlContext> gl;
    std::unique_ptr<support::TempDataRoots> roots;
    std::unique_ptr<OpenGLRenderer> renderer;
    support::ScriptedInput input;
};

TEST_F(EditorRide, ABoxDraggedOutOfThePaletteIsInTheTestRide)
{
    GameData& g = game();
    g.editlevel_slot_id = 1;
    g.fadeIn(3);
    ASSERT_TRUE(runUntil(60, [&] { return g.game_state == 9 && !g.fade_in && !g.fade_out; }));
    ASSERT_EQ(g.propCount, 2); // the start and the finish

    // The palette shows each kind's model: the first entry's place changes
    // when the list is pulled down, leaving nothing above the first entry
    // (held there as a drag holds it).
    const double S = kHeight / 768.0;
    const int iconX = int(40 * S), iconY = kHeight - int(45 * S);
    frames(10);
    const auto withIcon = gl->readPixel(iconX, iconY);
    g.le_drag_down = true;
    g.le_dash_off = float(90 * 3 * S);
    frames(2);
    const auto scrolled = gl->readPixel(iconX, iconY);
    g.le_drag_down = false;
    g.le_dash_off = 0;
    int difference = 0;
    for (int c = 0; c < 3; ++c)
        difference += std::abs(int(withIcon[size_t(c)]) - int(scrolled[size_t(c)]));
    EXPECT_GT(difference, 30);

    int32_t entry = -1;
    for (int32_t i = 0; i < getVisibleObjectsCount(g) && entry < 0; ++i)
        if (getVisibleLeObject(g, i).uid == kSquareBox)
            entry = i;
    ASSERT_GE(entry, 0);
    const double fromTop = (90.0 * entry + 45.0) * S;
    mouse(20, fromTop, true);
    ASSERT_TRUE(g.le_drag_down);
    for (const double x : {40.0, 120.0, 250.0, 320.0})
        mouse(x, 0.35 * kHeight, true);
    mouse(320, 0.35 * kHeight, false);
    ASSERT_EQ(g.propCount, 3);
    const myElement& placed = *g.getElement(2);
    EXPECT_EQ(placed.type, kSquareBox);
    EXPECT_FALSE(g.le_move_down || g.le_drag_down);
    const float boxX = placed.translation.x, boxY = placed.translation.y;
    frames(3);

    // The test button sits along the top edge at 0.7 W.
    const editor::ToolRects tools = editor::pressRects(*EngineContext::instance(), kWidth, kHeight, float(S));
    mouse(tools.testRide.x + tools.testRide.w / 2, tools.testRide.h / 2, true);
    mouse(tools.testRide.x + tools.testRide.w / 2, tools.testRide.h / 2, false);
    ASSERT_EQ(g.game_state, 5);
    EXPECT_TRUE(g.le_can_edit); // the ride goes back to the editor
    frames(5);

    int32_t boxes = 0;
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        const myElement& e = *g.getElement(i);
        if (e.type != kSquareBox)
            continue;
        ++boxes;
        EXPECT_NE(e.bBody, nullptr);
        EXPECT_FLOAT_EQ(e.translation.x, boxX);
        EXPECT_FLOAT_EQ(e.translation.y, boxY);
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_NE(g.mainBody, nullptr);
}

} // namespace
