/*
 * Checks that saved progress survives being written, read, damaged, lost and reset, using real
 * files in a temporary documents folder. contents() builds a model of a file; it reaches disk
 * either through apply() and saveUserPrefs(), or through the separate writer
 * prefs_test::writeFile(), which can also produce older versions and false counts. loadUserPrefs()
 * reads one file, while initUserPrefs() is the whole start-up with its choice between main file
 * and backup. expectRead() holds the rules for what each file version yields. A test calls
 * freshState() before a read so that values from the earlier state cannot pass for values read.
 */
#include "state/Preferences.h"
#include "state/PreferencesFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "PreferencesTestFile.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Random.h"
#include "state/SaveFailures.h"
#include "support/GameStateTest.h"
#include "support/TempDataRoots.h"
#include "sys/Alert.h"
#include "sys/LeaderboardService.h"
#include "sys/SignedStore.h"
#include "xt/base/Log.h"

namespace fs = std::filesystem;
using prefs_test::FileContents;

namespace
{

// The order is that of the golden records in the game state and in the file. Older versions hold
// just the first 5 or 6, so the position of a level in this table matters as much as its number.
constexpr int32_t kMascotLevels[7] = {6, 28, 123, 135, 218, 303, 305};

// Stands in for the leaderboard so that a reset of achievements can be counted. The two report
// calls drop their callbacks without running them.
struct CountingService : sys::LeaderboardService
{
    int resets = 0;
    void reportScore(std::string_view, int64_t, std::function<void(bool)>) override {}
    void reportAchievement(std::string_view, double, std::function<void(bool)>) override {}
    void resetAchievements() override { ++resets; }
};

// Used to hit the text limits exactly: 10 characters for level codes, 25 for names, and 26 for a
// name that is one too long.
std::string text(size_t n, char c)
{
    return std::string(n, c);
}

// Derives a varied but repeatable record from the seed, so that a record read into the wrong place
// shows up. Seed 0 gives a locked, unplayed level and seed 1 an unlocked, played one.
level_info levelRecord(int32_t luid, int32_t seed, int32_t splits)
{
    level_info li = ProgressTables::freshLevelInfo(luid);
    li.unlocked = seed % 3 != 0;
    // About a quarter of the times are left unset to cover the kNoTime marker too. With seed 3,
    // mode 1 and place 2 the sum is 6, not a multiple of 4, so the time is 10000 + 1000 + 200 + 3
    // = 11203.
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < 5; ++k)
            li.best_time[m][k] = (m + k + seed) % 4 == 0 ? kNoTime : 10000 + 1000 * m + 100 * k + seed;
    for (int m = 0; m < 3; ++m)
        for (int goal = 0; goal < 3; ++goal)
            li.goal_unlocked[m][goal] = (m * 3 + goal + seed) % 2 == 0;
    // Split times exist for two of the three modes. The count is stored as given, while the loop
    // stops at 50, the size of the table that it fills.
    for (int m = 0; m < 2; ++m)
    {
        li.checkpoint_count[m] = splits;
        for (int i = 0; i < splits && i < 50; ++i)
            li.checkpoint_times[m][i] = 500 * (i + 1) + m + seed;
    }
    li.played = seed % 5 != 0;
    return li;
}

// Every field holds a value other than its default; `big` fills every table.
FileContents contents(bool big)
{
    FileContents f;
    f.stars_unlocked = 17;
    f.stars_bank = 3;
    f.slider_on = f.debug_on = f.debug_box2d_on = true;
    f.right_handed = false;
    f.ghost_on = true;
    f.sfx_volume = 0.25f;
    f.music_volume = 0.75f;
    f.controls_position = 0.3f;
    f.crowd_volume = 0.125f;
    for (int i = 0; i < 8; ++i)
        f.totals[i] = 100 + i;
    // Goes with the 250 that apply() puts into the distance counter: the file keeps hundreds, and
    // 250 is stored as 3.
    f.distance_hundreds = 3;
    f.front_wheelie = 41;
    f.back_wheelie = 42;
    f.finished = 43;
    f.shadows = true;
    f.le_snap_on = false;
    f.player_character = 5;
    f.checkpoint_mode = 2;
    f.pumpkins = 44;

    const int32_t slots = big ? kSaveSlotCapacity : 3;
    for (int32_t i = 0; i < slots; ++i)
    {
        save_slot_info s;
        s.used = i % 2 == 0;
        s.save_file_id = i + 7;
        // The first slot has texts of exactly the longest length that is kept, 10 and 25
        // characters. The second slot's name has 26, so a read must give it back empty.
        s.level_uid = i == 0 ? text(10, 'Q') : "C" + std::to_string(i);
        s.level_name = i == 0 ? text(25, 'n') : (i == 1 ? text(26, 'x') : "Level " + std::to_string(i));
        s.approved = i % 3 == 0;
        s.time_spent_editing = 1.5f * i;
        s.creator_best_time = i == 2 ? kNoCreatorTime : 40000 + i;
        f.slots.push_back(s);
    }
    // The small set gives its four levels 0, 2, 4 and 6 split times, which covers an empty table;
    // the big set fills all 50 in every level.
    const int32_t levels = big ? ProgressTables::kLevelCapacity : 4;
    for (int32_t i = 0; i < levels; ++i)
        f.levels.push_back(levelRecord(i + 1, i, big ? 50 : i * 2));
    const int32_t downloaded = big ? kDownloadedLevelCapacity : 2;
    for (int32_t i = 0; i < downloaded; ++i)
        f.downloaded.push_back({uint32_t(900000 + i), i == 0 ? text(10, 'k') : "c" + std::to_string(i),
                                i == 0 ? text(25, 'd') : "Dl " + std::to_string(i), uint32_t(i % 5),
                                uint32_t(1700000000 + i)});
    for (int i = 0; i < 5; ++i)
        f.achievements[i] = {kAchievementIds[i], i % 2 == 0, i % 3 == 0, 20.0f * i};
    // A 60-byte identifier of no known achievement: read whole and dropped.
    f.achievements[3].identifier = text(60, 'a');
    // The unlocked flags alternate, starting with false. setKeptSentinels() sets them all to true,
    // so a false at an even position can only have come from the file.
    for (int i = 0; i < 7; ++i)
        f.golden[i] = {kMascotLevels[i], i % 2 == 1};
    f.posted[0] = 568800000;
    f.posted[1] = 1200000;
    f.posted[2] = 99;
    f.first_time_run = true;
    f.debug_enviro_on = true;
    // Nine different values, so that two tuning fields swapped between the state and the file
    // change the bytes of the file.
    for (int i = 0; i < 9; ++i)
        f.tuning[i] = 1.0f + i;
    f.accelero_sensitivity = 0.8f;
    f.accelerometer_on = 1;
    for (int i = 0; i < 5; ++i)
        f.keys[i] = uint16_t(300 + i);
    f.featured = "AB3Z9";
    return f;
}

