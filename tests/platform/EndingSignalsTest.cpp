#include "platform/EndingSignals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/TempDataRoots.h"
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

// Whether the thread blocks every ending signal, from its SigBlk line.
bool blocksEveryEndingSignal(const std::string& tid)
{
    std::ifstream status("/proc/self/task/" + tid + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0)
        {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            for (const int signal : xt::kEndingSignals)
                if ((mask & (1ull << (signal - 1))) == 0)
                    return false;
            return true;
        }
    return false;
}

// The handler reads what the main thread writes, so the ending signals are
// the main thread's: the game's own threads are born blocking them.
TEST(EndingSignals, TheGamesOwnThreadsAreBornBlockingThem)
{
    const std::set<std::string> before = threadsOfThisProcess();
    xt::PagePrefetch prefetch(nullptr, 3);
    int workers = 0;
    for (const std::string& tid : threadsOfThisProcess())
        if (!before.count(tid))
        {
            ++workers;
            EXPECT_TRUE(blocksEveryEndingSignal(tid)) << "page prefetch thread " << tid;
        }
    EXPECT_EQ(workers, 3);
    EXPECT_FALSE(blocksEveryEndingSignal(std::to_string(::gettid()))) << "the main thread takes them";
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
    // only the library's thread can take it; true when nothing was taken on
    // the main thread until it unblocked.
    const auto sendWhileTheMainThreadBlocks = []
    {
        std::atomic<bool> stop{false};
        std::thread library(
            [&]
            {
                while (!stop)
                    std::this_thread::sleep_for(1ms);
            });
        bool untaken = false;
        {
            const xt::EndingSignalsBlocked mainThreadBusy;
            ::kill(::getpid(), SIGTERM);
            std::this_thread::sleep_for(200ms);
            untaken = endingSignal() == 0;
        }
        stop = true;
        library.join();
        return untaken;
    };
    EXPECT_EXIT(
        {
            catchEndingSignals();
            endingSignalsNoted();
            const bool untaken = sendWhileTheMainThreadBlocks();
            std::_Exit(untaken && endingSignal() == SIGTERM ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            catchEndingSignals();
            keepAtEarlyEnd(kept, "zandrel://abcd");
            sendWhileTheMainThreadBlocks();
            std::_Exit(1); // the signal ended the start when it was unblocked
        },
        ::testing::KilledBySignal(SIGTERM),
        "SIGTERM ends the start before the game began; the level link it took opens at the next start");
    EXPECT_EQ(support::TempDataRoots::readFile(kept), "zandrel://abcd");
}

} // namespace
