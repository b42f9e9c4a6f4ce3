// The level select without GL: what each card shows, what a tap on it does
// (start, unlock with a banked star, the joker rule, the alerts, downloaded
// levels and the last card), the tabs, and the unlock animation's timeline.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/SpriteSlots.h"
#include "game/FrameDriver.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "support/GameStateTest.h"
#include "sys/Alert.h"
#include "ui/DifficultyTabs.h"
#include "ui/InputDispatch.h"
#include "ui/Overlay.h"
#include "ui/levels/LevelCards.h"
#include "ui/levels/LevelSelect.h"
#include "world/OnlineLevelServices.h"
#include "xt/gles2/Texture.h"

namespace
{

constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;

// Plays presses, drags and releases against the shared game state, with sprites that have sizes
// but no images. Tests then read the outcome from the game fields, the current alert and the saved
// preferences file.
class LevelSelect : public support::GameStateTest
{
  protected:
    LevelSelect() : g(game()), ctx(createEngine())
    {
        // The bundle's sizes of the sprites the layout reads.
        for (int32_t i = 0; i < sprites::kNamedCount; ++i)
        {
            // Each sprite gets a default size first. The context keeps pointers into entries, so
            // the size() calls after the loop are seen through them.
            entries[i].width = 180;
            entries[i].height = 72;
            ctx.uiSprites[i] = &entries[i];
        }
        size("Menu-Item-Back.tga", 120, 80);
        size("Menu-Item-Bottom-Bar.tga", 920, 24);
        size("Menu-Item-NotificationBubble.tga", 40, 40);
        g.screen_max_x = g.touch_max_x = kW;
        g.screen_max_y = g.touch_max_y = kH;
        // The start values go in before the state, tab, offset and checkpoint fields below, so
        // that the values chosen here are the ones that stand.
        g.setStartValues();
        initOverlayMetrics(g);
        g.game_state = GameState::LevelSelect;
        g.menu_levels_tab = 0;
        g.level_difficulty_buttons_offset = 0.88f;
        g.player_checkpoints = 0;
        g.unlockLevel(1);
        sys::AlertCenter::instance().clear();
        onlineLevelServices().openLevel = nullptr;
    }
    ~LevelSelect() override
    {
        sys::AlertCenter::instance().clear();
        // The hook outlives the fixture and may hold a lambda that refers to a finished test's
        // local variables, so it must not stay set.
        onlineLevelServices().openLevel = nullptr;
    }

    // The name must be one that findSlot knows, since its result is used directly as an index into
    // entries.
    void size(const char* name, int32_t w, int32_t h)
    {
        entries[sprites::findSlot(name)].width = w;
        entries[sprites::findSlot(name)].height = h;
    }

    // A touch point in pixels, y up (the ratio is 1).
    ScreenInput at(double x, double y)
    {
        return ScreenInput{g, ctx, pad, float(kW), float(kH), kH / 768.0f, x, y};
    }
    // There is no drag frame between press and release and both use the same point, so the finger
    // has not moved when the tap rule is applied.
    void tap(double x, double y)
    {
        ScreenInput press = at(x, y);
        levelSelectPress(press);
        ScreenInput release = at(x, y);
        levelSelectRelease(release);
    }
    // The centre of card n (from 1) of the current row.
    void tapCard(int32_t n)
    {
        // Aims at the middle of the slot in the current tab's row, wherever that row is scrolled:
        // card 5 lies 4.5 card widths past the offset.
        const float* offset = levelRowOffset(g, g.menu_levels_tab);
        tap(*offset + (float(n) - 0.5f) * g.polaroid_width, 400);
    }
    // Brings card n to the second place on screen.
    void scrollTo(int32_t n) { *levelRowOffset(g, g.menu_levels_tab) = -float(n - 2) * g.polaroid_width; }

    // All three goals of the current mode on the first n levels of a difficulty.
    void earnStars(int32_t tab, int32_t n)
    {
        // A level's id is 100 times the tab plus its number in the order table. The goals go into
        // mode 0, which matches the player_checkpoints set in the constructor. Records are
        // appended where missing, and nothing is unlocked here.
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t k = g.findFirstOrAppend(100 * tab + levelOrderTables[tab][i]);
            for (bool& met : g.levels[k].goal_unlocked[0])
                met = true;
        }
    }