// Puts the contents into the game state, as a game that played them would hold them.
void apply(GameData& g, const FileContents& f)
{
    g.stars_unlocked = f.stars_unlocked;
    g.stars_bank = f.stars_bank;
    g.slider_on = f.slider_on;
    g.debug_on = f.debug_on;
    g.debug_box2d_on = f.debug_box2d_on;
    g.right_handed = f.right_handed;
    g.ghost_on = f.ghost_on;
    g.sfx_volume = f.sfx_volume;
    g.music_volume = f.music_volume;
    g.controls_position = f.controls_position;
    g.crowd_volume = f.crowd_volume;
    // This order has to be the one of FileContents::totals and of the same list in expectRead().
    // The model values run from 100 to 107, so a swapped pair shows.
    int32_t* totals[8] = {&g.total_coins_collected, &g.total_time_spent,    &g.total_backflips,
                          &g.total_frontflips,      &g.total_times_crashed, &g.total_times_exploded,
                          &g.total_games_played,    &g.total_time_in_air};
    for (int i = 0; i < 8; ++i)
        *totals[i] = f.totals[i];
    g.total_distance_driven = 250; // stored as 3 hundreds
    g.total_front_wheelie_time = f.front_wheelie;
    g.total_back_wheelie_time = f.back_wheelie;
    g.total_times_finished = f.finished;
    g.shadows_on = f.shadows;
    g.le_snap_on = f.le_snap_on;
    g.player_character = f.player_character;
    g.player_checkpoints = f.checkpoint_mode;
    g.total_pumpkins_collected = f.pumpkins;
    for (size_t i = 0; i < f.slots.size(); ++i)
        g.save_slots[i] = f.slots[i];
    g.save_slots_count = int32_t(f.slots.size());
    for (size_t i = 0; i < f.levels.size(); ++i)
        g.levels[i] = f.levels[i];
    g.levels_count = int32_t(f.levels.size());
    // The entries go in through the game's own add method, so the count has to start at zero for
    // them to land at the front in the order of the model.
    g.downloaded_levels_count = 0;
    for (const prefs_test::Downloaded& d : f.downloaded)
    {
        DownloadedLevelEntry e = DownloadedLevelEntry::dictionary();
        e.set("id", sys::PlistValue::integer(d.id));
        e.set("ids", sys::PlistValue::string(d.ids));
        e.set("name", sys::PlistValue::string(d.name));
        e.set("difficulty", sys::PlistValue::integer(d.difficulty));
        // The fraction is there to be lost: the file holds whole seconds, and expectRead() wants
        // the date back without the 0.75.
        e.set("date_downloaded", sys::PlistValue::date(d.date + 0.75));
        g.addLevelToDownloadedList(e);
    }
    for (int i = 0; i < 5; ++i)
        g.achievements[i] = f.achievements[i];
    g.achievements_count = 5;
    for (int i = 0; i < 7; ++i)
        g.goldenkostrels[i] = f.golden[i];
    g.total_somecheckpoints_score_posted = f.posted[0];
    g.total_extracheckpoints_score_posted = f.posted[1];
    g.total_nocheckpoints_score_posted = f.posted[2];
    g.first_time_run = f.first_time_run;
    g.debug_enviro_on = f.debug_enviro_on;
    // The order must match the tuning block of the file. The byte comparison in the full round
    // trip is what notices a wrong one.
    float* tuning[9] = {&g.phv_damping_ratio, &g.phv_frequency,   &g.phv_motor_power,
                        &g.phv_max_speed,     &g.phv_bike_weight, &g.phv_weight,
                        &g.phv_friction,      &g.phv_lean_force,  &g.phv_brake_power};
    for (int i = 0; i < 9; ++i)
        *tuning[i] = f.tuning[i];
    g.accelero_sensitivity = f.accelero_sensitivity;
    g.accelerometer_on = f.accelerometer_on;
    uint16_t* keys[5] = {&g.key_accelerate, &g.key_brake, &g.key_lean_forward, &g.key_lean_backward,
                         &g.key_restart};
    for (int i = 0; i < 5; ++i)
        *keys[i] = f.keys[i];
    g.lastFeaturedLevelCode = f.featured;
}

// Values a read must leave alone when the file is too old to hold them.
constexpr float kKeptSensitivity = 0.0625f;
constexpr int32_t kKeptAccelerometer = 77;
constexpr uint16_t kKeptKey = 4000;
constexpr float kKeptPercent = 7.0f;

// Call it after freshState(), which sets up the achievement and mascot records anew, and before
// the read. A field that still has its sentinel afterwards was not touched by the read.
void setKeptSentinels(GameData& g)
{
    for (achievement& a : g.achievements)
        a.percent = kKeptPercent;
    for (goldenkostrel& k : g.goldenkostrels)
        k.unlocked = true;
    g.accelero_sensitivity = kKeptSensitivity;
    g.accelerometer_on = kKeptAccelerometer;
    for (uint16_t* key :
         {&g.key_accelerate, &g.key_brake, &g.key_lean_forward, &g.key_lean_backward, &g.key_restart})
        *key = kKeptKey;
}

// Models how the reader treats a text over its limit: it comes back empty, not cut short. With a
// limit of 25, a name of 25 characters stays and one of 26 becomes "".
std::string fitted(const std::string& s, size_t n)
{
    return s.size() <= n ? s : std::string();
}

