// The "Progress cannot be saved" alert and the fade's darkest frame, drawn by
// the game's whole frame over each screen they can stand on: the race, whose
// HUD leaves its outline font set, the screens that draw 3D models into the
// overlay (the pause and level complete screens' goal stars, the level
// cards' stars, the title's icons, the editor's palette), the chooser and
// the user levels. Both are drawn over everything on the screen, so they
// come out the same over every one: the alert's panel with its text and
// button, and the whole frame under the fade's opaque veil. The frames are
// written to build/art/alert-over-screens/ for a look when they do not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ScreenTour.h"
#include "assets/ScreenAssets.h"
#include "game/FreshGameData.h"
#include "platform/GamepadState.h"
#include "support/BuiltBundle.h"
#include "support/TempDataRoots.h"
#include "ui/AlertLayout.h"
#include "ui/Overlay.h"
#include "ui/levels/LevelSelect.h"
#include "ui/menu/TitleLayout.h"

namespace
{

namespace fs = std::filesystem;
using tour::Tour;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
// More than rounding between two draws of one picture.
constexpr int32_t kChannelTolerance = 16;

// A part of a frame as RGB, rows from the top.
struct Area
{
    std::string screen;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

Area areaOf(Tour& t, const std::string& screen, int32_t left, int32_t top, int32_t width, int32_t height)
{
    Area area;
    area.screen = screen;
    area.width = width;
    area.height = height;
    const std::vector<uint8_t>& rgba = t.lastPicture();
    for (int32_t y = top; y < top + height; ++y)
        for (int32_t x = left; x < left + width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                area.rgb.push_back(rgba[(size_t(y) * size_t(t.width()) + size_t(x)) * 4 + size_t(c)]);
    return area;
}

// What is drawn over the screen the tour shows now.
struct Over
{
    Area alert; // the inside of the alert's panel, clear of its round corners
    Area fade;  // the whole frame under the fade's veil at its darkest
};

Over overScreen(Tour& t, const std::string& screen)
{
    GameData& g = t.g();
    Over over;
    // Drawn without a game frame, the fade stands still at its darkest.
    g.fade_in = true;
    g.fade_timer = 4;
    g.loading_pic = 0;
    g.random_number = 0.55f;
    t.picture("fade-over-" + screen);
    g.fade_in = false;
    over.fade = areaOf(t, screen, 0, 0, t.width(), t.height());

    g.showAlertDialogue("Progress cannot be saved", "~/.local/share/zandrel/Documents");
    t.run(2);
    t.picture("alert-over-" + screen);
    EXPECT_TRUE(g.ui_alert_on) << screen;
    const OverlayMetrics& m = overlayMetrics();
    const AlertBox box = alertBox(g.ui_alert_title, g.ui_alert_message, m.width, m.height, m.uiScale,
                                  renderTextMeasure(*t.ctx().renderContext));
    const float inset = 0.05f * box.layout.base;
    over.alert = areaOf(t, screen, int32_t((m.width - box.width) / 2.0f + inset),
                        int32_t((m.height - box.height) / 2.0f + inset), int32_t(box.width - 2.0f * inset),
                        int32_t(box.height - 2.0f * inset));
    // The pad's A answers it.
    t.press(kPadA);
    EXPECT_FALSE(g.ui_alert_on) << screen;
    return over;
}

// The pixels of a that differ from b's, and the first of them from the top left.
::testing::AssertionResult same(const char* what, const Area& a, const Area& b)
{
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << what << " over the " << a.screen << " has another size";
    int32_t differing = 0;
    int32_t firstX = 0, firstY = 0;
    for (size_t pixel = 0; pixel < a.rgb.size() / 3; ++pixel)
    {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs |=
                std::abs(int32_t(a.rgb[3 * pixel + c]) - int32_t(b.rgb[3 * pixel + c])) > kChannelTolerance;
        if (!differs)
            continue;
        if (differing++ == 0)
        {
            firstX = int32_t(pixel) % a.width;
            firstY = int32_t(pixel) / a.width;
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels of " << what << " over the " << a.screen << " differ from those over the "
           << b.screen << ", the first at (" << firstX << ", " << firstY << ") from its top left";
}

void throttle(Tour& t, int32_t frames)
{
    t.input().buttons[kPadA] = true;
    t.run(frames);
    t.input().buttons[kPadA] = false;
}

TEST(AlertOverScreens, AlertAndFadeLookTheSameOverEveryScreen)
{
    support::TempDataRoots roots;
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    gametest::freshGameData();
    {
        Tour t(kWidth, kHeight, fs::path(ZANDREL_ALERT_FRAMES_OUT));
        GameData& g = t.g();
        ASSERT_TRUE(t.start()) << "game state " << g.game_state;
        std::vector<Over> overs;

        throttle(t, 40);
        overs.push_back(overScreen(t, "race"));
        t.togglePause();
        ASSERT_EQ(g.game_state, GameState::Paused);
        overs.push_back(overScreen(t, "pause"));
        t.togglePause();
        t.input().buttons[kPadA] = true;
        ASSERT_TRUE(t.runUntil([&] { return g.isFinished; }, 900));
        t.input().buttons[kPadA] = false;
        t.run(60);
        overs.push_back(overScreen(t, "level-complete"));

        g.fadeIn(tour::kFadeLeaveRace);
        ASSERT_TRUE(t.reachState(GameState::LevelSelect));
        t.run(20);
        overs.push_back(overScreen(t, "level-select"));

        leaveLevelListsToMainMenu(g, t.ctx());
        t.run(30);
        overs.push_back(overScreen(t, "title"));
        t.tapOverlay(float(kWidth) / 2, float(kHeight) / 2);
        t.run(40);
        ASSERT_TRUE(g.character_menu_on);
        overs.push_back(overScreen(t, "chooser"));
        const TitleLayout title = titleLayout(g, t.ctx());
        t.tapOverlay(title.select.x + title.select.w / 2, title.select.y - title.select.h / 2);
        t.run(40);

        openUserLevelsScreen(g, t.ctx());
        unloadMainMenuScene(t.ctx(), t.ctx().lowRes != 0);
        loadLevelCards(t.ctx(), t.ctx().lowRes != 0);
        ASSERT_TRUE(t.reachState(GameState::UserLevels));
        t.run(20);
        const Over userLevels = overScreen(t, "user-levels");

        g.le_can_edit = true;
        g.editlevel_slot_id = 0;
        g.fadeIn(tour::kFadeEditSlot);
        ASSERT_TRUE(t.reachState(GameState::LevelEditor));
        t.run(10);
        overs.push_back(overScreen(t, "editor"));

        // The user levels draw no model and leave the plain font set: the
        // alert over them is the one every alert of the screen tour shows.
        for (const Over& over : overs)
        {
            EXPECT_TRUE(same("the alert's panel", over.alert, userLevels.alert));
            EXPECT_TRUE(same("the fade", over.fade, userLevels.fade));
        }
    }
    gametest::freshGameData();
}

} // namespace
