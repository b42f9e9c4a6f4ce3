/*
 * Drives the application through leaving, minimising, returning and closing, and checks what
 * becomes of the game state, the display link, the saved data and the physics bodies. The tests
 * share a fixture that fills the game data, lends it a signed store and builds controllers whose
 * shell hooks count their calls. A typical test sets game_state, calls the controller, then reads
 * the game data, the hook counters, the preferences file and the store's "saved" key. Hooks, level
 * asset steps and the video recorder are global, so whatever a test installs there has to be taken
 * out again before the objects it refers to are gone.
 */
#include "platform/AppController.h"

#include <SDL.h>

#include <filesystem>
#include <memory>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "platform/DisplayLink.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "support/GameStateTest.h"
#include "sys/SignedStore.h"
#include "sys/VideoRecorder.h"
#include "world/LevelLoadingAssets.h"

namespace
{

class AppControllerTest : public support::GameStateTest
{
  protected:
    void SetUp() override
    {
        GameData& g = game();
        g.setStartValues();
        store = std::make_unique<sys::SignedStore>(roots.config() + "store.kv");
        store->setSecret("lifecycle test secret");
        g.prefs = store.get();
        // save_app_state() writes nothing while this is false, so the tests that expect a save
        // depend on it.
        g.gameStarted = true;
    }
    void TearDown() override
    {
        // The hooks installed by controller() capture this fixture, so they must not outlive it.
        shellHooks() = ShellHooks{};
        GameData& g = game();
        g.clearElements();
        // Only the test ride allocates a world here; for the other tests the pointer is null and
        // delete does nothing.
        delete g.myWorld;
        g.myWorld = nullptr;
        // The game data only borrows the store, which is destroyed with the fixture, so the
        // pointer is dropped while the store still exists.
        g.prefs = nullptr;
    }

    // Installs the counting hooks and returns a controller on the shared game data and link. The
    // counters are not reset here, so a test that builds several controllers has to zero them
    // itself.
    AppController controller()
    {
        shellHooks() = {[this] { ++glFinishes; }, [this](GameData&) { ++levelNameFields; }};
        return AppController(game(), link);
    }
    bool prefsWritten() const { return std::filesystem::exists(roots.documents() + kUserPrefsFileName); }
    // Zero stands for no snapshot. Tests that expect one written first make sure the key does not
    // already hold another value.
    int32_t savedMarker() const { return store->getInteger("saved"); }

