// Saves that cannot reach their file: the earlier file stays, the log says
// why once for the folder, the player sees one alert in the run, and nothing
// claims the save worked.

#include "state/SaveFailures.h"

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "state/ReplayFiles.h"
#include "support/GameStateTest.h"
#include "support/TempDataRoots.h"
#include "sys/Alert.h"
#include "xt/base/Log.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

// Collects log lines through a sink and reads the alert centre. The alerts and the memory of
// failed saves outlive a single test, so both are cleared before and after each one.
class SaveFailuresTest : public support::GameStateTest
{
  protected:
    void SetUp() override
    {
        createEngine();
        forgetFailedSaves();
        sys::AlertCenter::instance().clear();
        // The sink is set after the engine has been created, so start-up messages are not in the
        // log. It gets the fixture as a plain pointer because the callback is a function without
        // captures.
        xt::setLogSink([](const char* text, void* self)
                       { static_cast<SaveFailuresTest*>(self)->log.push_back(text); },
                       this);
    }
    void TearDown() override
    {
        // The sink still points at this fixture, so it is taken out before the fixture goes away;
        // a later log line would otherwise write into a destroyed vector.
        xt::setLogSink(nullptr, nullptr);
        sys::AlertCenter::instance().clear();
        forgetFailedSaves();
    }

    // A folder where a save's file or its temporary file goes: the save
    // cannot be made, whoever runs the test (permissions do not stop root).
    static void block(const std::string& path)
    {
        // Removes the file first, since a folder cannot be created over it. The inner folder keeps
        // the new one from being empty, so a plain remove cannot clear it. For the same reason,
        // calling this twice on one path would throw.
        fs::remove(path);
        fs::create_directories(path + "/held");
    }

    // Counts matching lines, not matches: each comparison adds 0 or 1, so a line with the text in
    // it twice counts once.
    int linesWith(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : log)
            n += line.find(text) != std::string::npos;
        return n;
    }

    std::vector<std::string> log;
};

