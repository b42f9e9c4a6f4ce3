// Handing a link to the running game over its socket.

#include "platform/online/LinkForwarding.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

#include "support/TempDataRoots.h"
#include "sys/DataFolders.h"

namespace
{

TEST(LinkForwarding, ALinkReachesTheListenerAndTheSenderHearsItWasTaken)
{
    support::TempDataRoots roots;
    const std::string path = linkSocketPath(roots.cache(), roots.documents());
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path, linkSocketPath(roots.cache(), roots.documents() + "other/"))
        << "one socket per data folder";
    EXPECT_EQ(forwardLink(path, "zandrel://abcd", 500), ForwardResult::NoInstance);

    LinkListener listener;
    ASSERT_TRUE(listener.listen(path));
    LinkListener second;
    EXPECT_FALSE(second.listen(path)) << "a live game's socket is not taken over";

    // The listener answers between frames; the sender waits for it.
    std::vector<std::string> links;
    ForwardResult result = ForwardResult::Failed;
    std::thread sender([&] { result = forwardLink(path, "zandrel://abcd", 3000); });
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
    EXPECT_EQ(forwardLink(path, "zandrel://abcd", 200), ForwardResult::Failed);
    EXPECT_TRUE(linkSocketPath("", roots.documents()).empty());
    EXPECT_TRUE(linkSocketPath("relative/dir", roots.documents()).empty());
}

// Polls the listener until the hand-over running beside it has ended.
std::vector<std::string> serve(LinkListener& listener, std::future<HandOverResult>& handOver)
{
    std::vector<std::string> links;
    while (handOver.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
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
            EXPECT_EQ(handOver.get(), HandOverResult::Delivered);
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
        EXPECT_EQ(handOver.get(), HandOverResult::Delivered);
    }

    // A game that never listens does not keep the later start waiting for ever.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(handOverToRunningGame(later, "", 3000, 300), HandOverResult::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));

    // Gone meanwhile: the later start takes the folder.
    auto handOver =
        std::async(std::launch::async, [&] { return handOverToRunningGame(later, "", 3000, 3000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    running.reset();
    EXPECT_EQ(handOver.get(), HandOverResult::LockFreed);
    EXPECT_EQ(later.state(), sys::FolderLock::State::Held);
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

} // namespace
