// What the editor layer shows: the help pictures on an empty level, the
// buttons of the selection, the badges, the fade during a move and the
// palette following its scroll offset.
#include <algorithm>

#include "EditorFixture.h"
#include "ui/editor/EditorScreen.h"

namespace editortest
{
namespace
{

using EditorHud = EditorTest;

// Plans from the live singletons at the moment of the call, so a test changes the game state first
// and then calls this again; a plan taken earlier does not follow the change.
editor::HudPlan plan()
{
    const GameData& g = GameData::instance();
    return editor::planEditorHud(g, *EngineContext::instance(), kWidth, kHeight, kHeight / 768.0f, INT_MIN,
                                 0);
}

bool shows(const std::vector<editor::HudSprite>& list, int32_t slot)
{
    return std::any_of(list.begin(), list.end(), [&](const editor::HudSprite& s) { return s.slot == slot; });
}

TEST_F(EditorHud, HelpShowsOnANewLevelOnly)
{
    GameData& g = game();
    g.show_le_help = true;
    // The two markers do not count as content: with only them placed the help stays, and the first
    // box takes it away.
    place(kStart, 0, 1);
    place(kFinish, 15, 1);
    EXPECT_TRUE(shows(plan().before, sprites::slot("Tutorial-Screen-03.tga")));
    EXPECT_TRUE(shows(plan().before, sprites::slot("Tutorial-Screen-04.tga")));
    place(kBox, 3, 1);
    EXPECT_FALSE(shows(plan().before, sprites::slot("Tutorial-Screen-03.tga")));
    g.clearElements();
    g.show_le_help = false;
    EXPECT_FALSE(shows(plan().before, sprites::slot("Tutorial-Screen-03.tga")));
}

TEST_F(EditorHud, TheSelectionDecidesDeleteAndTexture)
{
    GameData& g = game();
    place(kStart, 0, 1);
    place(kCoin, 3, 1);
    place(kBox, 6, 1);
    struct Case
    {
        int32_t selected;
        bool deleteShown, textureShown;
    };
    // Indices follow the order of placing: 0 the start, 1 the coin, 2 the box, and -1 selects
    // nothing. Texture needs a kind with can_change_texture, which the fixture sets for the box
    // (42 lies in 40 to 51) but not for the coin (15).
    for (const Case c :
         {Case{-1, false, false}, Case{0, false, false}, Case{1, true, false}, Case{2, true, true}})
    {
        g.le_selected_element = c.selected;
        const editor::HudPlan p = plan();
        EXPECT_EQ(shows(p.after, sprites::slot("Level-Editor-Item-Delete.tga")), c.deleteShown) << c.selected;
        EXPECT_EQ(shows(p.after, sprites::slot("Level-Editor-Item-Texture.tga")), c.textureShown)
            << c.selected;
    }
    g.le_snap_on = false;
    EXPECT_TRUE(shows(plan().before, sprites::slot("Level-Editor-Item-SnapOff.tga")));
}

TEST_F(EditorHud, BadgesCountDownAndAUsedUpKindIsDim)
{
    // Makes a new plan on each call, so the counts match the elements placed so far. A kind that
    // is not in the palette yields a default item.
    auto checkpointItem = [&]
    {
        for (const editor::PaletteItem& i : plan().palette)
            if (i.type == kCheckpoint)
                return i;
        return editor::PaletteItem{};
    };
    EXPECT_EQ(checkpointItem().left, 3);
    EXPECT_TRUE(checkpointItem().badge);
    for (int i = 0; i < 4; ++i) // one more than the editor allows, as a read level may hold
        place(kCheckpoint, 2.0 * i, 0);
    // 3 allowed less 4 placed would be -1; the count stops at 0.
    EXPECT_EQ(checkpointItem().left, 0);
    EXPECT_FLOAT_EQ(checkpointItem().alpha, 35.0f / 255.0f);
    // The hidden start marker is skipped, so the box comes first. Its maximum of 0 means no limit,
    // hence no badge.
    const editor::PaletteItem box = plan().palette[0];
    EXPECT_FALSE(box.badge);
    EXPECT_FLOAT_EQ(box.alpha, 1.0f);
}

TEST_F(EditorHud, TheLayerFadesDuringAMove)
{
    // Full up to 10, then 0.2 less per count: 13 gives 1 - 3 * 0.2 = 0.4. From 15 on it stays at
    // 0.
    const std::pair<int32_t, float> cases[] = {{0, 1}, {10, 1}, {11, 0.8f}, {13, 0.4f}, {15, 0}, {40, 0}};
    for (const auto& [timer, alpha] : cases)
    {
        game().element_selected_timer = timer;
        const editor::HudPlan p = plan();
        EXPECT_NEAR(p.alpha, alpha, 1e-6f) << timer;
        EXPECT_NEAR(p.before[0].alpha, alpha, 1e-6f);
        // The strip's own 0.4 is multiplied by the fade, so timer 11 gives 0.32.
        EXPECT_NEAR(p.after[0].alpha, 0.4f * alpha, 1e-6f); // the strip
    }
}

TEST_F(EditorHud, PaletteFollowsItsScrollAndTheBarItsShare)
{
    GameData& g = game();
    const float S = kHeight / 768.0f;
    const editor::HudPlan top = plan();
    // S is 0.9375, so the centre 720 - 42.1875 = 677.8125 is cut to 677.
    EXPECT_EQ(top.palette[0].y, float(int32_t(kHeight - 45 * S)));
    g.le_dash_off = -90 * S;
    const editor::HudPlan up = plan();
    // Scrolled up by one whole entry, the first is still listed, so indices keep their meaning.
    EXPECT_EQ(up.palette[0].entry, 0);
    EXPECT_EQ(up.palette[1].y, top.palette[0].y);
    // Seven entries of 90 S: the bar is the visible share of the list.
    const editor::HudSprite bar = up.after[1];
    // 518400 / 590.625 is about 877.7, taller than the screen because the list is shorter than it;
    // the height is not capped.
    EXPECT_NEAR(bar.rect.h, kHeight * kHeight / (7 * 90 * S), 1e-3);

    // An empty palette has no bar.
    g.le_objects_count = 0;
    // With nothing selected, only the strip is left.
    EXPECT_EQ(plan().after.size(), 1u);
}

} // namespace
} // namespace editortest
