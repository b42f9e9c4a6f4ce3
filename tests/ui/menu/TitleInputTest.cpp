// The title screen's touches in the frame's input phase: each drawn button
// and tab acts alone where it is drawn, the checkpoint selector by thirds,
// the rider chooser's opening, nudges and SELECT, and the settings panel's
// sliders, switches and progress reset.
#include <iterator>
#include <map>
#include <string>

#include "../InputFrames.h"
#include "assets/SpriteSlots.h"
#include "render/ModelImport.h"
#include "state/EngineContext.h"
#include "support/TempDataRoots.h"
#include "sys/Alert.h"
#include "ui/AlertInput.h"
#include "ui/Overlay.h"
#include "ui/menu/TitleHooks.h"
#include "ui/menu/TitleLayout.h"
#include "ui/menu/TitleScreen.h"
#include "xt/gles2/Texture.h"

namespace
{

// The sizes the bundle gives the title screen's sprites.
const std::map<std::string, std::pair<int32_t, int32_t>> kSpriteSizes = {
    {"Menu-Item-Options.tga", {96, 96}},
    {"Menu-Item-MoreGames.png", {96, 96}},
    {"Menu-Item-Achievements.png", {96, 96}},
    {"Menu-Item-Leaderboards.png", {96, 96}},
    {"Menu-Item-Easy.tga", {180, 72}},
    {"Menu-Item-Medium.tga", {180, 72}},
    {"Menu-Item-Hard.tga", {180, 72}},
    {"Menu-Item-Extreme.tga", {180, 72}},
    {"Menu-Item-Editor.tga", {180, 72}},
    {"Menu-Item-Bottom-Bar.tga", {920, 24}},
    {"Menu-Item-Checkpoints-01-Extra.tga", {360, 72}},
    {"Store-Selector-Frame.tga", {240, 300}},
    {"Menu-Item-Back.tga", {120, 80}},
    {"Settings-Slider.tga", {400, 24}},
    {"Settings-Slider-Button.tga", {40, 48}},
    {"Button-Blue-Thick.png", {192, 64}},
};

class TitleInput : public uitest::InputFrames
{
  protected:
    TitleInput()
    {
        sys::AlertCenter::instance().clear();
        for (const auto& [name, size] : kSpriteSizes)
        {
            TextureEntry& e = entries[name];
            e.width = size.first;
            e.height = size.second;
            for (int32_t i = 0; i < int32_t(std::size(sprites::kNames)); ++i)
                if (name == sprites::kNames[i])
                    ctx.uiSprites[i] = &e;
        }
        ctx.menuModel = &menuModel;
        routeTo(ctx, screenBranches());
        TitleHooks& h = titleHooks();
        h.openMoreGames = [this](GameData&, EngineContext&) { opened["moreGames"]++; };
        h.showAchievements = [this](GameData&) { opened["achievements"]++; };
        h.showLeaderboards = [this](GameData&) { opened["leaderboards"]++; };
        h.reloadTopLists = [this](GameData&) { opened["topLists"]++; };
        screen(1024, 768);
    }
    ~TitleInput() override
    {
        titleHooks() = TitleHooks{};
        sys::AlertCenter::instance().clear();
    }

    void screen(int32_t w, int32_t h)
    {
        g().screen_max_x = g().touch_max_x = w;
        g().screen_max_y = g().touch_max_y = h;
        g().game_state = GameState::MainMenu;
        g().level_difficulty_buttons_offset = 0.49f; // where the menu's row rests
        initOverlayMetrics(g());                     // as every resize does
    }
    float H() const { return float(g().screen_max_y); }
    void touchAt(float x, float y) { fingerAt(int32_t(x), int32_t(H() - y)); }
    void clickAt(float x, float y)
    {
        touchAt(x, y);
        lift();
    }
    void clickCentre(const MenuRect& r) { clickAt(r.x + r.w / 2, r.y - r.h / 2); }
    TitleLayout layout() const { return titleLayout(g(), ctx); }

    // What the last click opened, by the state it left.
    std::string whatOpened() const
    {
        std::string s;
        auto add = [&s](const std::string& what) { s += (s.empty() ? "" : "+") + what; };
        for (const auto& [what, n] : opened)
            for (int32_t i = 0; i < n; ++i)
                add(what);
        if (g().settings_menu_on)
            add("settings");
        if (g().character_menu_on)
            add("chooser");
        if (g().game_state == GameState::LevelSelect)
            add("tab" + std::to_string(g().menu_levels_tab));
        if (g().game_state == GameState::UserLevels)
            add("userLevels");
        return s;
    }

    std::map<std::string, TextureEntry> entries;
    RenderModel menuModel;
    EngineContext ctx;
    std::map<std::string, int32_t> opened;
};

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
        const AlertButtons b = alertButtons(g(), W, H, 1);
        const ScreenRect& r = b.buttons[confirm ? 0 : 1];
        clickAt(r.x + r.w / 2, r.y - r.h / 2);
        EXPECT_EQ(sys::AlertCenter::instance().count(), 0);
        EXPECT_EQ(g().ui_alert_action, -1);
        EXPECT_EQ(g().total_coins_collected, confirm ? 0 : 50);
        EXPECT_TRUE(g().settings_menu_on); // the panel stays open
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
