// The start-up headless on Mesa with the real bundle and fresh data roots:
// what the first two ticks leave, the resize rules, a loader that fails, the
// black frames before start-up, the stencil clear and a reproducible run.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/FrameDriver.h"
#include "game/FreshGameData.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/TempDataRoots.h"
#include "sys/Alert.h"
#include "world/PropCatalogue.h"
#include "xt/base/Log.h"
#include "xt/gles2/RenderDevice.h"

namespace
{

using gametest::freshGameData;

// Each test gets a fresh GameData and new data roots. The renderer belongs to the fixture: a test
// creates it, usually through start(), and TearDown deletes whatever is still there, so a test
// that deletes it early must also null the pointer.
class Startup : public support::GlTest
{
  protected:
    void SetUp() override
    {
        support::GlTest::SetUp();
        freshGameData();
        roots = new support::TempDataRoots();
        setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    }
    void TearDown() override
    {
        // Taken down in reverse: the renderer holds a reference to GameData, so it goes before
        // GameData is reset. The engine goes in between.
        delete renderer;
        renderer = nullptr;
        // A test whose loader fails, or which destroys the engine itself, has no context left
        // here, so the loader's destroy step must be skipped.
        if (EngineContext::instance())
            defaultLoaderSteps().destroy();
        freshGameData();
        delete roots;
        support::GlTest::TearDown();
    }
    static GameData& g() { return GameData::instance(); }

    // The shell's tick: update, then render.
    bool tick()
    {
        // The result is update()'s alone. render() runs even when update() returned false, as in
        // the first tick, where it brings up the device.
        const bool r = renderer->update();
        renderer->render();
        return r;
    }
    void start(uint32_t w = 64, uint32_t h = 48)
    {
        // The seed is fixed because start-up and later frames draw random numbers. The seed and
        // size are both set before the first tick.
        renderer = new OpenGLRenderer(g(), 0);
        renderer->setRandomSeed(1234);
        renderer->resizeWithWidth(w, h, 0, 0);
    }
    // A stored preferences file, so the start is not the very first one.
    void storePrefs(float musicVolume)
    {
        // The first reset keeps leftovers of an earlier run out of the file. The reset after
        // saving makes the next start take its values from the file and not from memory.
        freshGameData();
        g().setStartValues();
        g().first_time_run = false;
        // This is the saved setting. The level the music plays at is a separate field,
        // musicVolume.
        g().music_volume = musicVolume;
        saveUserPrefs(g());
        freshGameData();
    }

    support::TempDataRoots* roots = nullptr;
    OpenGLRenderer* renderer = nullptr;
};

// Start-up is spread over calls: the first update() makes the world and the engine, the next
// render() makes the device, and a second tick completes it. This test pins the state after each
// of the first two.
TEST_F(Startup, FirstTickCreatesTheEngineButRunsNoFrame)
{
    start();
    renderer->render(); // before any tick: black, and no device without the engine
    EXPECT_FALSE(renderer->deviceInitialised());

    EXPECT_FALSE(renderer->update());
    EXPECT_EQ(g().game_state, GameState::StartupMenu);
    ASSERT_NE(g().myWorld, nullptr);
    // Physics x is the vertical axis in this game, so gravity lies on x and y stays zero.
    EXPECT_FLOAT_EQ(g().myWorld->GetGravity().x, -9.81f);
    EXPECT_FLOAT_EQ(g().myWorld->GetGravity().y, 0.0f);
    EXPECT_EQ(g().ianimator->getFrame(), 0);
    ASSERT_NE(EngineContext::instance(), nullptr);
    EXPECT_NE(EngineContext::instance()->resources, nullptr);
    EXPECT_FALSE(renderer->deviceInitialised());

    std::string log;
    // The sink is a plain function pointer, so the lambda can't capture anything. The string
    // travels as the user pointer instead.
    xt::setLogSink([](const char* text, void* lines) { *static_cast<std::string*>(lines) += text; }, &log);
    renderer->render();
    // The sink must be removed before the local string goes out of scope, or later logging would
    // write to a dead object.
    xt::setLogSink(nullptr, nullptr);
    EXPECT_TRUE(renderer->deviceInitialised());
    EXPECT_FALSE(renderer->startupComplete());
    EXPECT_NE(log.find("[INFO] RenderContext::init returned "), std::string::npos) << log;
}

TEST_F(Startup, SecondTickRegistersTheCatalogueAndReachesTheMenu)
{
    storePrefs(0.5f);
    start();
    ::testing::internal::CaptureStdout();
    // One whole tick, then a bare update(), because the second update's own result is what is
    // checked: true, now that a game frame ran.
    tick();
    EXPECT_TRUE(renderer->update());
    const std::string out = ::testing::internal::GetCapturedStdout();
    for (const char* missing : {"ERROR", "WARNING", "not found", "Could not"})
        EXPECT_EQ(out.find(missing), std::string::npos) << missing << "\n" << out;

    EXPECT_TRUE(renderer->startupComplete());
    EXPECT_TRUE(g().gameStarted);
    EXPECT_EQ(g().game_state, GameState::MainMenu);
    EXPECT_EQ(g().ianimator->getFrame(), 1); // the first game frame ran
    // An assert and not an expect, since the loop below walks the table by this count.
    ASSERT_EQ(g().le_objects_count, 49);
    std::vector<int32_t> palette;
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < g().le_objects_count; ++i)
        if (g().le_objects[i].visible)
            palette.push_back(g().le_objects[i].uid);
    for (const PropCatalogueRow& row : propCatalogueRows())
        if (row.visible)
            expected.push_back(row.type);
    EXPECT_EQ(palette.size(), 28u);
    // Comparing whole lists checks the order as well as the content: the visible entries must
    // follow the catalogue's rows, with each uid equal to its row's type. Of the 49 entries, 28
    // are visible.
    EXPECT_EQ(palette, expected);
    EXPECT_NE(g().le_start, nullptr);
    EXPECT_NE(g().le_finish, nullptr);
}

