// One picture of every screen, for people judging the look without playing:
// the game's own frame loop takes a fresh data folder through a first race
// (its start line, a coin's pop-up, a pause and an alert over it, a first and
// a later finish), the level select of each difficulty with locked and open
// cards, a race of each of the six themes and a crash, the title screen (with
// and without the leaderboard service) and its panels (chooser, settings,
// statistics, about, featured level, achievements, leaderboards), the user
// levels with an own and a downloaded level and their two panels, each alert,
// and the level editor, its palette, its menu and its sharing page. Each frame
// is written as a PNG named after its screen into build/art/screens/ (16:9,
// 1280 x 720) and build/art/screens/4x3/ (1024 x 768), or into the folder
// ZANDREL_SCREENS_OUT names. Nothing is asserted of a picture beyond its
// being written and not one flat colour.
//
// With ZANDREL_SCREENS_WINDOW set the tour runs in the game's own window
// instead of the surfaceless context: scripts/screenshots runs it so on Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/ScreenTour.h"
#include "assets/ScreenAssets.h"
#include "game/FreshGameData.h"
#include "platform/GamepadState.h"
#include "platform/online/MenuServices.h"
#include "state/LeaderboardPosting.h"
#include "state/UserLevels.h"
#include "support/BuiltBundle.h"
#include "support/TempDataRoots.h"
#include "sys/LeaderboardService.h"
#include "ui/editor/EditorLayout.h"
#include "ui/levels/LevelSelect.h"
#include "ui/menu/TitleLayout.h"
#include "world/LevelTable.h"
#include "world/PropCatalogue.h"

