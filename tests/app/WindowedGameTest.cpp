// The game's own executable in a window on Xvfb: on a fresh data folder it
// goes straight into the first level, the accelerate key (sent through the X
// server as a player's keyboard would) sets the bike and the camera moving,
// the window shows the world rather than the clear colour, and SIGTERM ends
// the game with status 0.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <thread>

#include "app/ChildProcess.h"
#include "app/Screenshot.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "support/BuiltBundle.h"
#include "support/FakeWaylandCompositor.h"
#include "support/FakeXServer.h"
#include "support/LoopbackServer.h"
#include "support/TempDataRoots.h"
#include "sys/DataFolders.h"
#include "sys/Settings.h"
#include "sys/SignedStore.h"
#include "world/LevelPackage.h"
#include "world/SnapshotRecord.h"

namespace
{

using namespace std::chrono_literals;
using e2e::ChildProcess;
using e2e::Environment;
using e2e::Picture;

constexpr uint32_t kClearColour = 0x000000;
// Block differences (0 to 255): a still race picture stays well under the
// first (the bike idles, particles drift); a ride of a second or two moves the
// camera far past the second.
constexpr double kStill = 4.0;
constexpr double kMoved = 12.0;

bool pollUntil(std::chrono::milliseconds timeout, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

std::string describe(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

int handOverLink(const std::string& documents, const std::string& link);

// How the ending game's log says a link it kept stood.
constexpr const char* kHeardAsTheGameEnded = "came as the game ended";
constexpr const char* kNotOpenedYet = "had not opened yet when the game ended";

class WindowedGame : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        startXvfb();
        env["SDL_VIDEODRIVER"] = "x11";
        env["EGL_PLATFORM"] = ""; // the window's EGL runs on X, not surfaceless
        env["LIBGL_ALWAYS_SOFTWARE"] = "1";
        env["ZANDREL_RESOURCES"] = support::builtBundle();
        // Mesa's EGL and rasteriser leak a little at exit and are unloaded by
        // then, so a sanitizer build's leak report cannot tell them from the
        // game's and would fail the exit. The long ride checks the game's
        // own leaks; every other sanitizer error still ends the game non-zero.
        env["ASAN_OPTIONS"] = "detect_leaks=0";
        logPath = roots.cache() + "game.log";
    }

    // An X server of the test's own, named in env's DISPLAY.
    void startXvfb()
    {
        // Xvfb picks a free display itself and names it on descriptor 3, so
        // parallel runs never meet.
        xvfb =
            std::make_unique<ChildProcess>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                                    screen, "-nolisten", "tcp", "-noreset"},
                                           e2e::currentEnvironment(), roots.cache() + "xvfb.log", true);
        const std::optional<std::string> display = xvfb->readLine(20s);
        ASSERT_TRUE(display && !display->empty())
            << "Xvfb did not start:\n"
            << support::TempDataRoots::readFile(roots.cache() + "xvfb.log");
        if (env.empty())
            env = e2e::currentEnvironment();
        env["DISPLAY"] = ":" + *display;
    }

    void TearDown() override
    {
        game.reset();
        xvfb.reset();
    }

    std::string log() const { return support::TempDataRoots::readFile(logPath); }

    // What an X program prints, or nothing when it fails.
    std::optional<std::string> x11Output(const std::vector<std::string>& argv)
    {
        const std::string path = roots.cache() + "x11.out";
        ChildProcess child(argv, env, path);
        const std::optional<int> status = child.wait(10s);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            return std::nullopt;
        return support::TempDataRoots::readFile(path);
    }

    // The game's window: its id and what xwininfo says of it.
    std::string gameWindow()
    {
        const std::optional<std::string> found = x11Output({"xdotool", "search", "--name", "^Zandrel$"});
        return found ? found->substr(0, found->find('\n')) : std::string();
    }
    std::string windowInfo(const std::string& id, const std::string& field)
    {
        const std::optional<std::string> info = x11Output({"xwininfo", "-id", id});
        if (!info)
            return {};
        const size_t at = info->find(field + ":");
        if (at == std::string::npos)
            return {};
        const size_t start = info->find_first_not_of(' ', at + field.size() + 1);
        return info->substr(start, info->find('\n', start) - start);
    }

    bool x11(const std::vector<std::string>& argv)
    {
        const std::optional<int> status = e2e::runProgram(argv, env, 10s);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }

    // The preferences of a player past the first run: the game opens on the
    // title screen.
    static void usedDataFolder()
    {
        GameData::resetForTests();
        GameData& g = GameData::instance();
        init_user_prefs(g);
        g.first_time_run = false;
        saveUserPrefs(g);
        GameData::resetForTests();
    }

    // The game on the test's display, in its window, until SIGTERM ends it
    // with status 0.
    void runsInAWindowUntilSigterm()
    {
        game =
            std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE}, env, logPath);
        ASSERT_TRUE(pollUntil(
            60s, [&] { return !game->running() || log().find("Levels/easy_01.dat") != std::string::npos; }))
            << log();
        ASSERT_TRUE(game->running()) << log();
        EXPECT_FALSE(gameWindow().empty()) << log();
        game->signal(SIGTERM);
        const std::optional<int> ended = game->wait(20s);
        ASSERT_TRUE(ended) << log();
        EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << describe(*ended) << "\n" << log();
    }

    // The level service, serving from a folder of its own the second easy
    // level as the code ABCD (id 1158), named to the game.
    std::unique_ptr<support::LoopbackServer> serveLevelAbcd(const support::TempDataRoots& served)
    {
        const std::string level =
            support::TempDataRoots::readFile(support::builtBundle() + "Levels/easy_02.dat");
        const auto package =
            makeLevelPackage("level_save_1.dat", level, 0, sys::kDefaultLevelPackagePassword);
        if (!package)
            throw std::runtime_error("the level package cannot be made");
        support::TempDataRoots::writeFile(served.resources(), "1158.zip", *package);
        auto server = std::make_unique<support::LoopbackServer>(served.resources());
        env["ZANDREL_LEVELS_SERVER_URL"] = server->url();
        return server;
    }

    Picture screenshot()
    {
        const std::string path = roots.cache() + "screen.xwd";
        if (!x11({"xwd", "-root", "-silent", "-out", path}))
            throw std::runtime_error("xwd failed");
        return e2e::parseXwd(support::TempDataRoots::readFile(path));
    }

    // The game, started and running once its log says until.
    void startGame(const std::string& until = "$ Done.")
    {
        game =
            std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE}, env, logPath);
        ASSERT_TRUE(
            pollUntil(60s, [&] { return !game->running() || log().find(until) != std::string::npos; }))
            << log();
        ASSERT_TRUE(game->running()) << log();
    }

    // The game on a used data folder, done starting, with the link a later
    // start handed it: that start's connection, or -1.
    int gameGivenALink(const std::string& link)
    {
        usedDataFolder();
        env["XDG_RUNTIME_DIR"] = roots.cache();
        startGame();
        return HasFatalFailure() ? -1 : handOverLink(roots.documents(), link);
    }

    // SIGTERM ends the game with status 0.
    void endWithSigterm()
    {
        game->signal(SIGTERM);
        const std::optional<int> status = game->wait(20s);
        ASSERT_TRUE(status) << "still running 20 s after SIGTERM\n" << log();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status) << "\n" << log();
    }

    // The link the ending game kept for the next start, and said so: how
    // it stood then, one way or another.
    void expectKept(const std::string& link, std::initializer_list<const char*> hows)
    {
        const std::string said = log();
        EXPECT_TRUE(std::any_of(hows.begin(), hows.end(),
                                [&](const char* how)
                                {
                                    return said.find("The level link \"" + link + "\" " + how +
                                                     ": the next start opens it\n") != std::string::npos;
                                }))
            << said;
        const std::string kept = roots.documents() + "next_start_link.txt";
        ASSERT_TRUE(std::filesystem::exists(kept)) << log();
        EXPECT_EQ(support::TempDataRoots::readFile(kept), link);
    }

    support::TempDataRoots roots; // fresh documents, settings and cache
    std::string screen = "1280x720x24";
    std::unique_ptr<ChildProcess> xvfb;
    std::unique_ptr<ChildProcess> game;
    Environment env;
    std::string logPath;
};