// No preferences are stored here, unlike in the menu test, so start-up takes the first-run path
// and clears first_time_run itself.
TEST_F(Startup, VeryFirstRunStartsLoadingTheFirstLevel)
{
    start();
    tick();
    tick();
    EXPECT_TRUE(g().fade_in || g().fade_out);
    EXPECT_FALSE(g().first_time_run);
    // The fade's work loads the first built-in level into a race.
    for (int i = 0; i < 12; ++i)
        tick();
    // Twelve more ticks are enough for both halves of the fade, with the level loaded in between.
    EXPECT_FALSE(g().fade_in || g().fade_out);
    EXPECT_EQ(g().game_state, GameState::Race);
    EXPECT_EQ(g().actual_luid, 1);
    EXPECT_GT(g().propCount, 0);
}

TEST_F(Startup, TitleMusicNeverStartsLouderThanTheSetting)
{
    // The start level is the smaller of the setting and 0.5: a stored 0.3 stays 0.3, while 0.8 is
    // held at 0.5.
    const struct
    {
        float stored, expected;
    } cases[] = {{0.3f, 0.3f}, {0.8f, 0.5f}};
    for (const auto& c : cases)
    {
        storePrefs(c.stored);
        start();
        tick();
        tick();
        EXPECT_FLOAT_EQ(g().musicVolume, c.expected) << c.stored;
        // start() overwrites the renderer pointer in the next round, so this round's renderer and
        // engine have to go first. GameData is renewed by storePrefs().
        delete renderer;
        renderer = nullptr;
        defaultLoaderSteps().destroy();
    }
}

TEST_F(Startup, HighDensityResizeKeepsLandscapeTouchExtents)
{
    // start() isn't used because it would resize before iRetina is set, and resizing is what
    // derives the touch extents. With the flag on they are half the screen: 2048 / 2 = 1024 and
    // 1536 / 2 = 768.
    renderer = new OpenGLRenderer(g(), 0);
    g().iRetina = true;
    renderer->resizeWithWidth(2048, 1536, 0, 0);
    EXPECT_EQ(g().screen_max_x, 2048);
    EXPECT_EQ(g().screen_max_y, 1536);
    EXPECT_EQ(g().touch_max_x, 1024);
    EXPECT_EQ(g().touch_max_y, 768);
    EXPECT_NEAR(g().polaroid_width, 582.9f, 0.05f);
}

