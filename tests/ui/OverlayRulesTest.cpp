// The overlay's rules that need no GL: the fade's alpha, the alert's clamp
// and word wrap, which screens a game state draws and the button hit rule.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "assets/SpriteSlots.h"
#include "state/GameData.h"
#include "ui/AlertLayout.h"
#include "ui/DifficultyTabs.h"
#include "ui/Overlay.h"
#include "ui/OverlayFade.h"
#include "ui/OverlayPass.h"
#include "ui/OverlayScreens.h"
#include "ui/Panels.h"
#include "ui/TextFit.h"

namespace
{

// GameData is one shared instance, so the fixture resets it on both sides of a test: before, to
// drop what earlier code left, and after, so that flags and menu states set here do not leak on. A
// plain TEST gets none of this and must reset the game itself if it touches it.
class OverlayRulesTest : public testing::Test
{
  protected:
    void SetUp() override { GameData::resetForTests(); }
    void TearDown() override { GameData::resetForTests(); }
    static GameData& game() { return GameData::instance(); }
};

TEST(OverlayFadeTest, VeilDarkensOverFiveFramesAndClearsOverFive)
{
    // The alpha moves by 51 a frame and the first frame already counts: frame 0 gives 51, frame 4
    // gives 5 x 51 = 255, and frame 5 is held at 255.
    const int32_t in[] = {51, 102, 153, 204, 255, 255};
    for (int32_t t = 0; t < 6; ++t)
        EXPECT_EQ(fadeAlpha(true, false, t), in[t]) << "fade-in frame " << t;
    // The same step downwards, 255 - 51 x (t + 1): 204 at frame 0 and 0 at frame 4. Frame 7 would
    // come to -153, which has to be held at 0.
    const int32_t out[] = {204, 153, 102, 51, 0};
    for (int32_t t = 0; t < 5; ++t)
        EXPECT_EQ(fadeAlpha(false, true, t), out[t]) << "fade-out frame " << t;
    // Past its end the veil stays clear instead of wrapping to dark.
    EXPECT_EQ(fadeAlpha(false, true, 7), 0);
}

TEST(OverlayFadeTest, TipComesFromTheRandomNumberAndFallsBackToTheFirst)
{
    // The figures fit ten times the number with the fraction cut off: 0.37 gives 3.7 and so tip 3,
    // 0.989 gives 9.
    EXPECT_EQ(loadingTipIndex(0.0f), 0);
    EXPECT_EQ(loadingTipIndex(0.37f), 3);
    EXPECT_EQ(loadingTipIndex(0.989f), 9);
    // Exactly 1 would give index 10, one past tip 9, hence the fall back to 0. The NaN below needs
    // the same care, as converting it to an integer is undefined in C++.
    EXPECT_EQ(loadingTipIndex(1.0f), 0);
    EXPECT_EQ(loadingTipIndex(-0.05f), 0);
    EXPECT_EQ(loadingTipIndex(std::nanf("")), 0);
    EXPECT_STREQ(kLoadingTips[9].line1, "TIP: CHANGE CHECKPOINTS DIFFCIULTY BY SLIDING");
}

TEST(OverlayAlertTest, PanelIsClampedTo300PixelsHigh)
{
    const struct
    {
        float height;
        float base;
        float scale;
        float panelWidth;
    } cases[] = {
        {1536.0f, 300.0f, 300.0f / 1228.8f, 540.0f}, // 2048 x 1536
        {768.0f, 300.0f, 300.0f / 307.2f, 540.0f},   // 1024 x 768
        {640.0f, 640.0f * 0.4f * (640.0f / 768.0f), 1.0f,
         1.8f * 640.0f * 0.4f * (640.0f / 768.0f)}, // 1136 x 640
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        const AlertLayout l = alertLayout(c.height, c.height / 768.0f);
        EXPECT_NEAR(l.base, c.base, 1e-3);
        EXPECT_NEAR(l.scale, c.scale, 1e-5);
        EXPECT_NEAR(l.panelWidth, c.panelWidth, 1e-3);
    }
}

// Ten pixels a character (not a byte) at text size 10, in proportion at others.
float tenPixels(const std::string& text, float size = 10.0f)
{
    size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so the two bytes C3
    // A9 count as one character.
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    return float(characters) * size;
}

// About the house font's widths: 0.55 of the text size a character.
float fontLike(const std::string& text, float size)
{
    return 0.55f * tenPixels(text, size);
}

using Lines = std::vector<std::string>;

Lines wrap(const char* message, float maxWidth)
{
    // The lambda supplies the default size of 10, which a plain function pointer would lose. A
    // width of 100 therefore means ten characters.
    return wrapText(message, maxWidth, [](const std::string& t) { return tenPixels(t); });
}

TEST(TextWrapTest, WordsFillLinesUpToTheWidth)
{
    // "three four" is exactly 100 wide: it still fits.
    EXPECT_EQ(wrap("one two three four", 100), (Lines{"one two", "three four"}));
    // Line breaks and runs of blanks only separate words.
    EXPECT_EQ(wrap("  a\n\nb \t c ", 100), (Lines{"a b c"}));
    // An empty message gives no lines at all, not one empty line.
    EXPECT_EQ(wrap("", 100), Lines{});
}

TEST(TextWrapTest, AWordTooWideForALineIsBrokenAfterItsSeparatorsOrBetweenCharacters)
{
    // The path has 29 characters and a line holds ten, so it is cut after its slashes. It starts
    // on a line of its own although "in /home/" would fit, and "long-name" stays whole because its
    // nine characters fit.
    EXPECT_EQ(wrap("in /home/player/levels/long-name ok", 100),
              (Lines{"in", "/home/", "player/", "levels/", "long-name", "ok"}));
    // Without separators the word is cut every five characters. Its last piece is an ordinary line
    // start again, so "ok" joins the "G".
    EXPECT_EQ(wrap("DOWNLOADING ok", 50), (Lines{"DOWNL", "OADIN", "G ok"}));
    // Never inside a character, and a character wider than the line stands alone.
    EXPECT_EQ(wrap("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 30),
              (Lines{"\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9"}));
    // No character fits in a width of 5, yet each line still takes one, so the wrapping moves on
    // and ends.
    EXPECT_EQ(wrap("abc", 5), (Lines{"a", "b", "c"}));
}

TEST(OverlayAlertTest, AShortMessageKeepsThePlainPanel)
{
    const AlertLayout plain = alertLayout(720, 720.0f / 768.0f);
    const AlertBox box = alertBox("CONFIRM", "Delete the level?", 1280, 720, 720.0f / 768.0f, fontLike);
    // At 720 lines the base is 720 x 0.4 x 0.9375 = 270 and the width 486. The comparison is exact
    // because a box that does not grow must take the plain figures unchanged.
    EXPECT_EQ(box.width, plain.panelWidth);
    EXPECT_EQ(box.height, plain.base);
    EXPECT_EQ(box.grow, 0.0f);
    EXPECT_LE(box.lines.size(), 2u);
}

TEST(OverlayAlertTest, AMessageOfThreeLinesOrMoreGrowsTheBoxWithinTheScreenAndKeepsItsButtonsBelowTheText)
{
    const std::string folder =
        "/home/player/.local/share/zandrel/Documents/a-rather-long-folder-name-for-levels";
    const struct
    {
        float W, H;
        std::string message;
        size_t lines; // at least
    } cases[] = {
        {1280, 720, "Do you really want to delete the level?", 3},
        {1280, 720,
         "The level could not be read from the folder " + folder + " because it is not a level file.", 4},
        {1024, 768,
         "The level could not be read from the folder " + folder + " because it is not a level file.", 4},
        {1024, 768, std::string(40, 'x') + " " + folder + " " + folder + " " + folder + " " + folder, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message.size());
        const float S = c.H / 768.0f;
        const AlertBox box = alertBox("Level Load Failed", c.message, c.W, c.H, S, fontLike);
        EXPECT_LE(box.width, 0.92f * c.W);
        EXPECT_LE(box.height, 0.94f * c.H);
        EXPECT_GE(box.lines.size(), c.lines);
        EXPECT_GE(box.lineStep, 1.05f * box.textSize) << "the lines touch";
        for (const std::string& line : box.lines)
            EXPECT_LE(fontLike(line, box.textSize), 0.8f * box.width) << line;

        // The button layout is given the game state, so each case starts from a reset one with a
        // single title, and the first button is the OK button.
        GameData::resetForTests();
        GameData::instance().ui_alert_ok_button_title = "OK";
        const ScreenRect ok = alertButtons(GameData::instance(), c.W, c.H, S, box.grow).buttons[0];
        // The panel is centred and y points up: a box 270 high on 720 lines has its top at 495 and
        // its bottom at 225.
        const float top = (box.height + c.H) / 2;
        // The first line sits 0.26 of the base below the top and each further line one step lower,
        // so n lines take n - 1 steps.
        const float lastLine = top - 0.26f * box.layout.base - float(box.lines.size() - 1) * box.lineStep;
        // A button's y is its top edge. It must stay 0.8 of the text size below the last line's
        // position, which leaves room for the parts of letters that hang down.
        EXPECT_LT(ok.y, lastLine - box.textSize * 0.8f) << "the button covers the text";
        EXPECT_GE(ok.y - ok.h, top - box.height) << "the button hangs out of the panel";
    }
    // This test has no fixture, so the OK title would otherwise stay in the shared game state.
    GameData::resetForTests();
}

TEST_F(OverlayRulesTest, GameStateAndOpenPanelsPickTheScreens)
{
    using S = OverlayScreen;
    // These bits are this test's own shorthand for the separate fields set in the loop. They are
    // not values the game stores.
    enum Flag
    {
        kSettings = 1,
        kAbout = 2,
        kAchievements = 4,
        kLeaderboards = 8,
        kMoreGames = 16,
        kFinished = 32,
        kFinishCamera = 64,
    };
    // Over the main menu an open panel replaces the menu, while over the level lists it is added
    // after the list's own screen. The order inside a list counts, as the vectors are compared
    // element by element.
    const struct
    {
        GameState state;
        int32_t flags;
        std::vector<S> screens;
    } cases[] = {
        {GameState::MainMenu, 0, {S::MainMenu}},
        {GameState::StartupMenu, 0, {S::MainMenu}},
        {GameState::MainMenu, kSettings, {S::Settings}},
        {GameState::MainMenu, kSettings | kAbout, {S::About}},
        {GameState::MainMenu, kAbout, {}}, // the about flag alone still hides the main menu
        {GameState::MainMenu, kLeaderboards, {S::Achievements}},
        {GameState::MainMenu,
         kSettings | kMoreGames | kAchievements,
         {S::Settings, S::MoreGames, S::Achievements}},
        {GameState::LevelSelect, kMoreGames, {S::LevelSelect, S::MoreGames}},
        {GameState::Race, 0, {S::RideHud}},
        {GameState::Race, kFinished, {S::LevelComplete}},
        {GameState::Race, kFinished | kFinishCamera, {S::RideHud}},
        {GameState::Race, kFinishCamera, {S::RideHud}},
        {GameState::Paused, 0, {S::PauseMenu}},
        {GameState::LevelEditor, 0, {S::EditorHud}},
        {GameState::EditorMenu, 0, {S::EditorMenu}},
        {GameState::UserLevels, kSettings, {S::UserLevels, S::Settings}},
        {GameState::Startup, 0, {}},
        {GameState::ReplayViewing, 0, {}},
        {GameState::UploadRequest, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " flags " << c.flags);
        GameData& g = game();
        g.game_state = c.state;
        // Each pass assigns all seven fields, set or not, so no case inherits a panel from the one
        // before.
        g.settings_menu_on = c.flags & kSettings;
        g.about_on = c.flags & kAbout;
        g.achievements_on = c.flags & kAchievements;
        g.gc_leaderboards_on = c.flags & kLeaderboards;
        g.moregames_menu_on = c.flags & kMoreGames;
        g.isFinished = c.flags & kFinished;
        g.camera_mode = c.flags & kFinishCamera;
        const OverlayScreenList list = overlayScreens(g);
        // Just the first count entries of the list are compared; what lies behind them has no
        // meaning here.
        EXPECT_EQ(std::vector<S>(list.screens, list.screens + list.count), c.screens);
    }
}

TEST_F(OverlayRulesTest, FrameRateIsSampledOnceASecond)
{
    GameData& g = game();
    g.last_time = 10.0;
    g.frames = 29;
    g.fpsc = "fps: none";
    // Only 0.9 s have passed since the last sample, so the frame is counted and the text left
    // alone.
    countOverlayFrame(g, 10.9);
    EXPECT_EQ(g.frames, 30);
    EXPECT_EQ(g.fpsc, "fps: none");
    // The frame is counted before the rate is worked out, hence 31 / 1.5 = 20.67. Then the count
    // restarts and this moment becomes the start of the next interval.
    countOverlayFrame(g, 11.5);
    EXPECT_EQ(g.fpsc, "fps: 20.67"); // 31 frames in 1.5 s
    EXPECT_EQ(g.frames, 0);
    EXPECT_DOUBLE_EQ(g.last_time, 11.5);
    EXPECT_DOUBLE_EQ(g.time_now, 11.5);
}

TEST_F(OverlayRulesTest, ButtonHitIsStrictAtEveryEdge)
{
    GameData& g = game();
    g.screen_max_x = 2048;
    g.screen_max_y = 1536;
    g.touch_max_x = 1024;
    g.touch_max_y = 768;
    // Button (100, 300) 200 x 100 in pixels: touch units are half pixels.
    const struct
    {
        // Doubled, the touches are compared with x 100 to 300 and y 200 to 300, y being the
        // button's top edge. The two hits lie just inside opposite corners, at (102, 298) and
        // (298, 202); each miss puts one coordinate exactly on an edge.
        double x;
        double y;
        bool hit;
    } cases[] = {
        {51, 149, true},   {149, 101, true}, {50, 149, false}, // left edge
        {150, 149, false},                                     // right edge
        {51, 150, false},                                      // top edge
        {51, 100, false},                                      // bottom edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTouchInButton(false, c.x, c.y, 100, 300, 200, 100), c.hit) << c.x << ", " << c.y;

    // The ratios are whole-number divisions of the extents.
    g.touch_max_x = 768;
    // 2048 / 768 becomes 2 and 1536 / 1024 becomes 1. With the true ratio of 1.5, y 150 would land
    // on 225 and hit, and y 299 on 448.5 and miss, so both checks below would turn round.
    g.touch_max_y = 1024;
    EXPECT_TRUE(isTouchInButton(false, 51, 299, 100, 300, 200, 100));  // x 102, y 299
    EXPECT_FALSE(isTouchInButton(false, 51, 150, 100, 300, 200, 100)); // y 150 is below
}

TEST(PanelsTest, ButtonStylePicksItsSprite)
{
    // The expected slots are looked up by sprite name, so renumbering the slots does not break the
    // test.
    EXPECT_EQ(buttonSpriteSlot(0, false), sprites::slot("Button-Blue-Thick.png"));
    EXPECT_EQ(buttonSpriteSlot(0, true), sprites::slot("Button-Blue-Thick-Pressed.png"));
    EXPECT_EQ(buttonSpriteSlot(1, false), sprites::slot("Button-Blue-Thin.png"));
    EXPECT_EQ(buttonSpriteSlot(1, true), sprites::slot("Button-Blue-Thin-Pressed.png"));
    // Any other style is the normal thick bar, pressed or not.
    EXPECT_EQ(buttonSpriteSlot(2, true), sprites::slot("Button-Blue-Thick.png"));
}

TEST(DifficultyTabsTest, PercentOfTheStarsIsRoundedDown)
{
    // Out of 150 stars 149 are 99.3 percent and 148 are 98.7, which ordinary rounding would lift
    // to 99. On the last tab 21 of 42 give the 50.
    EXPECT_EQ(difficultyPercent(0, 149), 99);
    EXPECT_EQ(difficultyPercent(0, 148), 98); // 98.7
    EXPECT_EQ(difficultyPercent(1, 147), 100);
    EXPECT_EQ(difficultyPercent(2, 0), 0);
    EXPECT_EQ(difficultyPercent(3, 21), 50);
}

TEST(DifficultyTabsTest, PercentFiguresStayUnderTheTabsWordAboveTheBar)
{
    // Tabs 72 high at 720 and 768 lines: the level lists' row (0.88 tab
    // heights up, the selected tab a tenth higher) and the main menu's (0.49).
    const struct
    {
        float top;
        float size;
        float floor; // the bar's rail
        bool shown;
    } cases[] = {
        {0.88f * 72, 1.25f * 43.2f, 0.0f, true},  {0.98f * 72, 1.6f * 43.2f, 0.0f, true},
        {0.88f * 77, 1.25f * 46.08f, 0.0f, true}, {0.88f * 77, 1.25f * 46.08f, 8.5f, true},
        {0.98f * 77, 1.6f * 46.08f, 8.5f, true},  {0.49f * 72, 1.25f * 43.2f, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.top);
        const ScreenRect tab{0, c.top, 180, 72};
        // The figures must fit between the floor and a third of the tab's height below its top.
        // With the top at 63.36 that limit is 39.36, enough room for shrunken figures; at 35.28 it
        // is 11.28, too little, and they are left out.
        const TabPercentPlace p = tabPercentPlace(tab, c.size, c.floor);
        EXPECT_EQ(p.shown, c.shown);
        if (!p.shown)
            continue;
        EXPECT_LE(p.size, c.size);
        // Subtracting the glyph top's share of the size gives the upper edge of the figures, and
        // the baseline's share gives the lower one, with y pointing up.
        EXPECT_LE(p.y - kGlyphTop * p.size, tab.y - tab.h / 3) << "over the tab's word";
        EXPECT_GE(p.y - kGlyphBaseline * p.size, c.floor) << "on the bar or below the screen";
    }
    // Where the room is there, the figures keep their size.
    EXPECT_EQ(tabPercentPlace(ScreenRect{0, 300, 180, 120}, 54.0f).size, 54.0f);
}

TEST(DifficultyTabsTest, ABadgesCountShrinksToStayInsideItsBubble)
{
    EXPECT_EQ(badgeCountSize(30.0f, 18.0f, 40.0f), 30.0f); // one digit fits
    // The count may take 0.6 of the bubble, here 24 of 40. At size 30 it is 36 wide, so the size
    // becomes 30 x 24 / 36 = 20, while the 18 above already fits.
    EXPECT_FLOAT_EQ(badgeCountSize(30.0f, 36.0f, 40.0f), 20.0f);
}

TEST_F(OverlayRulesTest, BadgeCountsLevelsNotBothUnlockedAndPlayedLeavingOutHiddenOnes)
{
    GameData& g = game();
    // No records yet: every listed level counts.
    EXPECT_EQ(unplayedLevelCount(g, 0), 48);
    EXPECT_EQ(unplayedLevelCount(g, 1), 47);
    EXPECT_EQ(unplayedLevelCount(g, 2), 43);
    // This tab's ids run from 301 to 314, fourteen levels, and the hidden 303 is not counted.
    EXPECT_EQ(unplayedLevelCount(g, 3), 13);
    for (int32_t id = 301; id <= 314; ++id)
    {
        if (id == 303)
            continue; // the hidden one stays untouched
        g.unlockLevel(id);
        // The record is read after the unlock, so that writing it back keeps whatever the unlock
        // changed in it.
        level_info info = g.getLevelInfo(id);
        info.played = id != 310; // one unlocked, never played
        g.setLevelInfo(id, info);
    }
    EXPECT_EQ(unplayedLevelCount(g, 3), 1);
    level_info info = g.getLevelInfo(310);
    // Level 310 is already unlocked, so being played is all it lacks to leave the count.
    info.played = true;
    g.setLevelInfo(310, info);
    EXPECT_EQ(unplayedLevelCount(g, 3), 0);
}

} // namespace
