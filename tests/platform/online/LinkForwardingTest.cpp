// Handing a link to the running game over its socket.

#include "platform/online/LinkForwarding.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>

#include "support/TempDataRoots.h"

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

} // namespace
