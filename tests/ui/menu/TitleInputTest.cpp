// The title screen's touches in the frame's input phase: each drawn button
// and tab acts alone where it is drawn, the checkpoint selector by thirds,
// the rider chooser's opening, nudges and SELECT, and the settings panel's
// sliders, switches and progress reset.
#include <string>
#include <vector>

#include "TitleInputFixture.h"
#include "support/TempDataRoots.h"
#include "ui/AlertInput.h"
#include "ui/AlertLayout.h"
#include "ui/userlevels/UserLevels.h"

namespace
{

using uitest::TitleInput;

TEST_F(TitleInput, AClickAtTheCentreOfEachDrawnButtonActsOnThatOneAlone)
{
    const std::pair<int32_t, int32_t> sizes[] = {{1280, 720}, {1024, 768}};
    for (const auto& [w, h] : sizes)
    {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        screen(w, h);
        const TitleLayout l = layout();
        struct Case
        {
            const char* expected;
            float x, y;
        };
        // The tabs peek out above the bar: a click on the visible strip.
        auto tab = [](const MenuRect& r) { return std::pair{r.x + r.w / 2, 0.45f * r.h}; };
        const Case cases[] = {
            {"settings", l.settings.x + l.settings.w / 2, l.settings.y - l.settings.h / 2},
            {"moreGames", l.moreGames.x + l.moreGames.w / 2, l.moreGames.y - l.moreGames.h / 2},
            {"achievements", l.achievements.x + l.achievements.w / 2,
             l.achievements.y - l.achievements.h / 2},
            {"leaderboards", l.leaderboards.x + l.leaderboards.w / 2,
             l.leaderboards.y - l.leaderboards.h / 2},
            {"tab0", tab(l.tabs[0]).first, tab(l.tabs[0]).second},
            {"tab1", tab(l.tabs[1]).first, tab(l.tabs[1]).second},
            {"tab2", tab(l.tabs[2]).first, tab(l.tabs[2]).second},
            {"tab3", tab(l.tabs[3]).first, tab(l.tabs[3]).second},
            {"userLevels", tab(l.tabs[4]).first, tab(l.tabs[4]).second},
            {"chooser", 0.5f * float(w), 0.6f * float(h)},
            // The more-games button lies over the rider area: only it acts.
            {"moreGames", l.moreGames.x + l.moreGames.w * 0.9f, l.moreGames.y - l.moreGames.h * 0.9f},
            {"", 0.95f * float(w), 0.5f * float(h)},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.expected);
            screen(w, h);
            g().gc_available = true;
            g().settings_menu_on = g().character_menu_on = false;
            g().character_menu_fading = 0;
            opened.clear();
            clickAt(c.x, c.y);
            EXPECT_EQ(whatOpened(), c.expected);
        }
    }
}

TEST_F(TitleInput, TabsActWhereTheyAreDrawnNotOnTheWiderSpacing)
{
    // At 16:9 the Extreme tab's picture ends well left of where an evenly
    // spread row of five would put it, beside the user-levels tab.
    screen(1280, 720);
    const TitleLayout l = layout();
    const MenuRect& extreme = l.tabs[3];
    clickAt(extreme.x + 5, 0.45f * extreme.h);
    EXPECT_EQ(whatOpened(), "tab3");
    screen(1280, 720);
    clickAt(extreme.x + extreme.w + 2, 0.45f * extreme.h); // the gap past its right edge
    EXPECT_EQ(whatOpened(), "");
}

