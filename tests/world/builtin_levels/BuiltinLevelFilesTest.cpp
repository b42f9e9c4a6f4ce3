// The committed built-in levels, read back as the game reads them from the
// bundle: every file loads, holds its markers, and holds what its goals need.
#include "support/BuiltBundle.h"
#include "tools/levels/LevelParameters.h"
#include "world/BuiltinLevels.h"
#include "world/levels/LevelFixture.h"

#include "state/LevelProgress.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{

using levelgen::LevelParameters;

const BuiltinLevelGoals& goalsOf(int32_t luid)
{
    const auto* it = std::find_if(std::begin(builtinLevelGoals), std::end(builtinLevelGoals),
                                  [luid](const BuiltinLevelGoals& g) { return g.luid == luid; });
    EXPECT_NE(it, std::end(builtinLevelGoals));
    return *it;
}

bool hasGoal(const BuiltinLevelGoals& goals, int32_t type, int32_t* value = nullptr)
{
    for (const BuiltinGoal& goal : goals.goals)
        if (goal.type == type)
        {
            if (value)
                *value = goal.value;
            return true;
        }
    return false;
}

bool hasMascot(int32_t luid)
{
    return std::count(std::begin(goldenKostrelLevels), std::end(goldenKostrelLevels), luid) == 1;
}

class BuiltinLevelFiles : public levels::LevelTest
{
  protected:
    // Loads a built-in level from the bundle in a checkpoint mode; the
    // element counts by type afterwards.
    std::map<int32_t, int32_t> load(const BuiltinLevel& level, int32_t mode)
    {
        g->clearElements();
        g->actual_luid = level.luid;
        g->player_checkpoints = mode;
        const int32_t result =
            loadLevelFile(*g, *engine, support::builtBundle() + "Levels/" + level.fileName);
        EXPECT_EQ(result, kLevelFileLoaded) << level.fileName;
        std::map<int32_t, int32_t> counts;
        for (int32_t i = 0; i < g->propCount; ++i)
            ++counts[g->elements[i]->type];
        return counts;
    }
    const myElement* first(int32_t type) const
    {
        for (int32_t i = 0; i < g->propCount; ++i)
            if (g->elements[i]->type == type)
                return g->elements[i];
        return nullptr;
    }
};

TEST_F(BuiltinLevelFiles, EveryLevelLoadsWithItsMarkersTitleAndTheme)
{
    const auto params = levelgen::levelParameters();
    ASSERT_EQ(params.size(), builtinLevels().size());
    for (size_t k = 0; k < params.size(); ++k)
    {
        const BuiltinLevel& level = builtinLevels()[k];
        SCOPED_TRACE(level.fileName);
        std::map<int32_t, int32_t> counts = load(level, 0);
        EXPECT_EQ(counts[7], 1);
        EXPECT_EQ(counts[8], 1);
        EXPECT_LT(g->propCount, 1000);
        EXPECT_EQ(g->levelName, level.title);
        EXPECT_EQ(g->levelDifficulty, level.difficulty);
        EXPECT_EQ(g->level_theme, params[k].theme);
        // The markers stand where the start and finish are; the course runs
        // left to right above the floor and inside the world's walls.
        const myElement* start = first(7);
        const myElement* finish = first(8);
        ASSERT_TRUE(start && finish);
        EXPECT_FLOAT_EQ(start->translation.x, float(g->level_start.x * 100.0));
        EXPECT_FLOAT_EQ(start->translation.y, float(g->level_start.y * 100.0));
        EXPECT_FLOAT_EQ(finish->translation.x, float(g->level_finish.x * 100.0));
        EXPECT_GT(g->level_finish.x - g->level_start.x, 0.8 * params[k].length);
        for (int32_t i = 0; i < g->propCount; ++i)
        {
            const myElement& e = *g->elements[i];
            EXPECT_GT(e.translation.x, -100000.0f);
            EXPECT_LT(e.translation.x, 240000.0f);
            EXPECT_GE(e.translation.y, 0.0f) << "type " << e.type;
        }
    }
}

TEST_F(BuiltinLevelFiles, EveryLevelHoldsWhatItsGoalsNeed)
{
    for (const LevelParameters& p : levelgen::levelParameters())
    {
        const BuiltinLevel& level = builtinLevels()[size_t(builtinLevelIndex(p.luid))];
        SCOPED_TRACE(level.fileName);
        const BuiltinLevelGoals& goals = goalsOf(p.luid);
        std::map<int32_t, int32_t> counts = load(level, 0);
        if (hasGoal(goals, kGoalAllCoins))
        {
            EXPECT_GE(g->race_all_coins_count, 8);
        }
        if (hasGoal(goals, kGoalAllPumpkins))
        {
            EXPECT_GE(g->race_all_pumpkins_count, 5);
        }
        EXPECT_EQ(g->race_all_coins_count, counts[15]);
        EXPECT_EQ(g->race_all_pumpkins_count, counts[56]);

        EXPECT_EQ(counts[59], hasMascot(p.luid) ? 1 : 0);
        if (const myElement* mascot = first(59))
        {
            EXPECT_LT(mascot->translation.x, first(7)->translation.x) << "the mascot lies off the main line";
        }

        // A flip goal gets a big jump per two flips and one more: a ramp
        // whose lip stands on a 2 m platform.
        int32_t flips = 0;
        if (hasGoal(goals, kGoalBackflips, &flips) || hasGoal(goals, kGoalFrontflips, &flips))
        {
            int32_t bigJumps = 0;
            for (int32_t i = 0; i < g->propCount; ++i)
                if (g->elements[i]->type == 46 && g->elements[i]->translation.y > 250.0f)
                    ++bigJumps;
            EXPECT_GE(bigJumps, p.flipJumps);
            // Ten backflips in 18 s: three big jumps are what the time leaves room for.
            if (p.luid != 109)
            {
                EXPECT_GE(p.flipJumps, (flips + 1) / 2 + 1);
            }
        }
    }
}