// Checks a read of a version-v file of f: every field the version holds comes
// back, every other one has its older-file value.
void expectRead(const GameData& g, const FileContents& f, uint32_t v)
{
    // has(n) is true when the file's version is n or later, n being the first version that stores
    // the field. The other side of each choice below is what a read of an older file must leave; a
    // version 1 file, for instance, gives volumes of 0.5 and the right-handed layout.
    auto has = [v](uint32_t from) { return v >= from; };
    EXPECT_EQ(g.stars_unlocked, f.stars_unlocked);
    EXPECT_EQ(g.stars_bank, f.stars_bank);
    EXPECT_EQ(g.slider_on, f.slider_on);
    EXPECT_EQ(g.debug_box2d_on, f.debug_box2d_on);
    EXPECT_EQ(g.right_handed, has(2) ? f.right_handed : true);
    EXPECT_EQ(g.ghost_on, has(2) ? f.ghost_on : false);
    EXPECT_EQ(g.sfx_volume, has(2) ? f.sfx_volume : 0.5f);
    EXPECT_EQ(g.music_volume, has(2) ? f.music_volume : 0.5f);
    EXPECT_EQ(g.controls_position, has(2) ? f.controls_position : 0.0f);
    EXPECT_EQ(g.crowd_volume, has(24) ? f.crowd_volume : 0.5f);
    const int32_t totals[8] = {g.total_coins_collected, g.total_time_spent,    g.total_backflips,
                               g.total_frontflips,      g.total_times_crashed, g.total_times_exploded,
                               g.total_games_played,    g.total_time_in_air};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(totals[i], has(3) ? f.totals[i] : 0) << "total " << i;
    // The distance comes back in whole hundreds, so the 250 that was played returns as 300.
    EXPECT_EQ(g.total_distance_driven, has(3) ? int32_t(f.distance_hundreds * 100) : 0);
    EXPECT_EQ(g.total_front_wheelie_time, has(26) ? f.front_wheelie : 0);
    EXPECT_EQ(g.total_back_wheelie_time, has(26) ? f.back_wheelie : 0);
    EXPECT_EQ(g.total_times_finished, has(4) ? f.finished : 0);
    EXPECT_EQ(g.le_snap_on, has(6) ? f.le_snap_on : true);
    // Versions 17 to 28 fall in neither branch, because there the rider and the mode are worked
    // out from the stored rider number. OldRiderNumbersChooseTheCheckpointMode covers those.
    if (has(29))
    {
        EXPECT_EQ(g.player_character, f.player_character);
        EXPECT_EQ(g.player_checkpoints, f.checkpoint_mode);
        EXPECT_EQ(g.leaderboard_checkpoints, f.checkpoint_mode);
    }
    else if (!has(17))
    {
        EXPECT_EQ(g.player_character, 0);
        EXPECT_EQ(g.player_checkpoints, 1);
        EXPECT_EQ(g.leaderboard_checkpoints, 1);
    }
    EXPECT_EQ(g.total_pumpkins_collected, has(18) ? f.pumpkins : 0);

    // The counts are asserted, not just expected, so that a wrong one ends the check before the
    // loop compares entries that were never read.
    ASSERT_EQ(g.save_slots_count, int32_t(f.slots.size()));
    for (size_t i = 0; i < f.slots.size(); ++i)
    {
        const save_slot_info& a = g.save_slots[i];
        const save_slot_info& e = f.slots[i];
        ASSERT_EQ(a.used, e.used) << "slot " << i;
        ASSERT_EQ(a.save_file_id, e.save_file_id);
        ASSERT_EQ(a.level_uid, fitted(e.level_uid, 10));
        ASSERT_EQ(a.approved, e.approved);
        ASSERT_EQ(a.level_name, fitted(e.level_name, 25));
        ASSERT_EQ(a.time_spent_editing, e.time_spent_editing);
        ASSERT_EQ(a.creator_best_time, e.creator_best_time);
    }

    ASSERT_EQ(g.levels_count, int32_t(f.levels.size()));
    for (size_t i = 0; i < f.levels.size(); ++i)
    {
        const level_info& a = g.levels[i];
        const level_info& e = f.levels[i];
        ASSERT_EQ(a.luid, e.luid);
        ASSERT_EQ(a.unlocked, e.unlocked);
        // The first mode is in every version. Best times of the second came with version 22 and of
        // the third with 31; the goals of the second came later than its times, with 27. A mode
        // that is not held must read as kNoTime and locked goals.
        const bool timeHeld[3] = {true, has(22), has(31)};
        const bool goalHeld[3] = {true, has(27), has(31)};
        for (int m = 0; m < 3; ++m)
        {
            for (int k = 0; k < 5; ++k)
                ASSERT_EQ(a.best_time[m][k], timeHeld[m] ? e.best_time[m][k] : kNoTime) << "level " << i;
            for (int goal = 0; goal < 3; ++goal)
                ASSERT_EQ(a.goal_unlocked[m][goal], goalHeld[m] && e.goal_unlocked[m][goal]);
        }
        // Split times have their own history: first mode from version 10, second from 22. Without
        // them the count must be 0, and a stored count over 50 is read as 50.
        const bool splitsHeld[2] = {has(10), has(22)};
        for (int m = 0; m < 2; ++m)
        {
            const int32_t n = splitsHeld[m] ? std::min(e.checkpoint_count[m], 50) : 0;
            ASSERT_EQ(a.checkpoint_count[m], n) << "level " << i;
            for (int32_t s = 0; s < n; ++s)
                ASSERT_EQ(a.checkpoint_times[m][s], e.checkpoint_times[m][s]);
        }
        // Before version 19 the flag is not in the file and has to be derived: the level is
        // unlocked and some mode has a first best time. The times that were read are used here,
        // not those of the model, since a mode that the version lacks cannot count. Seed 1 is
        // unlocked with a time of 10001 and so counts as played.
        const bool played =
            has(19) ? e.played
                    : e.unlocked && (a.best_time[0][0] != kNoTime || a.best_time[1][0] != kNoTime ||
                                     a.best_time[2][0] != kNoTime);
        ASSERT_EQ(a.played, played) << "level " << i;
    }

    ASSERT_EQ(g.downloaded_levels_count, int32_t(f.downloaded.size()));
    for (size_t i = 0; i < f.downloaded.size(); ++i)
    {
        const sys::PlistValue& a = g.downloaded_levels[i];
        const prefs_test::Downloaded& e = f.downloaded[i];
        ASSERT_EQ(a.find("id")->asInteger(), int32_t(e.id));
        ASSERT_EQ(a.find("ids")->asString(), fitted(e.ids, 10));
        ASSERT_EQ(a.find("name")->asString(), fitted(e.name, 25));
        ASSERT_EQ(a.find("difficulty")->asInteger(), int32_t(e.difficulty));
        ASSERT_TRUE(a.find("date_downloaded")->isDate());
        ASSERT_EQ(a.find("date_downloaded")->asDate(), double(e.date));
    }

    // Achievements: stored records set the known ones; the rest stay cleared.
    ASSERT_EQ(g.achievements_count, 5);
    for (int i = 0; i < 5; ++i)
    {
        const achievement& a = g.achievements[i];
        EXPECT_EQ(a.identifier, kAchievementIds[i]);
        // Versions 7 to 24 hold three achievements, later ones five. The record must also carry
        // the known identifier; the fourth one in contents() does not, so that achievement stays
        // at 0 percent even in the newest file.
        const bool stored =
            has(7) && i < (has(25) ? 5 : 3) && f.achievements[i].identifier == kAchievementIds[i];
        // Before version 7 the records are kept; from then on the read starts them afresh.
        const float unstored = has(7) ? 0.0f : kKeptPercent;
        EXPECT_EQ(a.percent, stored ? f.achievements[i].percent : unstored) << "achievement " << i;
        EXPECT_EQ(a.unlocked, stored && f.achievements[i].unlocked);
        EXPECT_EQ(a.submitted, stored && f.achievements[i].submitted);
    }

    // Mascots arrived in steps: none before version 32, then 5, then 6 in version 33, and 7 from
    // version 34 on.
    const int golden = !has(32) ? 0 : v == 32 ? 5 : v == 33 ? 6 : 7;
    for (int i = 0; i < 7; ++i)
    {
        // The level numbers are expected for every version, including those without mascots,
        // because freshState() fills them in before the read.
        EXPECT_EQ(g.goldenkostrels[i].luid, kMascotLevels[i]);
        // A mascot the file does not hold keeps its record (set unlocked before the read).
        EXPECT_EQ(g.goldenkostrels[i].unlocked, i < golden ? f.golden[i].unlocked : true) << "mascot " << i;
    }

    EXPECT_EQ(g.total_somecheckpoints_score_posted, has(8) ? f.posted[0] : 0);
    EXPECT_EQ(g.total_extracheckpoints_score_posted, has(23) ? f.posted[1] : 0);
    EXPECT_EQ(g.total_nocheckpoints_score_posted, has(30) ? f.posted[2] : 0);
    EXPECT_EQ(g.first_time_run, has(9) && f.first_time_run);
    EXPECT_EQ(g.debug_enviro_on, has(11) && f.debug_enviro_on);
    EXPECT_EQ(g.accelero_sensitivity, has(21) ? f.accelero_sensitivity : kKeptSensitivity);
    EXPECT_EQ(g.accelerometer_on, has(21) ? f.accelerometer_on : kKeptAccelerometer);
    EXPECT_EQ(g.key_accelerate, has(35) ? f.keys[0] : kKeptKey);
    EXPECT_EQ(g.key_restart, has(35) ? f.keys[4] : kKeptKey);
    EXPECT_EQ(g.lastFeaturedLevelCode, has(37) ? f.featured : "");
}