TEST_F(WindowedGame, RidesTheFirstLevelAndEndsOnSigterm)
{
    game = std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE}, env, logPath);

    // The first run loads the first Easy level straight away.
    ASSERT_TRUE(pollUntil(
        60s, [&] { return !game->running() || log().find("Levels/easy_01.dat") != std::string::npos; }))
        << log();
    ASSERT_TRUE(game->running()) << log();

    // The race waits at its start, faded in: two pictures in a row agree and
    // show the world (the loading picture before it is the clear colour).
    Picture still = screenshot();
    ASSERT_TRUE(pollUntil(30s,
                          [&]
                          {
                              Picture next = screenshot();
                              const bool settled = e2e::blockDifference(still, next) < kStill &&
                                                   e2e::shareNotOfColour(next, kClearColour) > 0.9;
                              still = std::move(next);
                              return settled;
                          }))
        << log();
    EXPECT_GT(e2e::shareNotOfColour(still, kClearColour), 0.9);

    // The pointer rests on the window, which then has the keyboard.
    ASSERT_TRUE(x11({"xdotool", "mousemove", "640", "360", "keydown", "Up"}));
    Picture riding = still;
    const bool moved = pollUntil(20s,
                                 [&]
                                 {
                                     riding = screenshot();
                                     return e2e::blockDifference(still, riding) > kMoved;
                                 });
    EXPECT_TRUE(x11({"xdotool", "keyup", "Up"}));
    EXPECT_TRUE(moved) << "difference " << e2e::blockDifference(still, riding) << "\n" << log();
    EXPECT_GT(e2e::shareNotOfColour(riding, kClearColour), 0.9);

    ASSERT_TRUE(game->running()) << log();
    game->signal(SIGTERM);
    const std::optional<int> status = game->wait(20s);
    ASSERT_TRUE(status) << "still running 20 s after SIGTERM\n" << log();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status) << "\n" << log();
    // No level service is set, the normal state: said once, warned of never.
    EXPECT_EQ(log().find("[WARN]"), std::string::npos) << log();
    EXPECT_NE(log().find("[INFO] The online features are off"), std::string::npos) << log();
}

// A DISPLAY that names no X server (one that has gone, or a stale one after
// ssh) ends the start at once with one line naming it, and leaves no game
// running unseen on another of SDL's drivers, holding the data folder: the
// next start, on the real display, runs the game.
TEST_F(WindowedGame, ADisplayWithNoServerEndsTheStartAndLeavesTheFolderFree)
{
    env["SDL_VIDEODRIVER"] = ""; // a player's start: SDL picks the driver
    env["WAYLAND_DISPLAY"] = "";
    int unused = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(unused) + "-lock"))
        ++unused;
    Environment gone = env;
    gone["DISPLAY"] = ":" + std::to_string(unused);

    const std::string goneLog = roots.cache() + "gone.log";
    ChildProcess start({ZANDREL_GAME_EXECUTABLE}, gone, goneLog);
    const std::optional<int> status = start.wait(20s);
    const std::string said = support::TempDataRoots::readFile(goneLog);
    ASSERT_TRUE(status) << "the start runs on without a window\n" << said;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe(*status) << "\n" << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("zandrel: cannot open the display \"" + gone["DISPLAY"] + "\" (DISPLAY): ", 0), 0)
        << said;

    runsInAWindowUntilSigterm();
}

