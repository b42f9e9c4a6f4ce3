// A game that ends early in its start (a signal, the window closed, the
// focus lost), before it has read what the last game on its folders saved,
// leaves all of that as it found it: the next start brings the race back.

#include <SDL.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/whole_race/WholeRace.h"
#include "platform/AppController.h"
#include "platform/DisplayLink.h"
#include "state/GameData.h"
#include "support/TempDataRoots.h"

namespace
{

using namespace wholerace;

// Every file under the folders, by path, with its bytes.
std::map<std::string, std::string> filesUnder(std::initializer_list<std::string> folders)
{
    std::map<std::string, std::string> files;
    for (const std::string& folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().string()] = support::TempDataRoots::readFile(entry.path().string());
    return files;
}

// The paths that differ between two pictures of the folders.
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after)
{
    std::vector<std::string> changed;
    for (const auto& [path, bytes] : before)
        if (const auto it = after.find(path); it == after.end() || it->second != bytes)
            changed.push_back(path);
    for (const auto& [path, bytes] : after)
        if (!before.count(path))
            changed.push_back(path);
    return changed;
}

TEST(EarlyEnd, AStartEndedBeforeItHasReadTheLastGameLeavesItsRaceForTheNextStart)
{
    // Each start has a game state of its own.
    WholeRace race;
    DisplayLink link;
    ASSERT_TRUE(race.load(shortTrack(), 1));
    race.runUntil(kA, 20, [](const GameData&) { return false; });
    AppController(race.game(), link).terminate();

    struct Case
    {
        const char* when;
        int32_t ticks;  // of the start, before it ends
        bool focusLost; // the window loses the focus first, then closes
    };
    const Case cases[] = {
        {"before its first frame", 0, false},
        {"between its two start-up frames", 1, false},
        {"before its first frame, the focus lost first", 0, true},
        {"between its two start-up frames, the focus lost first", 1, true},
        {"once the race is back", 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.when);
        const auto saved = filesUnder({race.documents(), race.settings()});
        race.restart(c.ticks);
        {
            AppController app(race.game(), link);
            app.launched();
            if (c.focusLost)
                app.handleWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            app.terminate();
        }
        if (c.ticks < 2)
        {
            EXPECT_EQ(changedFiles(saved, filesUnder({race.documents(), race.settings()})),
                      std::vector<std::string>{});
        }

        race.restart();
        EXPECT_EQ(race.game().game_state, GameState::Paused);
        EXPECT_NE(race.game().mainBody, nullptr);
        AppController(race.game(), link).terminate();
    }
}

} // namespace