namespace
{

namespace fs = std::filesystem;
using tour::Tour;

// The first Easy level of each theme, in the themes' order.
struct ThemeLevel
{
    const char* name;
    int32_t number;
};
constexpr ThemeLevel kThemeLevels[] = {{"greenhills", 1}, {"coldmountains", 7}, {"desert", 5},
                                       {"bluenight", 14}, {"hardrocks", 6},     {"moon", 9}};

// Every alert the game raises, as it raises it.
struct AlertPicture
{
    const char* name;
    const char* title;
    const char* message;
    // A confirmation's two buttons; none for an alert with OK alone.
    const char* confirm = nullptr;
    const char* cancel = nullptr;
};
// Raised when a save fails, as it may over a restored race's pause screen.
constexpr AlertPicture kCannotSave{"alert-cannot-save", "Progress cannot be saved",
                                   "~/.local/share/zandrel/Documents"};
constexpr AlertPicture kAlerts[] = {
    {"alert-load-failed", "Level Load Failed",
     "The level could not be read from the folder "
     "/home/player/.local/share/zandrel/Documents/a-rather-long-folder-name-for-levels "
     "because it is not a level file."},
    {"alert-download-error", "Error Downloading Level",
     "Make sure your connection is ok, and try again later."},
    {"alert-download-failed", "Level Download Failed", "Please, check the code and try again later."},
    {"alert-upload-failed", "Upload Failed", "Make sure your connection is ok, and try again later."},
    {"alert-wrong-code", "Wrong Code Entered", "Level code must be four characters long."},
    {"alert-joker", "Joker Card", "Get all stars up to this point to unlock hidden level!"},
    {"alert-cannot-unlock", "Can't unlock level",
     "You need at least one star to unlock the level! Collect stars by completing goals in the levels."},
    {"alert-copy-created", "Level copy created successfully", ""},
    {"alert-empty-name", "Level name can't be empty.", ""},
    kCannotSave,
    {"alert-progress-unreadable", "Saved progress could not be read",
     "The game starts afresh. The damaged files are kept in\n~/.local/share/zandrel/Documents\nwith "
     "\"unreadable\" in their names."},
    {"alert-delete-level", "CONFIRM", "Do you really want to delete the level?", "Delete", "Cancel"},
    {"alert-reset-progress", "CONFIRM", "Do you really want to reset game progress?", "Reset", "Cancel"},
};

fs::path screensFolder()
{
    const char* out = std::getenv("ZANDREL_SCREENS_OUT");
    return out && *out ? fs::path(out) : fs::path(ZANDREL_SCREENS_DIR);
}

// An alert raised as the game raises it, its picture, and the pad's A
// answering it.
void alertPicture(Tour& t, const AlertPicture& a, const std::string& name)
{
    GameData& g = t.g();
    if (a.confirm)
        g.showConfirmation(-1, a.title, a.message, a.confirm, a.cancel, [] {});
    else
        g.showAlertDialogue(a.title, a.message);
    t.run(2);
    t.picture(name);
    ASSERT_TRUE(g.ui_alert_on) << name;
    t.press(kPadA);
    ASSERT_FALSE(g.ui_alert_on) << name;
}

// Away from the start line under throttle, where the race looks like play.
void rideOff(Tour& t, int32_t frames)
{
    t.input().buttons[kPadA] = true;
    t.run(frames);
    t.input().buttons[kPadA] = false;
}

// Throttle to the finish line, then the screen once its stars have turned.
void rideToFinish(Tour& t, const std::string& name)
{
    t.input().buttons[kPadA] = true;
    ASSERT_TRUE(t.runUntil([&] { return t.g().isFinished; }, 900)) << name;
    t.input().buttons[kPadA] = false;
    t.run(60);
    t.picture(name);
}

// Leaves a race for the level select, as the pause screen's level list does.
bool leaveRace(Tour& t)
{
    t.g().fadeIn(tour::kFadeLeaveRace);
    return t.reachState(GameState::LevelSelect);
}

// The first race: the HUD with a coin's pop-up, the pause screen, and the
// level complete screen on the first finish and on a later one.
void firstRace(Tour& t)
{
    GameData& g = t.g();
    // On the start line, by the level's numbered start sign.
    t.picture("race-start");
    t.input().buttons[kPadA] = true;
    const bool coin = t.runUntil([&] { return g.race_coins_count + g.race_coins_queued_count > 0; }, 600);
    t.input().buttons[kPadA] = false;
    ASSERT_TRUE(coin) << "no coin on the way";
    t.run(3);
    t.picture("race-coin");

    // Y restarts the race; from the start line the throttle alone finishes.
    t.press(kPadY);
    ASSERT_TRUE(
        t.runUntil([&] { return g.race_coins_count + g.race_coins_queued_count == 0 && t.settled(); }, 200));
    rideOff(t, 40);
    t.picture("race-greenhills");

    t.togglePause();
    ASSERT_EQ(g.game_state, GameState::Paused);
    t.picture("pause");
    // Drawn over the pause screen's goal stars.
    alertPicture(t, kCannotSave, "alert-over-pause");
    if (::testing::Test::HasFatalFailure())
        return;
    t.togglePause();
    ASSERT_EQ(g.game_state, GameState::Race);

    rideToFinish(t, "level-complete-first");
    // Y plays the level again; the second finish compares with the first.
    t.press(kPadY);
    ASSERT_TRUE(
        t.runUntil([&] { return !g.isFinished && g.game_state == GameState::Race && t.settled(); }, 200));
    rideToFinish(t, "level-complete-later");
    ASSERT_TRUE(leaveRace(t));
}

// Each difficulty's row with a few cards open and the rest locked.
void levelRows(Tour& t)
{
    static const char* const kNames[] = {"easy", "medium", "hard", "extreme"};
    GameData& g = t.g();
    for (int32_t tab = 1; tab < 4; ++tab)
        for (int32_t number = 1; number <= 2; ++number)
            g.unlockLevel(100 * tab + number);
    for (int32_t tab = 0; tab < 4; ++tab)
    {
        leaveLevelListsToMainMenu(g, t.ctx());
        t.run(10);
        selectLevelsTab(g, t.ctx(), tab);
        ASSERT_TRUE(t.reachState(GameState::LevelSelect)) << kNames[tab];
        t.run(20); // the tabs slide up
        t.picture(std::string("level-select-") + kNames[tab]);
    }
}

void themeRaces(Tour& t)
{
    GameData& g = t.g();
    for (size_t i = 1; i < std::size(kThemeLevels); ++i)
    {
        t.startEasyLevel(kThemeLevels[i].number);
        ASSERT_TRUE(t.reachState(GameState::Race)) << kThemeLevels[i].name;
        ASSERT_EQ(g.level_theme, int32_t(i));
        rideOff(t, 25);
        t.picture(std::string("race-") + kThemeLevels[i].name);
        if (i == 1)
        {
            // Leaning back under full throttle loops the bike over.
            t.input().buttons[kPadA] = true;
            t.input().buttons[kPadLeft] = true;
            const bool crashed = t.runUntil([&] { return g.isCrashed; }, 300);
            t.input().buttons[kPadA] = false;
            t.input().buttons[kPadLeft] = false;
            ASSERT_TRUE(crashed);
            t.run(20);
            t.picture("crash");
        }
        ASSERT_TRUE(leaveRace(t));
    }
}

// A panel of the title screen, opened and closed by its flags.
void panel(Tour& t, const std::string& name, bool GameData::*first, bool GameData::*second = nullptr)
{
    GameData& g = t.g();
    g.*first = true;
    if (second)
        g.*second = true;
    t.run(20);
    t.picture(name);
    if (second)
        g.*second = false;
    g.*first = false;
    t.run(20);
}

void titlePanels(Tour& t)
{
    GameData& g = t.g();
    leaveLevelListsToMainMenu(g, t.ctx());
    t.run(30);
    t.picture("title");

    // The middle of the menu opens the rider chooser.
    t.tapOverlay(float(t.width()) / 2, float(t.height()) / 2);
    t.run(40);
    t.picture("chooser");
    // SELECT closes the chooser; the camera goes back to the menu.
    const TitleLayout title = titleLayout(g, t.ctx());
    t.tapOverlay(title.select.x + title.select.w / 2, title.select.y - title.select.h / 2);
    t.run(40);
    ASSERT_FALSE(g.character_menu_on);

    // Signed in to the desktop's own leaderboards: the finishes so far are
    // posted as leaving a race posts them, and the menu reads its lists
    // again as on becoming active.
    const std::unique_ptr<sys::LeaderboardService> boards = makeLocalLeaderboardService();
    ASSERT_TRUE(boards);
    sys::setLeaderboardService(boards.get());
    authenticateLocalPlayer(g);
    postOverallScore(g);
    loadFriendsLeaderboard(g);
    loadGlobalTopLeaderboard(g);
    t.run(2);
    t.picture("title-leaderboards");

    panel(t, "settings", &GameData::settings_menu_on);
    panel(t, "statistics", &GameData::settings_menu_on, &GameData::statistics_on);
    panel(t, "about", &GameData::settings_menu_on, &GameData::about_on);
    g.featured_ids = "QJ4K";
    g.featured_name = "Sunset Ridge";
    panel(t, "featured", &GameData::moregames_menu_on);
    g.featured_ids.clear();
    g.featured_name = "DOWNLOAD FAILED.";
    panel(t, "featured-failed", &GameData::moregames_menu_on);
    panel(t, "achievements", &GameData::achievements_on);
    g.leaderboard_checkpoints = g.player_checkpoints;
    panel(t, "leaderboards", &GameData::gc_leaderboards_on);
    sys::setLeaderboardService(nullptr);
    g.gc_available = g.gc_authenticated = false;
    g.topTenGlobalCount = g.topTenFriendsCount = 0;
}

// The user levels with one of the player's own and one downloaded by code,
// the panel that passes a code on and the one a code is typed into.
void userLevels(Tour& t)
{
    GameData& g = t.g();
    g.setSaveSlotFileId(0, 1);
    g.setSaveSlotLevelName(0, "My First Track");
    g.setSaveSlotLevelUid(0, "RX7P");
    g.save_slots_count = std::max(g.save_slots_count, 1);
    g.addLevelToDownloadedList(
        sys::PlistValue::dictionary({{"id", sys::PlistValue::integer(1401)},
                                     {"ids", sys::PlistValue::string("qj4k")},
                                     {"name", sys::PlistValue::string("Sunset Ridge")},
                                     {"difficulty", sys::PlistValue::integer(kCodeLevelsTab)}}),
        true);

    openUserLevelsScreen(g, t.ctx());
    unloadMainMenuScene(t.ctx(), t.ctx().lowRes != 0);
    loadLevelCards(t.ctx(), t.ctx().lowRes != 0);
    ASSERT_TRUE(t.reachState(GameState::UserLevels));
    t.run(20);
    t.picture("user-levels");

    g.le_reshare_slot_id = 0;
    g.le_reshare_code = "RX7P";
    g.le_reshare_menu_on = true;
    t.run(10);
    t.picture("user-levels-share");
    g.le_reshare_menu_on = false;

    g.levelCodeDownload = "QJ4";
    g.le_download_menu_on = true;
    t.run(10);
    t.picture("user-levels-code");
    g.le_download_menu_on = false;
    t.run(10);
}

// Each alert over the user levels.
void alerts(Tour& t)
{
    for (const AlertPicture& a : kAlerts)
    {
        alertPicture(t, a, a.name);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

void editor(Tour& t)
{
    GameData& g = t.g();
    g.le_can_edit = true;
    g.editlevel_slot_id = 0;
    g.fadeIn(tour::kFadeEditSlot);
    ASSERT_TRUE(t.reachState(GameState::LevelEditor));
    t.run(10);
    t.picture("editor");

    // The palette scrolled to the checkpoints, whose badges count down.
    int32_t checkpointEntry = 0;
    while (checkpointEntry < getVisibleObjectsCount(g) && getVisibleLeObject(g, checkpointEntry).uid != 11)
        ++checkpointEntry;
    ASSERT_LT(checkpointEntry, getVisibleObjectsCount(g));
    g.le_dash_off = -90.0f * float(t.height()) / 768.0f * float(std::max(checkpointEntry - 3, 0));
    t.run(2);
    t.picture("editor-palette");
    g.le_dash_off = 0.0f;

    const editor::Rect menu =
        editor::pressRects(t.ctx(), float(t.width()), float(t.height()), float(t.height()) / 768.0f)
            .editorMenu;
    t.tapOverlay(menu.x + menu.w / 2, menu.y - menu.h / 2);
    ASSERT_EQ(g.game_state, GameState::EditorMenu);
    t.run(10);
    t.picture("editor-menu");

    g.le_sharing_menu_on = true;
    t.run(10);
    t.picture("editor-share");
    g.le_sharing_menu_on = false;
}

void tourAt(int32_t width, int32_t height, const fs::path& folder)
{
    support::TempDataRoots roots;
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    // A player who has given his name to the leaderboards.
    setenv("ZANDREL_PLAYER_NAME", "Rider", 1);
    gametest::freshGameData();
    {
        Tour t(width, height, folder);
        // A fresh data folder starts straight into the first level.
        ASSERT_TRUE(t.start()) << "game state " << t.g().game_state;
        for (void (*leg)(Tour&) : {firstRace, levelRows, themeRaces, titlePanels, userLevels, alerts, editor})
        {
            leg(t);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    gametest::freshGameData();
}

TEST(ScreenPictures, EveryScreenAtSixteenByNine)
{
    tourAt(1280, 720, screensFolder());
}

TEST(ScreenPictures, EveryScreenAtFourByThree)
{
    tourAt(1024, 768, screensFolder() / "4x3");
}

} // namespace
