// The run script format: what the solver writes reads back frame for frame,
// a malformed script is refused with a reason, and the committed folder holds
// exactly one run per built-in level.
#include "tools/levels/solve/RunScript.h"
#include "world/BuiltinLevels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>

namespace
{

using namespace levelride;

TEST(RunScript, WhatIsWrittenReadsBackFrameForFrameInFewTokens)
{
    RunScript run;
    run.level = "medium_09.dat";
    run.timeMs = 17544;
    run.goals = 5;
    const uint8_t pattern[] = {
        kAccelerate, kAccelerate, uint8_t(kAccelerate | kLeanBack), 0, uint8_t(kBrake | kLeanForward),
        kAccelerate, kBrake};
    // The index moves on at multiples of 9 and of 31, which gives stretches of uneven length:
    // frames 27 to 30 use entry 3, 31 to 35 entry 4, and 36 starts entry 5. Entries 0 and 1 are
    // equal, so the first 18 frames hold one input.
    for (int32_t i = 0; i < 1000; ++i)
        run.frames.push_back(pattern[size_t(i / 9 + i / 31) % std::size(pattern)]);
    const std::string text = formatRunScript(run);
    // A token is at least a digit and a letter, so one token per frame would take 2000 characters
    // or more; the limit holds only if equal neighbours are merged.
    EXPECT_LT(text.size(), 1200u);
    std::string error;
    const auto back = parseRunScript(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->level, run.level);
    EXPECT_EQ(back->timeMs, run.timeMs);
    EXPECT_EQ(back->goals, run.goals);
    EXPECT_EQ(back->frames, run.frames);
}

TEST(RunScript, MalformedScriptsAreRefusedWithAReason)
{
    const std::string head = "level easy_01.dat\ntime 7077 goals 6\n";
    // The cases built on head have a valid header, so their refusal comes from the tokens. Seven
    // digits are refused as a token, while six pass that check and are refused as a frame count.
    const struct
    {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "no level line"},
        {"time 7077 goals 6\n4A\n", "no level line"},
        {"level easy_01.dat\n4A\n", "no valid time and goals line"},
        {"level easy_01.dat\ntime 7077 goals 8\n", "no valid time and goals line"},
        {"level easy_01.dat\ntime -1 goals 0\n", "no valid time and goals line"},
        {head + "4A 0X\n", "bad frame count in \"0X\""},
        {head + "4A 5Q\n", "bad token \"5Q\""},
        {head + "4AA\n", "bad token \"4AA\""},
        {head + "A4\n", "bad token \"A4\""},
        {head + "4\n", "bad token \"4\""},
        {head + "9999999A\n", "bad token \"9999999A\""},
        {head + "999999A 999999A\n", "bad frame count in \"999999A\""},
    };
    for (const auto& c : cases)
    {
        // Fresh for each case, so a reason left by the previous one cannot match.
        std::string error;
        EXPECT_FALSE(parseRunScript(c.text, error)) << c.text;
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

TEST(RunScript, TheCommittedFolderHoldsOneRunPerBuiltinLevel)
{
    // Nothing is filtered by extension, so any stray entry in the folder fails the comparison.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ZANDREL_RUNS_DIR))
        files.insert(entry.path().filename().string());
    std::set<std::string> levels;
    // Cutting four characters removes ".dat": easy_01.dat becomes easy_01.run.
    for (const BuiltinLevel& level : builtinLevels())
        levels.insert(level.fileName.substr(0, level.fileName.size() - 4) + ".run");
    EXPECT_EQ(files, levels);
}

} // namespace
