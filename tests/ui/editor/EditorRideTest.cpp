// The editor through the real frame loop, headless on Mesa with the built
// bundle: a new level opened in the editor, one box dragged out of the
// palette with the mouse, the test button pressed, and the race starting
// with the box in the world as a body of its own.
#include "EditorFrames.h"
#include "ui/editor/EditorLayout.h"

namespace
{

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;
constexpr int32_t kSquareBox = 40;

using EditorRide = editortest::EditorFrames;

TEST_F(EditorRide, ABoxDraggedOutOfThePaletteIsInTheTestRide)
{
    GameData& g = game();
    ASSERT_TRUE(openNewLevel());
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

    ASSERT_TRUE(dragOut(kSquareBox, 320, 0.35 * kHeight));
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
    ASSERT_EQ(g.game_state, GameState::Race);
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
