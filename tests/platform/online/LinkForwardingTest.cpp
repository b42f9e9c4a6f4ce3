// Handing a link to the running game over its socket.

#include "platform/online/LinkForwarding.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "platform/Launch.h"
#include "state/GameData.h"
#include "support/EnvVar.h"
#include "support/TempDataRoots.h"
#include "sys/DataFolders.h"
#include "xt/base/Log.h"

namespace
{

TEST(LinkForwarding, ALinkReachesTheListenerAndTheSenderHearsItWasTaken)
{
    support::TempDataRoots roots;
    const std::string path = linkSocketPath(roots.cache(), roots.documents());
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path, linkSocketPath(roots.cache(), roots.documents() + "other/"))
        << "one socket per data folder";
    EXPECT_EQ(forwardLink(path, "zandrel://abcd", 500).result, ForwardResult::NoInstance);

    LinkListener listener;
    ASSERT_TRUE(listener.listen(path));
    LinkListener second;
    EXPECT_FALSE(second.listen(path)) << "a live game's socket is not taken over";

    // The listener answers between frames; the sender waits for it.
    std::vector<std::string> links;
    ForwardResult result = ForwardResult::Failed;
    std::thread sender([&] { result = forwardLink(path, "zandrel://abcd", 3000).result; });
    for (int i = 0; i < 300 && links.empty(); ++i)
    {
        listener.poll(links);
        usleep(10000);
    }
    sender.join();
    EXPECT_EQ(result, ForwardResult::Delivered);
    EXPECT_EQ(links, std::vector<std::string>{"zandrel://abcd"});
}

TEST(LinkForwarding, AStaleSocketIsReplacedAndASilentListenerIsAFailure)
{
    support::TempDataRoots roots;
    const std::string path = linkSocketPath(roots.cache(), roots.documents());
    {
        // A game that died left its socket file behind.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        close(fd);
    }
    LinkListener listener;
    ASSERT_TRUE(listener.listen(path));
    // Never polled: the sender gives up in time.
    EXPECT_EQ(forwardLink(path, "zandrel://abcd", 200).result, ForwardResult::Failed);
    EXPECT_TRUE(linkSocketPath("", roots.documents()).empty());
    EXPECT_TRUE(linkSocketPath("relative/dir", roots.documents()).empty());
}