    bool prefsSaved() const
    {
        // The file name is appended without a separator, so documentsPath must end in one. A file
        // once written stays, so this tells whether anything has been saved so far, not which tap
        // saved it.
        return std::filesystem::exists(std::string(ctx.documentsPath.c_str()) + kUserPrefsFileName);
    }
    std::string alertTitle() const
    {
        // With no alert waiting this gives an empty string, which the tests use to check that
        // nothing was shown.
        const sys::Alert* a = sys::AlertCenter::instance().current();
        return a ? a->title : "";
    }

    GameData& g;
    EngineContext& ctx;
    GamePadSnapshot pad;
    TextureEntry entries[sprites::kNamedCount];
};

TEST_F(LevelSelect, ABankedStarUnlocksALockedCardAndASecondTapStartsIt)
{
    g.stars_bank = 3;
    tapCard(5); // level 44, the fifth in the Easy order
    EXPECT_TRUE(g.getLevelInfo(44).unlocked);
    EXPECT_EQ(g.stars_bank, 2);
    EXPECT_TRUE(prefsSaved());
    EXPECT_TRUE(g.animate_level_unlock);
    EXPECT_EQ(g.level_unlock_timer, 0);
    EXPECT_EQ(g.level_unlock_slot_id, 5);
    EXPECT_FALSE(g.fade_in) << "the unlock does not start the level";
    EXPECT_EQ(alertTitle(), "");

    tapCard(5);
    // The card is unlocked by now, so the second tap starts the level and takes no further star.
    EXPECT_EQ(g.stars_bank, 2);
    EXPECT_TRUE(g.fade_in);
    EXPECT_EQ(g.fade_function, 2);
    EXPECT_EQ(g.actual_luid, 44);
    // The two slots count differently: this one is the level number less one (44 gives 43), the
    // next is the card's place in the row counted from 1.
    EXPECT_EQ(g.menu_levels_slot, 43);
    EXPECT_EQ(g.menu_levels_slot_orderd, 5);
    EXPECT_EQ(g.actual_level_name, "ROUND IT GOES");
    EXPECT_TRUE(g.loadlevel_a_file_path.ends_with("Levels/easy_44.dat")) << g.loadlevel_a_file_path;
    EXPECT_TRUE(g.loadlevel_a_init_pos && g.loadlevel_a_add_dynamic_elements);
}

TEST_F(LevelSelect, ALockedCardWithoutStarsSaysSoAndChangesNothing)
{
    g.stars_bank = 0;
    // A leftover action is planted so that the -1 below can come only from the tap; otherwise the
    // new alert would carry an older alert's action.
    g.ui_alert_action = 6;
    tapCard(5);
    EXPECT_EQ(alertTitle(), "Can't unlock level");
    EXPECT_EQ(g.ui_alert_action, -1);
    EXPECT_FALSE(g.getLevelInfo(44).unlocked);
    EXPECT_FALSE(g.fade_in);
    EXPECT_FALSE(prefsSaved());
}

TEST_F(LevelSelect, AHiddenCardOpensForFreeOnceEveryStarBeforeItIsEarned)
{
    // Card 19 of the Easy row is the mascot joker, level 7.
    g.stars_bank = 5;
    // Without scrolling, card 19 would be far to the right. The offset becomes -17 widths, which
    // puts the card's middle at 1.5 widths.
    scrollTo(19);
    // The 18 cards before the joker hold 54 stars. 17 levels give 51, and the five banked stars do
    // not make up the difference.
    earnStars(0, 17);
    tapCard(19);
    EXPECT_EQ(alertTitle(), "Joker Card") << "one level short of its stars";
    EXPECT_FALSE(g.getLevelInfo(7).unlocked);
    EXPECT_FALSE(g.fade_in);
    EXPECT_EQ(g.stars_bank, 5);

    // The refusal has to be cleared, or alertTitle() would still report it after the second tap.
    sys::AlertCenter::instance().clear();
    // Going over the first 17 levels again does no harm, as their goals are simply set to true
    // once more.
    earnStars(0, 18);
    tapCard(19);
    EXPECT_EQ(alertTitle(), "");
    EXPECT_TRUE(g.getLevelInfo(7).unlocked);
    EXPECT_TRUE(g.fade_in) << "it starts in the same tap";
    EXPECT_EQ(g.actual_luid, 7);
    // Unlike a banked-star unlock, this way in takes no star and writes no preferences.
    EXPECT_EQ(g.stars_bank, 5);
    EXPECT_FALSE(prefsSaved());
}

