// One picture of every screen, for people judging the look without playing:
// the game's own frame loop on Mesa's surfaceless context takes a fresh data
// folder through the title screen (with and without the leaderboard
// service) and its panels, the featured card, the level lists, the share panel, a race of
// each of the six themes, a crash, the level complete and pause screens, the
// level editor, its palette and its menu, and an alert with a long message,
// and writes each frame as a PNG named after its screen into
// build/art/screens/ (16:9, 1280 x 720) and build/art/screens/4x3/
// (1024 x 768). Nothing is asserted of a picture beyond its being written
// and not one flat colour.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/ScreenAssets.h"
#include "game/FrameDriver.h"
#include "game/FreshGameData.h"
#include "platform/GameWindow.h"
#include "platform/GamepadState.h"
#include "platform/Launch.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/ScriptedInput.h"
#include "support/TempDataRoots.h"
#include "ui/UiScreens.h"
#include "ui/editor/EditorLayout.h"
#include "ui/levels/LevelSelect.h"
#include "ui/menu/TitleLayout.h"
#include "world/LevelTable.h"
#include "world/PropCatalogue.h"

namespace
{

namespace fs = std::filesystem;

constexpr int32_t kRaceState = 5;
constexpr int32_t kPausedState = 6;
constexpr int32_t kEditorState = 9;
constexpr int32_t kEditorMenuState = 10;
constexpr int32_t kUserLevelsState = 12;
constexpr int32_t kFadeLoadLevel = 2;
constexpr int32_t kFadeEditSlot = 3;
constexpr int32_t kStartupFramesDrawn = 4;

// The first Easy level of each theme, in the themes' order.
struct ThemeLevel
{
    const char* name;
    int32_t number;
};
constexpr ThemeLevel kThemeLevels[] = {{"greenhills", 1}, {"coldmountains", 7}, {"desert", 5},
                                       {"bluenight", 14}, {"hardrocks", 6},     {"moon", 9}};

// The share of pixels of another colour than the most common one of a
// coarse sample: a picture of one flat colour has none.
double shareNotFlat(const std::vector<uint8_t>& rgba)
{
    const auto pixel = [&](size_t i)
    { return uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]; };
    const uint32_t first = pixel(0);
    size_t other = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        other += pixel(i) != first;
    return double(other) / double(rgba.size() / 4);
}

// The game as the shell runs it, on the current context, with one finger
// and a gamepad the tour holds.
class Tour
{
  public:
    Tour(int32_t width, int32_t height, fs::path folder)
        : m_width(width), m_height(height), m_folder(std::move(folder))
    {
        fs::create_directories(m_folder);
        didFinishLaunching(GameData::instance(), launchOptions(""));
        setupView(width, height);
        m_renderer = std::make_unique<OpenGLRenderer>(0);
        m_renderer->screenSteps() = uiScreenSteps();
        m_renderer->setRandomSeed(1234);
        m_renderer->resizeWithWidth(uint32_t(width), uint32_t(height), 0, 0);
        m_renderer->setInput(&m_input);
    }
    ~Tour()
    {
        m_renderer.reset();
        if (EngineContext::instance())
            defaultLoaderSteps().destroy();
    }
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    GameData& g() { return GameData::instance(); }
    EngineContext& ctx() { return *EngineContext::instance(); }
    support::ScriptedInput& input() { return m_input; }