// A display whose server takes the connection and never answers (a stuck
// ssh forward, a remote display that drops packets, a compositor that hangs)
// ends the start once the check's bound has passed, with one line saying so,
// before the start has touched the last game's log, and leaves the folder
// free: the next start, on the real display, runs the game.
TEST_F(WindowedGame, ADisplayThatNeverAnswersEndsTheStartWithinTheBound)
{
    using support::FakeWaylandCompositor;
    env["SDL_VIDEODRIVER"] = "";
    const support::FakeXServer muteX(support::FakeXServer::Answer::None);
    const FakeWaylandCompositor muteWayland(roots.cache() + "wayland-mute",
                                            FakeWaylandCompositor::Answer::None);
    const std::string lastLog = "the last game's log\n";
    const std::string gameLog =
        support::TempDataRoots::writeFile(roots.cache(), "zandrel/zandrel.log", lastLog);
    struct Case
    {
        std::string x11, wayland, said;
    };
    const Case cases[] = {
        {muteX.display(), "",
         "zandrel: cannot open the display \"" + muteX.display() +
             "\" (DISPLAY): the X server there does not answer\n"},
        {"", muteWayland.path(),
         "zandrel: cannot open the display \"" + muteWayland.path() +
             "\" (WAYLAND_DISPLAY): the Wayland compositor there does not answer\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x11 + c.wayland);
        Environment silent = env;
        silent["DISPLAY"] = c.x11;
        silent["WAYLAND_DISPLAY"] = c.wayland;
        const std::string silentLog = roots.cache() + "silent.log";
        ChildProcess start({ZANDREL_GAME_EXECUTABLE}, silent, silentLog);
        const std::optional<int> status = start.wait(20s); // the bound is 5 s
        const std::string said = support::TempDataRoots::readFile(silentLog);
        ASSERT_TRUE(status) << "the start waits for a display that never answers\n" << said;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe(*status) << "\n" << said;
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(support::TempDataRoots::readFile(gameLog), lastLog);
        EXPECT_FALSE(std::filesystem::exists(gameLog + ".1"));
    }

    runsInAWindowUntilSigterm();
}

// A start with a level link whose display cannot be used (no server there,
// or one that never answers and a signal while the start waits for it)
// leaves the link for the next start on its folder, which may have a
// display to open it on, in the place of one the last game kept, saying so;
// a link with no level code leaves the kept one where it is.
TEST_F(WindowedGame, AStartWhoseDisplayCannotBeUsedKeepsItsLinkForTheNextStart)
{
    const support::FakeXServer muteX(support::FakeXServer::Answer::None);
    int unused = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(unused) + "-lock"))
        ++unused;
    const std::string noServer = ":" + std::to_string(unused);
    struct Case
    {
        std::string display;
        int signal; // sent while the start waits on the display; 0 for none
        const char* link;
        const char* keptBefore; // by the last game; nullptr for none
        std::string said;       // the start's lines, up to the reason the display gives
        bool saysItsLinkIsKept;
        int lines;
        const char* keptAfter;
    };
    const std::string kept = "; the level link it took opens at the next start\n";
    const std::string cannotOpen = "zandrel: cannot open the display \"" + noServer + "\"";
    const std::string givesWay =
        "The level link \"zandrel://efgh\" of the last game gives way to this start's\n";
    const Case cases[] = {
        {noServer, 0, "zandrel://ABCD", nullptr, cannotOpen, true, 1, "zandrel://ABCD"},
        {muteX.display(), SIGTERM, "zandrel://ABCD", nullptr,
         "zandrel: SIGTERM ends the start before the game began" + kept, true, 1, "zandrel://ABCD"},
        {noServer, 0, "zandrel://ABCD", "zandrel://efgh", givesWay + cannotOpen, true, 2, "zandrel://ABCD"},
        {noServer, 0, "zandrel://ab", "zandrel://efgh", cannotOpen, false, 1, "zandrel://efgh"},
    };
    const std::string keptLink = roots.documents() + "next_start_link.txt";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.display + " " + c.link);
        std::filesystem::remove(keptLink);
        if (c.keptBefore)
            support::TempDataRoots::writeFile(roots.documents(), "next_start_link.txt", c.keptBefore);
        Environment shown = env;
        shown["SDL_VIDEODRIVER"] = "";
        shown["WAYLAND_DISPLAY"] = "";
        shown["DISPLAY"] = c.display;
        const std::string startLog = roots.cache() + "start.log";
        ChildProcess start({ZANDREL_GAME_EXECUTABLE, c.link}, shown, startLog);
        if (c.signal != 0)
        {
            // The lock is taken just before the check, which waits 5 s.
            ASSERT_TRUE(pollUntil(
                10s,
                [&] { return sys::FolderLock(roots.documents()).state() == sys::FolderLock::State::Busy; }));
            std::this_thread::sleep_for(500ms);
            start.signal(c.signal);
        }
        const std::optional<int> status = start.wait(20s);
        const std::string said = support::TempDataRoots::readFile(startLog);
        ASSERT_TRUE(status) << said;
        if (c.signal != 0)
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << describe(*status) << said;
        else
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe(*status) << said;
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        const bool saysKept = said.size() >= kept.size() && said.substr(said.size() - kept.size()) == kept;
        EXPECT_EQ(saysKept, c.saysItsLinkIsKept) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.lines) << said;
        EXPECT_EQ(support::TempDataRoots::readFile(keptLink), c.keptAfter);
    }
    std::filesystem::remove(keptLink);
}