TEST_F(LevelSelect, AFlickOrAMovedTouchStartsNothing)
{
    struct Case
    {
        double step; // movement of the one drag frame
        double fade; // drag_fade at the release
    };
    // The first case moves six pixels in all but the row still glides. The second is at rest but
    // moved twelve in one frame. The third stays small per frame, yet ends twelve pixels from the
    // press with a fade of 0.02, above the rest limit.
    for (const Case& c : {Case{3, 3}, Case{12, 0}, Case{6, 0.02}})
    {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " fade " << c.fade);
        // The drag of the case before shifted the row, so each case starts again from the same
        // place.
        g.easy_level_offset = 0;
        ScreenInput press = at(100, 400);
        levelSelectPress(press);
        ScreenInput held = at(100 + c.step, 400);
        levelSelectDrag(held);
        // Set after the drag, which stores its own step in this field.
        g.drag_fade = float(c.fade);
        ScreenInput release = at(100 + 2 * c.step, 400);
        levelSelectRelease(release);
        EXPECT_FALSE(g.fade_in);
        // A release ends the drag even when it does not count as a tap.
        EXPECT_FALSE(g.le_drag_down);
    }
    // A steady tap on the same card does start it.
    g.easy_level_offset = 0;
    // The last case left drag_fade at 0.02, so this tap can start the level only if that leftover
    // glide is dropped along the way.
    tap(100, 400);
    EXPECT_TRUE(g.fade_in);
    EXPECT_EQ(g.actual_luid, 1);
}

TEST_F(LevelSelect, DownloadedCardsOpenTheirLevelAndTheLastCardTheUserLevels)
{
    // Makes a list entry with the fields a card needs; the difficulty decides which tab's row it
    // joins.
    auto entry = [](int32_t id, const char* code, int32_t difficulty)
    {
        DownloadedLevelEntry e = sys::PlistValue::dictionary();
        e.set("id", sys::PlistValue::integer(id));
        e.set("ids", sys::PlistValue::string(code));
        e.set("name", sys::PlistValue::string("100% MINE"));
        e.set("difficulty", sys::PlistValue::integer(difficulty));
        return e;
    };
    g.addLevelToDownloadedList(entry(1501, "abcd", 1));
    g.addLevelToDownloadedList(entry(1502, "efgh", 0)); // filed under Easy: not in this row
    g.addLevelToDownloadedList(entry(1503, "ijkm", 1));
    g.addLevelToDownloadedList(entry(1504, "nopq", 1));
    std::vector<int32_t> opened;
    // Records the ids instead of opening anything, so the screen stays on the level select and the
    // next card can be tapped.
    onlineLevelServices().openLevel = [&](GameData&, EngineContext&, int32_t id, bool edit)
    {
        EXPECT_FALSE(edit);
        opened.push_back(id);
    };
    g.menu_levels_tab = 1; // Medium: 49 levels, then the three downloaded ones
    scrollTo(50);
    for (int32_t n = 50; n <= 52; ++n)
    {
        tapCard(n);
        // Counts the downloaded levels of this row from 0. As 1502 is left out, card 51 is index 1
        // and opens 1503.
        EXPECT_EQ(g.actual_les, n - 50);
    }
    EXPECT_EQ(opened, (std::vector<int32_t>{1501, 1503, 1504}));
    EXPECT_EQ(g.online_ids, "nopq");
    EXPECT_EQ(g.game_state, GameState::LevelSelect);

    // 49 built-in levels and three downloaded ones put the closing card at 53. It opens no level,
    // so the recorded list stays at three.
    tapCard(53);
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(g.game_state, GameState::UserLevels);
    EXPECT_EQ(g.menu_levels_tab, 4);
}