TEST_F(TitleInput, TopButtonsReleaseOnAFifthMoreAndTabsOnlyLowDown)
{
    // Pressed on the drawn button, let go at a point: what opens. The top
    // buttons (96 points) take a release up to 1.2 x 96 S from the top and
    // the middle; a tab (72 points, TH = 1.065 x 72 S) only up to 0.6 TH
    // from the bottom edge, whatever its picture's height.
    const std::pair<int32_t, int32_t> sizes[] = {{1280, 720}, {1024, 768}};
    for (const auto& [w, h] : sizes)
    {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        screen(w, h);
        const TitleLayout l = layout();
        const float W = float(w), H = float(h), S = H / 768.0f;
        const float TH = 1.065f * 72.0f * S;
        const MenuRect& user = l.tabs[4];
        const MenuRect& easy = l.tabs[0];
        struct Case
        {
            const char* expected;
            MenuRect pressedOn;
            float x, y; // the release point
        };
        const Case cases[] = {
            {"achievements", l.achievements, W / 2 - 1.15f * 96 * S, H - 10},
            {"achievements", l.achievements, W / 2 - 10, H - 1.15f * 96 * S},
            {"", l.achievements, W / 2 - 1.25f * 96 * S, H - 10},
            {"leaderboards", l.leaderboards, W / 2 + 1.15f * 96 * S, H - 1.15f * 96 * S},
            {"", l.leaderboards, W / 2 + 1.25f * 96 * S, H - 10},
            {"userLevels", user, user.x + user.w / 2, 0.55f * TH},
            {"", user, user.x + user.w / 2, 0.65f * TH}, // on its picture, above the band
            {"tab0", easy, easy.x + easy.w / 2, 0.55f * TH},
            {"", easy, easy.x + easy.w / 2, 0.65f * TH},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.expected) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
            screen(w, h);
            g().gc_available = true;
            g().character_menu_on = false;
            g().character_menu_fading = 0;
            opened.clear();
            // A tab is pressed where it shows above the bottom edge.
            const MenuRect& p = c.pressedOn;
            touchAt(p.x + p.w / 2, p.y > 0.5f * H ? p.y - p.h / 2 : 0.3f * TH);
            touchAt(c.x, c.y);
            lift();
            EXPECT_EQ(whatOpened(), c.expected);
        }
    }
}

TEST_F(TitleInput, TheRiderBannerStaysWholeOnScreenClearOfTheButtonsAndOpensTheChooserAllOver)
{
    const auto overlap = [](const MenuRect& a, const MenuRect& b)
    { return a.x < b.x + b.w && b.x < a.x + a.w && a.y - a.h < b.y && b.y - b.h < a.y; };
    const auto within = [](const MenuRect& inner, const MenuRect& outer)
    {
        return inner.x >= outer.x && inner.x + inner.w <= outer.x + outer.w && inner.y <= outer.y &&
               inner.y - inner.h >= outer.y - outer.h;
    };
    const std::pair<int32_t, int32_t> sizes[] = {{1280, 720}, {1024, 768}};
    for (const auto& [w, h] : sizes)
    {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        screen(w, h);
        const TitleLayout l = layout();
        const float W = float(w), H = float(h);
        const MenuRect& banner = l.riderBanner;
        ASSERT_GT(banner.w, 0.0f);
        EXPECT_TRUE(within(banner, MenuRect{0, H, W, H})) << "whole on the screen";
        EXPECT_TRUE(within(banner, l.riderArea)) << "where a release opens the chooser";
        // The leaderboard's backdrop, drawn while the service has rows.
        const MenuRect leaderboard{W - 0.45f * H, 0.88f * H, 0.4f * H, 0.65f * H};
        const struct
        {
            const char* name;
            MenuRect r;
        } others[] = {{"settings", l.settings},
                      {"more games", l.moreGames},
                      {"achievements", l.achievementsRelease},
                      {"leaderboards", l.leaderboardsRelease},
                      {"leaderboard rows", leaderboard},
                      {"selector", l.selector},
                      {"tab row", MenuRect{0, l.tabPress[0].y, W, l.tabPress[0].h}}};
        for (const auto& o : others)
            EXPECT_FALSE(overlap(banner, o.r)) << o.name;

        // Its middle and each corner, two pixels in.
        const float xs[3] = {banner.x + 2, banner.x + banner.w / 2, banner.x + banner.w - 2};
        const float ys[3] = {banner.y - 2, banner.y - banner.h / 2, banner.y - banner.h + 2};
        for (float x : xs)
            for (float y : ys)
            {
                SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
                screen(w, h);
                g().gc_available = true;
                g().character_menu_on = false;
                g().character_menu_fading = 0;
                opened.clear();
                clickAt(x, y);
                EXPECT_EQ(whatOpened(), "chooser");
            }
    }
}

