// The committed run of every built-in level, replayed through the frame
// driver on the headless game with the fixed seed: each still finishes,
// within the level's time goals, meeting every goal it met when it was
// recorded. A change to the physics, the race rules or a level that breaks a
// level fails here, naming it; a change meant to move the runs re-records
// them (see the README).
#include "tools/levels/solve/LevelRide.h"
#include "tools/levels/solve/RunSearch.h"
#include "world/BuiltinLevels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace
{

using namespace levelride;

std::optional<RunScript> committedRun(const BuiltinLevel& level, std::string& error)
{
    const std::string path =
        std::string(ZANDREL_RUNS_DIR) + "/" + level.fileName.substr(0, level.fileName.size() - 4) + ".run";
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "no run at " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseRunScript(text.str(), error);
}

// The run replayed in a copy of the game, so each level rides as the solver
// rode it: on a game that has ridden nothing else.
std::optional<RunOutcome> replayAlone(LevelRide& ride, const BuiltinLevel& level, const RunScript& run)
{
    const std::optional<std::string> reply = ride.isolated(
        [&]()
        {
            const RunOutcome o = ride.replay(level, run);
            return std::string(reinterpret_cast<const char*>(&o), sizeof o);
        });
    if (!reply || reply->size() != sizeof(RunOutcome))
        return std::nullopt;
    RunOutcome o;
    std::memcpy(&o, reply->data(), sizeof o);
    return o;
}

class BuiltinLevelRuns : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(BuiltinLevelRuns, EveryRunStillFinishesWithinItsGoals)
{
    LevelRide ride;
    int32_t replayed = 0;
    for (const BuiltinLevel& level : builtinLevels())
    {
        if (level.difficulty != GetParam())
            continue;
        const char* name = level.fileName.c_str();
        std::string error;
        const std::optional<RunScript> run = committedRun(level, error);
        if (!run)
        {
            ADD_FAILURE() << name << ": " << error;
            continue;
        }
        EXPECT_EQ(run->level, level.fileName) << name << ": the run is of another level";
        const std::optional<RunOutcome> o = replayAlone(ride, level, *run);
        if (!o)
        {
            ADD_FAILURE() << name << ": the replay did not come back";
            continue;
        }
        ++replayed;
        if (!o->finished)
        {
            ADD_FAILURE() << name
                          << ": its run no longer finishes: " << (o->crashed ? "crashed" : "still riding")
                          << " after " << o->frames << " of " << run->frames.size() << " frames";
            continue;
        }
        const LevelTargets want = levelTargets(level.luid);
        EXPECT_EQ(o->goals & want.timeGoals, want.timeGoals)
            << name << ": finishes in " << o->timeMs << " ms, over its time goal of " << want.timeMs << " ms";
        EXPECT_EQ(o->goals & run->goals, run->goals)
            << name << ": meets goals " << o->goals << " (bits) where its run met " << run->goals;
    }
    EXPECT_GT(replayed, 0);
}

std::string difficultyName(const ::testing::TestParamInfo<int32_t>& info)
{
    static const char* const kNames[] = {"Easy", "Medium", "Hard", "Extreme"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Difficulties, BuiltinLevelRuns, ::testing::Values(0, 1, 2, 3), difficultyName);

// The solver's footing: a run replayed on the untouched game rides the same
// frames to the same time every time, and the time it was recorded with.
TEST(LevelRide, AReplayedRunRidesTheSameFramesAndTimeTwice)
{
    LevelRide ride;
    const BuiltinLevel& level = builtinLevels()[size_t(builtinLevelIndex(1))];
    std::string error;
    const std::optional<RunScript> run = committedRun(level, error);
    ASSERT_TRUE(run) << error;
    const std::optional<RunOutcome> first = replayAlone(ride, level, *run);
    const std::optional<RunOutcome> second = replayAlone(ride, level, *run);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->finished);
    EXPECT_EQ(first->frames, second->frames);
    EXPECT_EQ(first->timeMs, second->timeMs);
    EXPECT_EQ(first->goals, second->goals);
    EXPECT_EQ(first->timeMs, run->timeMs);
    EXPECT_EQ(size_t(first->frames), run->frames.size());
}

} // namespace