    // Game frames without drawing them: the world and the screens move on
    // as in play; only the pictures are drawn.
    void run(int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i)
            m_renderer->update();
    }
    // The start-up's first frames are drawn: the render device starts on
    // them. Later ones need not be.
    bool start()
    {
        for (int32_t i = 0; i < 300; ++i)
        {
            m_renderer->update();
            if (i < kStartupFramesDrawn)
                m_renderer->render();
            if (m_renderer->startupFailed())
                return false;
            const GameData& game = GameData::instance();
            if (game.game_state == kRaceState && settled())
                return true;
        }
        return false;
    }
    // Frames until the condition holds; false after maxFrames.
    bool runUntil(const std::function<bool()>& done, int32_t maxFrames)
    {
        for (int32_t i = 0; i < maxFrames; ++i)
        {
            if (done())
                return true;
            m_renderer->update();
        }
        return done();
    }
    bool settled() const
    {
        const GameData& game = GameData::instance();
        return !game.fade_in && !game.fade_out;
    }
    bool reachState(int32_t state, int32_t maxFrames = 200)
    {
        return runUntil([&] { return g().game_state == state && settled(); }, maxFrames);
    }
    // A tap at a point of the touch view (points, y down): the finger lands
    // on one frame and lifts on the next.
    void tap(int32_t x, int32_t y)
    {
        m_input.touches = 1;
        m_input.x = x;
        m_input.y = y;
        run(1);
        m_input.touches = 0;
        run(1);
    }
    // A tap at a point of the overlay (pixels, y up).
    void tapOverlay(float x, float y)
    {
        const GameData& game = GameData::instance();
        const float pointsPerPixel = float(game.touch_max_x) / float(m_width);
        tap(int32_t(x * pointsPerPixel), int32_t((float(m_height) - y) * pointsPerPixel));
    }
    // A gamepad button held for one frame.
    void press(int32_t button)
    {
        m_input.buttons[button] = true;
        run(1);
        m_input.buttons[button] = false;
        run(1);
    }
    void togglePause()
    {
        m_input.pause ^= 1;
        run(2);
    }

    // Draws the frame, writes it as <name>.png and checks that it shows
    // something.
    void picture(const std::string& name)
    {
        SCOPED_TRACE(name);
        m_renderer->render();
        glFinish();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const size_t row = size_t(m_width) * 4;
        std::vector<uint8_t> rgba(row * size_t(m_height));
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint8_t> topDown(rgba.size());
        for (int32_t y = 0; y < m_height; ++y)
            std::copy_n(&rgba[size_t(m_height - 1 - y) * row], row, &topDown[size_t(y) * row]);
        for (size_t i = 3; i < topDown.size(); i += 4)
            topDown[i] = 255;
        const std::string path = (m_folder / (name + ".png")).string();
        fs::remove(path);
        ASSERT_NE(stbi_write_png(path.c_str(), m_width, m_height, 4, topDown.data(), int(row)), 0) << path;
        EXPECT_TRUE(fs::exists(path));
        EXPECT_GT(shareNotFlat(topDown), 0.02) << "one flat colour";
    }

  private:
    int32_t m_width;
    int32_t m_height;
    fs::path m_folder;
    support::ScriptedInput m_input;
    std::unique_ptr<OpenGLRenderer> m_renderer;
};

// A built-in Easy level by its number, as a tap on its card starts it.
void startEasyLevel(Tour& t, int32_t number)
{
    GameData& g = t.g();
    g.menu_levels_tab = 0;
    g.actual_luid = number;
    g.menu_levels_slot = number - 1;
    g.online_level = 0;
    g.online_unofficial_level = 0;
    g.actual_level_name = getLocalLevelName(0, number - 1);
    g.loadlevel_a_file_path = getFullLevelPath(t.ctx(), 0, number);
    g.loadlevel_a_init_pos = true;
    g.loadlevel_a_add_dynamic_elements = true;
    g.fadeIn(kFadeLoadLevel);
}

// Away from the start line under throttle, where the race looks like play.
void rideOff(Tour& t, int32_t frames)
{
    t.input().buttons[kPadA] = true;
    t.run(frames);
    t.input().buttons[kPadA] = false;
}

// Leaves a race for the level select, as the pause screen's level list does.
bool leaveRace(Tour& t)
{
    t.g().fadeIn(1);
    return t.reachState(4);
}

