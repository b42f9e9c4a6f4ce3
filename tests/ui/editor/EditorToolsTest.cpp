// The editor's tool buttons: the zoom cycle, the locations tour, the texture
// cycles, delete, and the rule that the first button hit takes the press.
#include <filesystem>

#include "EditorFixture.h"
#include "state/Animations.h"
#include "ui/editor/EditorInput.h"

namespace editortest
{
namespace
{

using EditorTools = EditorTest;

TEST_F(EditorTools, ZoomRunsOneTwoThreeAndBackWithABlend)
{
    GameData& g = game();
    g.le_cam_type = 0; // a level opened at type 0 goes to 1
    const point zoom{0.55 * kWidth + 20, 20};
    for (const int32_t expected : {1, 2, 3, 1, 2})
    {
        g.le_cam_change_timer = 0;
        tap(zoom);
        EXPECT_EQ(g.le_cam_type, expected);
        EXPECT_EQ(g.le_prev_cam, expected);
        EXPECT_EQ(g.le_cam_change_timer, 7.0f);
        EXPECT_EQ(g.le_cam_change_duration, 7.0f);
        EXPECT_TRUE(g.le_keep_element_selected);
    }
}

TEST_F(EditorTools, LocationsTourStopsAtStartCheckpointsInTrackOrderAndFinish)
{
    GameData& g = game();
    g.level_start = {-5, 1};
    g.level_finish = {20, 1};
    place(kCheckpoint, 9, 0);
    place(kCheckpoint, 3, 0);
    place(kCheckpoint, 6, 0);
    place(kCheckpoint, 12, 0).removed = true; // deleted ones are no stop
    g.le_locations_counter = 0;
    const point locations{0.65 * kWidth + 20, 20};
    const double stops[] = {-5, 3, 6, 9, 20, -5, 3};
    for (const double x : stops)
    {
        tap(locations);
        EXPECT_DOUBLE_EQ(g.le_cam_pos.x, x);
    }
    EXPECT_EQ(g.checkpoint_count, 3);

    // Without checkpoints the tour is start, finish, start.
    g.clearElements();
    g.le_locations_counter = 0;
    for (const double x : {-5.0, 20.0, -5.0})
    {
        tap(locations);
        EXPECT_DOUBLE_EQ(g.le_cam_pos.x, x);
    }
}

TEST_F(EditorTools, TextureCyclesDependOnTheKind)
{
    GameData& g = game();
    struct Case
    {
        int32_t type;
        std::vector<int32_t> cycle; // from texture 0
    };
    const Case cases[] = {
        {kWideRamp, {1, 2, 0}},    // wood and the two rocks
        {kBlock, {1, 2, 3, 4, 0}}, // also ice and dynamic
    };
    for (const Case& c : cases)
    {
        myElement& e = place(c.type, 0, 2);
        for (const int32_t t : c.cycle)
        {
            editor::cycleTexture(g, e);
            EXPECT_EQ(e.texture_id, t) << c.type;
            EXPECT_EQ(g.le_last_texture_id, t);
            EXPECT_EQ(e.dynamic, t == 4) << c.type << " at " << t;
        }
    }
    // Signs run through their 25 pictures and leave the carried texture alone.
    myElement& sign = place(kSign, 0, 2);
    g.le_last_texture_id = 2;
    for (int32_t t = 1; t <= 25; ++t)
    {
        editor::cycleTexture(g, sign);
        EXPECT_EQ(sign.texture_id, t % 25);
        EXPECT_FALSE(sign.dynamic);
    }
    EXPECT_EQ(g.le_last_texture_id, 2);
}

TEST_F(EditorTools, TextureButtonActsOnTheSelectionAndSaves)
{
    GameData& g = game();
    g.setLevelApproved(0, true);
    place(kCoin, 0, 2);
    myElement& box = place(kBox, 3, 2);
    g.le_selected_element = 0; // a coin has no texture button
    const point texture{0.31 * kWidth + 20, 20};
    tap(texture);
    EXPECT_TRUE(g.isLevelApproved(0));
    EXPECT_EQ(g.le_selected_element, -1); // the press picked nothing there

    g.le_selected_element = 1;
    tap(texture);
    EXPECT_EQ(box.texture_id, 1);
    EXPECT_EQ(g.le_selected_element, 1);
    EXPECT_TRUE(g.le_keep_element_selected);
    EXPECT_FALSE(g.isLevelApproved(0));
    EXPECT_TRUE(std::filesystem::exists(levelFile()));
}

TEST_F(EditorTools, DeleteRemovesAllButTheMarkers)
{
    GameData& g = game();
    place(kStart, 0, 1);
    place(kCheckpoint, 4, 0);
    const point del{kWidth - 30.0, 20};

    g.le_selected_element = 0;
    g.setLevelApproved(0, true);
    tap(del);
    EXPECT_EQ(g.propCount, 2); // the start marker stays, the level is saved anyway
    EXPECT_FALSE(g.isLevelApproved(0));
    EXPECT_TRUE(std::filesystem::exists(levelFile()));

    g.le_selected_element = 1;
    tap(del);
    EXPECT_EQ(g.propCount, 1);
    EXPECT_EQ(g.checkpoint_count, 0);
    EXPECT_EQ(g.le_selected_element, -1);

    // With nothing selected the button is not there: the press picks instead.
    g.le_selected_element = -1;
    tap(del);
    EXPECT_EQ(g.propCount, 1);
}

TEST_F(EditorTools, OnlyTheFirstButtonHitTakesThePress)
{
    GameData& g = game();
    // A snapping button wide enough to lie over the zoom and locations buttons.
    sprite(sprites::slot("Level-Editor-Item-SnapOn.tga"), 800, 60);
    g.le_snap_on = false;
    g.le_locations_counter = 0;
    tap(point{0.65 * kWidth + 20, 20});
    EXPECT_TRUE(g.le_snap_on);
    EXPECT_EQ(g.le_locations_counter, 0);
    EXPECT_EQ(g.le_cam_type, 1);
    EXPECT_EQ(g.le_2fingers_prev.x, -100.0); // no pan from a button
}

TEST_F(EditorTools, MenuButtonOpensTheEditorMenu)
{
    GameData& g = game();
    g.animator->main_anim_frame = 40;
    tap(point{kWidth - 10.0, kHeight - 10.0});
    EXPECT_EQ(g.game_state, GameState::EditorMenu);
    EXPECT_EQ(g.animator->getFrame(), 0);
}

TEST_F(EditorTools, AGamepadPressHitsNothingAndDropsTheSelection)
{
    GameData& g = game();
    place(kBox, 0, 2);
    g.le_selected_element = 0;
    g.le_snap_on = false;
    handlePressInput(g, *engine, pad); // no touch recorded: the point is INT_MIN
    EXPECT_EQ(g.le_selected_element, -1);
    EXPECT_FALSE(g.le_snap_on);
    EXPECT_FALSE(g.le_move_down || g.le_drag_down || g.le_rotate_down);
}

} // namespace
} // namespace editortest
