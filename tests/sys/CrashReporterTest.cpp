#include "sys/CrashReporter.h"

#include <gtest/gtest.h>

#include "support/TempDataRoots.h"
#include "xt/base/Log.h"

namespace
{

TEST(CrashReporterTest, LogLinesReachTheFileAtOnceAndThePreviousRunIsKept)
{
    support::TempDataRoots roots;
    const std::string path = sys::crashLogPath();
    ASSERT_EQ(path.rfind(roots.cache(), 0), 0u) << path;
    ASSERT_TRUE(path.ends_with("/zandrel/zandrel.log")) << path;

    ASSERT_TRUE(sys::startCrashReporter(path));
    xt::logPrintf("first run %d\n", 1);
    // Flushed line by line: readable while the game still runs.
    EXPECT_EQ(support::TempDataRoots::readFile(path), "first run 1\n");

    ASSERT_TRUE(sys::startCrashReporter(path));
    xt::logPrintf("second run\n");
    sys::stopCrashReporter();
    xt::logPrintf("after the stop\n");
    EXPECT_EQ(support::TempDataRoots::readFile(path), "second run\n");
    EXPECT_EQ(support::TempDataRoots::readFile(path + ".1"), "first run 1\n");

    // Below a file no log can be made; the game goes on without one.
    EXPECT_FALSE(sys::startCrashReporter(path + "/inside.log"));
    EXPECT_FALSE(sys::startCrashReporter(""));
}

} // namespace