// Gives each test an engine, a counting leaderboard service and a clean record of failed saves.
// The service and the log sink are reached through pointers into the fixture, so TearDown() has to
// detach both before the object goes away.
class PreferencesTest : public support::GameStateTest
{
  protected:
    void SetUp() override
    {
        createEngine();
        sys::setLeaderboardService(&service);
        // A failed save is announced once in a run, and that memory outlives a single test.
        // Without this an earlier test's failure would keep the alert of a later one from
        // appearing.
        forgetFailedSaves();
    }

    void TearDown() override
    {
        sys::setLeaderboardService(nullptr);
        xt::setLogSink(nullptr, nullptr);
        forgetFailedSaves();
        // The error code overload keeps a failure here from throwing out of TearDown().
        std::error_code ec; // a test that stopped early leaves the folder removable
        fs::permissions(roots.documents(), fs::perms::owner_all, fs::perm_options::add, ec);
    }

    // Keeps the lines logged from now on.
    void captureLog()
    {
        log.clear();
        // The sink takes a plain function and a pointer, so the lambda captures nothing and gets
        // the fixture back through self. TearDown() removes the sink, since the pointer is good
        // only while the fixture exists.
        xt::setLogSink([](const char* line, void* self)
                       { static_cast<PreferencesTest*>(self)->log.push_back(line); },
                       this);
    }
    int linesWith(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : log)
            n += line.find(text) != std::string::npos;
        return n;
    }

    // A fresh game state as the start-up has it before the file is read.
    GameData& freshState()
    {
        GameData& g = restart();
        // The read relies on these records being there: it sets achievements by their identifier,
        // and a version without mascots leaves their records as they are.
        g.initAchievements();
        g.initGoldenKostrels();
        return g;
    }

    // The name has to be the one the game gives its replays; otherwise the tests that expect a
    // replay to be kept would pass whatever the game deletes.
    std::string replayFile(int32_t luid)
    {
        return roots.documents() + "level_replay_" + std::to_string(luid) + ".dat";
    }

    static std::string read(const std::string& path) { return support::TempDataRoots::readFile(path); }
    static void write(const std::string& path, const std::string& bytes)
    {
        // The helper takes folder and name apart, the folder with its closing slash, so the full
        // path is split here.
        support::TempDataRoots::writeFile(fs::path(path).parent_path().string() + "/",
                                          fs::path(path).filename().string(), bytes);
    }
    // Changes one byte in the middle and keeps the length, so the damage is not visible from the
    // size. It gives the same result each time, which lets a test compare a file with
    // damaged(good) later on. The input must not be empty, or the size / 2 index has no byte to
    // change.
    static std::string damaged(std::string bytes)
    {
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x11);
        return bytes;
    }

    CountingService service;
    std::vector<std::string> log;
};

TEST(PreferencesText, OnlyWellFormedUtf8PassesAsText)
{
    struct Case
    {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8F\x8D", true}, // 2, 3 and 4 bytes
        {"\xC3", false},                                     // cut short
        {"\xC3\x28", false},                                 // bad continuation
        {"\xC0\xAF", false},                                 // overlong
        {"\xE0\x80\xAF", false},                             // overlong
        {"\xED\xA0\x80", false},                             // surrogate
        {"\xF4\x90\x80\x80", false},                         // past U+10FFFF
        {"\xFF", false},
    };
    // The length goes along as a number, so for the text cut short the checker has to stop after
    // the single byte and not look for a continuation beyond it.
    for (const Case& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes, uint32_t(std::strlen(c.bytes))), c.valid) << c.bytes;
}

TEST_F(PreferencesTest, AFullyPopulatedFileComesBackWhole)
{
    const FileContents f = contents(true);
    GameData& g = GameData::instance();
    apply(g, f);
    // Fixes the random state, so the seed that the save puts into the file is the same on each run
    // of the test.
    setRandomState(99);
    saveUserPrefs(g);
    const std::string mainBytes = read(userPrefsPath());
    // Guards the test itself: a file this large shows that the tables really were filled to
    // capacity.
    ASSERT_GT(mainBytes.size(), 4000000u);
    EXPECT_EQ(read(userPrefsBackupPath()), mainBytes);

    // The independent layout, written with the same seed, is byte for byte the same file.
    uint32_t seed = 0;
    // The seed is stored at offset 8 with the lowest byte first. Bytes 1, 2, 0, 0 would give 1 + 2
    // * 256 = 513.
    for (int i = 0; i < 4; ++i)
        seed |= uint32_t(uint8_t(mainBytes[8 + i])) << (8 * i);
    const std::string layoutPath = roots.documents() + "layout.dat";
    ASSERT_TRUE(prefs_test::writeFile(layoutPath, f, 37, seed));
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both files, several
    // megabytes, on a mismatch.
    EXPECT_TRUE(read(layoutPath) == mainBytes);

    GameData& back = freshState();
    ASSERT_EQ(loadUserPrefs(back, userPrefsPath(), false), kUserPrefsRead);
    expectRead(back, f, 37);
    EXPECT_TRUE(back.debug_on) << "only the start-up clears it";
    EXPECT_EQ(back.total_distance_driven, 300);
}

TEST_F(PreferencesTest, EveryOlderVersionReadsWithTheDefaultsOfWhatItLacks)
{
    const FileContents f = contents(false);
    const std::string path = roots.documents() + "old.dat";
    // Starts at version 0 and runs through the current version, so raising kSaveFileVersion takes
    // the new version into the loop by itself. expectRead() must then know which fields it adds.
    for (uint32_t v = 0; v <= kSaveFileVersion; ++v)
    {
        SCOPED_TRACE("version " + std::to_string(v));
        ASSERT_TRUE(prefs_test::writeFile(path, f, v));
        GameData& g = freshState();
        setKeptSentinels(g);
        ASSERT_EQ(loadUserPrefs(g, path, false), kUserPrefsRead);
        expectRead(g, f, v);
    }
}