TEST_F(TitleInput, WithoutTheLeaderboardServiceItsButtonsDoNothing)
{
    const TitleLayout l = layout();
    g().gc_available = false;
    clickCentre(l.achievements);
    clickCentre(l.leaderboards);
    EXPECT_EQ(whatOpened(), "");
}

TEST_F(TitleInput, SlidingAcrossTheSelectorChangesTheModeAtEachThird)
{
    g().gc_available = true;
    g().player_checkpoints = 1;
    const MenuRect s = layout().selector;
    const float y = s.y - s.h / 2;
    auto third = [&s](int32_t i) { return s.x + s.w * (float(i) + 0.5f) / 3.0f; };
    std::vector<int32_t> modes;
    touchAt(third(0), y); // already mode 1: no change
    modes.push_back(g().player_checkpoints);
    touchAt(third(1), y);
    modes.push_back(g().player_checkpoints);
    touchAt(third(2), y);
    modes.push_back(g().player_checkpoints);
    lift();
    EXPECT_EQ(modes, (std::vector<int32_t>{1, 0, 2}));
    EXPECT_EQ(g().leaderboard_checkpoints, 2);
    EXPECT_EQ(opened["topLists"], 2); // once per change
    EXPECT_FALSE(g().le_drag_down);

    // While the chooser fades the selector takes no touch.
    g().character_menu_fading = -5;
    clickAt(third(0), y);
    EXPECT_EQ(g().player_checkpoints, 2);
}

TEST_F(TitleInput, TheChooserOpensOnTheCurrentRider)
{
    const float A = layout().spacing;
    const std::pair<int32_t, float> cases[] = {{0, 6 * A}, {4, 3 * A}, {5, A}, {1, 2 * A}, {9, A}, {-1, A}};
    for (const auto& [rider, offset] : cases)
    {
        SCOPED_TRACE(rider);
        g().character_menu_on = false;
        g().character_menu_fading = 0;
        g().player_character = rider;
        clickAt(0.5f * 1024, 0.6f * 768);
        EXPECT_TRUE(g().character_menu_on);
        EXPECT_FLOAT_EQ(g().character_menu_offset, offset);
        EXPECT_EQ(g().character_menu_fading, 20);
        EXPECT_FLOAT_EQ(g().le_cam_change_timer, 20.0f);
    }
}

TEST_F(TitleInput, TheChooserNudgesOnATapButNotAfterADragAndClosesOnSelect)
{
    g().character_menu_on = true;
    g().character_menu_fading = 0;
    const TitleLayout l = layout();
    const float A = l.spacing;
    // A tap on the right neighbour moves the carousel toward it.
    clickAt(l.rightRider.x + A / 2, l.rightRider.y - l.frameHeight / 2);
    EXPECT_FLOAT_EQ(g().drag_fade, -A / 3);
    EXPECT_TRUE(g().character_menu_on);

    // A drag of more than 10 along the band scrolls by as much and is no tap.
    const float offset = g().character_menu_offset;
    touchAt(l.leftRider.x + A / 2, l.leftRider.y - l.frameHeight / 2);
    touchAt(l.leftRider.x + A / 2 + 30, l.leftRider.y - l.frameHeight / 2);
    lift();
    EXPECT_FLOAT_EQ(g().character_menu_offset, offset + 30);
    EXPECT_FLOAT_EQ(g().drag_fade, 30); // the fling, not a nudge

    clickCentre(l.select);
    EXPECT_FALSE(g().character_menu_on);
    EXPECT_EQ(g().character_menu_fading, -20);

    // The closing chooser ignores its own buttons: the next click is the menu's.
    clickCentre(l.back);
    EXPECT_FALSE(g().character_menu_on);
}

