// The game's window on an Xvfb of the test's own, watched, and the server
// killed under it: SDL keeps a second connection to the same server beside
// the window's, for its wake-ups, which any thread's event may write to. Its
// failing must only count as the display gone too; left to Xlib, it would
// print its line and end the process with nothing saved.
#include "platform/DisplayLoss.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/ChildProcess.h"
#include "platform/GameWindow.h"
#include "support/CapturedLog.h"
#include "support/TempDataRoots.h"

namespace
{

using namespace std::chrono_literals;

// One line the other side wrote, without its newline; nothing once the
// timeout has passed or the other side has closed.
std::optional<std::string> lineFrom(int fd, std::chrono::milliseconds timeout)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        char c = 0;
        if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0 || read(fd, &c, 1) != 1)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
}

// An X server of the test's own: its display name.
std::string startXvfb(std::unique_ptr<e2e::ChildProcess>& xvfb, const std::string& log)
{
    xvfb = std::make_unique<e2e::ChildProcess>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen",
                                                                        "0", "640x480x24", "-nolisten", "tcp",
                                                                        "-noreset"},
                                               e2e::currentEnvironment(), log, true);
    const std::optional<std::string> number = xvfb->readLine(20s);
    return number && !number->empty() ? ":" + *number : std::string();
}

// The child: the window open on one display and watched, and a connection
// of its own beside it, opened as SDL opens its second one; once told that
// connection's server has gone, it uses the connection and says what the
// watch saw.
[[noreturn]] void watchedWindowAndAConnection(const std::string& window, const std::string& beside, int says,
                                              int hears)
{
    setenv("DISPLAY", window.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    unsetenv("EGL_PLATFORM"); // the window's EGL runs on X, not surfaceless
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    const std::unique_ptr<GameWindow> opened = GameWindow::open(WindowSettings{64, 64, false, false}, &error);
    if (!opened)
    {
        dprintf(says, "no window: %s\n", error.c_str());
        _exit(2);
    }
    watchDisplay();
    // Looked up as SDL's calls are: the test links no Xlib of its own.
    const auto openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    const auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(RTLD_DEFAULT, "XSync"));
    void* connection = openDisplay && sync ? openDisplay(beside.c_str()) : nullptr;
    dprintf(says, connection ? "watched\n" : "no connection\n");
    char go = 0;
    if (!connection || read(hears, &go, 1) != 1)
        _exit(3);
    sync(connection, 0);
    dprintf(says, "lost \"%s\"\n", lostDisplay().c_str());
    _exit(0);
}

// A connection to the window's X server that fails counts as the display
// gone, whichever connection it is; one to another server still ends the
// process as Xlib's own handling does.
TEST(DisplayLossTest, AnyConnectionToTheWindowsXServerFailingCountsAsTheDisplayGone)
{
    for (const bool besideTheWindow : {true, false})
    {
        SCOPED_TRACE(besideTheWindow ? "to the window's server" : "to another server");
        const support::TempDataRoots roots;
        std::unique_ptr<e2e::ChildProcess> windowServer, otherServer;
        const std::string window = startXvfb(windowServer, roots.cache() + "window-xvfb.log");
        const std::string other = startXvfb(otherServer, roots.cache() + "other-xvfb.log");
        ASSERT_FALSE(window.empty() || other.empty()) << "Xvfb did not start";
        const std::string beside = besideTheWindow ? window : other;

        int toTest[2], toChild[2];
        ASSERT_EQ(pipe2(toTest, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(toChild, O_CLOEXEC), 0);
        const std::string outputPath = roots.cache() + "child.out";
        const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(output, 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            watchedWindowAndAConnection(window, beside, toTest[1], toChild[0]);
        }
        close(output);
        close(toTest[1]);
        close(toChild[0]);
        const auto childSaid = [&] { return support::TempDataRoots::readFile(outputPath); };

        EXPECT_EQ(lineFrom(toTest[0], 30s), "watched") << childSaid();
        std::unique_ptr<e2e::ChildProcess>& killed = besideTheWindow ? windowServer : otherServer;
        killed->signal(SIGKILL);
        ASSERT_TRUE(killed->wait(10s));
        EXPECT_EQ(write(toChild[1], "", 1), 1);
        const std::optional<std::string> seen = lineFrom(toTest[0], 30s);
        close(toChild[1]);
        close(toTest[0]);
        int status = 0;
        for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited)
        {
            if (waited == 100) // 10 s
                kill(child, SIGKILL);
            usleep(100'000);
        }

        const std::string xlibLine = "X connection to " + beside + " broken";
        if (besideTheWindow)
        {
            EXPECT_EQ(seen, "lost \"" + window + "\"") << childSaid();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << childSaid();
            EXPECT_EQ(childSaid().find(xlibLine), std::string::npos) << "Xlib's own line\n" << childSaid();
        }
        else
        {
            EXPECT_EQ(seen, std::nullopt);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << childSaid();
            EXPECT_NE(childSaid().find(xlibLine), std::string::npos) << childSaid();
        }
    }
}

// XOpenDisplay here passes each call on to Xlib's; one it cannot find is
// said in one line, on standard error and in the log, not failed unsaid.
TEST(DisplayLossTest, AnXlibFunctionThatCannotBeFoundIsSaidInOneLine)
{
    for (const auto& [name, found] : {std::pair{"XOpenDisplay", true}, {"XOpenDisplayOfNoXlib", false}})
    {
        SCOPED_TRACE(name);
        const support::CapturedLog log;
        testing::internal::CaptureStderr();
        EXPECT_EQ(nextXlibFunction(name) != nullptr, found);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.text(), said);
        if (found)
            EXPECT_EQ(said, "");
        else
            EXPECT_TRUE(said.starts_with("[ERROR] Xlib's XOpenDisplayOfNoXlib cannot be found (") &&
                        said.ends_with("): calls to it fail\n") &&
                        std::count(said.begin(), said.end(), '\n') == 1)
                << said;
    }
}

} // namespace