// A start from a shell with no display at all (over ssh, say) and a level
// link, while a game runs on the same data folder, hands the link to that
// game and ends: only a start that would run the game needs a display.
TEST_F(WindowedGame, AStartWithoutADisplayHandsItsLinkToTheRunningGame)
{
    const support::TempDataRoots served;
    const std::unique_ptr<support::LoopbackServer> server = serveLevelAbcd(served);
    env["XDG_RUNTIME_DIR"] = roots.cache();
    startGame("Levels/easy_01.dat");
    ASSERT_FALSE(HasFatalFailure());

    Environment remote = env;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"})
        remote[variable] = "";
    const std::string remoteLog = roots.cache() + "remote.log";
    ChildProcess start({ZANDREL_GAME_EXECUTABLE, "zandrel://ABCD"}, remote, remoteLog);
    const std::optional<int> status = start.wait(40s);
    const std::string said = support::TempDataRoots::readFile(remoteLog);
    ASSERT_TRUE(status) << said;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status) << "\n" << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("the link went to it"), std::string::npos) << said;
    EXPECT_TRUE(pollUntil(60s, [&] { return log().find("downloaded/1158/1158.dat") != std::string::npos; }))
        << log();
    ASSERT_TRUE(game->running()) << log();
}

// A start given a link that carries no level code starts as it would with
// none: the link the last game kept for it opens, and is spent.
TEST_F(WindowedGame, AStartGivenALinkWithNoLevelCodeOpensTheKeptOne)
{
    const support::TempDataRoots served;
    const std::unique_ptr<support::LoopbackServer> server = serveLevelAbcd(served);
    usedDataFolder();
    const std::string kept =
        support::TempDataRoots::writeFile(roots.documents(), "next_start_link.txt", "zandrel://ABCD");
    game = std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE, "zandrel://ab"},
                                          env, logPath);
    EXPECT_TRUE(pollUntil(
        60s, [&] { return !game->running() || log().find("downloaded/1158/1158.dat") != std::string::npos; }))
        << log();
    const std::string said = log();
    EXPECT_NE(said.find("[WARN] The level link \"zandrel://ab\" is not opened"), std::string::npos) << said;
    EXPECT_EQ(said.find("gives way"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(kept)) << "the kept link is spent";
    endWithSigterm();
}

// A second start with a level link hands it to the running game and exits;
// the running game leaves its race and plays the linked level, fetched from
// the level service.
TEST_F(WindowedGame, ALinkGivenToASecondStartOpensInTheRunningGame)
{
    const support::TempDataRoots served;
    const std::unique_ptr<support::LoopbackServer> server = serveLevelAbcd(served);
    env["XDG_RUNTIME_DIR"] = roots.cache();

    game = std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE}, env, logPath);
    ASSERT_TRUE(pollUntil(
        60s, [&] { return !game->running() || log().find("Levels/easy_01.dat") != std::string::npos; }))
        << log();

    const std::optional<int> second = e2e::runProgram({ZANDREL_GAME_EXECUTABLE, "zandrel://ABCD"}, env, 40s);
    ASSERT_TRUE(second && WIFEXITED(*second) && WEXITSTATUS(*second) == 0)
        << (second ? describe(*second) : "still running") << "\n"
        << log();
    EXPECT_TRUE(pollUntil(60s, [&] { return log().find("downloaded/1158/1158.dat") != std::string::npos; }))
        << log();
    // The start-up asks for the featured level too; the level is fetched once.
    EXPECT_EQ(server->requestLog(), "GET /featured.txt (404)\nGET /1158.zip (200)\n");

    // A link the running game refuses: the start says why and fails.
    const std::string refusedLog = roots.cache() + "refused.log";
    ChildProcess refused({ZANDREL_GAME_EXECUTABLE, "zandrel://ab"}, env, refusedLog);
    const std::optional<int> refusedStatus = refused.wait(20s);
    const std::string refusal = support::TempDataRoots::readFile(refusedLog);
    ASSERT_TRUE(refusedStatus) << refusal;
    EXPECT_TRUE(WIFEXITED(*refusedStatus) && WEXITSTATUS(*refusedStatus) == 1)
        << describe(*refusedStatus) << "\n"
        << refusal;
    EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << refusal;
    EXPECT_NE(refusal.find("is shorter than 4 characters"), std::string::npos) << refusal;
    EXPECT_NE(log().find("The level link \"zandrel://ab\" is not opened"), std::string::npos) << log();
    ASSERT_TRUE(game->running()) << log();
}

// A player who has played before lands on the title screen, whose Easy tab
// (a click held as a player's would be) opens the Easy level list.
TEST_F(WindowedGame, AUsedDataFolderStartsOnTheTitleScreenWhoseEasyTabOpensTheLevelList)
{
    usedDataFolder();
    ASSERT_FALSE(support::TempDataRoots::readFile(roots.documents() + "user_prefs.dat").empty());

    game = std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE}, env, logPath);
    ASSERT_TRUE(
        pollUntil(60s, [&] { return !game->running() || log().find("Prefs saved.") != std::string::npos; }))
        << log();
    ASSERT_TRUE(game->running()) << log();
    EXPECT_EQ(log().find("Levels/easy_01.dat"), std::string::npos) << "a used folder starts no level";

    // The menu shows over its scene (which has dark corners of its own, and
    // its icons swing, so the picture never stands still).
    ASSERT_TRUE(pollUntil(30s, [&] { return e2e::shareNotOfColour(screenshot(), kClearColour) > 0.5; }))
        << log();

    // The Easy tab peeks above the bar at the bottom, left of the middle:
    // at 1280 x 720 its picture spans x 188 to 367, its visible strip y 688.
    ASSERT_TRUE(
        x11({"xdotool", "mousemove", "277", "688", "mousedown", "1", "sleep", "0.3", "mouseup", "1"}));
    EXPECT_TRUE(pollUntil(
        20s, [&] { return log().find("Main menu: opening the level list of tab 0") != std::string::npos; }))
        << log();
    EXPECT_EQ(log().find("level list of tab 1"), std::string::npos); // one click, one screen

    ASSERT_TRUE(game->running()) << log();
    game->signal(SIGTERM);
    const std::optional<int> status = game->wait(20s);
    ASSERT_TRUE(status) << "still running 20 s after SIGTERM\n" << log();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status) << "\n" << log();
}