TEST_F(TitleInput, SlidersReachBothEndsAndTheirReleaseNeverPressesAButton)
{
    g().settings_menu_on = true;
    const float W = 1024, H = 768, S = 1;
    const float L = 1.13f * S * 400;
    const float xb = W / 2 - L / 2.2f;
    const float kh = 1.13f * S * 48;
    struct Case
    {
        const char* name;
        float row;
        float GameData::*value;
        int32_t slider;
    };
    const Case cases[] = {
        {"effects", 0.815f, &GameData::sfx_volume, 1},
        {"controls", 0.485f, &GameData::controls_position, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g().*c.value = 0.5f;
        const bool ghost = g().ghost_on;
        touchAt(xb + L * 0.5f, c.row * H - kh / 2);
        EXPECT_EQ(g().settings_menu_drag_on, c.slider);
        touchAt(2, 300); // far left, off the bar
        EXPECT_FLOAT_EQ(g().*c.value, 0.0f);
        touchAt(W - 2, 300);
        EXPECT_FLOAT_EQ(g().*c.value, 1.0f);
        // Let go over the ghost button: the slide ends, the button stays.
        touchAt(W / 2, 0.35f * H - 20);
        lift();
        EXPECT_EQ(g().settings_menu_drag_on, 0);
        EXPECT_EQ(g().ghost_on, ghost);
        EXPECT_TRUE(g().settings_menu_on);
    }
    // A plain click on the ghost button toggles it, twice back again.
    const bool ghost = g().ghost_on;
    clickAt(W / 2, 0.35f * H - 20);
    EXPECT_NE(g().ghost_on, ghost);
    clickAt(W / 2, 0.35f * H - 20);
    EXPECT_EQ(g().ghost_on, ghost);
}

TEST_F(TitleInput, TheResetConfirmationResetsOnResetAndNothingOnCancel)
{
    support::TempDataRoots roots;
    const float W = 1024, H = 768;
    const float resetX = W / 2 - 0.6f * H + 20;
    const float resetY = 0.21f * H - 20;
    for (const bool confirm : {false, true})
    {
        SCOPED_TRACE(confirm ? "Reset" : "Cancel");
        g().settings_menu_on = true;
        g().total_coins_collected = 50;
        clickAt(resetX, resetY);
        ASSERT_TRUE(syncAlertBox(g()));
        EXPECT_EQ(g().ui_alert_title, "CONFIRM");
        EXPECT_EQ(g().ui_alert_message, "Do you really want to reset game progress?");
        EXPECT_EQ(g().ui_alert_action, 8);
        EXPECT_EQ(g().ui_alert_ok_button_title, "Reset");
        EXPECT_EQ(g().ui_alert_cancel_button_title, "Cancel");
        const AlertButtons b = alertButtons(g(), W, H, 1);
        const ScreenRect& r = b.buttons[confirm ? 0 : 1];
        clickAt(r.x + r.w / 2, r.y - r.h / 2);
        EXPECT_EQ(sys::AlertCenter::instance().count(), 0);
        EXPECT_EQ(g().ui_alert_action, -1);
        EXPECT_EQ(g().total_coins_collected, confirm ? 0 : 50);
        EXPECT_TRUE(g().settings_menu_on); // the panel stays open
    }
}

TEST_F(TitleInput, TheResetActionRunsOnlyForAResetPendingAndCancelDropsIt)
{
    support::TempDataRoots roots;
    struct Case
    {
        const char* name;
        int32_t pending;
        bool cancel;
        bool resets;
        int32_t actionAfter;
    };
    const Case cases[] = {
        {"reset pending", 8, false, true, -1},
        {"a delete pending instead", 1, false, false, 1},
        {"nothing pending", -1, false, false, -1},
        {"cancelled", 8, true, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g().total_coins_collected = 50;
        g().stars_unlocked = 99; // stale until the stars are counted again
        g().ui_alert_action = c.pending;
        if (c.cancel)
            cancelAlertAction(g());
        else
            confirmResetProgressAction(g());
        EXPECT_EQ(g().total_coins_collected, c.resets ? 0 : 50);
        EXPECT_EQ(g().stars_unlocked, c.resets ? 0 : 99);
        EXPECT_EQ(g().ui_alert_action, c.actionAfter);
    }
}

TEST_F(TitleInput, ClosingThePanelSavesThePreferences)
{
    support::TempDataRoots roots;
    g().settings_menu_on = true;
    g().settings_menu_drag_on = 0;
    clickAt(20, 760);
    EXPECT_FALSE(g().settings_menu_on);
    EXPECT_FALSE(support::TempDataRoots::readFile(roots.documents() + "user_prefs.dat").empty());
}

} // namespace