TEST_F(Startup, FailedLoaderPrintsOnceAndRunsNoLaterFrame)
{
    start();
    // The replacement has to be in place before the first tick, since that is when the engine gets
    // created.
    renderer->loaderSteps().init = [](EngineContext&, bool) { return false; };
    // Through the game's log, so that the log file has it too.
    std::string out;
    xt::setLogSink([](const char* text, void* lines) { *static_cast<std::string*>(lines) += text; }, &out);
    // Five ticks, so that a start-up which tried again each time would print its message more than
    // once.
    for (int i = 0; i < 5; ++i)
        tick();
    xt::setLogSink(nullptr, nullptr);
    size_t count = 0;
    // The search goes on one character past each hit, so it counts every occurrence and ends when
    // find() returns npos.
    for (size_t at = out.find("Could not init game.\n"); at != std::string::npos;
         at = out.find("Could not init game.\n", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << out;
    EXPECT_TRUE(renderer->startupFailed());
    EXPECT_FALSE(renderer->startupComplete());
    EXPECT_EQ(EngineContext::instance(), nullptr);
    EXPECT_EQ(g().ianimator->getFrame(), 0);
    EXPECT_EQ(g().le_objects_count, 0);

    // Red is painted first, so a black pixel afterwards must come from render() and not from an
    // earlier frame. A failed start still has to cover the screen.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->render();
    const auto px = gl().readPixel(1, 1);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[3], 255);
}

TEST_F(Startup, FramesBeforeStartupAreBlack)
{
    start();
    // Only update() runs, so the engine exists but the device doesn't yet. The green painted next
    // must still be covered.
    renderer->update();
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->render();
    const auto px = gl().readPixel(2, 2);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);
}