TEST_F(PreferencesTest, OldRiderNumbersChooseTheCheckpointMode)
{
    struct Case
    {
        uint32_t version;
        int32_t storedRider;
        uint32_t reservedWord;
        int32_t storedMode;
        int32_t rider;
        int32_t mode; // -1: left as it was (2 before the read)
    };
    // Before version 29 the rider number also carries the mode: 2 means mode 1, 1 means mode 0,
    // and other numbers leave the mode alone. In the version 28 cases a reserved word of 1 moves
    // riders 1 and 2 to 3 and 4 but leaves 5. From version 29 on the mode is read from its own
    // field, so rider 2 with stored mode 0 gives mode 0.
    const Case cases[] = {
        {17, 2, 0, 0, 2, 1}, {17, 1, 0, 0, 1, 0},  {17, 0, 0, 0, 0, -1}, {28, 2, 1, 0, 4, 1},
        {28, 2, 0, 0, 2, 1}, {28, 1, 1, 0, 3, 0},  {28, 5, 1, 0, 5, -1}, {29, 2, 1, 0, 2, 0},
        {37, 4, 0, 2, 4, 2}, {37, 99, 0, 7, 0, 1}, // numbers the game cannot use fall back
    };
    const std::string path = roots.documents() + "rider.dat";
    for (const Case& c : cases)
    {
        SCOPED_TRACE("version " + std::to_string(c.version) + " rider " + std::to_string(c.storedRider));
        FileContents f = contents(false);
        f.player_character = c.storedRider;
        f.reserved_word = c.reservedWord;
        f.checkpoint_mode = c.storedMode;
        ASSERT_TRUE(prefs_test::writeFile(path, f, c.version));
        GameData& g = freshState();
        // Neither 0 nor 1, the two modes an old rider number can choose, so a mode that was left
        // alone can be told from one that was set.
        g.player_checkpoints = g.leaderboard_checkpoints = 2;
        ASSERT_EQ(loadUserPrefs(g, path, false), kUserPrefsRead);
        EXPECT_EQ(g.player_character, c.rider);
        EXPECT_EQ(g.player_checkpoints, c.mode < 0 ? 2 : c.mode);
        EXPECT_EQ(g.leaderboard_checkpoints, c.mode < 0 ? 2 : c.mode);
    }
}

TEST_F(PreferencesTest, DamagedOrShortFilesAreRefusedAndLeaveTheDefaults)
{
    GameData& g = GameData::instance();
    apply(g, contents(false));
    saveUserPrefs(g);
    const std::string good = read(userPrefsPath());
    const std::string path = roots.documents() + "cut.dat";
    struct Case
    {
        std::string bytes;
        int32_t result;
    };
    // The start of the file is judged before its check value. A file cut to 20 bytes still begins
    // properly and fails the check, while three letters or nothing at all fail at the start.
    const Case cases[] = {
        {good.substr(0, good.size() - 1), kUserPrefsBadCheck},
        {good.substr(0, good.size() / 2), kUserPrefsBadCheck},
        {good.substr(0, 20), kUserPrefsBadCheck},
        {damaged(good), kUserPrefsBadCheck},
        {"ZOR", kUserPrefsBadMagic},
        {"", kUserPrefsBadMagic},
    };
    for (const Case& c : cases)
    {
        write(path, c.bytes);
        GameData& back = freshState();
        // A refused read must not leave the state as it found it: this 5 has to go back to the
        // default of 0.
        back.total_coins_collected = 5;
        EXPECT_EQ(loadUserPrefs(back, path, false), c.result) << c.bytes.size() << " bytes";
        EXPECT_EQ(back.total_coins_collected, 0);
        EXPECT_TRUE(back.le_snap_on);
        EXPECT_EQ(back.save_slots_count, 0);
        EXPECT_EQ(back.sfx_volume, 0.5f);
    }
    // A file that is not there has its own result, apart from that of an empty file, so the caller
    // can tell missing progress from damaged progress.
    EXPECT_EQ(loadUserPrefs(freshState(), roots.documents() + "none.dat", false), kUserPrefsMissing);
}

TEST_F(PreferencesTest, CountsBeyondTheTablesAreBounded)
{
    FileContents f = contents(false);
    // The condition with <= stops at capacity + 1 entries, one more than the table takes, by
    // repeating the three slots of the model.
    for (int i = 0; f.slots.size() <= size_t(kSaveSlotCapacity); ++i)
        f.slots.push_back(f.slots[i % 3]);
    for (int i = 0; f.downloaded.size() <= size_t(kDownloadedLevelCapacity); ++i)
        f.downloaded.push_back(f.downloaded[i % 2]);
    // One count just over the limit of 50 and one far over it; both must come back as 50.
    f.levels[1].checkpoint_count[0] = 51;
    f.levels[1].checkpoint_count[1] = 120;
    const std::string path = roots.documents() + "over.dat";
    ASSERT_TRUE(prefs_test::writeFile(path, f, 37));

    GameData& g = freshState();
    ASSERT_EQ(loadUserPrefs(g, path, false), kUserPrefsRead);
    EXPECT_EQ(g.save_slots_count, kSaveSlotCapacity);
    EXPECT_EQ(g.downloaded_levels_count, kDownloadedLevelCapacity);
    EXPECT_EQ(g.levels[1].checkpoint_count[0], 50);
    EXPECT_EQ(g.levels[1].checkpoint_count[1], 50);
    EXPECT_EQ(g.levels[1].checkpoint_times[1][49], f.levels[1].checkpoint_times[1][49]);
    // What follows the oversized tables is read in its place.
    EXPECT_EQ(g.levels[2].luid, f.levels[2].luid);
    EXPECT_EQ(g.achievements[4].percent, f.achievements[4].percent);
    EXPECT_EQ(g.lastFeaturedLevelCode, f.featured);

    // Counts far beyond what the file holds stop where its payload ends.
    for (int which = 0; which < 3; ++which)
    {
        // Each pass overstates one of the three counts and leaves the records as they are, so the
        // reader is told of over four billion entries that the file does not have.
        FileContents huge = contents(false);
        (which == 0   ? huge.slotCountOverride
         : which == 1 ? huge.levelCountOverride
                      : huge.downloadedCountOverride) = 0xFFFFFFFFll;
        ASSERT_TRUE(prefs_test::writeFile(path, huge, 37));
        GameData& h = freshState();
        // The rest of the payload is taken for records, so what follows may
        // not read as text; either way the read ends.
        const int32_t result = loadUserPrefs(h, path, false);
        EXPECT_TRUE(result == kUserPrefsRead || result == kUserPrefsBadText) << "table " << which;
        EXPECT_LE(h.save_slots_count, kSaveSlotCapacity);
        EXPECT_LE(h.levels_count, 200);
        EXPECT_LE(h.downloaded_levels_count, kDownloadedLevelCapacity);
    }
}

TEST_F(PreferencesTest, ABadAchievementTextStopsTheReadAndTheBackupIsReadWithOneMoreEntry)
{
    FileContents f = contents(false);
    FileContents bad = f;
    // The third achievement is spoiled, so the slots, the levels and the first two achievements
    // are read before the stop and the featured code after it is not reached.
    bad.achievements[2].identifier = "achievement.\xC3\x28"; // not UTF-8
    const std::string path = roots.documents() + "bad.dat";
    ASSERT_TRUE(prefs_test::writeFile(path, bad, 37));
    GameData& g = freshState();
    // Stays only if the read ends before the last field. Unlike a failed check, a bad text leaves
    // the state partly filled.
    g.lastFeaturedLevelCode = "KEEP";
    EXPECT_EQ(loadUserPrefs(g, path, false), kUserPrefsBadText);
    EXPECT_EQ(g.save_slots_count, 3) << "what was read before stays";
    EXPECT_EQ(g.levels_count, 4);
    EXPECT_EQ(g.achievements[0].percent, f.achievements[0].percent);
    EXPECT_EQ(g.lastFeaturedLevelCode, "KEEP");

    // The start-up then reads the backup with one downloaded entry more than it lists.
    ASSERT_TRUE(prefs_test::writeFile(userPrefsPath(), bad, 37));
    FileContents backup = f;
    // The file says 1 downloaded level but carries 2. Taking the count as written would start the
    // next field in the middle of the second record; reading 1 + 1 = 2 brings everything after it
    // back into place.
    backup.downloadedCountOverride = int64_t(f.downloaded.size()) - 1;
    ASSERT_TRUE(prefs_test::writeFile(userPrefsBackupPath(), backup, 37));
    write(replayFile(f.levels[0].luid), "replay");
    GameData& s = freshState();
    // With both flags set, a reset of achievements does reach the service, as the test of
    // resetGameProgress() shows. A count of 0 below therefore means that none was attempted.
    s.gc_available = s.gc_authenticated = true;
    initUserPrefs(s);
    EXPECT_TRUE(fs::exists(replayFile(f.levels[0].luid)))
        << "the levels read before the stop keep their replays";
    EXPECT_EQ(service.resets, 0);
    ASSERT_EQ(s.downloaded_levels_count, 2);
    EXPECT_EQ(s.downloaded_levels[1].find("name")->asString(), f.downloaded[1].name);
    EXPECT_EQ(s.achievements[2].percent, f.achievements[2].percent);
    EXPECT_EQ(s.key_restart, f.keys[4]);
    EXPECT_EQ(s.lastFeaturedLevelCode, f.featured) << "the fields after the list stay in place";
}