// Polls the listener until the hand-over running beside it has ended, and
// once more: the start's last word is read at the game's next poll.
std::vector<std::string> serve(LinkListener& listener, std::future<HandOver>& handOver)
{
    std::vector<std::string> links;
    while (handOver.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        listener.poll(links);
    listener.poll(links);
    return links;
}

// A later start on a held data folder finds the running game through the
// lock file, whether the game is up, still starting or gone meanwhile.
TEST(LinkForwarding, ALaterStartHandsOverToTheGameThatHoldsTheFolder)
{
    support::TempDataRoots roots;
    const std::string path = linkSocketPath(roots.cache(), roots.documents());
    std::optional<sys::FolderLock> running(std::in_place, roots.documents());
    ASSERT_EQ(running->state(), sys::FolderLock::State::Held);
    sys::FolderLock later(roots.documents());
    ASSERT_EQ(later.state(), sys::FolderLock::State::Busy);

    // The game is up: a plain start hands over an empty line, a link its link.
    {
        LinkListener listener;
        ASSERT_TRUE(listener.listen(path));
        ASSERT_TRUE(running->setNote(path));
        for (const std::string link : {"", "zandrel://abcd"})
        {
            auto handOver = std::async(std::launch::async,
                                       [&] { return handOverToRunningGame(later, link, 3000, 1000); });
            EXPECT_EQ(serve(listener, handOver), std::vector<std::string>{link});
            EXPECT_EQ(handOver.get().result, HandOverResult::Delivered);
        }
    }

    // Still starting: it names and opens its socket a moment later.
    {
        ASSERT_TRUE(running->setNote(""));
        auto handOver =
            std::async(std::launch::async, [&] { return handOverToRunningGame(later, "", 3000, 3000); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        LinkListener listener;
        ASSERT_TRUE(listener.listen(path));
        ASSERT_TRUE(running->setNote(path));
        EXPECT_EQ(serve(listener, handOver), std::vector<std::string>{""});
        EXPECT_EQ(handOver.get().result, HandOverResult::Delivered);
    }

    // A game that never listens does not keep the later start waiting for ever.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(handOverToRunningGame(later, "", 3000, 300).result, HandOverResult::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));

    // Gone meanwhile: the later start takes the folder.
    auto handOver =
        std::async(std::launch::async, [&] { return handOverToRunningGame(later, "", 3000, 3000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    running.reset();
    EXPECT_EQ(handOver.get().result, HandOverResult::LockFreed);
    EXPECT_EQ(later.state(), sys::FolderLock::State::Held);
}

// A game that holds its data folder and listens (not polled until a test
// says so), and the lock as a later start on that folder finds it.
struct RunningGame
{
    support::TempDataRoots roots;
    std::string path = linkSocketPath(roots.cache(), roots.documents());
    std::optional<sys::FolderLock> lock{std::in_place, roots.documents()};
    std::optional<LinkListener> listener{std::in_place};
    sys::FolderLock later{roots.documents()};

    RunningGame()
    {
        EXPECT_TRUE(listener->listen(path));
        EXPECT_TRUE(lock->setNote(path));
        EXPECT_EQ(later.state(), sys::FolderLock::State::Busy);
    }
};

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A link the line cannot carry is refused by the start itself, at once and
// in one line; the running game hears nothing of it.
TEST(LinkForwarding, ALinkTheLineCannotCarryIsRefusedAtOnce)
{
    RunningGame game;
    std::string log;
    xt::setLogSink([](const char* text, void* lines) { *static_cast<std::string*>(lines) += text; }, &log);
    const std::string longLink = "zandrel://abcd/" + std::string(1485, 'a');
    for (const auto& [link, why] : {std::pair<std::string, std::string>{longLink, "1500 characters"},
                                    {"zandrel://abcd\nzandrel://efgh", "line break"}})
    {
        const auto before = Clock::now();
        const HandOver handOver = handOverToRunningGame(game.later, link, 2000, 2000);
        EXPECT_LT(Clock::now() - before, 200ms);
        EXPECT_EQ(handOver.result, HandOverResult::Refused);
        EXPECT_NE(handOver.reason.find(why), std::string::npos) << handOver.reason;
        EXPECT_EQ(handOver.reason.find('\n'), std::string::npos) << handOver.reason;
    }
    std::vector<std::string> links;
    game.listener->poll(links);
    xt::setLogSink(nullptr, nullptr);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(log, "");
}

// The running game judges a link as it judges one given at launch, and
// answers: the start hears the refusal the game logs, or that it was taken.
TEST(LinkForwarding, TheRunningGameAnswersWhetherItOpensTheLink)
{
    RunningGame game;
    const struct
    {
        std::string link;
        HandOverResult result;
    } cases[] = {{"zandrel://ab", HandOverResult::Refused},
                 {"http://x", HandOverResult::Refused},
                 {"zandrel://l2k9", HandOverResult::Refused},
                 {"zandrel://B2K9/x", HandOverResult::Delivered},
                 {"", HandOverResult::Delivered}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.link);
        std::string log;
        xt::setLogSink([](const char* text, void* lines) { *static_cast<std::string*>(lines) += text; },
                       &log);
        auto handOver = std::async(std::launch::async,
                                   [&] { return handOverToRunningGame(game.later, c.link, 3000, 1000); });
        const std::vector<std::string> links = serve(*game.listener, handOver);
        xt::setLogSink(nullptr, nullptr);
        const HandOver answer = handOver.get();
        EXPECT_EQ(answer.result, c.result);
        if (c.result == HandOverResult::Refused)
        {
            EXPECT_TRUE(links.empty());
            EXPECT_FALSE(answer.reason.empty());
            EXPECT_EQ(answer.reason, linkRefusalSentence(c.link));
            EXPECT_EQ(log, linkRefusalLine(c.link)) << "the game logs what it answers";
        }
        else
        {
            EXPECT_EQ(links, std::vector<std::string>{c.link});
            EXPECT_EQ(answer.reason, "");
        }
    }
}

// A start that comes while the game is ending finds it no longer listening
// (its connection, if made, is closed unanswered), waits for the lock within
// its time and runs the game itself.
TEST(LinkForwarding, AStartWhileTheGameEndsWaitsForTheLockAndRunsTheGame)
{
    RunningGame game;
    auto handOver = std::async(std::launch::async, [&]
                               { return handOverToRunningGame(game.later, "zandrel://abcd", 3000, 3000); });
    std::this_thread::sleep_for(200ms); // connected: it waits in the game's queue
    game.listener->close();
    std::this_thread::sleep_for(200ms);
    game.lock.reset();
    EXPECT_EQ(handOver.get().result, HandOverResult::LockFreed);
    EXPECT_EQ(game.later.state(), sys::FolderLock::State::Held);
}

int connectTo(const std::string& path, bool blocking = true)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    close(fd);
    return -1;
}

// What has arrived from the other side, without waiting.
std::string arrived(int fd)
{
    char buffer[1024];
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// A start whose limit passed before the game answered is told the game does
// not answer, and the game never opens its link, however late it looks; a
// second try opens it once.
TEST(LinkForwarding, ALinkWhoseStartGaveUpIsNeverOpened)
{
    RunningGame game;
    EXPECT_EQ(handOverToRunningGame(game.later, "zandrel://abcd", 200, 200).result, HandOverResult::NoAnswer);
    std::vector<std::string> links;
    for (int i = 0; i < 10; ++i)
    {
        game.listener->poll(links);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(links.empty());
    auto handOver = std::async(std::launch::async, [&]
                               { return handOverToRunningGame(game.later, "zandrel://abcd", 3000, 1000); });
    EXPECT_EQ(serve(*game.listener, handOver), std::vector<std::string>{"zandrel://abcd"});
    EXPECT_EQ(handOver.get().result, HandOverResult::Delivered);
}

// Whatever a peer does, the game's poll returns at once, and only a peer
// that heard "ok" and said "ok" back has its link opened.
TEST(LinkForwarding, OnlyAPeerThatHeardTheAnswerAndSaidOkHasItsLinkOpened)
{
    RunningGame game;
    const struct
    {
        const char* what;
        std::string request;
        std::optional<std::string> reply; // after the answer; none: closes without reading it
        std::string answer;
        bool opened;
    } cases[] = {
        {"heard it", "zandrel://abcd\n", "ok\n", "ok\n", true},
        {"gave up once answered", "zandrel://abcd\n", std::nullopt, "", false},
        {"left without a word", "zandrel://abcd\n", "", "ok\n", false},
        {"said something else", "zandrel://abcd\n", "yes\n", "ok\n", false},
        {"said ok before the answer", "zandrel://abcd\nok\n", "", "", false},
        {"no line end", "zandrel://abcd", "", "", false},
        {"too long", std::string(1100, 'a'), "", "", false},
        {"silent", "", "", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int peer = connectTo(game.path);
        ASSERT_GE(peer, 0);
        ASSERT_EQ(send(peer, c.request.data(), c.request.size(), MSG_NOSIGNAL), ssize_t(c.request.size()));
        std::vector<std::string> links;
        auto before = Clock::now();
        game.listener->poll(links);
        EXPECT_LT(Clock::now() - before, 50ms);
        std::this_thread::sleep_for(5ms);
        if (!c.reply)
        {
            close(peer);
        }
        else
        {
            EXPECT_EQ(arrived(peer), c.answer);
            send(peer, c.reply->data(), c.reply->size(), MSG_NOSIGNAL);
        }
        std::this_thread::sleep_for(5ms);
        before = Clock::now();
        game.listener->poll(links);
        EXPECT_LT(Clock::now() - before, 50ms);
        EXPECT_EQ(links, c.opened ? std::vector<std::string>{"zandrel://abcd"} : std::vector<std::string>{});
        if (c.reply)
            close(peer);
    }
}

// A game that takes no connections (stuck, its queue full) does not hold a
// later start past its limit, connecting included.
TEST(LinkForwarding, AStartGivesUpOnAGameWhoseQueueIsFull)
{
    RunningGame game;
    std::vector<int> queued;
    for (int fd; queued.size() < 64 && (fd = connectTo(game.path, false)) >= 0;)
        queued.push_back(fd);
    ASSERT_LT(queued.size(), 64u) << "the queue never fills";
    auto handOver = std::async(std::launch::async,
                               [&] { return handOverToRunningGame(game.later, "zandrel://abcd", 300, 300); });
    const bool ended = handOver.wait_for(3s) == std::future_status::ready;
    if (!ended)
        game.listener->close(); // lets the connection go
    ASSERT_TRUE(ended) << "the start waits in connect";
    EXPECT_EQ(handOver.get().result, HandOverResult::NoAnswer);
    for (const int fd : queued)
        close(fd);
    std::vector<std::string> links;
    game.listener->poll(links);
    EXPECT_TRUE(links.empty());
}

// The socket lives in $XDG_RUNTIME_DIR, or in the cache folder without one,
// and its folder is made when missing.
TEST(LinkForwarding, TheSocketLivesInTheRuntimeFolderOrElseInTheCache)
{
    support::TempDataRoots roots;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    sys::DataFolders folders;
    folders.documents = roots.documents();
    folders.cache = roots.cache() + "zandrel/";

    setenv("XDG_RUNTIME_DIR", roots.config().c_str(), 1);
    EXPECT_EQ(linkSocketPath(folders).rfind(roots.config(), 0), 0u) << linkSocketPath(folders);
    for (const char* unusable : {"", "relative"})
    {
        setenv("XDG_RUNTIME_DIR", unusable, 1);
        EXPECT_EQ(linkSocketPath(folders).rfind(folders.cache, 0), 0u) << linkSocketPath(folders);
    }
    unsetenv("XDG_RUNTIME_DIR");
    const std::string inCache = linkSocketPath(folders);
    EXPECT_EQ(inCache.rfind(folders.cache, 0), 0u) << inCache;
    LinkListener listener;
    EXPECT_TRUE(listener.listen(inCache)) << "the cache folder is made for the socket";
    if (saved)
        setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
}

// A game that ends just after answering a start "ok": a start told its link
// went to the game finds it the next start's launch link; one that was not
// told so runs the game itself, with its link.
TEST(LinkForwarding, ALinkTakenJustBeforeTheGameEndsIsTheNextStartsLaunchLink)
{
    for (int run = 0; run < 3; ++run)
    {
        SCOPED_TRACE(run);
        RunningGame game;
        auto handOver =
            std::async(std::launch::async,
                       [&] { return handOverToRunningGame(game.later, "zandrel://abcd", 3000, 3000); });
        std::this_thread::sleep_for(50ms); // connected, its line sent
        std::vector<std::string> links;
        game.listener->poll(links); // answers it
        std::this_thread::sleep_for(16ms);
        std::vector<std::string> kept;
        game.listener->close(kept);
        keepForNextStart(game.roots.documents(), "", kept);
        game.lock.reset(); // the game has ended
        const HandOverResult result = handOver.get().result;

        const std::string launchLink = launchLinkOfThisStart(game.roots.documents(), "");
        if (!links.empty())
        {
            // The start's "ok" came within the poll that answered it (the
            // game was held up between the two): the running game took the
            // link, and nothing is left for the next start.
            EXPECT_EQ(links, std::vector<std::string>{"zandrel://abcd"});
            EXPECT_EQ(result, HandOverResult::Delivered);
            EXPECT_EQ(launchLink, "");
        }
        else if (result == HandOverResult::Delivered)
        {
            EXPECT_EQ(launchLink, "zandrel://abcd");
            GameData::resetForTests();
            GameData& g = GameData::instance();
            didFinishLaunching(g, launchOptions(launchLink));
            EXPECT_TRUE(g.run_online);
            EXPECT_EQ(g.run_online_code, "abcd");
            GameData::resetForTests();
        }
        else
        {
            EXPECT_EQ(result, HandOverResult::LockFreed);
            EXPECT_EQ(launchLink, "");
        }
        EXPECT_EQ(launchLinkOfThisStart(game.roots.documents(), ""), "") << "the kept link is spent";
    }
}

// What the ending game keeps, by how far each start has come: only a link
// whose start said "ok" back; a start answered but not heard yet finds the
// game gone when it says it, and one not answered was told nothing.
TEST(LinkForwarding, TheEndingGameKeepsTheLinksOfStartsThatSaidOk)
{
    const struct
    {
        const char* what;
        std::string request;
        bool answered;
        bool saidOk;
        std::string kept;
    } cases[] = {
        {"said ok", "zandrel://abcd\n", true, true, "zandrel://abcd"},
        {"has not said ok yet", "zandrel://abcd\n", true, false, ""},
        {"not answered yet", "zandrel://abcd\n", false, false, ""},
        {"said ok, without a link", "\n", true, true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunningGame game;
        const int peer = connectTo(game.path);
        ASSERT_GE(peer, 0);
        ASSERT_EQ(send(peer, c.request.data(), c.request.size(), MSG_NOSIGNAL), ssize_t(c.request.size()));
        std::vector<std::string> links;
        if (c.answered)
        {
            game.listener->poll(links);
            EXPECT_EQ(arrived(peer), "ok\n");
        }
        if (c.saidOk)
        {
            ASSERT_EQ(send(peer, "ok\n", 3, MSG_NOSIGNAL), 3);
        }
        std::vector<std::string> kept;
        game.listener->close(kept);
        EXPECT_TRUE(links.empty());
        EXPECT_EQ(kept, c.kept.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.kept});
        keepForNextStart(game.roots.documents(), "", kept);
        EXPECT_EQ(launchLinkOfThisStart(game.roots.documents(), ""), c.kept);
        if (!c.saidOk)
        {
            EXPECT_EQ(send(peer, "ok\n", 3, MSG_NOSIGNAL), -1) << "the start hears the game has gone";
            EXPECT_EQ(errno, EPIPE);
        }
        close(peer);
    }
}

// The folders of a player whose home folder is 90 characters long, without
// $XDG_RUNTIME_DIR: the socket's path in "~/.cache/zandrel/" is too long.
sys::DataFolders underALongHome(const support::TempDataRoots& roots)
{
    std::string home = roots.cache() + "home-";
    home.resize(90, 'h');
    sys::DataFolders folders;
    folders.documents = roots.documents();
    folders.cache = home + "/.cache/zandrel/";
    return folders;
}

std::string userFolderIn(const std::string& temporary)
{
    return temporary + "zandrel-" + std::to_string(getuid()) + "/";
}

// Where the cache's path is too long for a socket, the socket goes to the
// user's own folder in the temporary folder, made for the user alone, and a
// later start hands its link over there.
TEST(LinkForwarding, ASocketTooLongForTheCacheGoesToTheUsersTemporaryFolder)
{
    support::TempDataRoots roots;
    const support::EnvVar runtime("XDG_RUNTIME_DIR", nullptr);
    const sys::DataFolders folders = underALongHome(roots);
    ASSERT_TRUE(linkSocketPath(folders.cache, folders.documents).empty());
    {
        const support::EnvVar tmpdir("TMPDIR", nullptr);
        EXPECT_EQ(linkSocketPath(folders).rfind(userFolderIn("/tmp/"), 0), 0u) << linkSocketPath(folders);
    }
    const std::string temporary = roots.config() + "tmp/";
    std::filesystem::create_directories(temporary);
    const support::EnvVar tmpdir("TMPDIR", temporary.c_str());
    EXPECT_EQ(linkSocketFallbackFolder(), userFolderIn(temporary));
    EXPECT_EQ(linkSocketPath(folders).rfind(userFolderIn(temporary), 0), 0u) << linkSocketPath(folders);

    sys::FolderLock lock(folders.documents);
    ASSERT_EQ(lock.state(), sys::FolderLock::State::Held);
    LinkListener listener;
    EXPECT_EQ(listenForLaterStarts(listener, folders, lock), "");
    EXPECT_TRUE(listener.listening());
    struct stat st
    {
    };
    ASSERT_EQ(lstat(userFolderIn(temporary).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    sys::FolderLock later(folders.documents);
    auto handOver = std::async(std::launch::async,
                               [&] { return handOverToRunningGame(later, "zandrel://abcd", 3000, 1000); });
    EXPECT_EQ(serve(listener, handOver), std::vector<std::string>{"zandrel://abcd"});
    EXPECT_EQ(handOver.get().result, HandOverResult::Delivered);
}

// A folder in the temporary folder that is not the user's alone is not
// used: the game says why in one line, and a later start is told at once
// that it cannot reach the game.
TEST(LinkForwarding, ATemporaryFolderOthersCanReachIsRefused)
{
    const struct
    {
        const char* what;
        std::function<bool(const std::string&)> make; // false: cannot be made here
        const char* why;
    } cases[] = {
        {"a file", [](const std::string& f) { return std::ofstream(f).good(); }, "is not a folder"},
        {"a link to a folder of the user's",
         [](const std::string& f) {
             return mkdir((f + "-real").c_str(), 0700) == 0 && symlink((f + "-real").c_str(), f.c_str()) == 0;
         },
         "is not a folder"},
        {"open to others",
         [](const std::string& f) { return mkdir(f.c_str(), 0700) == 0 && chmod(f.c_str(), 0755) == 0; },
         "is open to other users"},
        {"another user's",
         [](const std::string& f)
         { return mkdir(f.c_str(), 0700) == 0 && chown(f.c_str(), 65534, 65534) == 0; },
         "belongs to another user"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        support::TempDataRoots roots;
        const support::EnvVar runtime("XDG_RUNTIME_DIR", nullptr);
        const std::string temporary = roots.config() + "tmp/";
        std::filesystem::create_directories(temporary);
        const support::EnvVar tmpdir("TMPDIR", temporary.c_str());
        std::string folder = userFolderIn(temporary);
        folder.pop_back();
        if (!c.make(folder))
        {
            ASSERT_NE(getuid(), 0u) << "cannot make " << folder;
            continue; // giving a folder away takes root
        }
        const sys::DataFolders folders = underALongHome(roots);
        sys::FolderLock lock(folders.documents);
        LinkListener listener;
        const std::string said = listenForLaterStarts(listener, folders, lock);
        EXPECT_FALSE(listener.listening());
        EXPECT_EQ(said.rfind("[WARN] ", 0), 0u) << said;
        EXPECT_NE(said.find(folder + " " + c.why), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.back(), '\n');

        sys::FolderLock later(folders.documents);
        EXPECT_EQ(handOverToRunningGame(later, "zandrel://abcd", 3000, 3000).result,
                  HandOverResult::Unreachable);
    }
}

// A process of the test's own, forked: body runs there and its result is
// the process's exit status. Once up, body calls upUntilEnded with its
// answer, which the test reads, and waits there until the test ends it.
class OtherProcess
{
  public:
    explicit OtherProcess(const std::function<int(OtherProcess&)>& body)
    {
        if (pipe(fromIt) != 0 || pipe(toIt) != 0 || (pid = fork()) < 0)
            return;
        if (pid == 0)
        {
            close(fromIt[0]);
            close(toIt[1]);
            _exit(body(*this));
        }
        close(fromIt[1]);
        close(toIt[0]);
        toIt[0] = fromIt[1] = -1;
    }
    ~OtherProcess() { end(); }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // In the process.
    void upUntilEnded(char answer)
    {
        char ignored = 0;
        if (write(fromIt[1], &answer, 1) != 1 || read(toIt[0], &ignored, 1) < 0)
            _exit(2);
    }
    // In the test: the process's answer, 0 when it gave none.
    char answer()
    {
        char said = 0;
        return read(fromIt[0], &said, 1) == 1 ? said : 0;
    }
    // Ends the process; its wait status.
    int end()
    {
        if (pid <= 0)
            return -1;
        close(toIt[1]);
        close(fromIt[0]);
        int status = -1;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }

  private:
    int fromIt[2] = {-1, -1};
    int toIt[2] = {-1, -1};
    pid_t pid = -1;
};

// The lock file saying its game has no socket holds for as long as that
// game runs: once it has ended, a start waits for the next game on the
// folder, which has not named its socket yet.
TEST(LinkForwarding, AGameWithoutASocketIsUnreachableOnlyWhileItRuns)
{
    support::TempDataRoots roots;
    const support::EnvVar runtime("XDG_RUNTIME_DIR", nullptr);
    const std::string temporary = roots.config() + "tmp/";
    support::TempDataRoots::writeFile(temporary, "zandrel-" + std::to_string(getuid()), ""); // no folder
    const support::EnvVar tmpdir("TMPDIR", temporary.c_str());
    const sys::DataFolders folders = underALongHome(roots);

    // The game without a socket, in a process of its own.
    OtherProcess game(
        [&](OtherProcess& self)
        {
            sys::FolderLock lock(folders.documents);
            LinkListener listener;
            self.upUntilEnded(lock.state() == sys::FolderLock::State::Held &&
                                      !listenForLaterStarts(listener, folders, lock).empty()
                                  ? 'y'
                                  : 'n');
            return 0;
        });
    ASSERT_EQ(game.answer(), 'y');
    sys::FolderLock later(folders.documents);
    ASSERT_EQ(later.state(), sys::FolderLock::State::Busy);
    EXPECT_EQ(handOverToRunningGame(later, "zandrel://abcd", 3000, 3000).result, HandOverResult::Unreachable);

    game.end();
    sys::FolderLock next(folders.documents);
    ASSERT_EQ(next.state(), sys::FolderLock::State::Held);
    auto handOver = std::async(std::launch::async,
                               [&] { return handOverToRunningGame(later, "zandrel://abcd", 3000, 3000); });
    std::this_thread::sleep_for(200ms); // the start reads the ended game's note meanwhile
    const std::string path = linkSocketPath(roots.cache(), roots.documents());
    LinkListener listener;
    ASSERT_TRUE(listener.listen(path));
    ASSERT_TRUE(next.setNote(path));
    EXPECT_EQ(serve(listener, handOver), std::vector<std::string>{"zandrel://abcd"});
    EXPECT_EQ(handOver.get().result, HandOverResult::Delivered);
}

// A process that has ended, whose id a stale note names.
pid_t endedProcess()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// The working folder is another for one scope, and the test's own again
// however the scope ends (a failed assertion included).
class WorkingFolder
{
  public:
    explicit WorkingFolder(const std::string& folder) { std::filesystem::current_path(folder); }
    ~WorkingFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_before, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

  private:
    std::filesystem::path m_before = std::filesystem::current_path();
};

// Only an absolute path in the lock file is a socket to follow: the note of
// a game without a socket that has ended since names none, and a start
// waits for the next game to name its socket rather than hand its link to
// whatever listens at that name in its working folder.
TEST(LinkForwarding, OnlyAnAbsolutePathInTheLockIsASocketToFollow)
{
    support::TempDataRoots roots;
    const std::string stale = "no socket, pid " + std::to_string(endedProcess());
    sys::FolderLock running(roots.documents());
    ASSERT_EQ(running.state(), sys::FolderLock::State::Held);
    ASSERT_TRUE(running.setNote(stale));
    sys::FolderLock later(roots.documents());
    ASSERT_EQ(later.state(), sys::FolderLock::State::Busy);

    const WorkingFolder working(roots.cache());
    LinkListener stranger;
    ASSERT_TRUE(stranger.listen(stale));
    auto handOver = std::async(std::launch::async,
                               [&] { return handOverToRunningGame(later, "zandrel://abcd", 1000, 300); });
    EXPECT_EQ(serve(stranger, handOver), std::vector<std::string>{});
    EXPECT_EQ(handOver.get().result, HandOverResult::NoAnswer);
}

// A socket another user listens at is not the game's, whatever the lock
// file says: the start sends nothing there and says whose it is.
TEST(LinkForwarding, ASocketOfAnotherUserIsHandedNothing)
{
    if (getuid() != 0)
        GTEST_SKIP() << "listening as another user takes root";
    support::TempDataRoots roots;
    const std::string path = linkSocketPath(roots.cache(), roots.documents());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // Another user listens there until the start is done, and ends with 1
    // when anything reached it.
    OtherProcess otherUser(
        [&](OtherProcess& self)
        {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            const bool up = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                            setgid(65534) == 0 && setuid(65534) == 0 && listen(fd, 8) == 0;
            self.upUntilEnded(up ? 'y' : 'n');
            // The start is done by now: what it sent is queued, and a start
            // that never connected leaves nothing to wait for.
            for (pollfd queued{fd, POLLIN, 0}; poll(&queued, 1, 100) > 0;)
            {
                const int peer = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK);
                if (peer < 0)
                    break;
                char c = 0;
                const bool heard = recv(peer, &c, 1, 0) > 0;
                close(peer);
                if (heard)
                    return 1;
            }
            return 0;
        });
    ASSERT_EQ(otherUser.answer(), 'y');

    sys::FolderLock running(roots.documents());
    ASSERT_TRUE(running.setNote(path));
    sys::FolderLock later(roots.documents());
    const HandOver handOver = handOverToRunningGame(later, "zandrel://abcd", 1000, 1000);
    const int status = otherUser.end();
    EXPECT_EQ(handOver.result, HandOverResult::OtherUser);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user heard the link";
}

// A note the running game is still writing is not acted on: a start that
// read "no socket, pid 12" of "no socket, pid 123" would tell the player the
// game cannot be reached while process 12 runs. It waits for the note.
TEST(LinkForwarding, AStartWaitsForANoteWrittenWhole)
{
    support::TempDataRoots roots;
    const std::string path = linkSocketPath(roots.cache(), roots.documents());
    sys::FolderLock running(roots.documents());
    ASSERT_EQ(running.state(), sys::FolderLock::State::Held);
    support::TempDataRoots::writeFile(roots.documents(), "zandrel.lock",
                                      "no socket, pid " + std::to_string(getpid()));
    sys::FolderLock later(roots.documents());
    ASSERT_EQ(later.state(), sys::FolderLock::State::Busy);
    auto handOver = std::async(std::launch::async,
                               [&] { return handOverToRunningGame(later, "zandrel://abcd", 3000, 3000); });
    std::this_thread::sleep_for(200ms); // the start reads the half note meanwhile
    LinkListener listener;
    ASSERT_TRUE(listener.listen(path));
    ASSERT_TRUE(running.setNote(path));
    EXPECT_EQ(serve(listener, handOver), std::vector<std::string>{"zandrel://abcd"});
    EXPECT_EQ(handOver.get().result, HandOverResult::Delivered);
}

// In a process of the test's own: the system call nr fails with error from
// now on, as a system that refuses it would. False when that cannot be set.
bool failFromNowOn(long nr, int error)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(nr), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (__u32(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A socket the game cannot make: its line says why, in the system's words,
// and no socket file is left behind; a later start is told at once that it
// cannot reach the game. Each game runs in a process of its own, where the
// system can be made to refuse a call.
TEST(LinkForwarding, AGameThatCannotListenSaysWhy)
{
    const struct
    {
        const char* what;
        std::function<void(const std::string& runtime, const std::string& socket)> make;
        int error;
        long refusedCall = -1; // fails with error
    } cases[] = {
        {"a plain file where the socket goes",
         [](const std::string& runtime, const std::string& socket)
         {
             std::filesystem::create_directories(runtime);
             std::ofstream(socket) << "not a socket";
         },
         EADDRINUSE},
        {"a runtime folder that is a file",
         [](const std::string& runtime, const std::string&) { std::ofstream(runtime) << "not a folder"; },
         ENOTDIR},
        {"listening refused once the socket is bound", [](const std::string&, const std::string&) {}, EACCES,
         __NR_listen},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        support::TempDataRoots roots;
        const std::string runtime = roots.config() + "run";
        const support::EnvVar runtimeDir("XDG_RUNTIME_DIR", runtime.c_str());
        sys::DataFolders folders;
        folders.documents = roots.documents();
        folders.cache = roots.cache() + "zandrel/";
        const std::string path = linkSocketPath(folders);
        ASSERT_EQ(path.rfind(runtime + "/", 0), 0u) << path;
        c.make(runtime, path);

        const std::string saidFile = roots.cache() + "said.txt";
        OtherProcess game(
            [&](OtherProcess& self)
            {
                sys::FolderLock lock(folders.documents);
                LinkListener listener;
                const bool refused = c.refusedCall < 0 || failFromNowOn(c.refusedCall, c.error);
                std::ofstream(saidFile) << listenForLaterStarts(listener, folders, lock);
                self.upUntilEnded(refused && !listener.listening() ? 'y' : 'n');
                return 0;
            });
        ASSERT_EQ(game.answer(), 'y');
        EXPECT_EQ(support::TempDataRoots::readFile(saidFile),
                  "[WARN] Later starts on this data folder cannot reach this game: it cannot listen at " +
                      path + " (" + std::strerror(c.error) + ")\n");
        struct stat st
        {
        };
        EXPECT_FALSE(lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) << "a socket file is left";
        sys::FolderLock later(folders.documents);
        EXPECT_EQ(handOverToRunningGame(later, "zandrel://abcd", 3000, 3000).result,
                  HandOverResult::Unreachable);
    }
}

// A start that cannot learn whose socket it reached sends nothing there and
// says the game does not answer: it does not tell the player another user
// listens there, which it does not know.
TEST(LinkForwarding, AStartThatCannotTellWhoseTheSocketIsSendsNothing)
{
    RunningGame game;
    OtherProcess start(
        [&](OtherProcess& self)
        {
            sys::FolderLock later(game.roots.documents());
            const bool unknown = failFromNowOn(__NR_getsockopt, EACCES);
            const HandOver handOver = handOverToRunningGame(later, "zandrel://abcd", 1000, 1000);
            self.upUntilEnded(unknown ? char('0' + int(handOver.result)) : 'n');
            return 0;
        });
    EXPECT_EQ(start.answer(), char('0' + int(HandOverResult::NoAnswer)));
    start.end();
    std::vector<std::string> links;
    game.listener->poll(links);
    EXPECT_TRUE(links.empty());
}

} // namespace
