// Loading a level into a race: the world it builds, the rider's start, the
// ghost, the integrity check of built-in files, the theme rule, tutorials
// and the recovery from a failed load.

#include "LoadingFixture.h"

#include "state/ReplayFiles.h"
#include "support/BuiltBundle.h"
#include "world/BuiltinLevels.h"
#include "world/LevelChecksums.h"
#include "world/LevelLoading.h"
#include "world/LevelTable.h"

#include <cmath>
#include <filesystem>

namespace
{

using loading::append;
using loading::levelWithStart;
using loading::LoadingTest;
using sys::PlistValue;

constexpr int kRigBodies = 5; // frame, two wheels, rider collision and pickup bodies

// Three static boxes, a sheep (dynamic), a coin and a barrel.
PlistValue propLevel(double angle = 0.0)
{
    // The two markers from levelWithStart take indices 0 and 1, so the first box becomes element 2
    // and the finished level holds 8 elements.
    PlistValue level = levelWithStart(2.0, 1.0, angle);
    append(level, 40, 300, 0);
    append(level, 41, 600, 0);
    append(level, 42, 900, 0);
    append(level, 30, 1200, 50);
    append(level, 15, 1500, 150);
    append(level, 10, 1800, 50);
    return level;
}

TEST_F(LoadingTest, LevelBecomesARaceWithBodiesRigAndCountdown)
{
    ASSERT_EQ(race(propLevel()), 0);

    EXPECT_EQ(g->game_state, GameState::Race);
    // A loaded race does not run yet: it waits in the countdown, and the controls stay off until
    // that is over.
    EXPECT_TRUE(g->race_countdown);
    EXPECT_TRUE(g->race_starting);
    EXPECT_FALSE(g->controls_enabled);
    // Two markers and six props make 8, so the body count below comes to 1 + 8 + 5 = 14.
    EXPECT_EQ(g->propCount, 8);
    // The boundary, one body per placed prop and marker, and the rig.
    EXPECT_EQ(bodyCount(), 1 + g->propCount + kRigBodies);
    for (int32_t i = 0; i < g->propCount; ++i)
        EXPECT_NE(g->elements[i]->bBody, nullptr) << i;
    ASSERT_NE(g->edgeBody, nullptr);
    EXPECT_STREQ(physics::bodyName(g->edgeBody), "edge");

    // The start (2, 1) in the screen frame is (1, -2) in the physics frame.
    ASSERT_NE(g->mainBody, nullptr);
    // Physics x is screen y, and physics y is screen x negated. That is also why the fixture's
    // gravity points along negative x.
    EXPECT_FLOAT_EQ(g->mainBody->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(g->mainBody->GetPosition().y, -2.0f);
    EXPECT_FLOAT_EQ(player().pos_x, 1.0f);
    EXPECT_FLOAT_EQ(player().prev_pos_y, -2.0f);
    // The camera stays in the screen frame, so it holds the start (2, 1) unrotated while the
    // bodies hold (1, -2).
    EXPECT_DOUBLE_EQ(g->actual_cam_pos.x, 2.0);
    EXPECT_DOUBLE_EQ(g->actual_cam_pos.y, 1.0);

    // The snapshot a restart goes back to, the progress record and the scene.
    EXPECT_EQ(g->propCountSaved, g->propCount);
    EXPECT_TRUE(g->getLevelInfo(g->actual_luid).played);
    // The front entry is checked, not just its presence, so the scene has to be the first asset
    // step of the load. The two zeros are the theme and the rider.
    EXPECT_EQ(calls.front(), "scene 0 0");
    EXPECT_EQ(g->ghost_replay_time, kNoTime);
}

// With addDynamic false the sheep is still read as an element but gets no body, so code that walks
// the elements has to expect a null bBody.
TEST_F(LoadingTest, DynamicPropsWaitForTheirFlag)
{
    ASSERT_EQ(race(propLevel(), false), 0);
    const myElement* sheep = nullptr;
    for (int32_t i = 0; i < g->propCount; ++i)
        if (g->elements[i]->type == 30)
            sheep = g->elements[i];
    ASSERT_NE(sheep, nullptr);
    EXPECT_EQ(sheep->bBody, nullptr);
    // One body fewer than in a full load: 1 + 8 - 1 + 5 = 13.
    EXPECT_EQ(bodyCount(), 1 + g->propCount - 1 + kRigBodies);
}

TEST_F(LoadingTest, RiderStartsAtTheStartAngle)
{
    struct Case
    {
        double degrees;
        float frame; // the bike frame's angle, radians
    };
    // The angle is brought to its equivalent within half a turn of zero: 270 - 360 gives -90
    // degrees, and -200 + 360 gives 160.
    for (const Case c : {Case{0.0, 0.0f}, Case{90.0, float(M_PI / 2)}, Case{270.0, float(-M_PI / 2)},
                         Case{-200.0, float(160.0 / 180.0 * M_PI)}})
    {
        // Each case loads over the race of the case before it, so the rig has to be rebuilt in the
        // same world every time.
        ASSERT_EQ(race(levelWithStart(0.0, 1.0, c.degrees)), 0) << c.degrees;
        EXPECT_NEAR(physics::bodyAngle(g->mainBody), c.frame, 1e-5f) << c.degrees;
        // The player's angle is the negated frame angle.
        EXPECT_NEAR(player().angle, -c.frame, 1e-5f) << c.degrees;
    }
}

TEST_F(LoadingTest, ResumedRaceKeepsThePlayersPlace)
{
    // A resumed race reads the player before it builds the rig, so the player has to exist and
    // hold its place before loadLevel runs.
    g->player = new Player();
    player().pos_x = 4.0f;
    player().pos_y = -7.0f;
    player().angle = 0.5f;
    // The fourth argument is false here, where race() passes true. The rig then goes to the
    // player's stored place, which is already in the physics frame, and the level's own start (1,
    // -2) is ignored.
    ASSERT_EQ(loadLevel(*g, *engine, writeLevel(propLevel()), false, true), 0);
    EXPECT_FLOAT_EQ(g->mainBody->GetPosition().x, 4.0f);
    EXPECT_FLOAT_EQ(g->mainBody->GetPosition().y, -7.0f);
    EXPECT_NEAR(physics::bodyAngle(g->mainBody), 0.5f, 1e-6f);
    // The previous position is set to the current one as well, so the first frame sees no jump
    // from a stale place.
    EXPECT_FLOAT_EQ(player().prev_pos_x, 4.0f);
}

TEST_F(LoadingTest, GhostComesFromTheLevelsReplayFile)
{
    g->actual_luid = 12;
    g->replay_position_frames_count = 40;
    for (int32_t i = 0; i < 40; ++i)
        g->replay_position[i].frame_time = 2 * i;
    // The fraction checks the conversion to whole units: 45678.9 is truncated to 45678 and not
    // rounded to 45679.
    g->race_finished_time = 45678.9f;
    g->saveReplay(12);
    ASSERT_TRUE(std::filesystem::exists(roots.documents() + "level_replay_12.dat"));
    // Emptying the recording in memory means the 40 ghost frames expected below can only have come
    // from the file.
    g->replay_position_frames_count = 0;

    ASSERT_EQ(race(propLevel()), 0);
    EXPECT_EQ(g->replay_ghost_position_frames_count, 40);
    EXPECT_EQ(g->ghost_replay_time, 45678);
    // The file fills the ghost's buffer only; the new race's own recording starts empty.
    EXPECT_EQ(g->replay_position_frames_count, 0);
    EXPECT_FALSE(g->save_ghost_replay);

    // Another level has no file: no ghost, whatever was loaded before.
    g->actual_luid = 13;
    ASSERT_EQ(race(propLevel()), 0);
    EXPECT_EQ(g->replay_ghost_position_frames_count, 0);
    EXPECT_EQ(g->ghost_replay_time, kNoTime);
}

// Saving and loading with id -1 have to agree on one file; the 3 frames come back although the
// recording in memory was emptied in between.
TEST_F(LoadingTest, NegativeLevelIdReadsTheLatestReplay)
{
    g->actual_luid = -1;
    g->replay_position_frames_count = 3;
    g->saveReplay(-1);
    g->replay_position_frames_count = 0;
    ASSERT_EQ(race(propLevel()), 0);
    EXPECT_EQ(g->replay_ghost_position_frames_count, 3);
}

TEST_F(LoadingTest, ThemeRuleForCrowdedLevels)
{
    struct Case
    {
        int theme;
        int props;
        int played;
        float gravityX;
    };
    // Themes 0 and 3 are played as theme 2 at 1001 elements, while 998 elements leave theme 0
    // alone and theme 5 is kept even when crowded. The exact limit lies somewhere between the two
    // counts and is not pinned here.
    for (const Case c : {Case{0, 1001, 2, -9.81f}, Case{0, 998, 0, -9.81f}, Case{5, 1001, 5, -3.0f},
                         Case{3, 1001, 2, -9.81f}})
    {
        PlistValue level = levelWithStart(0.0, 1.0, 0.0, c.theme);
        // Counting starts at 2 because the level already has its two markers, so the total comes
        // to exactly c.props.
        for (int i = 2; i < c.props; ++i)
            append(level, 15, 100.0 * i, 200);
        ASSERT_EQ(race(level, false), 0);
        EXPECT_EQ(g->propCount, c.props);
        EXPECT_EQ(g->level_theme, c.played) << c.theme << " " << c.props;
        // The cases share one world, so the load itself has to set gravity: theme 5 lowers it to
        // -3, and the case after it needs -9.81 back.
        EXPECT_FLOAT_EQ(world().GetGravity().x, c.gravityX);
    }
}

TEST_F(LoadingTest, TutorialLevelsLoadTheirPages)
{
    for (const int32_t luid : {1, 2, 3, 29, 4, 401})
    {
        // The record grows over all loads of a test, so without this the pages loaded for id 1
        // would still be found when ids 4 and 401 expect none.
        calls.clear();
        g->actual_luid = luid;
        ASSERT_EQ(race(propLevel()), 0);
        EXPECT_EQ(called("tutorials"), luid <= 3 || luid == 29) << luid;
    }
}

TEST_F(LoadingTest, LevelVoiceFollowsTheTab)
{
    // Without a sound system nothing plays; the tabs only decide which cue.
    for (const int32_t tab : {0, 3, 4})
    {
        g->menu_levels_tab = tab;
        // The load's success is the only thing checked for each tab.
        EXPECT_EQ(race(propLevel()), 0);
    }
}

TEST_F(LoadingTest, PlayedRecordKeepsAtMostFiftyCheckpoints)
{
    // The split-time rows hold 50; a level may hold more gates than that.
    for (const int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        // The mode picks both the gate type that counts, 11 for mode 0 and 58 for mode 1, and the
        // entry of the level record that receives the count.
        g->player_checkpoints = mode;
        PlistValue level = levelWithStart(0.0, 1.0);
        for (int i = 0; i < 60; ++i)
            append(level, mode == 0 ? 11 : 58, 300.0 + 100.0 * i, 0);
        ASSERT_EQ(race(level), 0);
        // The race itself counts all 60 gates; only the stored record is cut to 50.
        EXPECT_EQ(g->checkpoint_count, 60);
        EXPECT_EQ(g->getLevelInfo(g->actual_luid).checkpoint_count[mode], 50);
    }
}

// ---- built-in level files and their checksums ----

class BuiltinLevelTest : public LoadingTest
{
  protected:
    // A copy of a shipped level file under the test's own bundle folder.
    std::string shipLevel(const std::string& name, const std::string& bytes)
    {
        // The copy goes to the temporary resource folder, which the engine's resourcePath points
        // at, so a test can alter it without touching the built bundle. The result is the path to
        // hand to loadLevel.
        return support::TempDataRoots::writeFile(roots.resources(), "Levels/" + name, bytes);
    }
    std::string shippedBytes(const std::string& name)
    {
        return support::TempDataRoots::readFile(support::builtBundle() + "Levels/" + name);
    }
};

// Path, id, title and checksum have to lead back to the same table row for every level. A level
// file that changes without its table checksum fails here.
TEST_F(BuiltinLevelTest, EveryTableLevelHasAFileAndAChecksum)
{
    const auto levels = builtinLevels();
    ASSERT_EQ(levels.size(), 158u);
    for (size_t k = 0; k < levels.size(); ++k)
    {
        const BuiltinLevel& l = levels[k];
        // Only the path's text matters at this point, since the temporary resource folder holds no
        // level files; the hash below is taken from the built bundle.
        const std::string path = getFullLevelPath(*engine, l.difficulty, l.number);
        EXPECT_EQ(path, roots.resources() + "Levels/" + l.fileName);
        EXPECT_EQ(builtinLevelIndexOfPath(*engine, path), int32_t(k));
        EXPECT_EQ(builtinLevelIndex(l.luid), int32_t(k));
        // Level numbers count from 1 but the title lookup counts from 0, hence the minus one.
        EXPECT_EQ(getLocalLevelName(l.difficulty, l.number - 1), l.title);
        uint32_t crc = 0;
        ASSERT_TRUE(builtinLevelChecksum(l.fileName, crc)) << l.fileName;
        EXPECT_EQ(crc, getLevelFileHash(support::builtBundle() + "Levels/" + l.fileName)) << l.fileName;
    }
    EXPECT_EQ(levels[0].fileName, "easy_01.dat");
    EXPECT_EQ(levels[50].fileName, "medium_01.dat");
    EXPECT_EQ(levels[99].fileName, "hard_01.dat");
    EXPECT_EQ(levels[157].fileName, "extreme_14.dat");
    // The ids have gaps between difficulties while the indices run on: the last hard level, id
    // 245, is index 143, and the first extreme one, id 301, is index 144.
    EXPECT_EQ(builtinLevelIndex(149), 98);
    EXPECT_EQ(builtinLevelIndex(245), 143);
    EXPECT_EQ(builtinLevelIndex(301), 144);
}

TEST_F(BuiltinLevelTest, PathsAndTitles)
{
    EXPECT_TRUE(getFullLevelPath(*engine, 1, 1).ends_with("Levels/medium_01.dat"));
    // An unknown difficulty or a number past the end falls back to the first easy level, whereas
    // the title lookup below answers with an empty string.
    EXPECT_TRUE(getFullLevelPath(*engine, 7, 3).ends_with("Levels/easy_01.dat"));
    EXPECT_TRUE(getFullLevelPath(*engine, 0, 101).ends_with("Levels/easy_01.dat"));
    EXPECT_TRUE(getFullLevelPath(*engine, 3, 14).ends_with("Levels/extreme_14.dat"));
    EXPECT_EQ(getLocalLevelName(1, 0), "MARATHON");
    EXPECT_EQ(getLocalLevelName(0, 49), "TOILET TIMES");
    EXPECT_EQ(getLocalLevelName(4, 0), "");
    // There are 14 extreme levels, so 13 is the last valid position and 14 is just past it.
    EXPECT_EQ(getLocalLevelName(3, 14), "");
    // Only table names in the bundle's level folder are built-in files.
    EXPECT_EQ(builtinLevelIndexOfPath(*engine, roots.resources() + "Levels/custom.dat"), -1);
    // The folder has to match exactly: a table name in the documents folder or in a subfolder of
    // Levels does not count as built-in.
    EXPECT_EQ(builtinLevelIndexOfPath(*engine, roots.documents() + "easy_01.dat"), -1);
    EXPECT_EQ(builtinLevelIndexOfPath(*engine, roots.resources() + "Levels/sub/easy_01.dat"), -1);
}

TEST_F(BuiltinLevelTest, ShippedLevelLoadsAndAChangedByteIsRefused)
{
    const std::string bytes = shippedBytes("medium_01.dat");
    ASSERT_FALSE(bytes.empty());
    g->actual_luid = 101;
    ASSERT_EQ(loadLevel(*g, *engine, shipLevel("medium_01.dat", bytes), true, true), 0);
    EXPECT_EQ(g->game_state, GameState::Race);

    // One changed byte inside a value keeps the file readable.
    std::string changed = bytes;
    const size_t at = changed.find("<real>") + 6;
    ASSERT_NE(at, std::string::npos);
    // One digit replaces another, so the length and the markup stay as they were and only the
    // checksum can tell the difference.
    changed[at] = changed[at] == '1' ? '2' : '1';
    // The first load left the state at Race; setting another value shows that the refused load
    // does not touch it.
    g->game_state = GameState::LevelSelect;
    ASSERT_EQ(loadLevel(*g, *engine, shipLevel("medium_01.dat", changed), true, true), kLevelCorrupted);
    EXPECT_GT(g->propCount, 0); // read, then refused: nothing of it is built
    // The boundary alone remains, so the refused load has also cleared away the race loaded before
    // it.
    EXPECT_EQ(bodyCount(), 1);
    EXPECT_EQ(g->mainBody, nullptr);
    EXPECT_EQ(g->game_state, GameState::LevelSelect);

    // loadLevel only returns the code; the move to the main menu and the alert happen when the
    // caller passes that code on.
    processLevelFileError(*g, *engine, kLevelCorrupted);
    EXPECT_EQ(g->game_state, GameState::MainMenu);
    EXPECT_TRUE(called("main menu"));
    const sys::Alert* alert = sys::AlertCenter::instance().current();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Level Load Failed");
    EXPECT_EQ(alert->message, "Level file is corrupted. Please try again, or if the problem persist, try "
                              "downloading the game again.");
}

// The file's path decides whether the checksum applies, not the level id: the same altered bytes
// load under id 150 and under id 1.
TEST_F(BuiltinLevelTest, OtherLevelsAreNeverChecked)
{
    // A downloaded level carries its online id, which may be a built-in one.
    std::string bytes = shippedBytes("easy_01.dat");
    ASSERT_FALSE(bytes.empty());
    // Flipping the lowest bit of a digit gives another digit, such as 4 for 5, so the file still
    // parses.
    bytes[bytes.find("<real>") + 6] ^= 1;
    const std::string downloaded = roots.documents() + "downloaded/150/150.dat";
    support::TempDataRoots::writeFile(roots.documents(), "downloaded/150/150.dat", bytes);
    g->actual_luid = 150;
    EXPECT_EQ(loadLevel(*g, *engine, downloaded, true, true), 0);
    g->actual_luid = 1;
    EXPECT_EQ(loadLevel(*g, *engine, downloaded, true, true), 0);
    // Nor is a file of the bundle's level folder that the table does not name.
    EXPECT_EQ(loadLevel(*g, *engine, shipLevel("custom.dat", bytes), true, true), 0);
}

TEST_F(LoadingTest, FailedLoadsGoToTheMainMenuWithTheirText)
{
    struct Case
    {
        int32_t code;
        const char* message; // null: no alert
    };
    const Case cases[] = {
        {-1, "Can't find level file. Please try again, or if the problem persist, try downloading the game "
             "again."},
        {-2, "Level was created using newer version of the game. Please update from AppStore."},
        {-5, "Level file is corrupted. Please try again, or if the problem persist, try downloading the game "
             "again."},
        {-3, nullptr},
    };
    // The alert and the state are put back before each code, so what is found afterwards was
    // caused by that code. Code -3 still leads to the main menu, only without an alert.
    for (const Case& c : cases)
    {
        sys::AlertCenter::instance().clear();
        g->game_state = GameState::Race;
        g->le_cam_type = 2;
        g->menu_pod_center = {3.0, 4.0};
        processLevelFileError(*g, *engine, c.code);
        EXPECT_EQ(g->game_state, GameState::MainMenu) << c.code;
        EXPECT_EQ(g->le_cam_type, 0);
        // The camera is moved to the pod's centre, so the menu does not open at the place the race
        // left it.
        EXPECT_DOUBLE_EQ(g->le_cam_pos.x, 3.0);
        const sys::Alert* alert = sys::AlertCenter::instance().current();
        if (!c.message)
        {
            EXPECT_EQ(alert, nullptr) << c.code;
            continue;
        }
        ASSERT_NE(alert, nullptr) << c.code;
        EXPECT_EQ(alert->title, "Level Load Failed");
        EXPECT_EQ(alert->message, c.message);
        EXPECT_EQ(g->ui_alert_action, -1);
    }
    g->game_state = GameState::Race;
    // Zero means the load succeeded, so the call has to leave the running race alone.
    processLevelFileError(*g, *engine, 0);
    EXPECT_EQ(g->game_state, GameState::Race);
}

TEST_F(LoadingTest, MissingOrNewerFileLeavesOnlyTheBoundary)
{
    // A complete race comes first so that the failed load has bodies to remove.
    ASSERT_EQ(race(propLevel()), 0);
    EXPECT_EQ(loadLevel(*g, *engine, roots.documents() + "missing.dat", true, true), kLevelFileUnreadable);
    EXPECT_EQ(bodyCount(), 1);
    EXPECT_TRUE(g->edgeBody != nullptr);
    EXPECT_EQ(g->mainBody, nullptr);
    // The elements' pointers have to be cleared along with the bodies, or they would point at
    // destroyed ones.
    for (int32_t i = 0; i < g->propCount; ++i)
        EXPECT_EQ(g->elements[i]->bBody, nullptr);

    PlistValue newer = propLevel();
    // The fixture writes version 6, which loads; 7 is the first value above it and is refused.
    newer.set("level_editor_version", PlistValue::integer(7));
    EXPECT_EQ(race(newer), kLevelFileTooNew);
    EXPECT_EQ(bodyCount(), 1);
}

} // namespace
