/*
 * Captures the process's output streams to check the logger's line limit, its split between
 * standard output and standard error, its sink and its behaviour under threads, then checks that
 * exceptions keep their texts. The sink is global state, so a test that sets it must clear it
 * before its target goes away.
 */
#include "xt/base/Log.h"
#include "xt/base/Exception.h"

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{

TEST(LogTest, CutsLongLinesAt511Characters)
{
    std::string big(700, 'q');
    testing::internal::CaptureStdout();
    xt::logPrintf("%s", big.c_str());
    xt::logPrintf("ERROR: %d%%\n", 5);
    std::string out = testing::internal::GetCapturedStdout();
    // The cut drops the rest of the line without adding a newline, so the second message follows
    // straight on.
    EXPECT_EQ(out, std::string(511, 'q') + "ERROR: 5%\n");
}

TEST(LogTest, ErrorsGoToStandardErrorAndTheSinkLikeEveryLine)
{
    std::string sunk;
    xt::setLogSink([](const char* text, void* to) { *static_cast<std::string*>(to) += text; }, &sunk);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    xt::logPrintf("note %d\n", 1);
    xt::logError("zandrel: %s\n", "broken");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    xt::setLogSink(nullptr, nullptr);
    EXPECT_EQ(out, "note 1\n");
    EXPECT_EQ(err, "zandrel: broken\n");
    EXPECT_EQ(sunk, "note 1\nzandrel: broken\n");
}

TEST(LogTest, LinesFromThreadsNeverInterleave)
{
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back(
            [t]
            {
                // Single-digit thread numbers and the three-digit line field keep each line at 18
                // + 100 characters, so a torn line shows up as a wrong length.
                for (int i = 0; i < 200; ++i)
                    xt::logPrintf("thread %d line %03d %s\n", t, i, std::string(100, '.').c_str());
            });
    }
    // Joining first makes sure that all 6 x 200 lines are written before the capture ends.
    for (std::thread& t : threads)
        t.join();
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::string line;
    int lines = 0;
    while (std::getline(out, line))
    {
        ++lines;
        ASSERT_EQ(line.size(), 118u) << line; // "thread 0 line 000 " and 100 dots
        ASSERT_EQ(line.rfind("thread ", 0), 0u) << line;
    }
    EXPECT_EQ(lines, 1200);
}

TEST(ExceptionTest, FamilyCarriesItsMessage)
{
    try
    {
        throw xt::IOException(xt::format("unable to open file '%s'", "a.png"));
    }
    catch (const xt::Exception& e)
    {
        EXPECT_STREQ(e.message.c_str(), "unable to open file 'a.png'");
    }
    // A null message is stored as an empty string.
    EXPECT_STREQ(xt::ParseError(static_cast<const char*>(nullptr)).message.c_str(), "");
    xt::CompileError compile("Unable to compile", "sky.xtfx", "void main(){}", "0:1: error");
    EXPECT_STREQ(compile.name.c_str(), "sky.xtfx");
    EXPECT_STREQ(compile.log.c_str(), "0:1: error");
    const xt::Exception& base = compile;
    EXPECT_STREQ(base.message.c_str(), "Unable to compile");
}

} // namespace