TEST_F(LevelSelect, TabsActOnTheReleaseAndTheTabDrawnOnTopTakesAnOverlap)
{
    const DifficultyTabLayout tabs = difficultyTabLayout(g, ctx, 1, g.level_difficulty_buttons_offset);
    ASSERT_TRUE(tabs.valid);
    // A tab's y is its top edge and y points up, so the middle is half a height below it.
    auto centre = [&](int32_t i)
    { return at(tabs.tabs[i].x + tabs.tabs[i].w / 2, tabs.tabs[i].y - tabs.tabs[i].h / 2); };
    // Two different offsets, checked again at the end, show that changing tabs neither resets a
    // row nor swaps one row's place with another's.
    g.easy_level_offset = -300;
    g.hard_level_offset = -900;

    // Pressing on one tab and letting go on another picks the second, so the press alone decides
    // nothing.
    ScreenInput press = centre(1);
    levelSelectPress(press);
    ScreenInput release = centre(2);
    levelSelectRelease(release);
    EXPECT_EQ(g.menu_levels_tab, 2);
    EXPECT_EQ(g.game_state, GameState::LevelSelect);

    // Medium overlaps Easy's right end and is drawn after it.
    const float overlapX = tabs.tabs[1].x + 1;
    // Without a real overlap the next tap would land on Medium alone and prove nothing about the
    // drawing order.
    ASSERT_LT(overlapX, tabs.tabs[0].x + tabs.tabs[0].w);
    tap(overlapX, tabs.tabs[0].y - tabs.tabs[0].h / 2);
    EXPECT_EQ(g.menu_levels_tab, 1);
    tap(centre(0).x, centre(0).y);
    EXPECT_EQ(g.menu_levels_tab, 0);
    EXPECT_EQ(g.easy_level_offset, -300);
    EXPECT_EQ(g.hard_level_offset, -900);
    EXPECT_FALSE(g.fade_in);
}

TEST(LevelCardsTest, CardsShowTheirLevelsStateAndTags)
{
    // There is no fixture here, so the shared game data is reset by hand before and after, to keep
    // records from leaking between tests.
    GameData::resetForTests();
    GameData& g = GameData::instance();
    // Stars are read for the current mode, so the goals that count below are those under index 1.
    g.player_checkpoints = 1;
    g.unlockLevel(1);
    {
        const int32_t k = g.findFirstOrAppend(2);
        g.levels[k].unlocked = true;
        g.levels[k].played = true;
        g.levels[k].best_time[1][0] = 40000; // finished with extra checkpoints
        g.levels[k].best_time[2][0] = 50000; // and with none
        // The first and third goals are met and the second is not, so the two stars must come from
        // counting the goals, not from the highest one met.
        g.levels[k].goal_unlocked[1][0] = g.levels[k].goal_unlocked[1][2] = true;
    }
    const LevelRow row = levelRow(g, 0);
    // 50 Easy levels plus the closing card; with indices from 0 that card is number 50.
    EXPECT_EQ(row.count(), 51);
    EXPECT_EQ(levelCard(g, row, 50).kind, CardKind::More);

    const LevelCard first = levelCard(g, row, 0);
    EXPECT_FALSE(first.locked);
    EXPECT_FALSE(first.played) << "never started: the new-level tag";
    EXPECT_EQ(first.face, sprites::slot("Card-00-Tutorial.tga"));

    const LevelCard second = levelCard(g, row, 1);
    EXPECT_EQ(second.stars, 2);
    EXPECT_TRUE(second.finished[0]);
    EXPECT_FALSE(second.finished[1]);
    EXPECT_TRUE(second.finished[2]);

    const LevelCard fourth = levelCard(g, row, 3); // locked, still the tutorial face
    EXPECT_TRUE(fourth.locked);
    EXPECT_EQ(fourth.face, sprites::slot("Card-00-Tutorial.tga"));
    EXPECT_EQ(levelCard(g, row, 4).face, sprites::slot("Card-Locked-01-Easy.tga"));

    // Level 19 is a featured user level, shown once played.
    const LevelCard featured = levelCard(g, row, 29);
    EXPECT_EQ(featured.number, 19);
    EXPECT_TRUE(featured.featured);

    // The mascot joker, with 19 of the 54 stars before it in mode 1 (one on
    // each level, and level 2 has two).
    for (int32_t i = 0; i < 18; ++i)
        g.addLevelGoal(1, levelOrderTables[0][i], 0, kGoalFinish, 0);
    // This looks records up without appending, so all 18 levels must have one by now. Level 2
    // already had this goal, so it still adds two stars and the total is 19.
    for (int32_t i = 0; i < 18; ++i)
        g.levels[g.findFirst(levelOrderTables[0][i])].goal_unlocked[1][0] = true;
    const LevelCard joker = levelCard(g, row, 18);
    EXPECT_TRUE(joker.hidden && joker.locked && joker.showProgress);
    // 19 of 54 is 35.2 percent, shown as a whole number.
    EXPECT_EQ(joker.progress, 35);
    // Nobody has started level 7, yet it reads as played, so a hidden card does not get the
    // new-level tag.
    EXPECT_TRUE(joker.played);
    EXPECT_EQ(joker.face, sprites::slot("Card-08-Joker-Kostrel.tga"));
    EXPECT_EQ(joker.title, "JOKER CAT I");
    GameData::resetForTests();
}