TEST_F(PreferencesTest, ADamagedMainFileFallsBackToTheBackupAndDestroysNothing)
{
    GameData& g = GameData::instance();
    const FileContents f = contents(false);
    apply(g, f);
    saveUserPrefs(g);
    const std::string good = read(userPrefsBackupPath());
    // Both files hold the same bytes after a save, so damaging the backup's copy gives exactly
    // what a damaged main file would be.
    write(userPrefsPath(), damaged(good));
    write(replayFile(1), "replay");

    GameData& s = freshState();
    s.gc_available = s.gc_authenticated = true;
    initUserPrefs(s);

    EXPECT_EQ(s.stars_bank, f.stars_bank);
    EXPECT_EQ(s.save_slots_count, 3);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.goldenkostrels[i].unlocked, f.golden[i].unlocked)
            << "golden mascots come back from the backup";
    EXPECT_EQ(s.achievements[4].percent, f.achievements[4].percent);
    // The file stores this flag as true. It is false here because the start-up clears it, which
    // loadUserPrefs() alone does not do.
    EXPECT_FALSE(s.debug_on);
    EXPECT_TRUE(fs::exists(replayFile(1)));
    EXPECT_EQ(service.resets, 0);
    EXPECT_EQ(read(userPrefsPath()), damaged(good)) << "the start-up writes neither file";
    EXPECT_EQ(read(userPrefsBackupPath()), good);
    ASSERT_NE(s.prefs, nullptr);

    // The start-up left the damaged file alone; it is this later save that replaces it and makes
    // the two files equal again.
    saveUserPrefs(s);
    GameData& again = freshState();
    EXPECT_EQ(loadUserPrefs(again, userPrefsPath(), false), kUserPrefsRead);
    EXPECT_EQ(read(userPrefsPath()), read(userPrefsBackupPath()));
}

TEST_F(PreferencesTest, BothFilesDamagedStayUntouchedUntilThePlayerIsToldThenGoAside)
{
    GameData& g = GameData::instance();
    apply(g, contents(false));
    saveUserPrefs(g);
    const std::string badMain = damaged(read(userPrefsPath()));
    // Cut short where the main file has a changed byte, so the two differ and the checks below can
    // tell which of them went to which name.
    const std::string badBackup = read(userPrefsBackupPath()).substr(0, 30);
    write(userPrefsPath(), badMain);
    write(userPrefsBackupPath(), badBackup);
    // Takes the first name for a main file set aside, so the damaged one has to go to
    // ".unreadable.2". The backup's own first name is still free.
    write(userPrefsPath() + ".unreadable", "an earlier one");
    write(replayFile(2), "replay");
    sys::AlertCenter& alerts = sys::AlertCenter::instance();
    alerts.clear();

    GameData& s = freshState();
    s.gc_available = s.gc_authenticated = true;
    initUserPrefs(s);

    // The damaged files were written with this flag set, and a first start sets it too. It must be
    // false here because files exist, even though neither can be read.
    EXPECT_FALSE(s.first_time_run) << "a returning player starts on the title screen";
    EXPECT_EQ(s.save_slots_count, 0);
    EXPECT_EQ(s.total_coins_collected, 0);
    EXPECT_EQ(s.levels_count, kBuiltinLevelCount) << "the goals of every built-in level";
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.goldenkostrels[i].luid, kMascotLevels[i]) << "mascots can still be found this run";
    EXPECT_TRUE(fs::exists(replayFile(2)));
    EXPECT_EQ(service.resets, 0);

    // Saves before the player has seen the alert (a lifecycle save, say)
    // write nothing.
    saveUserPrefs(s);
    EXPECT_EQ(read(userPrefsPath()), badMain);
    EXPECT_EQ(read(userPrefsBackupPath()), badBackup);
    EXPECT_FALSE(fs::exists(userPrefsPath() + ".unreadable.2"));
    EXPECT_EQ(alerts.count(), 0) << "the title screen shows it";

    // The title screen's alert, once, naming the folder.
    ASSERT_TRUE(unreadableProgressToAnnounce(s));
    int thenRuns = 0;
    // Announcing takes the debt away at once, but the files are moved and the callback is run only
    // when the alert is answered.
    announceUnreadableProgress(s, [&thenRuns] { ++thenRuns; });
    EXPECT_FALSE(unreadableProgressToAnnounce(s));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.current()->title, "Saved progress could not be read");
    const std::string documents = roots.documents();
    // The message names the folder without its closing slash, followed by a line break; the search
    // for both together makes sure that the name ends there.
    EXPECT_NE(alerts.current()->message.find(documents.substr(0, documents.size() - 1) + "\n"),
              std::string::npos)
        << alerts.current()->message;
    EXPECT_EQ(thenRuns, 0) << "what waits runs after the answer";
    saveUserPrefs(s);
    EXPECT_EQ(read(userPrefsPath()), badMain) << "nor while the alert is up";

    // The answer sets off the whole sequence: both damaged files go aside, the fresh progress is
    // saved under the normal names, and the waiting callback runs.
    ASSERT_TRUE(alerts.answer(0));
    EXPECT_EQ(thenRuns, 1);
    EXPECT_EQ(alerts.count(), 0) << "the fresh progress was saved";
    EXPECT_EQ(read(userPrefsPath() + ".unreadable"), "an earlier one");
    EXPECT_EQ(read(userPrefsPath() + ".unreadable.2"), badMain);
    EXPECT_EQ(read(userPrefsBackupPath() + ".unreadable"), badBackup);
    GameData& back = freshState();
    EXPECT_EQ(loadUserPrefs(back, userPrefsPath(), false), kUserPrefsRead);
    EXPECT_EQ(loadUserPrefs(back, userPrefsBackupPath(), false), kUserPrefsRead);
    EXPECT_EQ(back.save_slots_count, 0) << "the fresh progress";
    EXPECT_FALSE(back.first_time_run);

    // The next start reads the fresh files and owes nothing.
    GameData& next = freshState();
    initUserPrefs(next);
    EXPECT_FALSE(unreadableProgressToAnnounce(next));
    announceUnreadableProgress(next);
    EXPECT_EQ(alerts.count(), 0);
}

