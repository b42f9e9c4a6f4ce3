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

// A game raced for a moment, then ended as a closed program is: its race is
// suspended on the folders for the next start.
void suspendARace(WholeRace& race, DisplayLink& link)
{
    ASSERT_TRUE(race.load(shortTrack(), 1));
    race.runUntil(kA, 20, [](const GameData&) { return false; });
    AppController(race.game(), link).terminate();
}

// The next start brings the suspended race back.
void expectTheRaceBack(WholeRace& race, DisplayLink& link)
{
    race.restart();
    EXPECT_EQ(race.game().game_state, GameState::Paused);
    EXPECT_NE(race.game().mainBody, nullptr);
    AppController(race.game(), link).terminate();
}

TEST(EarlyEnd, AStartEndedBeforeItHasReadTheLastGameLeavesItsRaceForTheNextStart)
{
    struct Case
    {
        const char* when;
        int32_t ticks;  // of the start, before it ends
        bool focusLost; // the window loses the focus first, then closes
    };
    // Before the first frame nothing is read yet: a save would write fresh
    // progress over the player's; between the two frames the progress is
    // read but the race is not, and a save would drop it.
    const Case cases[] = {
        {"before its first frame", 0, false},
        {"between its two start-up frames", 1, false},
        {"before its first frame, the focus lost first", 0, true},
        {"between its two start-up frames, the focus lost first", 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.when);
        // Folders of its own, so a row that loses its race fails alone.
        WholeRace race;
        DisplayLink link;
        suspendARace(race, link);
        if (HasFatalFailure())
            return;
        const auto saved = filesUnder({race.documents(), race.settings()});
        race.restart(c.ticks);
        {
            AppController app(race.game(), link);
            app.launched();
            if (c.focusLost)
                app.handleWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            app.terminate();
        }
        EXPECT_EQ(changedFiles(saved, filesUnder({race.documents(), race.settings()})),
                  std::vector<std::string>{});
        expectTheRaceBack(race, link);
    }
}

// Once the start has brought the race back, it is the game's again: ended,
// the game suspends it anew (the start spent the saved one as it read it).
TEST(EarlyEnd, AStartEndedOnceTheRaceIsBackSuspendsItAgain)
{
    WholeRace race;
    DisplayLink link;
    suspendARace(race, link);
    if (HasFatalFailure())
        return;
    race.restart();
    {
        AppController app(race.game(), link);
        app.launched();
        app.terminate();
    }
    expectTheRaceBack(race, link);
}

} // namespace
