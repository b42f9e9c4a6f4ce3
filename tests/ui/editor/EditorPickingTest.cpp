// Picking and the handle ring: which element a press takes, near misses, and
// what a press inside, on or off the selected element's ring does.
#include "ui/editor/EditorPicking.h"
#include "EditorFixture.h"
#include "ui/editor/EditorLayout.h"

namespace editortest
{
namespace
{

using EditorPicking = EditorTest;

TEST_F(EditorPicking, OverlappingElementsGoByPriorityThenTableOrder)
{
    GameData& g = game();
    struct Case
    {
        int32_t first, second;
        int32_t picked; // index
    };
    const Case cases[] = {
        {kSign, kBox, 1},            // a box over a sign
        {kBox, kSign, 0},            // whichever comes first
        {kBackWall, kCheckpoint, 1}, // a checkpoint over a back wall
        {kBox, kBox, 0},             // equals: the lower index
        {kCheckpoint, kCoin, 1},     // anything ordinary over a checkpoint
    };
    for (const Case& c : cases)
    {
        g.clearElements();
        g.le_selected_element = -1;
        place(c.first, 0, 2);
        place(c.second, 0.2, 2.1);
        tap(screenOf(0.1, 2.05));
        EXPECT_EQ(g.le_selected_element, c.picked) << c.first << " and " << c.second;
    }
}

TEST_F(EditorPicking, NearMissesAreProbedSevenAndFourteenUnitsAway)
{
    GameData& g = game();
    place(kBox, 0, 2); // 1 m square around (0, 2)
    const point edge = screenOf(0.5, 2);
    struct Case
    {
        double beside; // touch units right of the right edge
        bool picked;
    };
    for (const Case c : {Case{-3, true}, Case{5, true}, Case{12, true}, Case{20, false}, Case{40, false}})
    {
        g.le_selected_element = -1;
        tap(point{edge.x + c.beside, edge.y});
        EXPECT_EQ(g.le_selected_element >= 0, c.picked) << c.beside;
    }
    // A miss of a box beats nothing, yet any hit beats a miss.
    place(kCoin, 0.8, 2); // 0.4 m square: its left edge lies 0.1 m right of the box
    g.le_selected_element = -1;
    tap(point{screenOf(0.65, 2).x, edge.y}); // 9 units from the box, 3 inside the coin
    EXPECT_EQ(g.le_selected_element, 1);
}

TEST_F(EditorPicking, APickStartsAMoveAndAPressOnNothingDropsTheSelection)
{
    GameData& g = game();
    place(kBox, 0, 2);
    pressAt(screenOf(0.2, 2.2));
    EXPECT_EQ(g.le_selected_element, 0);
    EXPECT_TRUE(g.le_move_down);
    EXPECT_EQ(g.le_2fingers_prev.x, -100.0);
    releaseTouch();
    EXPECT_FALSE(g.le_move_down);
    EXPECT_EQ(g.le_selected_element, 0);

    // Far outside the ring: nothing picked, the finger pans.
    pressAt(screenOf(6, 5));
    EXPECT_EQ(g.le_selected_element, -1);
    EXPECT_GT(g.le_2fingers_prev.x, 0.0);
    releaseTouch();
}

TEST_F(EditorPicking, TheRingMovesTurnsAndMirrors)
{
    GameData& g = game();
    myElement& box = place(kBox, 0, 2);
    myElement& coin = place(kCoin, 4, 2);
    myElement& finish = place(kFinish, -4, 2);
    const float R = editor::handleRingRadius(box.bs_radius, 1);
    ASSERT_FLOAT_EQ(R, 2.7f);

    g.le_selected_element = 0;
    pressAt(screenOf(0.3, 2)); // a single tap in the inner third moves
    EXPECT_TRUE(g.le_move_down);
    EXPECT_FALSE(box.mirrored);
    releaseTouch();

    g.setLevelApproved(0, true);
    pressAt(screenOf(0.3, 2), true); // a double tap there mirrors
    EXPECT_TRUE(box.mirrored);
    EXPECT_FALSE(g.le_move_down);
    EXPECT_TRUE(g.le_keep_element_selected);
    EXPECT_FALSE(g.isLevelApproved(0));
    releaseTouch();

    pressAt(screenOf(0, 2 + R + 0.5)); // on the ring, above: a turn
    EXPECT_TRUE(g.le_rotate_down);
    EXPECT_NEAR(g.le_rotate_start_angle, 90.0f, 0.5f);
    releaseTouch();

    pressAt(screenOf(0, 2 - 1.5)); // inside the ring but off the box: still a move
    EXPECT_TRUE(g.le_move_down);
    EXPECT_EQ(g.le_selected_element, 0);
    releaseTouch();

    // A coin does not mirror, and neither a coin nor the finish turns.
    for (myElement* e : {&coin, &finish})
    {
        g.le_selected_element = e == &coin ? 1 : 2;
        const double x = 0.01 * e->translation.x;
        pressAt(screenOf(x + 0.2, 2), true);
        EXPECT_FALSE(e->mirrored);
        releaseTouch();
        g.le_selected_element = e == &coin ? 1 : 2;
        pressAt(screenOf(x, 2 + R + 0.3));
        EXPECT_FALSE(g.le_rotate_down);
        releaseTouch();
    }
}

} // namespace
} // namespace editortest