// The player's answer cannot move the damaged files: the saves stay held, so
// nothing is written over them, and the player and the log hear of it as of
// any save that fails.
TEST_F(PreferencesTest, DamagedProgressThatCannotGoAsideHoldsTheSavesAndSaysSo)
{
    const std::string documents = roots.documents();
    const std::string folder = documents.substr(0, documents.size() - 1);
    const std::string mainPath = userPrefsPath();
    const std::string backupPath = userPrefsBackupPath();
    const auto writable = [&](bool on)
    {
        // Adds or removes just the owner's write permission, so the folder can still be listed and
        // its files read while the saves are blocked.
        fs::permissions(documents, fs::perms::owner_write,
                        on ? fs::perm_options::add : fs::perm_options::remove);
    };
    // Two ways to make the move fail. In the first the main file still goes aside and only the
    // backup is stuck; in the second neither file can move. Both have to end with the saves held.
    const struct
    {
        const char* what;
        // False when this user can write there all the same.
        std::function<bool()> block;
        bool mainGoesAside;
    } cases[] = {
        {"every name for the kept backup is taken",
         [&]
         {
             // Fills ".unreadable" and then ".unreadable.2" up to ".unreadable.999", the pattern
             // by which a file set aside gets its name.
             for (int n = 1; n < 1000; ++n)
                 write(backupPath + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n)), "taken");
             return true;
         },
         true},
        {"a folder without write access",
         [&]
         {
             writable(false);
             // Tries the folder instead of trusting the permission bits, since they do not stop
             // every user. If the file opens, the probe and the permission change are undone and
             // the case is skipped.
             if (!std::ofstream(documents + "probe"))
                 return true;
             fs::remove(documents + "probe"); // root writes all the same
             writable(true);
             return false;
         },
         false},
    };
    sys::AlertCenter& alerts = sys::AlertCenter::instance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The case before leaves hundreds of taken names behind, which would get in the way of the
        // next one.
        for (const auto& entry : fs::directory_iterator(documents))
            fs::remove_all(entry.path());
        GameData& g = freshState();
        apply(g, contents(false));
        saveUserPrefs(g);
        const std::string badMain = damaged(read(mainPath));
        const std::string badBackup = damaged(read(backupPath));
        write(mainPath, badMain);
        write(backupPath, badBackup);
        GameData& s = freshState();
        initUserPrefs(s);
        ASSERT_TRUE(unreadableProgressToAnnounce(s));
        // The block comes after the start-up, so the damage is found in the usual way and only the
        // move after the player's answer runs into it.
        if (!c.block())
        {
            std::printf("[ SKIPPED  ] %s: permissions do not stop this user\n", c.what);
            continue;
        }
        // The setup has already saved and started up. Clearing the failures, the alerts and the
        // log here means that what is counted below comes from the announcement alone.
        forgetFailedSaves();
        alerts.clear();
        captureLog();

        int thenRuns = 0;
        announceUnreadableProgress(s, [&thenRuns] { ++thenRuns; });
        ASSERT_TRUE(alerts.answer(0));
        // The waiting callback runs even though the move failed, so the player is not kept on the
        // title screen. The alert about saving then takes the place of the first one.
        EXPECT_EQ(thenRuns, 1);
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.current()->title, "Progress cannot be saved");
        EXPECT_EQ(alerts.current()->message, shortFolderName(folder));
        EXPECT_TRUE(aSaveHasFailed());
        // Progress goes on changing, and both saves that follow must be held without another alert
        // or log line.
        s.total_coins_collected = 99;
        saveUserPrefs(s);
        ASSERT_TRUE(alerts.answer(0));
        saveUserPrefs(s);
        EXPECT_EQ(alerts.count(), 0) << "one alert in the run";
        EXPECT_EQ(linesWith("Progress cannot be saved in " + folder + ": "), 1);

        // In the first case the main file went aside before the backup failed, so its bytes are
        // under the new name and its old place has to stay empty.
        EXPECT_EQ(read(c.mainGoesAside ? mainPath + ".unreadable" : mainPath), badMain);
        EXPECT_EQ(fs::exists(mainPath), !c.mainGoesAside) << "no fresh file in its place";
        EXPECT_EQ(read(backupPath), badBackup);
        for (const auto& entry : fs::directory_iterator(documents))
            EXPECT_NE(entry.path().extension(), ".tmp") << "no save was begun";
        // Has to come before the next start and before the next case empties the folder.
        writable(true);

        // Nothing was lost: the next start finds the damaged progress again.
        GameData& next = freshState();
        // After the first case only the damaged backup is left under its normal name, and that
        // alone must be enough for the progress to be announced again.
        initUserPrefs(next);
        EXPECT_TRUE(unreadableProgressToAnnounce(next));
    }
}

TEST_F(PreferencesTest, ProgressLostWithOneFileMissingIsAnnouncedToo)
{
    GameData& g = GameData::instance();
    apply(g, contents(false));
    saveUserPrefs(g);
    const std::string bad = damaged(read(userPrefsPath()));
    for (const bool mainThere : {true, false})
    {
        SCOPED_TRACE(mainThere ? "main damaged, no backup" : "no main, backup damaged");
        for (const std::string& path : {userPrefsPath(), userPrefsBackupPath()})
            fs::remove(path);
        const std::string there = mainThere ? userPrefsPath() : userPrefsBackupPath();
        // With one damaged file and the other missing there is nothing to fall back on. This must
        // not be taken for a first start, which would write defaults over the damaged file.
        write(there, bad);
        GameData& s = freshState();
        initUserPrefs(s);
        EXPECT_TRUE(unreadableProgressToAnnounce(s));
        saveUserPrefs(s);
        EXPECT_EQ(read(there), bad);
        // The held save must not create the missing file either, or the next start would read
        // empty progress as if it were the player's.
        EXPECT_FALSE(fs::exists(mainThere ? userPrefsBackupPath() : userPrefsPath()));
    }
}

TEST_F(PreferencesTest, TheFirstStartWritesBothFilesWithTheDefaults)
{
    // Uses the state as the engine made it and not freshState(), so the achievements counted below
    // have to be set up by initUserPrefs() itself.
    GameData& s = GameData::instance();
    initUserPrefs(s);
    EXPECT_TRUE(s.le_snap_on);
    EXPECT_TRUE(s.first_time_run);
    EXPECT_EQ(s.leaderboard_checkpoints, 1);
    EXPECT_EQ(s.player_checkpoints, 1);
    EXPECT_EQ(s.sfx_volume, 0.5f);
    EXPECT_EQ(s.achievements_count, 5);
    EXPECT_EQ(s.stars_unlocked, 0);
    ASSERT_TRUE(fs::exists(userPrefsPath()));
    EXPECT_EQ(read(userPrefsPath()), read(userPrefsBackupPath()));
    // With no earlier files there is nothing to set aside, so a first start may not leave such a
    // file.
    for (const auto& entry : fs::directory_iterator(roots.documents()))
        EXPECT_EQ(entry.path().string().find("unreadable"), std::string::npos);
    ASSERT_EQ(s.prefs, &sys::SignedStore::standard());
    EXPECT_TRUE(s.prefs->hasSecret());
}