// Every level is as long as planned, and every time goal leaves a rider a
// margin: at least 1.3 times a flat-out ride over the level at the bike's
// top speed.
TEST_F(BuiltinLevelFiles, LevelsHoldToTheirPlannedLengthAndLeaveRoomInTheirTimeGoals)
{
    constexpr double kTopSpeed = 13.6; // m/s on the flat
    for (const LevelParameters& p : levelgen::levelParameters())
    {
        const BuiltinLevel& level = builtinLevels()[size_t(builtinLevelIndex(p.luid))];
        SCOPED_TRACE(level.fileName);
        load(level, 0);
        const double length = g->level_finish.x - g->level_start.x;
        EXPECT_LE(length, double(p.length));
        EXPECT_GE(length, 0.9 * double(p.length));
        for (const BuiltinGoal& goal : goalsOf(p.luid).goals)
            if (goal.type == kGoalTime)
            {
                EXPECT_GE(goal.value / 1000.0, 1.3 * length / kTopSpeed)
                    << "a goal of " << goal.value << " ms";
            }
    }
}

TEST_F(BuiltinLevelFiles, CheckpointsAppearInTheModesThatReadThem)
{
    for (const BuiltinLevel& level : builtinLevels())
    {
        SCOPED_TRACE(level.fileName);
        load(level, 0);
        const int32_t some = g->checkpoint_count;
        load(level, 1);
        const int32_t extra = g->checkpoint_count;
        load(level, 2);
        const int32_t none = g->checkpoint_count;
        EXPECT_GE(some, 1);
        EXPECT_LE(some, 25);
        EXPECT_GT(extra, some);
        const bool keepsThem = level.luid == 132 || level.luid == 303 || level.luid == 305;
        EXPECT_EQ(none, keepsThem ? some : 0);
    }
}

// The start sign shows the number printed on the level's card in the level
// select (its place in the menu order, not its id); the sign faces read 01 to
// 25 (texture 0 to 24), and a level placed further along has no number sign.
TEST_F(BuiltinLevelFiles, EveryStartSignShowsTheNumberOnTheLevelsCard)
{
    int32_t checked = 0;
    for (int32_t d = 0; d < kDifficultyCount; ++d)
        for (int32_t place = 1; place <= builtinLevelCounts[d]; ++place)
        {
            const int32_t luid = d * 100 + levelOrderTables[d][place - 1];
            const BuiltinLevel& level = builtinLevels()[size_t(builtinLevelIndex(luid))];
            SCOPED_TRACE(level.fileName + ", card " + std::to_string(place));
            load(level, 0);
            std::vector<int32_t> faces;
            for (int32_t i = 0; i < g->propCount; ++i)
                if (g->elements[i]->type == 16)
                    faces.push_back(g->elements[i]->texture_id + 1); // the number the face reads
            if (place <= 25)
            {
                EXPECT_EQ(faces, std::vector<int32_t>{place});
            }
            else
            {
                EXPECT_TRUE(faces.empty()) << "a sign reading " << faces.front();
            }
            ++checked;
        }
    EXPECT_EQ(checked, int32_t(builtinLevels().size()));
}

TEST_F(BuiltinLevelFiles, ThemesSpreadOverAllSixAndTutorialsStaySimple)
{
    std::map<int32_t, int32_t> themes;
    for (const LevelParameters& p : levelgen::levelParameters())
        ++themes[p.theme];
    for (int32_t theme = 0; theme < 6; ++theme)
        EXPECT_GE(themes[theme], 10) << "theme " << theme;

    for (int32_t luid : {1, 2, 3, 29})
    {
        const BuiltinLevel& level = builtinLevels()[size_t(builtinLevelIndex(luid))];
        SCOPED_TRACE(level.fileName);
        std::map<int32_t, int32_t> counts = load(level, 0);
        EXPECT_LT(g->propCount, 60);
        for (int32_t hazard : {10, 28, 57, 17})
            EXPECT_EQ(counts[hazard], 0) << "type " << hazard;
        EXPECT_EQ(g->level_theme, 0);
    }
}

} // namespace
