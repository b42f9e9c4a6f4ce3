// The statistics line under the pause and level-complete buttons: which
// counter shows when and how faded, and the time line against the record.
#include <gtest/gtest.h>

#include "state/Animations.h"
#include "state/GameData.h"
#include "support/GameStateTest.h"
#include "ui/levels/LevelStats.h"

namespace
{

// The fixture puts the game in a known mid-level state: level 12, mode 0, fixed counters and two
// animation clocks. Tests then set a clock frame, the stored times or the finish flag, call
// levelStatsLine or levelTimeLine on the same state, and compare the returned text and fade or
// comparison. No drawing is involved.
class LevelStats : public support::GameStateTest
{
  protected:
    LevelStats() : g(game())
    {
        g.animator = new Animations();
        g.ianimator = new Animations();
        g.actual_luid = 12;
        g.player_checkpoints = 0;
        g.race_retry_count = 3;
        g.race_backflip_count = 1;
        // Queued backflips count as well: 1 landed plus 2 queued gives the "BACKFLIPS: 3" expected
        // below.
        g.race_backflip_queued_count = 2;
    }
    // The level's best and second times in the current mode.
    void record(int32_t best, int32_t second)
    {
        const int32_t k = g.findFirstOrAppend(12);
        // Clears the whole row first, so times from an earlier case in the same test cannot
        // linger. Row 0 matches player_checkpoints, and id 12 matches actual_luid.
        for (int32_t& t : g.levels[k].best_time[0])
            t = kNoTime;
        g.levels[k].best_time[0][0] = best;
        g.levels[k].best_time[0][1] = second;
    }
    void finishIn(float ms)
    {
        g.isFinished = true;
        g.race_finished_time = ms;
    }
    GameData& g;
};

TEST_F(LevelStats, TheLineCyclesOverItsEntriesFadingAtEachChange)
{
    struct Case
    {
        int32_t frame;
        int32_t coins;
        int32_t pumpkins;
        const char* text;
        float fade;
    };
    // The expected values imply 50 frames to an entry and a 5-frame fade at both ends: frame 52 is
    // 2 frames in, 2/5 = 0.4, and 199 is 1 frame from the end, 1/5 = 0.2. With no coins or
    // pumpkins there are four entries, so frame 200 wraps to the best time; otherwise those
    // counters follow the frontflips.
    for (const Case& c :
         {Case{52, 0, 0, "TRIES: 3", 0.4f}, Case{100, 0, 0, "BACKFLIPS: 3", 0.0f},
          Case{170, 0, 0, "FRONTFLIPS: 0", 1.0f}, Case{199, 0, 0, "FRONTFLIPS: 0", 0.2f},
          Case{200, 0, 0, "BEST TIME: NONE YET", 0.0f}, Case{210, 0, 9, "PUMPKINS: 0/9", 1.0f},
          Case{210, 16, 9, "COINS: 0/16", 1.0f}, Case{260, 16, 9, "PUMPKINS: 0/9", 1.0f}})
    {
        SCOPED_TRACE(c.frame);
        g.ianimator->setFrame(c.frame);
        g.race_all_coins_count = c.coins;
        g.race_all_pumpkins_count = c.pumpkins;
        const LevelStatsLine line = levelStatsLine(g);
        EXPECT_EQ(line.text, c.text);
        EXPECT_NEAR(line.fade, c.fade, 1e-5f);
    }
    // Finished: the best time, steadily.
    record(61250, kNoTime);
    g.isFinished = true;
    g.ianimator->setFrame(52);
    EXPECT_EQ(levelStatsLine(g).text, "BEST TIME: 01:01.250");
    // While cycling, frame 52 gave 0.4, so a full 1.0 shows that finishing stops the fade.
    EXPECT_FLOAT_EQ(levelStatsLine(g).fade, 1.0f);
}

TEST_F(LevelStats, TheTimeLineComparesAFinishWithTheRecord)
{
    struct Case
    {
        int32_t best;
        int32_t second;
        float finish;
        const char* text;
        const char* versus;
        bool slower;
    };
    // A finish equal to the best is taken as already stored, so it is measured against the second
    // time: 60000 - 62000 gives -2.000. A slower one is measured against the best: 61250 - 60000
    // gives +1.250.
    for (const Case& c : {
             Case{60000, kNoTime, 60000, "FINISH TIME: 01:00.000", "", false},           // a first finish
             Case{60000, 60000, 60000, "FINISH TIME: 01:00.000 ", "(-0:00.000)", false}, // a tie
             Case{60000, 61000, 61250, "FINISH TIME: 01:01.250 ", "(+0:01.250)", true},
             Case{60000, 62000, 60000, "FINISH TIME: 01:00.000 ", "(-0:02.000)", false}, // a new record
             Case{kNoTime, kNoTime, 60000, "FINISH TIME: 01:00.000", "", false},
         })
    {
        SCOPED_TRACE(c.finish);
        record(c.best, c.second);
        finishIn(c.finish);
        const LevelTimeLine line = levelTimeLine(g);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.versus, c.versus);
        EXPECT_EQ(line.slower, c.slower);
    }
}

TEST_F(LevelStats, RunningAndCrashedRunsShowTheirCurrentTime)
{
    // 90 frames at 30 a second make 3 seconds.
    g.animator->setFrame(90);
    EXPECT_EQ(levelTimeLine(g).text, "CURRENT TIME: 00:03.000");
    g.isCrashed = true;
    g.race_finished_time = 2500;
    EXPECT_EQ(levelTimeLine(g).text, "CURRENT TIME: 00:02.500") << "the crash time, not the running clock";
}

TEST_F(LevelStats, ATestRideIsMeasuredAgainstTheCreatorsTime)
{
    record(30000, kNoTime); // the editor level's own record plays no part
    g.le_can_edit = true;
    g.actual_les = 0;
    g.save_slots[0] = save_slot_info::empty();
    // Frame 10 falls in the first entry, the best time, past its fade.
    g.ianimator->setFrame(10);
    EXPECT_EQ(levelStatsLine(g).text, "BEST TIME: NONE YET");
    g.setSaveSlotCreatorBestTime(0, 45000.0f);
    EXPECT_EQ(levelStatsLine(g).text, "BEST TIME: 00:45.000");
}

} // namespace
