// Moving, snapping, turning and placing elements with the finger, and a
// level built that way surviving its level file.
#include <filesystem>

#include "EditorFixture.h"
#include "ui/editor/EditorDrag.h"
#include "ui/editor/EditorLayout.h"
#include "world/LevelFile.h"

namespace editortest
{
namespace
{

using EditorDrag = EditorTest;

point offsetBy(point p, double dx, double dy)
{
    return point{p.x + dx, p.y + dy};
}

TEST_F(EditorDrag, GroundAndNeighbourSnaps)
{
    GameData& g = game();
    struct Case
    {
        double y;       // of a 1 m box, alone
        double offsetY; // pending, render units
    };
    for (const Case c : {Case{0.6, 10}, Case{0.4, -10}, Case{0.7, 0}, Case{0.5, 0}})
    {
        g.clearElements();
        place(kBox, 3, c.y);
        const point o = editor::moveSnapOffset(g, 0);
        EXPECT_NEAR(o.x, 0.0, 1e-9) << c.y;
        EXPECT_NEAR(o.y, c.offsetY, 1e-3) << c.y;
    }
    // 0.05 m above the ground, and a corner 0.22 m from a neighbour's: the
    // neighbour wins.
    g.clearElements();
    place(kBox, 0, 0.55);
    place(kBox, 1.2, 0.65);
    const point o = editor::moveSnapOffset(g, 0);
    EXPECT_NEAR(o.x, -20.0, 1e-3);
    EXPECT_NEAR(o.y, -10.0, 1e-3);
    // A neighbour that is not visible is no target.
    g.getElement(1)->visible = false;
    EXPECT_NEAR(editor::moveSnapOffset(g, 0).y, 5.0, 1e-3);
}

TEST_F(EditorDrag, AMovedBoxLandsOnTheGroundOnRelease)
{
    GameData& g = game();
    g.le_snap_on = true;
    g.setLevelApproved(0, true);
    myElement& box = place(kBox, 2, 0.9); // its lowest point 0.4 m up
    const point at = screenOf(2, 0.9);
    pressAt(at);
    ASSERT_TRUE(g.le_move_down);
    dragTo(offsetBy(at, 0, -19)); // about 0.3 m down
    EXPECT_GT(box.translation.y, 50.0f);
    EXPECT_NE(g.le_selected_element_snap_position.y, 0.0);
    EXPECT_EQ(g.element_selected_timer, 1);
    EXPECT_FALSE(g.isLevelApproved(0));
    releaseTouch();
    EXPECT_NEAR(box.translation.y, 50.0f, 1e-3f);
    EXPECT_EQ(g.le_selected_element_snap_position.y, 0.0);
    EXPECT_EQ(g.element_selected_timer, 0);
    EXPECT_TRUE(std::filesystem::exists(levelFile()));
}

TEST_F(EditorDrag, ElementsStayAboveTheirFloor)
{
    GameData& g = game();
    myElement& start = place(kStart, 0, 1);
    start.bs_center.z = 20; // the marker's floor: 0.2 m, and the bike 0.6 m above it
    pressAt(screenOf(0, 1));
    dragTo(screenOf(0, -2));
    EXPECT_FLOAT_EQ(start.translation.y, 80.0f);
    EXPECT_NEAR(g.level_start.y, 0.8, 1e-6);
    EXPECT_NEAR(g.level_start.x, 0.01 * start.translation.x, 1e-6);
    releaseTouch();

    // An element left below the ground line is lifted onto it by the release.
    myElement& box = place(kBox, 4, -0.3);
    g.setLevelApproved(0, true);
    tap(screenOf(4, -0.3));
    EXPECT_EQ(g.le_selected_element, 1);
    EXPECT_EQ(box.translation.y, 0.0f);
    EXPECT_FLOAT_EQ(box.translation.x, 400.0f);
    EXPECT_FALSE(g.isLevelApproved(0)); // a tap is a move too
}

TEST_F(EditorDrag, TheCameraFollowsTheFingerToTheEdgesAndKeepsItsFloor)
{
    GameData& g = game();
    place(kBox, 0, 2);
    pressAt(screenOf(0, 2));
    g.le_cam_pos = {0, 3};
    dragTo(point{kWidth, 360});
    EXPECT_NEAR(g.le_cam_pos.x, 0.5, 1e-9);
    EXPECT_NEAR(g.le_cam_pos.y, 3.0, 1e-9);
    dragTo(point{640, 360}); // in the middle nothing slides
    EXPECT_NEAR(g.le_cam_pos.x, 0.5, 1e-9);
    releaseTouch();

    struct Case
    {
        int32_t camType;
        bool tablet;
        double floor;
    };
    for (const Case c : {Case{1, false, 1.0}, Case{2, false, 2.5}, Case{3, false, 0.0}, Case{2, true, 7.0}})
    {
        g.le_cam_type = c.camType;
        g.iPad = c.tablet;
        g.le_cam_pos = {0, -5};
        g.le_selected_element = -1;
        pressAt(screenOf(0, 2));
        dragTo(screenOf(0.1, 2));
        EXPECT_DOUBLE_EQ(g.le_cam_pos.y, c.floor) << c.camType << c.tablet;
        releaseTouch();
    }
}

TEST_F(EditorDrag, TurnsSnapToWholeSteps)
{
    GameData& g = game();
    g.le_snap_on = true;
    myElement& box = place(kBox, 0, 2);
    struct Case
    {
        double degrees;      // where the finger goes round the ring
        float pending, last; // snap angle and the angle handed on
    };
    for (const Case c : {Case{50, 5.0f, 45.0f}, Case{-10, 12.5f, -22.5f}})
    {
        box.angle = 0;
        g.le_selected_element = 0;
        pressAt(screenOf(2.7, 2));
        ASSERT_TRUE(g.le_rotate_down);
        const double a = c.degrees * M_PI / 180.0;
        dragTo(screenOf(2.7 * std::cos(a), 2 + 2.7 * std::sin(a)));
        EXPECT_NEAR(box.angle, c.degrees, 1.0);
        EXPECT_NEAR(g.le_selected_element_snap_angle, c.pending, 1.0f);
        EXPECT_FLOAT_EQ(g.le_last_angle, c.last);
        releaseTouch();
        EXPECT_NEAR(box.angle, c.last, 1e-4f);
        EXPECT_EQ(g.le_selected_element_snap_angle, 0.0f);
    }

    // The start marker turns freely, and a turn leaves the start's place
    // alone (a level file may keep it apart from the marker).
    myElement& start = place(kStart, 6, 2);
    g.level_start = {6, 2.65};
    g.le_selected_element = 1;
    pressAt(screenOf(6 + 2.7, 2));
    dragTo(screenOf(6 + 2.7 * std::cos(0.5), 2 + 2.7 * std::sin(0.5)));
    EXPECT_EQ(g.le_selected_element_snap_angle, 0.0f);
    EXPECT_FLOAT_EQ(g.le_last_angle, start.angle);
    EXPECT_FLOAT_EQ(g.level_start_angle, start.angle);
    EXPECT_DOUBLE_EQ(g.level_start.y, 2.65);
    releaseTouch();
    EXPECT_NEAR(start.angle, 28.6, 1.0);
}

TEST_F(EditorDrag, PalettePlacesTheArmedKindWithTheCarriedAngleAndTexture)
{
    GameData& g = game();
    g.setLevelApproved(0, true);
    g.le_last_angle = 30;
    pressAt(paletteEntry(0)); // the box
    EXPECT_TRUE(g.le_drag_down);
    EXPECT_EQ(g.le_object_type_to_add, 0);
    dragTo(screenOf(2, 3));
    ASSERT_EQ(g.propCount, 1);
    const myElement& box = *g.getElement(0);
    EXPECT_EQ(box.type, kBox);
    EXPECT_EQ(box.angle, 30.0f);
    EXPECT_NEAR(box.translation.x, 200.0f, 2.0f);
    EXPECT_EQ(g.le_selected_element, 0);
    EXPECT_TRUE(g.le_move_down);
    EXPECT_FALSE(g.le_drag_down);
    EXPECT_FALSE(g.isLevelApproved(0));
    EXPECT_EQ(g.le_objects[1].current_count, 1);
    releaseTouch();
    EXPECT_TRUE(std::filesystem::exists(levelFile()));

    // A coin stands upright and so does everything after it.
    pressAt(paletteEntry(1));
    dragTo(screenOf(4, 3));
    releaseTouch();
    EXPECT_EQ(g.getElement(1)->type, kCoin);
    EXPECT_EQ(g.getElement(1)->angle, 0.0f);
    EXPECT_EQ(g.le_last_angle, 0.0f);

    // Ice and dynamic belong to the blocks: a block takes them, a sign not.
    g.le_last_texture_id = 4;
    pressAt(paletteEntry(3));
    dragTo(screenOf(6, 3));
    releaseTouch();
    EXPECT_EQ(g.getElement(2)->type, kBlock);
    EXPECT_EQ(g.getElement(2)->texture_id, 4);
    EXPECT_TRUE(g.getElement(2)->dynamic);
    pressAt(paletteEntry(4));
    dragTo(screenOf(8, 3));
    releaseTouch();
    EXPECT_EQ(g.getElement(3)->type, kSign);
    EXPECT_EQ(g.getElement(3)->texture_id, 0);
    EXPECT_EQ(g.le_last_texture_id, 0);

    // A placed checkpoint is a checkpoint of the level at once.
    pressAt(paletteEntry(2));
    dragTo(screenOf(10, 3));
    releaseTouch();
    EXPECT_EQ(g.checkpoint_count, 1);
    EXPECT_EQ(g.checkpoints[0].prop_id, g.getElement(4)->uid);
}

TEST_F(EditorDrag, NothingIsPlacedPastTheLimits)
{
    GameData& g = game();
    auto dragOut = [&](point from)
    {
        const int32_t before = g.propCount;
        pressAt(from);
        dragTo(screenOf(3, 3));
        const bool placed = g.propCount > before;
        EXPECT_FALSE(g.le_drag_down);
        EXPECT_EQ(g.le_move_down, placed);
        releaseTouch();
        return placed;
    };
    // Three checkpoints is the most a level takes; boxes have no limit.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(dragOut(paletteEntry(2)));
    EXPECT_FALSE(dragOut(paletteEntry(2)));
    EXPECT_EQ(g.checkpoint_count, 3);
    // A level read with more than the editor allows places no more either.
    place(kCheckpoint, 9, 0);
    EXPECT_FALSE(dragOut(paletteEntry(2)));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(dragOut(paletteEntry(0)));

    // Below the last entry nothing is armed, so no hidden kind comes out.
    pressAt(paletteEntry(7));
    EXPECT_EQ(g.le_object_type_to_add, -1);
    releaseTouch();
    EXPECT_FALSE(dragOut(paletteEntry(7)));

    // A full element table takes nothing more.
    while (g.propCount < ElementTables::kElementCapacity)
        g.addElement(new myElement);
    EXPECT_FALSE(dragOut(paletteEntry(0)));
}

TEST_F(EditorDrag, PaletteScrollsWithTheFinger)
{
    GameData& g = game();
    const double S = kHeight / 768.0;
    pressAt(paletteEntry(3));
    dragTo(offsetBy(paletteEntry(3), 0, 30));
    dragTo(offsetBy(paletteEntry(3), 0, 90 * S));
    EXPECT_NEAR(g.le_dash_off, -90 * S, 1.0);
    EXPECT_TRUE(g.le_drag_down);
    EXPECT_EQ(g.propCount, 0);
    releaseTouch();
}

TEST_F(EditorDrag, ALevelBuiltByHandReadsBackFromItsFile)
{
    GameData& g = game();
    place(kStart, 0, 0.6);
    place(kFinish, 15, 0);
    g.level_start = {0, 0.6};
    g.level_finish = {15, 0};
    g.le_snap_on = true;
    // Two boxes and a checkpoint out of the palette, the second box moved and
    // snapped onto the ground, the first turned by hand.
    for (const auto& [entry, x] : {std::pair{0, 3.0}, std::pair{0, 6.0}, std::pair{2, 9.0}})
    {
        pressAt(paletteEntry(entry));
        dragTo(screenOf(x, 2));
        releaseTouch();
    }
    g.getElement(3)->visible = true;
    g.le_selected_element = -1;
    pressAt(screenOf(6, 2));
    dragTo(screenOf(7, 0.55));
    releaseTouch();
    g.le_selected_element = 2;
    g.getElement(2)->angle = 10;
    tap(screenOf(3, 2)); // a tap saves too
    ASSERT_EQ(g.propCount, 5);

    struct Kept
    {
        int32_t type;
        float x, y, angle;
    };
    std::vector<Kept> kept;
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        const myElement& e = *g.getElement(i);
        kept.push_back({e.type, e.translation.x, e.translation.y, e.angle});
    }
    EXPECT_NEAR(kept[3].y, 50.0f, 1e-3f); // on the ground

    g.clearElements();
    ASSERT_EQ(loadLevelFile(g, *engine, levelFile()), kLevelFileLoaded);
    ASSERT_EQ(g.propCount, int32_t(kept.size()));
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        const myElement& e = *g.getElement(i);
        EXPECT_EQ(e.type, kept[size_t(i)].type) << i;
        EXPECT_NEAR(e.translation.x, kept[size_t(i)].x, 1e-2f) << i;
        EXPECT_NEAR(e.translation.y, kept[size_t(i)].y, 1e-2f) << i;
        EXPECT_NEAR(e.angle, kept[size_t(i)].angle, 1e-4f) << i;
    }
    EXPECT_EQ(g.checkpoint_count, 1);
}

} // namespace
} // namespace editortest
