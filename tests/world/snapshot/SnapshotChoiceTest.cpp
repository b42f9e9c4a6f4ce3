// Where the game begins, and the snapshots that must not come back: a launch
// link, the first run, a spent or stale snapshot, a tampered store file and
// counts beyond the tables.

#include "SnapshotFixture.h"

#include "state/SaveFailures.h"
#include "sys/Alert.h"
#include "xt/base/Log.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace snapshottest
{
namespace
{

// A paused race is saved and the program quits.
void savePausedRace(SnapshotTest& t, GameData& g)
{
    g.game_state = GameState::Paused;
    saveGameState(g);
    (void)t;
}

TEST_F(SnapshotTest, LaunchLinkWinsOverASnapshotAndSpendsIt)
{
    startRace();
    savePausedRace(*this, game());

    restart();
    game().run_online = true;
    game().run_online_id = 4242;
    game().run_online_code = "K7QZ";
    loadGameState(game(), EngineContext::instance(), services);
    EXPECT_EQ(openedOnline, std::vector<int32_t>{4242});
    EXPECT_TRUE(loadedPaths.empty());
    EXPECT_FALSE(game().run_online);
    EXPECT_EQ(game().online_unofficial_level, 1);
    EXPECT_EQ(game().online_ids, "K7QZ");
    EXPECT_EQ(game().menu_levels_tab, 4);
    EXPECT_EQ(game().game_state, GameState::MainMenu) << "the menu stands behind the opening level";

    restart();
    loadGameState(game(), EngineContext::instance(), services);
    EXPECT_TRUE(loadedPaths.empty());
    EXPECT_EQ(game().game_state, GameState::MainMenu);
}

TEST_F(SnapshotTest, FirstRunStartsTheFirstLevelAndLaterRunsTheMenu)
{
    game().first_time_run = true;
    loadGameState(game(), EngineContext::instance(), services);
    EXPECT_FALSE(game().first_time_run);
    EXPECT_EQ(prefsSaves, 1);
    EXPECT_EQ(game().actual_luid, 1);
    EXPECT_EQ(game().loadlevel_a_file_path, "Levels/0_1.dat");
    EXPECT_EQ(game().actual_level_name, "TITLE 0/0");
    EXPECT_TRUE(game().fade_in);
    EXPECT_EQ(game().fade_function, 2);

    restart();
    loadGameState(game(), EngineContext::instance(), services);
    EXPECT_EQ(game().game_state, GameState::MainMenu);
    EXPECT_EQ(mainMenuScenes, 1);
    EXPECT_FLOAT_EQ(game().level_difficulty_buttons_offset, 0.49f);
}

TEST_F(SnapshotTest, LeavingTheForegroundOutsideARaceSpendsAnOlderSnapshot)
{
    startRace();
    savePausedRace(*this, game());
    // Back in the foreground, the player leaves for the menu and the
    // application is sent away again.
    game().game_state = GameState::MainMenu;
    saveGameState(game());

    restart();
    loadGameState(game(), EngineContext::instance(), services);
    EXPECT_TRUE(loadedPaths.empty());
    EXPECT_EQ(game().game_state, GameState::MainMenu);
}

// Snapshots left by earlier versions of the game hold the states' numbers, so
// the numbers stay; one that names no resting state is not restored.
TEST_F(SnapshotTest, TheRestingStatesAreStoredByTheirNumbers)
{
    startRace();
    savePausedRace(*this, game());
    EXPECT_EQ(store->getInteger("game_state"), 6);
    game().game_state = GameState::EditorMenu;
    saveGameState(game());
    EXPECT_EQ(store->getInteger("game_state"), 10);

    for (const int32_t stored : {2, 5, 9, 13})
    {
        restart(); // a game of its own for each, so each race's rider is freed
        startRace();
        savePausedRace(*this, game());
        store->setInteger("game_state", stored);
        store->synchronize();
        restart();
        loadGameState(game(), EngineContext::instance(), services);
        EXPECT_TRUE(loadedPaths.empty()) << stored;
        EXPECT_EQ(game().game_state, GameState::MainMenu) << stored;
    }
}

// Flips one byte at the first place where the text occurs, plus offset.
void flipByteOf(const std::string& path, const std::string& text, size_t offset)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    bytes[at + offset] = char(bytes[at + offset] ^ 0x10);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(SnapshotTest, OneFlippedByteDropsTheWholeSnapshot)
{
    // A value, a signature and a key name, each of a key the restore reads:
    // "<key>" is followed by its kind, a four-byte length, the value and the
    // 32-byte signature.
    struct Flip
    {
        const char* key;
        size_t offset;
    };
    const Flip flips[] = {{"boat.pos_x", 10 + 1 + 4}, {"isCrashed", 9 + 1 + 4 + 4 + 7}, {"de2.uid", 1}};
    for (const Flip& flip : flips)
    {
        SCOPED_TRACE(flip.key);
        startRace();
        savePausedRace(*this, game());
        store->synchronize();
        flipByteOf(storePath, flip.key, flip.offset);

        restart();
        loadedPaths.clear();
        loadGameState(game(), EngineContext::instance(), services);
        EXPECT_TRUE(loadedPaths.empty());
        EXPECT_EQ(game().game_state, GameState::MainMenu);
        EXPECT_EQ(game().mainBody, nullptr);
        restart();
    }
}

TEST_F(SnapshotTest, BuiltinLevelOutsideTheTablesDropsTheSnapshot)
{
    struct Case
    {
        int32_t tab;
        int32_t slot;
    };
    for (const Case c : {Case{0, 2147483647}, Case{4, 0}, Case{-1, 0}, Case{3, 14}, Case{1, -1}})
    {
        SCOPED_TRACE(testing::Message() << c.tab << "/" << c.slot);
        startRace();
        savePausedRace(*this, game());
        store->setInteger("menu_levels_tab", c.tab);
        store->setInteger("menu_levels_slot", c.slot);
        store->synchronize();
        restart();
        loadedPaths.clear();
        loadGameState(game(), EngineContext::instance(), services);
        EXPECT_TRUE(loadedPaths.empty());
        EXPECT_EQ(game().game_state, GameState::MainMenu);
        restart();
    }
}

TEST_F(SnapshotTest, CountsBeyondTheTablesLoadInsideThem)
{
    GameData& g = game();
    startRace();
    savePausedRace(*this, g);
    // A store that claims far more than the tables hold, every value signed.
    store->setInteger("removed_elements_count", 100000);
    store->setInteger("removed_coins_count", 100000);
    for (int32_t i = 0; i < ElementTables::kRemovedElementCapacity + 10; ++i)
    {
        store->setInteger("removed_elements." + std::to_string(i), i % 3 + 1);
        store->setInteger("removed_coins." + std::to_string(i), i);
    }
    store->setInteger("chkpnt_count", 100000);
    for (int32_t i = 0; i < CheckpointTables::kCheckpointCapacity; ++i)
        store->setBool("chkpnt_" + std::to_string(i) + "_checked", true);
    store->setInteger("last_checked_checkpoint", 150);
    store->synchronize();

    restart();
    loadGameState(game(), EngineContext::instance(), services);
    GameData& r = game();
    ASSERT_EQ(r.game_state, GameState::Paused);
    EXPECT_EQ(r.removed_coins_count, ElementTables::kRemovedCoinCapacity);
    EXPECT_LE(r.removed_elements_count, ElementTables::kRemovedElementCapacity);
    EXPECT_TRUE(r.elements[0]->removed);
    EXPECT_EQ(r.checkpoint_count, kCheckpoints);
    EXPECT_TRUE(r.checkpoints[kCheckpoints - 1].checked);
    EXPECT_EQ(r.last_checked_checkpoint, -1); // the level has no such checkpoint
}

TEST_F(SnapshotTest, AStoreThatCannotBeWrittenIsNeverReportedSaved)
{
    namespace fs = std::filesystem;
    const std::string folder = fs::path(storePath).parent_path().string();
    // A folder where the write begins, or one standing in the store file's
    // place: the log names it.
    for (const std::string& blocked : {storePath + ".tmp", storePath})
    {
        SCOPED_TRACE(blocked);
        forgetFailedSaves();
        sys::AlertCenter::instance().clear();
        std::vector<std::string> log;
        xt::setLogSink([](const char* text, void* lines)
                       { static_cast<std::vector<std::string>*>(lines)->push_back(text); },
                       &log);
        store->setInteger("saved", 1); // a marker to clear, so the start-up writes the store
        fs::remove(blocked);
        fs::create_directories(blocked + "/held");
        loadGameState(game(), EngineContext::instance(), services);
        xt::setLogSink(nullptr, nullptr);
        fs::remove_all(blocked);

        auto logged = [&](const std::string& text)
        {
            return std::count_if(log.begin(), log.end(),
                                 [&](const std::string& l) { return l.find(text) != l.npos; });
        };
        EXPECT_EQ(logged("Prefs saved."), 0);
        EXPECT_EQ(logged("[ERROR] Progress cannot be saved in " + folder + ": " + blocked +
                         " is a folder in the way\n"),
                  1);
        ASSERT_EQ(sys::AlertCenter::instance().count(), 1);
        EXPECT_EQ(sys::AlertCenter::instance().current()->title, "Progress cannot be saved");
        sys::AlertCenter::instance().clear();
        forgetFailedSaves();
    }
}

// The store is written and said saved where it is written; the progress of a
// first start that cannot be saved (a read-only documents folder) is not
// followed by a word that something was saved.
TEST_F(SnapshotTest, PrefsAreSaidSavedOnlyWhereTheStoreIsWritten)
{
    std::vector<std::string> log;
    xt::setLogSink([](const char* text, void* lines)
                   { static_cast<std::vector<std::string>*>(lines)->push_back(text); },
                   &log);
    services.saveUserPrefs = [this]
    { reportFailedSave(game(), roots.documents() + "user_prefs.dat", EROFS); };
    game().first_time_run = true;
    loadGameState(game(), EngineContext::instance(), services);
    xt::setLogSink(nullptr, nullptr);
    sys::AlertCenter::instance().clear();
    forgetFailedSaves();

    const auto at = [&](const std::string& text)
    {
        return std::find_if(log.begin(), log.end(),
                            [&](const std::string& l) { return l.find(text) != l.npos; }) -
               log.begin();
    };
    const auto error = at("[ERROR] Progress cannot be saved");
    ASSERT_LT(error, log.size());
    EXPECT_LT(at("Prefs saved."), error) << "the store is written as the start-up clears its marker";
    EXPECT_TRUE(std::none_of(log.begin() + error, log.end(),
                             [](const std::string& l) { return l.find("Prefs saved.") != l.npos; }));
}

} // namespace
} // namespace snapshottest