    DisplayLink link;
    std::unique_ptr<sys::SignedStore> store;
    int glFinishes = 0;
    int levelNameFields = 0;
};

TEST_F(AppControllerTest, LeavingStoresARacePausedAndTheEditorAsItsMenu)
{
    struct Case
    {
        GameState state;
        GameState expected;
        bool snapshot; // a suspended state the next start restores
    };
    // Only Race and LevelEditor change state on leaving; the other four stay as they are. The two
    // menus at the end still get their preferences written, but leave the "saved" key at 0.
    const Case cases[] = {{GameState::Race, GameState::Paused, true},
                          {GameState::Paused, GameState::Paused, true},
                          {GameState::LevelEditor, GameState::EditorMenu, true},
                          {GameState::EditorMenu, GameState::EditorMenu, true},
                          {GameState::MainMenu, GameState::MainMenu, false},
                          {GameState::UserLevels, GameState::UserLevels, false}};
    for (const Case& c : cases)
    {
        GameData& g = game();
        g.game_state = c.state;
        // The camera flag and the selection start away from the values expected after a race, so
        // the checks at the end of the loop prove a reset: the selection goes from 4 to -1.
        g.camera_mode = true;
        g.le_selected_element = 4;
        g.shutting_down = false;
        // The file and the key would survive from the previous case and make this one pass without
        // a write. Removing a file that is not there is no error.
        std::filesystem::remove(roots.documents() + kUserPrefsFileName);
        store->setInteger("saved", 0);
        // The link has to be running first, or finding it stopped afterwards would prove nothing.
        link.startAnimation();
        levelNameFields = glFinishes = 0;

        AppController app = controller();
        app.applicationWillResignActive();
        EXPECT_EQ(g.game_state, c.expected) << c.state;
        EXPECT_TRUE(g.shutting_down);
        EXPECT_FALSE(link.isAnimating());
        EXPECT_EQ(glFinishes, 1);
        EXPECT_TRUE(prefsWritten()) << c.state;
        EXPECT_EQ(savedMarker() != 0, c.snapshot) << c.state;
        // The name field is asked for when leaving moves the editor to its menu, not when the menu
        // was already open.
        EXPECT_EQ(levelNameFields, c.state == GameState::LevelEditor ? 1 : 0) << c.state;
        if (c.state == GameState::Race)
        {
            EXPECT_FALSE(g.camera_mode);
            EXPECT_EQ(g.le_selected_element, -1);
        }
    }
}

// Until the start-up has read the last game's snapshot, an end (in a state
// that would spend it) leaves it for the next start.
TEST_F(AppControllerTest, BeforeTheGameHasStartedNothingIsWritten)
{
    GameData& g = game();
    store->setInteger("saved", 1);
    // Synchronising leaves the store with no pending change, so changed() at the end would reveal
    // even a rewrite of the marker.
    ASSERT_TRUE(store->synchronize());
    g.gameStarted = false;
    g.game_state = GameState::Startup;
    AppController app = controller();
    app.save_app_state();
    EXPECT_FALSE(prefsWritten());
    EXPECT_EQ(savedMarker(), 1);
    EXPECT_FALSE(store->changed());
}

// A race with le_can_edit and le_testing_level set is a test ride: it ends in EditorMenu, where an
// ordinary race ends in Paused.
TEST_F(AppControllerTest, ATestRideEndsInTheEditorMenuWithItsBodiesGone)
{
    GameData& g = game();
    EngineContext& ctx = createEngine();
    g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Both bodies belong to g.myWorld, so destroying them takes its count from 2 to 0; clearing
    // the pointers alone would leave it at 2.
    g.mainBody = g.myWorld->CreateBody(&def);
    g.frontWheelBody = g.myWorld->CreateBody(&def);
    g.game_state = GameState::Race;
    g.le_can_edit = true;
    g.le_testing_level = true;
    g.game_frame_count = 300;
    g.nitro_fuel_amount = 2.0f;
    g.le_sharing_menu_on = true;
    g.replay_position_frames_count = 12;
    ctx.buildShadowCasters = 0;

    AppController app = controller();
    app.save_app_state();
    EXPECT_EQ(g.game_state, GameState::EditorMenu);
    EXPECT_FALSE(g.le_testing_level);
    EXPECT_EQ(g.game_frame_count, 0);
    EXPECT_EQ(g.nitro_fuel_amount, 0.0f);
    EXPECT_FALSE(g.le_sharing_menu_on);
    EXPECT_EQ(g.replay_position_frames_count, 0);
    EXPECT_EQ(g.mainBody, nullptr);
    EXPECT_EQ(g.frontWheelBody, nullptr);
    EXPECT_EQ(g.myWorld->GetBodyCount(), 0);
    EXPECT_EQ(levelNameFields, 1);
    EXPECT_NE(savedMarker(), 0);
}

TEST_F(AppControllerTest, WindowEventsRunEachHandlerOnceAndCloseSavesAndForgetsTheRig)
{
    GameData& g = game();
    EngineContext& ctx = createEngine();
    g.game_state = GameState::MainMenu;
    AppController app = controller();
    app.launched();
    EXPECT_TRUE(link.isAnimating());
    EXPECT_FALSE(g.shutting_down);

    app.handleWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // The repeated loss must do nothing, which is why glFinishes is still 1 below.
    app.handleWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(glFinishes, 1);
    EXPECT_FALSE(link.isAnimating());
    EXPECT_TRUE(g.shutting_down);

    app.handleWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(app.isInBackground());
    EXPECT_EQ(glFinishes, 1); // already inactive
    // Restoring brings the link back but does not make the application active; that waits for the
    // focus event.
    app.handleWindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(g.shutting_down);
    EXPECT_TRUE(link.isAnimating());
    EXPECT_FALSE(app.isActive());

    ctx.buildShadowCasters = 0;
    app.handleWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(app.isActive());
    EXPECT_EQ(ctx.buildShadowCasters, 1);
    // isAnimating() would be true with or without a second start, so the number of starts is
    // compared instead.
    const uint64_t starts = link.starts();
    app.handleWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(link.starts(), starts);

    // Minimising a focused window resigns first.
    app.handleWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(glFinishes, 2);
    // Focus arrives here without a RESTORED event, and must still bring the link back from the
    // background.
    app.handleWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(link.isAnimating());

    // This world is local and is not g.myWorld, so ending the game can only drop the body
    // pointers, and both bodies remain in it.
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef def;
    g.mainBody = world.CreateBody(&def);
    g.edgeBody = world.CreateBody(&def);
    g.game_state = GameState::Race;
    std::filesystem::remove(roots.documents() + kUserPrefsFileName);
    app.terminate();
    EXPECT_TRUE(g.shutting_down);
    EXPECT_EQ(g.game_state, GameState::Paused);
    EXPECT_TRUE(prefsWritten());
    EXPECT_EQ(g.mainBody, nullptr);
    EXPECT_EQ(g.edgeBody, nullptr);
    EXPECT_EQ(world.GetBodyCount(), 2); // forgotten, not destroyed

    // A second terminate() must not save again, and focus arriving after the end must not restart
    // the link.
    std::filesystem::remove(roots.documents() + kUserPrefsFileName);
    app.terminate();
    app.handleWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(prefsWritten());
    EXPECT_FALSE(link.isAnimating());
}

// The game ending because its display has gone keeps the editor as the
// window closing does, but puts no field on the window and loads nothing to
// draw: the window system is not there to answer.
TEST_F(AppControllerTest, EndingWithoutADisplayKeepsTheEditorWithoutTouchingTheWindow)
{
    GameData& g = game();
    EngineContext& ctx = createEngine();
    // The steps are global and the replacement below captures a local counter, so the saved copy
    // is put back before the test returns.
    const LevelAssetSteps saved = levelAssetSteps();
    int editorAssetLoads = 0;
    levelAssetSteps().loadLevelEditorAssets = [&](EngineContext&) { ++editorAssetLoads; };
    struct Case
    {
        GameState state;
        bool testRide;
        bool displayGone;
    };
    for (const Case c :
         {Case{GameState::LevelEditor, false, false}, Case{GameState::LevelEditor, false, true},
          Case{GameState::Race, true, false}, Case{GameState::Race, true, true}})
    {
        SCOPED_TRACE(std::string(c.testRide ? "a test ride" : "the editor") +
                     (c.displayGone ? ", the display gone" : ", the window closed"));
        g.game_state = c.state;
        g.le_can_edit = c.testRide;
        g.le_testing_level = c.testRide;
        store->setInteger("saved", 0);
        levelNameFields = editorAssetLoads = 0;
        AppController app = controller();
        app.terminate(c.displayGone);
        EXPECT_EQ(g.game_state, GameState::EditorMenu);
        EXPECT_NE(savedMarker(), 0);
        EXPECT_EQ(levelNameFields, c.displayGone ? 0 : 1);
        // Only a test ride that ends with its window still there loads the editor's assets;
        // starting from the editor itself loads none.
        EXPECT_EQ(editorAssetLoads, c.testRide && !c.displayGone ? 1 : 0);
    }
    // The loader's step is back for a game that goes on.
    levelAssetSteps().loadLevelEditorAssets(ctx);
    // The last case left the counter at 0, so one direct call gives 1. It would stay 0 if ending
    // without a display had left another step in place.
    EXPECT_EQ(editorAssetLoads, 1);
    levelAssetSteps() = saved;
}

TEST_F(AppControllerTest, BecomingActiveResumesTheMusicOfTheState)
{
    GameData& g = game();
    EngineContext& ctx = createEngine();
    ctx.menuMusic = 7;
    // Theme tracks are numbered from 11, so theme 2 has track 13, distinct from the menu's 7 and
    // from 0, which means no music to resume.
    for (int32_t t = 0; t < EngineContext::kThemeCount; ++t)
        ctx.themeMusic[t] = uint32_t(11 + t);
    g.level_theme = 2;
    struct Case
    {
        GameState state;
        uint32_t track;
        bool rewind;
    };
    const Case cases[] = {{GameState::Startup, 0, false},     {GameState::StartupMenu, 0, false},
                          {GameState::MainMenu, 7, false},    {GameState::LevelSelect, 7, false},
                          {GameState::Race, 13, true},        {GameState::Paused, 13, true},
                          {GameState::LevelEditor, 13, true}, {GameState::EditorMenu, 13, true},
                          {GameState::UserLevels, 0, false}};
    for (const Case& c : cases)
    {
        g.game_state = c.state;
        const MusicResume m = musicToResume(g, ctx);
        EXPECT_EQ(m.track, c.track) << c.state;
        if (m.track)
        {
            EXPECT_TRUE(m.restart);
            EXPECT_EQ(m.rewind, c.rewind) << c.state;
        }
    }
    g.game_state = GameState::Race;
    g.level_theme = 6;
    // The loop above gave each theme slot a track of at least 11, so 0 shows that theme 6 took its
    // track from none of them.
    EXPECT_EQ(musicToResume(g, ctx).track, 0u);
}

class RecordingVideo : public sys::VideoRecorder
{
  public:
    bool isRecordingSupported() const override { return true; }
    bool isRecording() const override { return true; }
    // Recording is reported even after a pause, so a second pause request would still be counted.
    bool isPaused() const override { return pauses > 0; }
    void pauseRecording() override { ++pauses; }
    int pauses = 0;
};

TEST_F(AppControllerTest, SuspendingPausesARecordingOnlyWhereVideoIsOffered)
{
    RecordingVideo video;
    sys::setVideoRecorder(&video);
    GameData& g = game();
    AppController app = controller();
    g.video_sharing_enabled = false;
    app.save_app_state();
    EXPECT_EQ(video.pauses, 0);
    g.video_sharing_enabled = true;
    app.save_app_state();
    EXPECT_EQ(video.pauses, 1);
    // The recorder is a local object, so the global pointer is cleared before it goes. With none
    // set, videoRecorder() still returns an object, one that reports no support.
    sys::setVideoRecorder(nullptr);
    EXPECT_FALSE(sys::videoRecorder().isRecordingSupported());
}

} // namespace