// On a used data folder the game opens on the main menu; a click on the Easy
// tab brings up the level select and a click on the first card starts the
// first level.
TEST_F(WindowedGame, StartsTheFirstLevelFromTheLevelSelect)
{
    {
        // The preferences of a player past the first run.
        GameData::resetForTests();
        GameData& g = GameData::instance();
        g.screen_max_x = 1280;
        g.screen_max_y = 720;
        g.setStartValues();
        init_user_prefs(g);
        g.unlockLevel(1);
        g.first_time_run = false;
        saveUserPrefs(g);
        GameData::resetForTests();
    }
    game = std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE}, env, logPath);

    // The title screen: its scene keeps moving, so wait for the start-up's
    // end and a drawn picture instead of a still one.
    ASSERT_TRUE(
        pollUntil(60s, [&] { return !game->running() || log().find("$ Done.") != std::string::npos; }))
        << log();
    Picture menu;
    ASSERT_TRUE(pollUntil(30s,
                          [&]
                          {
                              menu = screenshot();
                              return e2e::shareNotOfColour(menu, kClearColour) > 0.5;
                          }))
        << "the title screen is not drawn\n"
        << log();
    ASSERT_TRUE(game->running()) << log();
    EXPECT_EQ(log().find("Levels/easy_01.dat"), std::string::npos) << "no level before the click";

    // The Easy tab peeks up from the bottom edge, left of the centre.
    ASSERT_TRUE(
        x11({"xdotool", "mousemove", "277", "702", "mousedown", "1", "sleep", "0.2", "mouseup", "1"}));
    ASSERT_TRUE(pollUntil(
        20s, [&] { return log().find("Main menu: opening the level list of tab 0") != std::string::npos; }))
        << log();
    Picture levels = screenshot();
    // The tabs slide in; then the row rests (its cards only sway a little).
    ASSERT_TRUE(pollUntil(20s,
                          [&]
                          {
                              Picture next = screenshot();
                              const bool settled = e2e::blockDifference(levels, next) < kStill;
                              levels = std::move(next);
                              return settled;
                          }))
        << log();

    // The first card stands at the row's left end, its middle at 0.55 of the height.
    ASSERT_TRUE(
        x11({"xdotool", "mousemove", "137", "320", "mousedown", "1", "sleep", "0.2", "mouseup", "1"}));
    EXPECT_TRUE(pollUntil(30s, [&] { return log().find("Levels/easy_01.dat") != std::string::npos; }))
        << log();
    ASSERT_TRUE(game->running()) << log();
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> folderContents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = support::TempDataRoots::readFile(entry.path().string());
    return files;
}

bool holdsSocket(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind("zandrel-", 0) == 0 && entry.path().extension() == ".sock")
            return true;
    return false;
}

// A second start without a link on the folder of a running game runs no
// second game: it ends at once with one line, writes nothing of its own over
// the first game's saves, and the running game comes to the front, restored
// when it was minimised. The same with and without a runtime folder, and
// below a home folder too long for a socket's path in its cache.
TEST_F(WindowedGame, ALaterStartOnTheSameDataFolderBringsTheRunningGameForward)
{
    usedDataFolder();
    const std::string runtime = roots.cache() + "run/";
    std::filesystem::create_directories(runtime);
    std::string longHome = roots.cache() + "home-";
    longHome.resize(90, 'h');
    std::filesystem::create_directories(longHome);
    const std::string temporary = roots.cache() + "tmp/";
    std::filesystem::create_directories(temporary);
    const struct
    {
        const char* what;
        std::string runtimeDir; // empty: unset
        std::string home;       // with the cache below it, and $TMPDIR; empty: as it is
        std::string socketFolder;
    } cases[] = {
        {"without XDG_RUNTIME_DIR", "", "", roots.cache() + "zandrel/"},
        {"with XDG_RUNTIME_DIR", runtime, "", runtime},
        {"without XDG_RUNTIME_DIR, below a 90-character home", "", longHome,
         temporary + "zandrel-" + std::to_string(getuid()) + "/"},
    };
    const Environment common = env;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        env = common;
        env["XDG_RUNTIME_DIR"] = c.runtimeDir;
        if (!c.home.empty())
        {
            env["HOME"] = c.home;
            env["XDG_CACHE_HOME"] = "";
            env["TMPDIR"] = temporary;
        }
        game =
            std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE}, env, logPath);
        ASSERT_TRUE(pollUntil(
            60s, [&] { return !game->running() || log().find("Prefs saved.") != std::string::npos; }))
            << log();
        ASSERT_TRUE(pollUntil(30s, [&] { return e2e::shareNotOfColour(screenshot(), kClearColour) > 0.5; }))
            << log();
        EXPECT_TRUE(holdsSocket(c.socketFolder));
        const std::map<std::string, std::string> saves = folderContents(roots.documents());

        const std::string secondLog = roots.cache() + "second.log";
        ChildProcess second({ZANDREL_GAME_EXECUTABLE}, env, secondLog);
        const std::optional<int> status = second.wait(20s);
        const std::string said = support::TempDataRoots::readFile(secondLog);
        ASSERT_TRUE(status) << "a second game runs\n" << said;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status) << "\n" << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("already running"), std::string::npos) << said;
        EXPECT_TRUE(folderContents(roots.documents()) == saves) << "the second start wrote into the saves";
        EXPECT_TRUE(pollUntil(
            10s, [&] { return log().find("A later start on this data folder brings") != std::string::npos; }))
            << log();

        // Minimised (no window manager here: taken off the screen), it comes
        // back and draws again.
        const std::string window = gameWindow();
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(x11({"xdotool", "windowunmap", window}));
        ASSERT_TRUE(pollUntil(10s, [&] { return windowInfo(window, "Map State") == "IsUnMapped"; }));
        std::this_thread::sleep_for(1s); // the game takes in that it is hidden
        const std::optional<int> third = e2e::runProgram({ZANDREL_GAME_EXECUTABLE}, env, 20s);
        EXPECT_TRUE(third && WIFEXITED(*third) && WEXITSTATUS(*third) == 0);
        EXPECT_TRUE(pollUntil(10s, [&] { return windowInfo(window, "Map State") == "IsViewable"; }));
        Picture before = screenshot();
        EXPECT_TRUE(pollUntil(10s,
                              [&]
                              {
                                  Picture next = screenshot();
                                  return e2e::shareNotOfColour(next, kClearColour) > 0.5 &&
                                         e2e::blockDifference(before, next) > 0.0;
                              }))
            << "the restored game does not draw\n"
            << log();

        ASSERT_TRUE(game->running()) << log();
        game->signal(SIGTERM);
        const std::optional<int> ended = game->wait(20s);
        ASSERT_TRUE(ended) << log();
        EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << describe(*ended) << "\n" << log();
        game.reset();
    }
}

