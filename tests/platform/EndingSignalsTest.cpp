#include "platform/EndingSignals.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/SoundSystem.h"
#include "support/BuiltBundle.h"
#include "support/TempDataRoots.h"
#include "sys/AudioSession.h"
#include "sys/DesktopShell.h"
#include "sys/HttpClient.h"
#include "xt/base/SignalMask.h"
#include "xt/resources/PagePrefetch.h"

namespace
{

using namespace std::chrono_literals;

std::set<std::string> threadsOfThisProcess()
{
    std::set<std::string> tids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        tids.insert(entry.path().filename().string());
    return tids;
}

std::string threadStatus(const std::string& tid)
{
    return "/proc/self/task/" + tid + "/status";
}

std::string thisThread()
{
    return std::to_string(::gettid());
}

// A signal set line of a /proc status file ("SigBlk:", "SigPnd:", "ShdPnd:");
// none once its thread has ended.
std::optional<unsigned long long> signalsOf(const std::string& statusFile, const std::string& key)
{
    std::ifstream status(statusFile);
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stoull(line.substr(key.size()), nullptr, 16);
    return std::nullopt;
}

bool holds(std::optional<unsigned long long> signals, int signal)
{
    return signals && (*signals & (1ull << (signal - 1))) != 0;
}

// Whether the thread blocks every ending signal, from its SigBlk line; none
// once it has ended.
std::optional<bool> blocksEveryEndingSignal(const std::string& tid)
{
    const std::optional<unsigned long long> blocked = signalsOf(threadStatus(tid), "SigBlk:");
    if (!blocked)
        return std::nullopt;
    for (const int signal : xt::kEndingSignals)
        if (!holds(blocked, signal))
            return false;
    return true;
}

// Whether the thread has gone to sleep (waiting on something) or ended: a
// thread is born with every signal blocked and sets the mask it inherits
// only as it starts to run.
bool startedOrGone(const std::string& tid)
{
    std::ifstream stat("/proc/self/task/" + tid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() &&
           (line[name + 2] == 'S' || line[name + 2] == 'D');
}

// The threads the call started and that still run when it returns, each
// with whether it blocks every ending signal, looked at once it waits.
std::map<std::string, bool> bornIn(const std::function<void()>& call)
{
    const std::set<std::string> before = threadsOfThisProcess();
    call();
    std::map<std::string, bool> born;
    for (const std::string& tid : threadsOfThisProcess())
        if (!before.count(tid))
        {
            for (const auto deadline = std::chrono::steady_clock::now() + 5s;
                 !startedOrGone(tid) && std::chrono::steady_clock::now() < deadline;)
                std::this_thread::sleep_for(1ms);
            if (const std::optional<bool> blocks = blocksEveryEndingSignal(tid))
                born[tid] = *blocks;
        }
    return born;
}

// Until the threads the row started have ended, so none outlives its row.
void awaitGone(const std::map<std::string, bool>& born)
{
    for (const auto deadline = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < deadline;)
    {
        const std::set<std::string> now = threadsOfThisProcess();
        bool left = false;
        for (const auto& [tid, blocks] : born)
            left = left || now.count(tid);
        if (!left)
            return;
        std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "a thread of the row still runs";
}

std::map<std::string, bool> pagePrefetchWorkers()
{
    std::unique_ptr<xt::PagePrefetch> prefetch;
    const auto born = bornIn([&] { prefetch = std::make_unique<xt::PagePrefetch>(nullptr, 3); });
    prefetch.reset();
    return born;
}

// OpenAL Soft's null driver (the tests' environment picks it) mixes on a
// thread of its own, as a real device does.
std::unique_ptr<SoundSystem> soundSystem()
{
    sys::AudioSession::instance().reset();
    auto sound = std::make_unique<SoundSystem>();
    EXPECT_TRUE(sound->hasDevice()) << "no OpenAL device; is ALSOFT_DRIVERS=null set?";
    return sound;
}

std::map<std::string, bool> soundDevice()
{
    std::unique_ptr<SoundSystem> sound;
    const auto born = bornIn([&] { sound = soundSystem(); });
    sound.reset();
    return born;
}

// The streamer starts with the first track loaded.
std::map<std::string, bool> musicStreamer()
{
    std::unique_ptr<SoundSystem> sound = soundSystem();
    const auto born = bornIn(
        [&]
        {
            const uint32_t track = sound->loadMusic((support::builtBundle() + "mus/Tavern.mp3").c_str());
            EXPECT_NE(track, 0u) << "the title music did not load";
            sound->playMusic(track, true, false);
        });
    sound.reset();
    return born;
}

// The reaper waits for the program the shell started; the program runs until
// its flag file goes.
std::map<std::string, bool> desktopShellReaper()
{
    support::TempDataRoots roots;
    const std::string flag = roots.documents() + "running";
    std::ofstream(flag).put('1');
    const auto born = bornIn(
        [&]
        {
            EXPECT_TRUE(sys::systemDesktopShell().startProgram(
                {"sh", "-c", "while [ -e \"$0\" ]; do sleep 0.01; done", flag}));
        });
    std::filesystem::remove(flag);
    awaitGone(born);
    return born;
}

// curl starts its threads (the name lookup's, too short-lived to catch)
// inside curl_multi_perform, where the transfer's header callback runs too:
// a thread this sink starts there is born with the mask theirs are. It
// waits until the sink goes.
class ThreadStartingSink final : public sys::HttpTransferSink
{
  public:
    ~ThreadStartingSink() override
    {
        m_go.set_value();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool header(std::string_view) override
    {
        if (!m_thread.joinable())
            m_thread = std::thread([go = m_go.get_future()] { go.wait(); });
        return true;
    }
    bool body(const char*, size_t) override { return true; }
    bool started() const { return m_thread.joinable(); }

  private:
    std::promise<void> m_go;
    std::thread m_thread;
};

// One reply on loopback, written as soon as curl's connection is taken.
std::map<std::string, bool> curlPerform()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        ADD_FAILURE() << "no loopback listener";
        return {};
    }
    std::map<std::string, bool> born;
    {
        const std::unique_ptr<sys::HttpTransport> transport = sys::makeCurlTransport();
        ThreadStartingSink sink;
        sys::HttpRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
        EXPECT_TRUE(transport->start(1, request, sink));
        int client = -1;
        born = bornIn(
            [&]
            {
                std::vector<sys::HttpTransferEnd> ended;
                for (const auto deadline = std::chrono::steady_clock::now() + 5s;
                     ended.empty() && std::chrono::steady_clock::now() < deadline;)
                {
                    transport->poll(ended);
                    pollfd waiting = {listener, POLLIN, 0};
                    if (client < 0 && ::poll(&waiting, 1, 10) == 1)
                    {
                        client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
                        EXPECT_EQ(::write(client, reply.data(), reply.size()), ssize_t(reply.size()));
                    }
                    else if (client >= 0)
                        std::this_thread::sleep_for(1ms);
                }
            });
        EXPECT_TRUE(sink.started()) << "no header came";
        if (client >= 0)
            ::close(client);
    }
    ::close(listener);
    return born;
}

// The handler reads what the main thread writes, so the ending signals are
// the main thread's: the game's own threads are born blocking them, each
// started here as the game starts it.
TEST(EndingSignals, TheGamesOwnThreadsAreBornBlockingThem)
{
    struct Case
    {
        const char* threads;
        std::map<std::string, bool> (*start)();
    };
    const Case cases[] = {
        {"the page prefetch's workers", pagePrefetchWorkers},
        {"the sound device's, as it opens", soundDevice},
        {"the music streamer", musicStreamer},
        {"the desktop shell's reaper of the program it started", desktopShellReaper},
        {"curl's, born inside its perform", curlPerform},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.threads);
        const std::map<std::string, bool> born = c.start();
        EXPECT_FALSE(born.empty()) << "no thread was started";
        for (const auto& [tid, blocks] : born)
            EXPECT_TRUE(blocks) << "thread " << tid;
    }
    EXPECT_EQ(blocksEveryEndingSignal(thisThread()), false) << "the main thread takes them";
}

// A thread of a library's that takes an ending signal anyway hands it on to
// the main thread, which takes it once it no longer blocks it itself: in the
// loop it is noted; before, the start ends, keeping its link. Each in a child
// of its own, as it changes the process's handlers.
TEST(EndingSignals, OneTakenOnAnotherThreadIsTheMainThreadsOnceItUnblocks)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child writes where the parent looks
    support::TempDataRoots roots;
    const std::string kept = roots.documents() + "next_start_link.txt";
    // Sends SIGTERM to the process while the main thread blocks it, so that
    // only the library's thread can take it. Before the main thread unblocks,
    // says "handed on" when the library's thread took it and left it waiting
    // on the main thread alone: nothing noted, no link kept, and it is no
    // longer the process's to give to any thread.
    const auto sendWhileTheMainThreadBlocks = [&kept]
    {
        std::atomic<bool> stop{false};
        std::thread library(
            [&]
            {
                while (!stop)
                    std::this_thread::sleep_for(1ms);
            });
        {
            const xt::EndingSignalsBlocked mainThreadBusy;
            ::kill(::getpid(), SIGTERM);
            std::this_thread::sleep_for(200ms);
            if (endingSignal() == 0 && !std::filesystem::exists(kept) &&
                holds(signalsOf(threadStatus(thisThread()), "SigPnd:"), SIGTERM) &&
                !holds(signalsOf("/proc/self/status", "ShdPnd:"), SIGTERM))
                std::fputs("handed on\n", stderr);
        }
        stop = true;
        library.join();
    };
    EXPECT_EXIT(
        {
            catchEndingSignals();
            endingSignalsNoted();
            sendWhileTheMainThreadBlocks();
            std::_Exit(endingSignal() == SIGTERM ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "handed on");
    EXPECT_EXIT(
        {
            catchEndingSignals();
            keepAtEarlyEnd(kept, "zandrel://abcd");
            sendWhileTheMainThreadBlocks();
            std::_Exit(1); // the signal ended the start when it was unblocked
        },
        ::testing::KilledBySignal(SIGTERM),
        "handed on\nzandrel: SIGTERM ends the start before the game began; the level link it took opens at "
        "the next start");
    EXPECT_EQ(support::TempDataRoots::readFile(kept), "zandrel://abcd");
}

// A start that cannot go on before the loop (its display gone as its window
// opens) leaves its link and says so in one line, once, and leaves errno to
// the caller's report; a signal after it ends the start saying nothing more.
// Once the loop runs, or in a child the game forked, it does nothing. Each
// in a child of its own, as it changes the process's handlers.
TEST(EndingSignals, AStartEndedEarlyLeavesItsLinkOnceAndOnlyBeforeTheLoop)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child writes where the parent looks
    const std::string said = "^zandrel: the loss of the display \":9\" ends the start before the game began; "
                             "the level link it took "
                             "opens at the next start\n";
    const struct
    {
        const char* when;
        void (*before)(); // between taking the link and ending early
        std::function<bool(int)> ended;
        std::string stderrRegex;
        bool linkKept;
    } cases[] = {
        {"before the loop", [] {}, ::testing::KilledBySignal(SIGTERM), said + "done\n$", true},
        {"once the loop runs", [] { endingSignalsNoted(); }, ::testing::ExitedWithCode(0), "^done\n$", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.when);
        support::TempDataRoots roots;
        const std::string kept = roots.documents() + "next_start_link.txt";
        EXPECT_EXIT(
            {
                catchEndingSignals();
                removeAtEarlyEnd(roots.documents() + "gone.sock"); // its unlink fails
                keepAtEarlyEnd(kept, "zandrel://abcd");
                c.before();
                // A forked child of the game's leaves nothing.
                if (const pid_t child = ::fork(); child == 0)
                {
                    endStartEarly("the loss of the display \":7\"");
                    ::_exit(0);
                }
                else
                    ::waitpid(child, nullptr, 0);
                errno = ECONNRESET;
                endStartEarly("the loss of the display \":9\"");
                endStartEarly("the loss of the display \":9\"");
                std::fputs(errno == ECONNRESET ? "done\n" : "errno changed\n", stderr);
                ::kill(::getpid(), SIGTERM); // before the loop, it ends the start silently
                std::_Exit(0);
            },
            c.ended, c.stderrRegex);
        EXPECT_EQ(std::filesystem::exists(kept), c.linkKept);
        if (c.linkKept)
        {
            EXPECT_EQ(support::TempDataRoots::readFile(kept), "zandrel://abcd");
        }
    }
}

} // namespace