TEST_F(SaveFailuresTest, AFailedSaveKeepsTheEarlierFileAndIsReportedOnce)
{
    GameData& g = game();
    const std::string folder = fs::path(userPrefsPath()).parent_path().string();
    // Blocking the ".tmp" name stops the save before it can replace the earlier file. Blocking the
    // file's own name puts a folder where the finished file should go.
    const struct
    {
        const char* what;
        std::string path;
        std::string blocked; // a folder there stops the save, and the log names it
        std::function<void()> save;
    } cases[] = {
        {"preferences", userPrefsPath(), userPrefsPath() + ".tmp", [&] { saveUserPrefs(g); }},
        {"their backup", userPrefsBackupPath(), userPrefsBackupPath() + ".tmp", [&] { saveUserPrefs(g); }},
        {"a replay", replayFilePath(12), replayFilePath(12) + ".tmp", [&] { g.saveReplay(12); }},
        {"a folder in place of the preferences", userPrefsPath(), userPrefsPath(), [&] { saveUserPrefs(g); }},
        {"a folder in place of a replay", replayFilePath(12), replayFilePath(12), [&] { g.saveReplay(12); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All the cases save into the same folder, which is reported only once, so each case needs
        // the earlier report forgotten.
        forgetFailedSaves();
        sys::AlertCenter::instance().clear();
        log.clear();
        g.total_coins_collected = 1;
        c.save();
        // This first save has to work: it gives the earlier file whose bytes are compared after
        // the failed saves.
        ASSERT_TRUE(fs::exists(c.path));
        const std::string before = support::TempDataRoots::readFile(c.path);
        EXPECT_FALSE(aSaveHasFailed());
        EXPECT_EQ(sys::AlertCenter::instance().count(), 0);

        block(c.blocked);
        // The coins and the frame count change what would be written, so a save that got through
        // after all would alter the file.
        g.total_coins_collected = 2;
        g.replay_position_frames_count = 3;
        // Three failures in a row must still give one log line and one alert.
        for (int run = 0; run < 3; ++run)
            c.save();
        // When the file's own name is blocked, block() has already removed the earlier file, so
        // there is nothing to compare.
        if (c.blocked != c.path)
        {
            EXPECT_EQ(support::TempDataRoots::readFile(c.path), before);
        }
        EXPECT_TRUE(fs::is_directory(c.blocked + "/held"));
        EXPECT_TRUE(aSaveHasFailed());
        // The first check counts lines for the folder with any reason, the second the exact line.
        // Both being 1 rules out a second line with another reason.
        EXPECT_EQ(linesWith("Progress cannot be saved in " + folder + ":"), 1);
        EXPECT_EQ(linesWith("[ERROR] Progress cannot be saved in " + folder + ": " + c.blocked +
                            " is a folder in the way\n"),
                  1);
        ASSERT_EQ(sys::AlertCenter::instance().count(), 1);
        EXPECT_EQ(sys::AlertCenter::instance().current()->title, "Progress cannot be saved");
        EXPECT_EQ(sys::AlertCenter::instance().current()->message, folder);
        // The folder has to go before the next case, whose first save must succeed.
        fs::remove_all(c.blocked);
        g.replay_position_frames_count = 0;
    }
}

TEST_F(SaveFailuresTest, EachFolderIsLoggedOnceAndTheRunHasOneAlert)
{
    GameData& g = game();
    // Failures are reported directly with an errno value, so these paths need not exist. The first
    // two share a folder and give one line; the third has its own folder and line but raises no
    // second alert, so the alert keeps naming the first folder.
    reportFailedSave(g, "/no/such/Documents/user_prefs.dat", ENOENT);
    reportFailedSave(g, "/no/such/Documents/level_replay_3.dat", ENOENT);
    reportFailedSave(g, "/no/such/settings/user_defaults.kv", EACCES);
    EXPECT_EQ(linesWith("Progress cannot be saved in /no/such/Documents: No such file or directory"), 1);
    EXPECT_EQ(linesWith("Progress cannot be saved in /no/such/settings: Permission denied"), 1);
    EXPECT_EQ(sys::AlertCenter::instance().count(), 1);
    EXPECT_EQ(sys::AlertCenter::instance().current()->message, "/no/such/Documents");

    // A folder in a file's place is named once on its own; a failure it cannot
    // have caused is the folder's.
    const std::string documents = fs::path(userPrefsPath()).parent_path().string();
    block(userPrefsPath());
    // EISDIR fits the folder standing at the path, so that path is named, once for two reports. A
    // full disk has nothing to do with it, so ENOSPC gets a line for the parent folder.
    reportFailedSave(g, userPrefsPath(), EISDIR);
    reportFailedSave(g, userPrefsPath(), EISDIR);
    reportFailedSave(g, userPrefsPath(), ENOSPC);
    EXPECT_EQ(linesWith("Progress cannot be saved in " + documents + ": " + userPrefsPath() +
                        " is a folder in the way"),
              1);
    EXPECT_EQ(linesWith("Progress cannot be saved in " + documents + ": No space left on device"), 1);
    fs::remove_all(userPrefsPath());

    // Under the home folder, the alert writes it as "~" (the log keeps the whole path).
    forgetFailedSaves();
    // The run has already had its alert, so the state is cleared to let another one appear.
    sys::AlertCenter::instance().clear();
    // A std::string must not be built from a null pointer, so an unset HOME becomes an empty
    // string. That, or a home of just "/", skips the check below.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (home.size() > 1)
    {
        reportFailedSave(g, home + "/.local/share/zandrel/Documents/user_prefs.dat", EACCES);
        ASSERT_EQ(sys::AlertCenter::instance().count(), 1);
        EXPECT_EQ(sys::AlertCenter::instance().current()->message, "~/.local/share/zandrel/Documents");
        EXPECT_EQ(linesWith("Progress cannot be saved in " + home +
                            "/.local/share/zandrel/Documents: Permission denied"),
                  1);
    }
}

} // namespace