// A game killed outright leaves its lock and socket behind; the next start
// runs anyway, and takes later starts' links itself. Started with a link
// that is no level link, it says why in one line and opens no level.
TEST_F(WindowedGame, AKilledGameNeverBlocksTheNextStart)
{
    usedDataFolder();
    env["XDG_RUNTIME_DIR"] = ""; // the socket in the cache folder
    game = std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE}, env, logPath);
    ASSERT_TRUE(
        pollUntil(60s, [&] { return !game->running() || log().find("Prefs saved.") != std::string::npos; }))
        << log();
    game->signal(SIGKILL);
    ASSERT_TRUE(game->wait(10s));
    ASSERT_TRUE(holdsSocket(roots.cache() + "zandrel/")) << "the killed game's socket stays";

    game = std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE, "zandrel://ab"},
                                          env, logPath);
    ASSERT_TRUE(
        pollUntil(60s, [&] { return !game->running() || log().find("$ Done.") != std::string::npos; }))
        << log();
    ASSERT_TRUE(game->running()) << log();
    const std::string started = log();
    const size_t refused = started.find("[WARN] The level link \"zandrel://ab\" is not opened");
    ASSERT_NE(refused, std::string::npos) << started;
    EXPECT_EQ(started.find("is not opened", started.find("is not opened") + 1), std::string::npos)
        << "one line";
    EXPECT_EQ(started.find("Levels/"), std::string::npos) << "no level opens";

    const std::optional<int> later = e2e::runProgram({ZANDREL_GAME_EXECUTABLE}, env, 20s);
    EXPECT_TRUE(later && WIFEXITED(*later) && WEXITSTATUS(*later) == 0);
    EXPECT_TRUE(pollUntil(
        10s, [&] { return log().find("A later start on this data folder brings") != std::string::npos; }))
        << log();
    ASSERT_TRUE(game->running()) << log();
}

// A start told to end while it still waits for its window (SDL's own start
// on a display that took the check's connection and then stalls) ends at
// once: the socket gone, the lock free, and the level link it took kept for
// the next start. Nothing else was under way to keep. A signal it was
// started ignoring (nohup's SIGHUP) stays ignored; one it was started
// blocking still ends it.
TEST_F(WindowedGame, AnEndingSignalBeforeTheGameBeginsEndsTheStartAtOnce)
{
    struct Case
    {
        bool wayland; // else X
        int signal;
        const char* name;
        bool nohup = false;   // started ignoring SIGHUP, and sent it before the signal
        bool blocked = false; // started blocking the signal
    };
    for (const Case& c :
         {Case{false, SIGTERM, "SIGTERM"}, Case{false, SIGINT, "SIGINT"}, Case{false, SIGHUP, "SIGHUP"},
          Case{true, SIGTERM, "SIGTERM"}, Case{false, SIGTERM, "SIGTERM", true},
          Case{false, SIGTERM, "SIGTERM", false, true}, Case{false, SIGHUP, "SIGHUP", false, true}})
    {
        SCOPED_TRACE(std::string(c.name) + (c.wayland ? " on Wayland" : " on X") +
                     (c.nohup ? " under nohup" : "") + (c.blocked ? ", started blocking it" : ""));
        const support::FakeXServer stallingX(support::FakeXServer::Answer::AcceptAndHold);
        const support::FakeWaylandCompositor stallingWayland(roots.cache() + "wayland-stalling",
                                                             support::FakeWaylandCompositor::Answer::Sync, 1);
        Environment waiting = env;
        waiting["SDL_VIDEODRIVER"] = "";
        waiting["DISPLAY"] = c.wayland ? "" : stallingX.display();
        waiting["WAYLAND_DISPLAY"] = c.wayland ? stallingWayland.path() : "";
        waiting["XDG_RUNTIME_DIR"] = ""; // the socket in the cache folder
        std::vector<std::string> argv{ZANDREL_GAME_EXECUTABLE, "zandrel://ABCD"};
        if (c.nohup)
            argv.insert(argv.begin(), "nohup");
        if (c.blocked) // the mask goes on across exec
            argv.insert(argv.begin(),
                        {"python3", "-c",
                         "import os, signal, sys; signal.pthread_sigmask(signal.SIG_BLOCK, {" +
                             std::to_string(c.signal) + "}); os.execv(sys.argv[1], sys.argv[1:])"});
        ChildProcess start(argv, waiting, logPath);
        const std::string socketFolder = roots.cache() + "zandrel/";
        // The check's connection answered, then SDL's, which waits for ever
        // (on Wayland, unseen in the compositor's queue).
        ASSERT_TRUE(pollUntil(20s,
                              [&] {
                                  return !start.running() ||
                                         (c.wayland ? holdsSocket(socketFolder) : stallingX.answered() >= 2);
                              }));
        if (c.wayland)
            std::this_thread::sleep_for(1s);
        ASSERT_TRUE(start.running()) << log();
        ASSERT_TRUE(holdsSocket(socketFolder));
        if (c.nohup)
        {
            start.signal(SIGHUP);
            EXPECT_FALSE(start.wait(1s)) << "SIGHUP ended a start that nohup made ignore it\n" << log();
        }

        start.signal(c.signal);
        const std::optional<int> status = start.wait(3s);
        ASSERT_TRUE(status) << "still waiting after the signal\n" << log();
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << describe(*status) << "\n"
                                                                           << log();
        EXPECT_NE(log().find(std::string("zandrel: ") + c.name +
                             " ends the start before the game began; the level link it took opens at the "
                             "next start\n"),
                  std::string::npos)
            << log();
        EXPECT_FALSE(holdsSocket(socketFolder)) << "the socket is left";
        EXPECT_EQ(sys::FolderLock(roots.documents()).state(), sys::FolderLock::State::Held);
        const std::string kept = roots.documents() + "next_start_link.txt";
        EXPECT_EQ(support::TempDataRoots::readFile(kept), "zandrel://ABCD");
        std::filesystem::remove(kept);
    }
}