TEST_F(PreferencesTest, AReadableMainFileGetsItsMissingBackup)
{
    GameData& g = GameData::instance();
    apply(g, contents(false));
    saveUserPrefs(g);
    fs::remove(userPrefsBackupPath());
    // When the main file reads, the start-up does write: it makes the missing backup as an exact
    // copy.
    initUserPrefs(freshState());
    EXPECT_EQ(read(userPrefsBackupPath()), read(userPrefsPath()));
}

TEST_F(PreferencesTest, ResettingProgressIsTheFirstStartAgain)
{
    GameData& g = GameData::instance();
    apply(g, contents(false));
    g.initLevelGoals();
    // A level that is locked at the start, so the count of 4 below shows that the reset locked it
    // again and left levels 1, 2, 3 and 29 open.
    g.unlockLevel(150);
    // Both flags are needed for the reset to reach the leaderboard service, where exactly one call
    // is expected.
    g.gc_available = g.gc_authenticated = true;
    write(replayFile(2), "replay");

    resetGameProgress(g);

    int32_t unlocked = 0;
    for (int32_t i = 0; i < g.levels_count; ++i)
        unlocked += g.levels[i].unlocked ? 1 : 0;
    EXPECT_EQ(unlocked, 4);
    for (int32_t luid : {1, 2, 3, 29})
    {
        level_info li = g.getLevelInfo(luid);
        EXPECT_TRUE(li.unlocked);
        EXPECT_EQ(li.best_time[0][0], kNoTime);
        EXPECT_EQ(li.checkpoint_count[0], 0);
    }
    EXPECT_EQ(g.levels_count, kBuiltinLevelCount);
    EXPECT_EQ(g.stars_unlocked + g.stars_bank, 0);
    EXPECT_EQ(g.total_coins_collected + g.total_pumpkins_collected + g.total_back_wheelie_time, 0);
    EXPECT_EQ(g.achievements[0].percent, 0.0f);
    EXPECT_EQ(service.resets, 1);
    EXPECT_EQ(g.goldenkostrels[0].luid, 0) << "until the next start";
    EXPECT_FALSE(fs::exists(replayFile(2))) << "the player's reset deletes the replays";

    GameData& back = freshState();
    // The reset must also have been saved; otherwise the next start would bring the old progress
    // back.
    ASSERT_EQ(loadUserPrefs(back, userPrefsPath(), false), kUserPrefsRead);
    EXPECT_EQ(back.levels_count, kBuiltinLevelCount);
    EXPECT_EQ(back.total_coins_collected, 0);
    EXPECT_EQ(read(userPrefsPath()), read(userPrefsBackupPath()));
}

TEST_F(PreferencesTest, AFailedMainWriteLeavesTheBackup)
{
    GameData& g = GameData::instance();
    apply(g, contents(false));
    saveUserPrefs(g);
    const std::string backup = read(userPrefsBackupPath());
    fs::remove(userPrefsPath());
    // A folder under the file's name blocks the write for any user, even one whom permissions
    // would not stop.
    fs::create_directories(userPrefsPath()); // nothing can be written there now
    g.total_coins_collected = 123456;
    // The changed coin total would alter the backup if it were written, so equal bytes show that
    // the backup is left alone once the main file has failed. That keeps one good copy.
    saveUserPrefs(g);
    EXPECT_EQ(read(userPrefsBackupPath()), backup);
}

// A start from the backup must give what a normal start from the same file
// gives: a user level stored first takes no built-in level's goals.
TEST_F(PreferencesTest, TheBackupGivesEveryRecordWhatANormalStartGives)
{
    GameData& g = GameData::instance();
    // Stored at index 0, where level 1 would normally be. Goals handed out by position instead of
    // level number would give this level those of level 1.
    level_info user = ProgressTables::freshLevelInfo(405); // an editor level, stored first
    user.unlocked = true;
    user.best_time[1][0] = 20000;
    user.goal_unlocked[1][0] = true;
    g.levels[0] = user;
    g.levels[1] = ProgressTables::freshLevelInfo(7);
    g.levels_count = 2;
    saveUserPrefs(g);
    const std::string good = read(userPrefsPath());

    GameData& normal = freshState();
    initUserPrefs(normal);
    // Taken as a copy because freshState() restarts the game state below, before the two lists are
    // compared.
    const std::vector<level_info> normalLevels(normal.levels.data(),
                                               normal.levels.data() + normal.levels_count);

    write(userPrefsPath(), damaged(good));
    GameData& fallback = freshState();
    initUserPrefs(fallback);
    const std::vector<level_info> fallbackLevels(fallback.levels.data(),
                                                 fallback.levels.data() + fallback.levels_count);
    EXPECT_TRUE(fallbackLevels == normalLevels);

    const level_info back = fallback.getLevelInfo(405);
    for (int32_t m = 0; m < kCheckpointModeCount; ++m)
        for (int32_t k = 0; k < kGoalCount; ++k)
            EXPECT_EQ(back.goal_type[m][k], 0) << "mode " << m << " goal " << k;
    EXPECT_TRUE(back.goal_unlocked[1][0]);
    EXPECT_FALSE(back.goal_unlocked[1][1]);
    // The built-in goals are indexed by level number less one, so level 7 finds its own at 6
    // although it is stored at index 1.
    EXPECT_EQ(fallback.getLevelInfo(7).goal_type[0][0], builtinLevelGoals[6].goals[0].type);
}

TEST_F(PreferencesTest, StoredDistancesPastTheCounterClampInsteadOfWrapping)
{
    struct Case
    {
        uint32_t hundreds;
        int32_t distance;
    };
    // The largest count that fits is 21474836, which gives 2147483600, still below INT32_MAX at
    // 2147483647. One more hundred would be 2147483700, so from there on the result stays at the
    // maximum.
    const Case cases[] = {
        {7u, 700}, {21474836u, 2147483600}, {21474837u, INT32_MAX}, {0xFFFFFFFFu, INT32_MAX}};
    for (const Case& c : cases)
    {
        prefs_test::FileContents f = contents(false);
        f.distance_hundreds = c.hundreds;
        ASSERT_TRUE(prefs_test::writeFile(userPrefsPath(), f, 37));
        GameData& g = freshState();
        ASSERT_EQ(loadUserPrefs(g, userPrefsPath(), false), kUserPrefsRead);
        EXPECT_EQ(g.total_distance_driven, c.distance) << c.hundreds << " hundreds";
    }
}

// After crashes in a row the backup can hold an older save; the start-up
// brings it up to the main file that reads.
TEST_F(PreferencesTest, ABackupBehindTheMainFileIsBroughtUpToIt)
{
    GameData& g = GameData::instance();
    apply(g, contents(false));
    saveUserPrefs(g);
    const std::string older = read(userPrefsPath());
    // Makes the second save differ from the first, so the last two checks can tell which of them
    // each file holds.
    g.stars_bank += 5;
    saveUserPrefs(g);
    const std::string newer = read(userPrefsPath());
    write(userPrefsBackupPath(), older);

    initUserPrefs(freshState());
    EXPECT_EQ(read(userPrefsPath()), newer);
    EXPECT_EQ(read(userPrefsBackupPath()), newer);
}

} // namespace