void tourAt(int32_t width, int32_t height, const fs::path& folder)
{
    support::TempDataRoots roots;
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    gametest::freshGameData();
    {
        support::GlContext gl(width, height);
        Tour t(width, height, folder);
        GameData& g = t.g();

        // A fresh data folder starts straight into the first level.
        ASSERT_TRUE(t.start()) << "game state " << g.game_state;
        rideOff(t, 40);
        t.picture("race-greenhills");

        t.togglePause();
        ASSERT_EQ(g.game_state, kPausedState);
        t.picture("pause");
        t.togglePause();
        ASSERT_EQ(g.game_state, kRaceState);

        // Throttle to the finish line, then the screen once its stars have
        // turned.
        t.input().buttons[kPadA] = true;
        ASSERT_TRUE(t.runUntil([&] { return g.isFinished; }, 900));
        t.input().buttons[kPadA] = false;
        t.run(60);
        t.picture("level-complete");

        ASSERT_TRUE(leaveRace(t));
        t.run(20); // the tabs slide up
        t.picture("level-select");

        for (size_t i = 1; i < std::size(kThemeLevels); ++i)
        {
            startEasyLevel(t, kThemeLevels[i].number);
            ASSERT_TRUE(t.reachState(kRaceState)) << kThemeLevels[i].name;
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

        leaveLevelListsToMainMenu(g, t.ctx());
        t.run(30);
        t.picture("title");

        // The middle of the menu opens the rider chooser.
        t.tapOverlay(float(width) / 2, float(height) / 2);
        t.run(40);
        t.picture("chooser");
        t.tapOverlay(float(width) / 2, float(height) / 2);
        t.run(40);

        g.settings_menu_on = true;
        t.run(2);
        t.picture("settings");
        g.settings_menu_on = false;

        // SELECT closes the chooser; the camera goes back to the menu.
        const TitleLayout title = titleLayout(g, t.ctx());
        t.tapOverlay(title.select.x + title.select.w / 2, title.select.y - title.select.h / 2);
        t.run(40);
        ASSERT_FALSE(g.character_menu_on);

        // Signed in to the leaderboard service, with a world row.
        g.gc_available = true;
        g.topTenGlobalCount = 1;
        g.topTenGlobalRank[0] = 1;
        g.topTenGlobal[0] = "Rider";
        t.run(2);
        t.picture("title-leaderboards");
        g.gc_available = false;
        g.topTenGlobalCount = 0;

        // The featured card after a failed request.
        g.moregames_menu_on = true;
        g.featured_name = "DOWNLOAD FAILED.";
        t.run(2);
        t.picture("featured");
        g.moregames_menu_on = false;

        // The menu's user-levels tab: the menu scene gives way to the cards.
        openUserLevelsScreen(g, t.ctx());
        unloadMainMenuScene(t.ctx(), t.ctx().lowRes != 0);
        loadLevelCards(t.ctx(), t.ctx().lowRes != 0);
        ASSERT_TRUE(t.reachState(kUserLevelsState));
        t.run(20);
        t.picture("user-levels");
        g.le_reshare_code = "AB3D";
        g.le_reshare_menu_on = true;
        t.run(2);
        t.picture("share");
        g.le_reshare_menu_on = false;

        // A long message wraps inside the alert box; the pad's A answers it.
        g.showAlertDialogue(
            "Level Load Failed",
            "The level could not be read from the folder "
            "/home/player/.local/share/zandrel/Documents/a-rather-long-folder-name-for-levels "
            "because it is not a level file.");
        t.run(2);
        t.picture("alert");
        ASSERT_TRUE(g.ui_alert_on);
        t.press(kPadA);
        ASSERT_FALSE(g.ui_alert_on);

        g.le_can_edit = true;
        g.editlevel_slot_id = 0;
        g.fadeIn(kFadeEditSlot);
        ASSERT_TRUE(t.reachState(kEditorState));
        t.run(10);
        t.picture("editor");

        // The palette scrolled to the checkpoints, whose badges count down.
        int32_t checkpointEntry = 0;
        while (checkpointEntry < getVisibleObjectsCount(g) &&
               getVisibleLeObject(g, checkpointEntry).uid != 11)
            ++checkpointEntry;
        ASSERT_LT(checkpointEntry, getVisibleObjectsCount(g));
        g.le_dash_off = -90.0f * float(height) / 768.0f * float(std::max(checkpointEntry - 3, 0));
        t.run(2);
        t.picture("editor-palette");
        g.le_dash_off = 0.0f;

        const editor::Rect menu =
            editor::pressRects(t.ctx(), float(width), float(height), float(height) / 768.0f).editorMenu;
        t.tapOverlay(menu.x + menu.w / 2, menu.y - menu.h / 2);
        ASSERT_EQ(g.game_state, kEditorMenuState);
        t.run(10);
        t.picture("editor-menu");
    }
    gametest::freshGameData();
}

TEST(ScreenPictures, EveryScreenIsWrittenAtSixteenByNineAndFourByThree)
{
    const fs::path screens = ZANDREL_SCREENS_DIR;
    tourAt(1280, 720, screens);
    tourAt(1024, 768, screens / "4x3");
}

} // namespace
