#include "platform/EndingSignals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "xt/base/SignalMask.h"

namespace
{

using namespace std::chrono_literals;

bool blocksEveryEndingSignal()
{
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    for (const int signal : xt::kEndingSignals)
        if (sigismember(&mask, signal) != 1)
            return false;
    return true;
}

// The handler reads what the main thread writes, so the ending signals are
// the main thread's: a thread the game starts is born blocking them, and a
// thread of a library's that takes one anyway hands it on to the main
// thread, which takes it once it no longer blocks it itself. Run in a child
// of its own, as it changes the process's handlers.
TEST(EndingSignals, AreTakenOnTheMainThreadAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            catchEndingSignals();
            endingSignalsNoted();
            bool bornBlocking = false;
            {
                const xt::EndingSignalsBlocked forTheMainThread;
                std::thread([&] { bornBlocking = blocksEveryEndingSignal(); }).join();
            }
            std::atomic<bool> stop{false};
            std::thread library(
                [&]
                {
                    while (!stop)
                        std::this_thread::sleep_for(1ms);
                });
            int whileBlocked = -1;
            {
                const xt::EndingSignalsBlocked mainThreadBusy;
                ::kill(::getpid(), SIGTERM); // only the library's thread can take it now
                std::this_thread::sleep_for(200ms);
                whileBlocked = endingSignal();
            }
            const int after = endingSignal();
            stop = true;
            library.join();
            std::_Exit(bornBlocking && whileBlocked == 0 && after == SIGTERM ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
