// The raced level's records: a downloaded level keeps records of its own
// only when its id is past every built-in and editor id; below that, the
// level of the same id is neither read nor written. Its start hint likewise
// belongs to the built-in level of the id alone.

#include <gtest/gtest.h>

#include "state/GameData.h"
#include "state/LevelProgress.h"
#include "support/GameStateTest.h"

namespace
{

// Checks, for races on built-in, editor and downloaded levels, whether play reads and writes the
// stored records of the raced id. Both tests walk a table of races, set online_level and
// actual_luid on the shared game state and compare the outcome with the row. The first test plants
// a record through the by-id calls beforehand, so a race that keeps none shows itself by not
// seeing it and by leaving it as it was.
class RaceRecordsTest : public support::GameStateTest
{
  protected:
    GameData& g = game();
};

TEST_F(RaceRecordsTest, OnlyARaceThatKeepsRecordsSeesAndWritesTheRecordsOfItsId)
{
    const struct
    {
        const char* race;
        int32_t online;
        int32_t luid;
        bool keeps;
    } cases[] = {
        {"built-in level", 0, 303, true},
        {"editor level", 0, 401, true},
        {"downloaded, a built-in id", 1, 303, false},
        {"downloaded, the last editor id", 1, 1400, false},
        {"downloaded, past them", 1, kFirstDownloadedLevelId, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.race);
        // Rows share one game state and reuse id 303, so the records are cleared to keep a time or
        // played flag of one row out of the next.
        g.resetLevelInfos();
        g.unlockLevel(c.luid);
        level_info stored = g.getLevelInfo(c.luid);
        stored.best_time[0][0] = 55000;
        stored.checkpoint_times[0][0] = 60000;
        g.setLevelInfo(c.luid, stored);
        g.setGoldenKostrel(0, c.luid, false);
        // Taken after the level is stored, so a change seen below could come only from the two
        // reads of the raced level, which must not add an entry.
        const int32_t levels = g.levels_count;

        g.online_level = c.online;
        g.actual_luid = c.luid;
        g.player_checkpoints = 0;
        EXPECT_EQ(raceKeepsNoRecords(g), !c.keeps);
        EXPECT_EQ(g.peekActualLevelInfo().best_time[0][0], c.keeps ? 55000 : kNoTime);
        EXPECT_EQ(g.getActualLevelInfo().checkpoint_times[0][0], c.keeps ? 60000 : 0);
        EXPECT_EQ(g.levels_count, levels);

        // 1000 beats the planted 55000, so a race that keeps records replaces it, while one that
        // does not leaves 55000 under the id.
        g.addBestTime(1000);
        level_info played = g.getActualLevelInfo();
        played.played = true;
        g.setActualLevelInfo(played);
        EXPECT_EQ(g.getLevelInfo(c.luid).best_time[0][0], c.keeps ? 1000 : 55000);
        EXPECT_EQ(g.getLevelInfo(c.luid).played, c.keeps);

        g.unlockActualGoldenKostrel();
        EXPECT_EQ(g.isGoldenKostrelUnlocked(c.luid), c.keeps);
        EXPECT_EQ(g.isActualGoldenKostrelUnlocked(), c.keeps);
        // Keeping records is not enough here: editor level 401 and the downloaded level past the
        // ids both expect false.
        EXPECT_EQ(g.actualLevelKeepsCheckpointsInModeTwo(), c.keeps && c.luid == 303);
    }
}

TEST_F(RaceRecordsTest, OnlyTheBuiltInTutorialLevelsOpenWithTheStartHint)
{
    const struct
    {
        const char* race;
        int32_t online;
        int32_t luid;
        StartHint hint;
    } cases[] = {
        {"built-in level 1", 0, 1, StartHint::OverStillControls},
        {"built-in level 3", 0, 3, StartHint::OverStillControls},
        {"built-in level 29", 0, 29, StartHint::Shown},
        {"built-in level 4", 0, 4, StartHint::None},
        {"built-in level 28", 0, 28, StartHint::None},
        {"built-in level 101", 0, 101, StartHint::None},
        {"editor level", 0, 401, StartHint::None},
        {"downloaded, id 1", 1, 1, StartHint::None},
        {"downloaded, id 29", 1, 29, StartHint::None},
        {"downloaded, past the built-in and editor ids", 1, kFirstDownloadedLevelId, StartHint::None},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.race);
        g.online_level = c.online;
        g.actual_luid = c.luid;
        EXPECT_EQ(racedLevelStartHint(g), c.hint);
    }
}

} // namespace