TEST(LevelCardsTest, ADownloadedLevelReadsOnlyItsOwnRecord)
{
    GameData::resetForTests();
    GameData& g = GameData::instance();
    // Both ids get a played record, so the two cards can differ only through how the id itself is
    // treated.
    for (int32_t id : {7, 1450})
    {
        const int32_t k = g.findFirstOrAppend(id);
        g.levels[k].played = true;
    }
    for (int32_t id : {7, 1450})
    {
        DownloadedLevelEntry e = sys::PlistValue::dictionary();
        e.set("id", sys::PlistValue::integer(id));
        e.set("difficulty", sys::PlistValue::integer(0));
        g.addLevelToDownloadedList(e);
    }
    const LevelRow row = levelRow(g, 0);
    // 50 built-in levels, the two downloaded ones at indices 50 and 51, and the closing card.
    ASSERT_EQ(row.count(), 53);
    // An id in the built-in range is not that built-in level's record.
    EXPECT_FALSE(levelCard(g, row, 50).played);
    EXPECT_TRUE(levelCard(g, row, 51).played);
    EXPECT_EQ(levelCard(g, row, 51).luid, 1450);
    GameData::resetForTests();
}

TEST(UnlockAnimationTest, CardTurnsOverAndItsTextsFadeInWhileTheStarFlies)
{
    struct Case
    {
        int32_t u;
        bool lockedFace;
        float width;
        float textAlpha;
        float travel;
        float starScale;
        float starAlpha;
    };
    // The width falls by 0.2 a frame from 10 to 0 at 15, where the card is edge-on, and the face
    // changes at 16 as it widens again. Star travel is u / 10, held at 1 from frame 10. After that
    // the star grows by 0.1 and loses 0.05 alpha a frame: at 16 that gives 0.55 + 0.6 = 1.15 and 1
    // - 0.3 = 0.7.
    for (const Case& c :
         {Case{10, true, 1.0f, 0.0f, 1.0f, 0.55f, 1.0f}, Case{15, true, 0.0f, 0.0f, 1.0f, 1.05f, 0.75f},
          Case{16, false, 0.2f, 0.0f, 1.0f, 1.15f, 0.7f},
          Case{21, false, 1.0f, 25.0f / 255.0f, 1.0f, 1.65f, 0.45f},
          Case{5, true, 1.0f, 0.0f, 0.5f, 0.475f, 1.0f}})
    {
        SCOPED_TRACE(c.u);
        // The look depends on the frame number alone, so the cases can come in any order.
        const UnlockLook l = unlockLook(c.u);
        EXPECT_EQ(l.lockedFace, c.lockedFace);
        EXPECT_FLOAT_EQ(l.width, c.width);
        EXPECT_FLOAT_EQ(l.textAlpha, c.textAlpha);
        EXPECT_FLOAT_EQ(l.starTravel, c.travel);
        EXPECT_FLOAT_EQ(l.starScale, c.starScale);
        EXPECT_FLOAT_EQ(l.starAlpha, c.starAlpha);
    }
}

} // namespace