// A start that took a level link and then cannot open its window (no such
// driver, or an X server that answers the connection and then goes before
// the window is up) leaves the link for the next start, which may have a
// window to open it in, and says so.
TEST_F(WindowedGame, AStartThatOpensNoWindowLeavesItsLinkForTheNextStart)
{
    const support::FakeXServer goingX(support::FakeXServer::Answer::Accept);
    struct Case
    {
        const char* driver;
        std::string display;
        std::string said; // a line of the start's
    };
    const std::string kept = "; the level link it took opens at the next start\n";
    const Case cases[] = {
        {"no_such_driver", env["DISPLAY"], kept},
        {"", goingX.display(),
         "zandrel: the loss of the display \"" + goingX.display() +
             "\" ends the start before the game began" + kept},
    };
    const std::string keptLink = roots.documents() + "next_start_link.txt";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.driver + c.display);
        Environment broken = env;
        broken["SDL_VIDEODRIVER"] = c.driver;
        broken["WAYLAND_DISPLAY"] = "";
        broken["DISPLAY"] = c.display;
        const std::string startLog = roots.cache() + "start.log";
        ChildProcess start({ZANDREL_GAME_EXECUTABLE, "zandrel://ABCD"}, broken, startLog);
        const std::optional<int> status = start.wait(30s);
        const std::string said = support::TempDataRoots::readFile(startLog);
        ASSERT_TRUE(status) << said;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe(*status) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        ASSERT_TRUE(std::filesystem::exists(keptLink)) << said;
        EXPECT_EQ(support::TempDataRoots::readFile(keptLink), "zandrel://ABCD");
        std::filesystem::remove(keptLink);
    }
}

// On a screen smaller than the window the game asks for, less the desktop's
// panels, the window fits whole in what is left, in the game's shape.
class SmallScreenGame : public WindowedGame
{
  protected:
    SmallScreenGame() { screen = "1024x768x24"; }
};

TEST_F(SmallScreenGame, TheWindowFitsTheScreenLessItsPanels)
{
    // A 40-pixel panel along the bottom, as a desktop announces it.
    ASSERT_TRUE(
        x11({"xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0,0,1024,728"}));
    game = std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE}, env, logPath);
    ASSERT_TRUE(pollUntil(
        60s, [&] { return !game->running() || log().find("Levels/easy_01.dat") != std::string::npos; }))
        << log();
    const std::string window = gameWindow();
    ASSERT_FALSE(window.empty());
    const int x = std::stoi(windowInfo(window, "Absolute upper-left X"));
    const int y = std::stoi(windowInfo(window, "Absolute upper-left Y"));
    const int width = std::stoi(windowInfo(window, "Width"));
    const int height = std::stoi(windowInfo(window, "Height"));
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + width, 1024);
    EXPECT_LE(y + height, 728);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 576);

    // The picture fills the window (the clear colour lies only around it).
    ASSERT_TRUE(pollUntil(30s,
                          [&]
                          {
                              const double drawn = e2e::shareNotOfColour(screenshot(), kClearColour);
                              return drawn > 0.9 * 576.0 / 768.0;
                          }))
        << log();
    ASSERT_TRUE(game->running()) << log();
}

// One line from a socket, without its line break; empty when none came in time.
std::string lineFrom(int fd, std::chrono::milliseconds timeout)
{
    std::string line;
    char c = 0;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, int(timeout.count())) > 0 && recv(fd, &c, 1, 0) == 1 && c != '\n')
        line += c;
    return c == '\n' ? line : std::string();
}

// The start's side of a hand-over to the socket the lock file of documents
// names: the link sent, the game's "ok" read and "ok" said back. The
// connection, or -1 when the game did not take the link.
int handOverLink(const std::string& documents, const std::string& link)
{
    std::string socketPath = support::TempDataRoots::readFile(documents + "zandrel.lock");
    if (!socketPath.empty() && socketPath.back() == '\n')
        socketPath.pop_back(); // the line break that ends the note
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path)
        return -1;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    const int start = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(start, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        send(start, (link + "\n").data(), link.size() + 1, MSG_NOSIGNAL) != ssize_t(link.size() + 1) ||
        lineFrom(start, 10s) != "ok" || send(start, "ok\n", 3, MSG_NOSIGNAL) != 3)
    {
        close(start);
        return -1;
    }
    return start;
}

// A start whose hand-over the game finishes in its last frame before SIGTERM
// was told its link went to the game: the ending game either opened it (it
// heard the start's "ok" before the signal, and the level came and loaded)
// or keeps it for the next start (heard as it ended, or its level still on
// its way or fading in), never neither.
TEST_F(WindowedGame, ALinkHandedOverAsTheGameEndsOpensAtTheNextStart)
{
    const support::TempDataRoots served;
    const std::unique_ptr<support::LoopbackServer> server = serveLevelAbcd(served);
    const std::string link = "zandrel://abcd";
    const int start = gameGivenALink(link);
    ASSERT_GE(start, 0) << log();
    endWithSigterm();
    close(start);
    if (std::filesystem::exists(roots.documents() + "next_start_link.txt"))
        expectKept(link, {kHeardAsTheGameEnded, kNotOpenedYet});
    else
        EXPECT_NE(log().find("Loading level " + roots.documents() + "downloaded/1158/1158.dat"),
                  std::string::npos)
            << log();
}