const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Draws a full-screen white quad where the stencil equals ref.
void drawWhereStencilIs(int32_t ref)
{
    const char* vs = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    auto compile = [](GLenum kind, const char* src)
    {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint prog = glCreateProgram();
    glAttachShader(prog, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(prog, compile(GL_FRAGMENT_SHADER, fs));
    // The binding takes effect at link time, so it has to come before glLinkProgram.
    glBindAttribLocation(prog, 0, "p");
    glLinkProgram(prog);
    glUseProgram(prog);
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With no buffer bound, the pointer given to glVertexAttribPointer is read as client memory,
    // which is where the quad lives.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(0);
    // The game's frame may have left these states on. Any of them could drop or tint the quad, and
    // the pixel would then say nothing about the stencil.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xff);
    // Keeping the stencil in all three outcomes lets a test probe the same frame several times
    // with different values.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFunc(GL_EQUAL, ref, 0xff);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_STENCIL_TEST);
    glDeleteProgram(prog);
}

TEST_F(Startup, GameFramesClearTheStencilTo0x80)
{
    storePrefs(0.5f);
    start();
    tick();
    tick();
    ASSERT_TRUE(renderer->startupComplete());
    // Zero the stencil through the device, whose mirror knows the clear value.
    xt::RenderDevice::clear(0, nullptr, 0, 1, 0, 1.0f);
    // This probe proves the stencil really is zero, so the 0x80 found later must come from
    // render().
    drawWhereStencilIs(0);
    ASSERT_EQ(gl().readPixel(3, 3)[0], 255);
    // Clears colour but not stencil, to wipe the white of the first probe before the next
    // readings.
    xt::RenderDevice::clear(1, kBlack, 0, 0, 0, 1.0f);
    renderer->render();
    // The value that must not match is tried first. Once the matching probe has painted the pixel
    // white, a negative check would tell nothing.
    drawWhereStencilIs(0x7f);
    EXPECT_NE(gl().readPixel(3, 3)[0], 255);
    drawWhereStencilIs(0x80);
    EXPECT_EQ(gl().readPixel(3, 3)[0], 255);
}

TEST_F(Startup, AFinishedRaceIsNeverLeftPaused)
{
    storePrefs(0.5f);
    start();
    tick();
    tick();
    // Finished and paused together is the state under test: the next tick has to turn it back into
    // Race.
    g().isFinished = true;
    g().game_state = GameState::Paused;
    const int32_t gameClock = g().animator->getFrame();
    tick();
    EXPECT_EQ(g().game_state, GameState::Race);
    EXPECT_EQ(g().animator->getFrame(), gameClock); // the clock ran before the un-pause
}

TEST_F(Startup, UnreadableProgressStopsOnTheTitleScreenAndIsToldBeforeAnythingIsWritten)
{
    const std::string main = userPrefsPath();
    const std::string backup = userPrefsBackupPath();
    // Both files are spoilt, so the backup can't stand in for the main file.
    roots->writeFile(roots->documents(), kUserPrefsFileName, "ZORS but nothing after it");
    roots->writeFile(roots->documents(), kUserPrefsBackupFileName, "not a preferences file at all");
    sys::AlertCenter& alerts = sys::AlertCenter::instance();
    // The alert centre is shared by the whole process, so it is emptied before and after for the
    // count to be this test's own.
    alerts.clear();
    start();
    g().run_online = true; // a launch link, as the shell remembers one before the first tick
    g().run_online_id = 2000;
    tick();
    tick();
    // Many ticks without an answer, to show that the state holds: no fade, no second alert and no
    // opened link.
    for (int i = 0; i < 30; ++i)
        tick();

    // The title screen, not the first level, with the alert once.
    EXPECT_EQ(g().game_state, GameState::MainMenu);
    EXPECT_FALSE(g().fade_in || g().fade_out);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.current()->title, "Saved progress could not be read");
    EXPECT_TRUE(g().run_online) << "the link waits for the answer";
    EXPECT_EQ(support::TempDataRoots::readFile(main), "ZORS but nothing after it");
    EXPECT_EQ(support::TempDataRoots::readFile(backup), "not a preferences file at all");
    // While the alert is unanswered this save must leave the file as it is, or the player's
    // unreadable data would be lost before they were told.
    saveUserPrefs(g()); // as the lifecycle save when the window goes to the background
    EXPECT_EQ(support::TempDataRoots::readFile(main), "ZORS but nothing after it");

    // The answer sets things going on the next tick: the old contents are kept under the added
    // suffix and the link is followed.
    ASSERT_TRUE(alerts.answer(0));
    tick();
    EXPECT_FALSE(g().run_online) << "then the link opens";
    EXPECT_EQ(support::TempDataRoots::readFile(main + ".unreadable"), "ZORS but nothing after it");
    EXPECT_EQ(support::TempDataRoots::readFile(backup + ".unreadable"), "not a preferences file at all");
    GameData& stored = g();
    // The main path now holds a readable file. Loading it overwrites the live GameData, which is
    // why this comes last.
    EXPECT_EQ(loadUserPrefs(stored, main, false), kUserPrefsRead);
    EXPECT_FALSE(stored.first_time_run) << "the next start goes to the title screen too";
    alerts.clear();
}

// What a run leaves behind, for comparing two runs.
std::vector<float> fingerprint(GameData& g)
{
    std::vector<float> v = {float(g.game_state),
                            float(g.ianimator->getFrame()),
                            float(g.animator->getFrame()),
                            float(g.total_time_spent),
                            g.random_number,
                            float(g.loading_pic),
                            float(g.particle_count),
                            g.musicVolume,
                            float(g.fade_timer)};
    // Sway offsets and single particle values are included because two runs can agree in their
    // counts and still have drawn different random numbers.
    for (int32_t i = 0; i < ElementTables::kSwayOffsetCount; ++i)
        v.push_back(g.getSwayOffset(i));
    for (int32_t i = 0; i < g.particle_count; ++i)
    {
        const Vec3f p = g.getParticlePosition(i);
        v.insert(v.end(), {p.x, p.y, p.z, g.getParticleSize(i), g.getParticleAngle(i)});
    }
    return v;
}

TEST_F(Startup, TwoRunsWithOneSeedLeaveTheSameState)
{
    std::vector<float> runs[2];
    // Each run builds everything anew, from stored preferences to engine, so nothing but the seed
    // links the two.
    for (auto& run : runs)
    {
        storePrefs(0.5f);
        start();
        for (int frame = 0; frame < 300; ++frame)
        {
            if (frame == 100)
                g().fadeIn(0); // draws random numbers mid-run
            if (frame == 150)
                g().game_state =
                    GameState::EditorMenu; // the editor menu: ambient effects and the music swell run
            tick();
        }
        run = fingerprint(g());
        delete renderer;
        renderer = nullptr;
        defaultLoaderSteps().destroy();
        freshGameData();
    }
    // Compared exactly, without tolerance: one random draw more or fewer in a run is meant to show
    // up.
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