// A link the game took whose level is still on its way when the game ends
// (SIGTERM, or the window closed, after the frame that opened it) is kept
// for the next start, as one heard as the game ends is.
TEST_F(WindowedGame, ALinkWhoseLevelIsStillComingAsTheGameEndsOpensAtTheNextStart)
{
    support::TempDataRoots served;
    support::LoopbackServer slow(served.resources(), {"--delay", "8"}); // within the 10 s of silence allowed
    env["ZANDREL_LEVELS_SERVER_URL"] = slow.url();
    const std::string link = "zandrel://abcd";
    const int start = gameGivenALink(link);
    ASSERT_GE(start, 0) << log();
    ASSERT_TRUE(pollUntil(
        10s, [&] { return log().find("A later start on this data folder brings") != std::string::npos; }))
        << log();
    std::this_thread::sleep_for(500ms); // its download under way
    endWithSigterm();
    close(start);
    expectKept(link, {kNotOpenedYet});
}

// What the last game left in the store for the next start: whether it is to
// come back, and the state it was in.
struct StoredGame
{
    int32_t saved = 0;
    GameState state = GameState::Startup;
};
StoredGame storedGame()
{
    const std::string settings = sys::dataFolders().settings;
    sys::SignedStore store(settings + "user_defaults.kv");
    store.setSecret(sys::SignedStore::loadOrCreateSecret(settings + kSignedStoreSecretFileName));
    StoredGame stored;
    stored.saved = store.getInteger("saved");
    snapshot::Common common;
    if (snapshot::read(store, common))
        stored.state = common.game_state;
    return stored;
}

// A race under way when the X server goes (killed here, as in a crash or a
// logout) or SIGHUP comes (the terminal closed) ends as on SIGTERM: one line
// of the game's own names what ended it, on standard error and in
// zandrel.log, the race is kept paused and the socket removed; the next
// start, on an X server that is there, brings the race back.
class EndedGame : public WindowedGame
{
  protected:
    void rideThenEnd(const std::function<void()>& end, int exitStatus, const std::string& line)
    {
        env["XDG_RUNTIME_DIR"] = ""; // the socket in the cache folder
        const std::string gameCache = roots.cache() + "zandrel/";
        // A first start rides the first level; its picture shows the race.
        startGame("Levels/easy_01.dat");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(pollUntil(30s, [&] { return e2e::shareNotOfColour(screenshot(), kClearColour) > 0.9; }))
            << log();
        ASSERT_TRUE(holdsSocket(gameCache));

        end();
        const std::optional<int> status = game->wait(20s);
        ASSERT_TRUE(status) << "still running 20 s later\n" << log();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == exitStatus) << describe(*status) << "\n"
                                                                              << log();
        const std::string said = log();
        const std::string kept = support::TempDataRoots::readFile(gameCache + "zandrel.log");
        for (const std::string* text : {&said, &kept})
        {
            const size_t at = text->find(line);
            EXPECT_NE(at, std::string::npos) << *text;
            EXPECT_EQ(text->find(line, at + 1), std::string::npos) << "one line\n" << *text;
        }
        EXPECT_EQ(said.find("XIO:"), std::string::npos) << "Xlib's own line instead\n" << said;
        EXPECT_EQ(said.find("[WARN]"), std::string::npos) << said;
        EXPECT_FALSE(holdsSocket(gameCache));
        const StoredGame stored = storedGame();
        EXPECT_EQ(stored.saved, 1);
        EXPECT_EQ(stored.state, GameState::Paused);

        // The next start restores the race before it is done starting.
        if (!xvfb->running())
        {
            startXvfb();
            ASSERT_FALSE(HasFatalFailure());
        }
        logPath = roots.cache() + "next.log";
        startGame();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(log().find("Levels/easy_01.dat"), std::string::npos) << log();
        endWithSigterm();
    }
};

TEST_F(EndedGame, TheXServerGoingDuringARaceKeepsTheRace)
{
    const std::string display = env["DISPLAY"];
    rideThenEnd([&] { xvfb->signal(SIGKILL); }, 1, "zandrel: the display \"" + display + "\" has gone");
}

TEST_F(EndedGame, SighupDuringARaceKeepsTheRace)
{
    rideThenEnd([&] { game->signal(SIGHUP); }, 0, "zandrel: SIGHUP");
}

// Output piped to a reader that has gone (a "| tee" closed early) is no end
// of the game: it runs, and SIGTERM still keeps the race.
TEST_F(EndedGame, AnOutputPipeWithNoReaderLeftKeepsTheGameGoing)
{
    env["XDG_RUNTIME_DIR"] = "";
    const std::string gameLog = roots.cache() + "zandrel/zandrel.log";
    const std::string pipe = roots.cache() + "output";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    game = std::make_unique<ChildProcess>(std::vector<std::string>{ZANDREL_GAME_EXECUTABLE}, env, pipe);
    close(reader);
    auto gameSaid = [&]
    { return std::filesystem::exists(gameLog) ? support::TempDataRoots::readFile(gameLog) : std::string(); };
    ASSERT_TRUE(pollUntil(
        60s, [&] { return !game->running() || gameSaid().find("Levels/easy_01.dat") != std::string::npos; }));
    ASSERT_TRUE(game->running()) << gameSaid();

    game->signal(SIGTERM);
    const std::optional<int> status = game->wait(20s);
    ASSERT_TRUE(status) << gameSaid();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status) << "\n" << gameSaid();
    const StoredGame stored = storedGame();
    EXPECT_EQ(stored.saved, 1);
    EXPECT_EQ(stored.state, GameState::Paused);
}

} // namespace
