// A downloaded level whose id is built-in level 303's (a golden mascot level
// that keeps its checkpoints with checkpoints off), raced through the frame
// driver from the load to the menu: for each record 303 holds, the race
// neither reads it nor writes it. Downloaded levels of the tutorial levels'
// ids 1 and 29 open without their tutorial pictures and start hint.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "WholeRace.h"
#include "assets/SpriteSlots.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LevelProgress.h"
#include "state/ReplayFiles.h"
#include "sys/LeaderboardService.h"
#include "ui/Overlay.h"
#include "ui/RideHud.h"
#include "ui/levels/LevelStats.h"
#include "world/RaceReset.h"
#include "xt/resources/ResourceManager.h"

namespace
{

using namespace wholerace;

constexpr int32_t kBuiltinId = 303;
// This one element type both places the mascot on the track and finds it again in the loaded
// level, so the two stay in step.
constexpr int32_t kGoldenMascot = 59;
constexpr int32_t kGoalFinishType = 6;

// The short track with a golden mascot on the way to the checkpoint.
Track mascotTrack()
{
    Track t = shortTrack();
    // At 6.5 m it lies between the first coin at 5 m and the checkpoint at 8 m, at the coins'
    // height of 0.9. Appending it keeps the order of the short track's own elements.
    t.elements.push_back({kGoldenMascot, 6.5, 0.9});
    return t;
}

// Counts each score or achievement the game posts and answers success at once through the
// callback, if there is one. The count is never set back, so a check for zero holds only while
// nothing at all was posted to this object.
struct Reports : sys::LeaderboardService
{
    int32_t count = 0;
    void reportScore(std::string_view, int64_t, std::function<void(bool)> done) override
    {
        ++count;
        if (done)
            done(true);
    }
    void reportAchievement(std::string_view, double, std::function<void(bool)> done) override
    {
        ++count;
        if (done)
            done(true);
    }
    void resetAchievements() override {}
};

// The ride HUD drawn each race frame on a canvas that only notes whether
// the start hint's pictures were among its sprites.
class HintWatch final : public ridehud::Canvas
{
  public:
    // Once true it stays true, so one frame with the hint anywhere in the ride is enough.
    bool hintDrawn = false;

    void sprite(int32_t slot, const float*, float, float, float, float, float, float, float, float,
                float) override
    {
        hintDrawn = hintDrawn || slot == sprites::slot("Tutorial-Screen-01.tga");
    }
    void setEffect(int32_t) override {}
    void setFont(int32_t) override {}
    void setTextScale(float size) override { m_scale = size; }
    // Gives back the last size set, since drawing code may read the scale, change it and put it
    // back.
    float textScale() const override { return m_scale; }
    void setTextColor(float, float, float, float) override {}
    void setTextShadowOffset(float, float) override {}
    float textWidth(const char*) override { return 0.0f; }
    void drawText(const char*, float, float) override {}

    // The draw step keeps a pointer to this object, so the watch must outlive the race that is
    // given these steps.
    ScreenSteps steps()
    {
        ScreenSteps s;
        s.initOverlayMetrics = [](GameData& g) { initOverlayMetrics(g); };
        s.drawOverlay = [this](GameData& g, EngineContext& ctx)
        {
            // Frames outside the race state draw nothing here, so menu and loading screens cannot
            // set hintDrawn.
            if (g.game_state == GameState::Race)
                ridehud::drawRideHud(g, ctx, *this, {});
        };
        return s;
    }

  private:
    float m_scale = 1.0f;
};

// What the race saw of the level.
struct Ride
{
    bool loaded = false;
    bool tutorialPictures = false; // loaded with the level
    bool startHint = false;        // drawn over it
    // The counts start at -1, so a value that was never measured cannot pass for the 0 that some
    // cases expect.
    int32_t checkpoints = -1;
    int32_t ghostFrames = -1;
    bool mascotAtLoad = false;
    bool mascotAfterRestart = false;
    bool mascotPicked = false;
    bool splitCompared = false; // a bubble measured a gate against a stored split
    bool finished = false;
    float finishTime = 0.0f;
    int32_t newStars = -1;
    std::string versus; // the finish time against the record
    bool backInMenu = false;
};

// An element that is still in the list but marked removed does not count as shown.
bool mascotShown(const GameData& g)
{
    for (int32_t i = 0; i < g.propCount; ++i)
        if (g.elements[i]->type == kGoldenMascot && !g.elements[i]->removed)
            return true;
    return false;
}

// An empty line1 matches a bubble of the type with whatever text; otherwise the first line must be
// equal. Inactive slots are passed over, as they may still hold old text.
bool hasBubble(const GameData& g, int32_t type, const std::string& line1 = {})
{
    for (int32_t i = 0; i < HudTables::kBubbleCount; ++i)
    {
        const bubble b = g.getBubble(i);
        if (b.active && b.type == type && (line1.empty() || b.line1 == line1))
            return true;
    }
    return false;
}

// Asks only whether the table has an entry for 303, not whether its mascot is unlocked.
bool hasMascotRecord(const GameData& g)
{
    for (const goldenkostrel& k : g.goldenkostrels)
        if (k.luid == kBuiltinId)
            return true;
    return false;
}

// Loads the mascot track under the given id as an online level, restarts it once, rides with A
// held to the finish or a crash, then leaves for the menu. Each value is read at the stage it
// belongs to, because the restart, the ride and the way out may change it. A failed load returns
// early with the other fields at their defaults.
Ride rideDownloaded(WholeRace& race, const HintWatch& hud, int32_t luid, int32_t mode)
{
    GameData& g = race.game();
    // Both fields are set before load(), so they already mark the level as a download while it is
    // being loaded.
    g.online_level = 1;
    g.online_level_id = luid;
    Ride r;
    r.loaded = race.load(mascotTrack(), luid, mode);
    if (!r.loaded)
        return r;
    const TextureEntry* picture = race.engine().uiSprites[sprites::slot("Tutorial-Screen-01.tga")];
    // The resource manager's default entry stands for no picture of its own, so it counts as not
    // loaded, like a null pointer.
    r.tutorialPictures = picture && picture != xt::ResourceManager::defaultEntry();
    r.checkpoints = g.checkpoint_count;
    r.ghostFrames = g.replay_ghost_position_frames_count;
    r.mascotAtLoad = mascotShown(g);
    // The restart comes after the load-time readings, which lets the mascot be checked separately
    // for the load and for the restart.
    resetGame(g, race.engine());
    r.mascotAfterRestart = mascotShown(g);

    // Bubbles may be gone by the finish, so they are looked for after every tick and remembered. A
    // crash also ends the wait, and r.finished then tells the two outcomes apart.
    race.runUntil(
        kA, 300, [](const GameData& d) { return d.isFinished || d.isCrashed; },
        [&](const GameData& d)
        {
            r.mascotPicked = r.mascotPicked || hasBubble(d, 1, "GOLDEN");
            r.splitCompared = r.splitCompared || hasBubble(d, 0);
        });
    r.finished = g.isFinished;
    r.finishTime = g.race_finished_time;
    r.newStars = g.new_stars;
    r.versus = levelTimeLine(g).versus;

    // Out through the level-complete screen's menu button, which posts the scores.
    g.fadeIn(1);
    // Waiting for the state alone would stop in the middle of the fade; both fade flags must be
    // clear as well, within 200 ticks.
    race.runUntil(0, 200,
                  [](const GameData& d)
                  { return d.game_state != GameState::Race && !d.fade_in && !d.fade_out; });
    r.backInMenu = g.game_state != GameState::Race;
    // Read last, so it covers every race frame from the load on, including those before the
    // restart.
    r.startHint = hud.hintDrawn;
    return r;
}

// Everything of the raced id's level a race could read or write.
struct Kept
{
    level_info record;
    int32_t levelsCount = 0;
    bool mascot = false;
    int32_t mascots = 0;
    int32_t starsBank = 0;
    int32_t starsUnlocked = 0;
    std::string ghost;

    // Takes the values in the order the fields are declared, as the braces need. A missing ghost
    // file reads as an empty string, so a ghost made during the race shows up as a difference
    // between two snapshots.
    static Kept of(WholeRace& race, int32_t luid)
    {
        const GameData& g = race.game();
        return {g.getLevelInfo(luid),
                g.levels_count,
                g.isGoldenKostrelUnlocked(luid),
                g.getUnlockedGoldenKostrelCount(),
                g.stars_bank,
                g.stars_unlocked,
                race.documentBytes(replayFileName(luid))};
    }
};

// A ghost of level 303 as its own race would have left it.
void writeGhost(GameData& g)
{
    const int32_t luid = g.actual_luid;
    // The level id is switched to 303 while the ghost is saved and loaded back, and the former id
    // is restored at the end.
    g.actual_luid = kBuiltinId;
    g.replay_position_frames_count = 40;
    g.race_finished_time = 50000.0f;
    g.saveReplay(kBuiltinId);
    ASSERT_EQ(g.loadReplay(kBuiltinId, true), kReplayLoaded);
    g.resetReplay();
    // Cleared so that frames left by the check load above cannot be taken for a ghost that the
    // race loaded.
    g.replay_ghost_position_frames_count = 0;
    g.actual_luid = luid;
}

// One row of the test's table. Both functions are called without a test for emptiness, and calling
// an empty std::function throws, so a row with nothing to do gives an empty lambda. saw gets the
// snapshot taken before the ride, not the one after.
struct RecordCase
{
    const char* record;
    int32_t mode;
    std::function<void(GameData&)> seed; // what a player of the level has left
    std::function<void(const Ride&, const Kept&)> saw;
    int32_t luid = kBuiltinId; // the built-in level whose id the download has
};

// The tutorial levels' pictures and hint are theirs alone.
void rightHanded(GameData& g)
{
    g.right_handed = true; // the hint shows only then
}
void sawNoTutorial(const Ride& r, const Kept&)
{
    EXPECT_FALSE(r.tutorialPictures);
    EXPECT_FALSE(r.startHint);
}

// Each row gets a new WholeRace with fresh data, so no seed reaches the next row. The order is
// seed, snapshot, ride, the row's own checks, then a second snapshot compared with the first. That
// last comparison runs for every row, so even a row with an empty seed or saw tests that nothing
// was written.
TEST(ForeignIdRecords, ADownloadedLevelOfABuiltInIdNeitherReadsNorWritesItsRecords)
{
    Reports reports;
    const RecordCase cases[] = {
        {"golden mascot, read", 0, [](GameData& g) { g.setGoldenKostrel(kBuiltinId, true); },
         [](const Ride& r, const Kept& k)
         {
             // Without the seeded record the two checks below would prove nothing, so it is
             // confirmed first.
             ASSERT_TRUE(k.mascot) << "303 has a mascot record";
             EXPECT_TRUE(r.mascotAtLoad) << "the level's own mascot is placed";
             EXPECT_TRUE(r.mascotAfterRestart) << "and stays after a restart";
         }},
        {"golden mascot, written", 0, [](GameData&) {},
         [](const Ride& r, const Kept&) { EXPECT_TRUE(r.mascotPicked) << "the ride picks the mascot up"; }},
        {"checkpoints with checkpoints off", 2, [](GameData&) {},
         [](const Ride& r, const Kept&) { EXPECT_EQ(r.checkpoints, 0) << "only 303 itself keeps them"; }},
        {"best times", 0,
         [](GameData& g)
         {
             level_info info = g.getLevelInfo(kBuiltinId);
             for (int32_t p = 0; p < kBestTimeCount; ++p)
                 info.best_time[0][p] = 55000 + 1000 * p;
             g.setLevelInfo(kBuiltinId, info);
         },
         [](const Ride& r, const Kept&)
         {
             EXPECT_LT(r.finishTime, 55000.0f) << "a run that would have beaten them";
             EXPECT_EQ(r.versus, "") << "the finish is measured against no record";
         }},
        {"split times", 0,
         [](GameData& g)
         {
             level_info info = g.getLevelInfo(kBuiltinId);
             // One split for the track's single checkpoint, so there is a stored time that passing
             // the gate could be measured against.
             info.checkpoint_times[0][0] = 60000;
             info.checkpoint_count[0] = 1;
             g.setLevelInfo(kBuiltinId, info);
         },
         [](const Ride& r, const Kept&)
         {
             EXPECT_EQ(r.checkpoints, 1);
             EXPECT_FALSE(r.splitCompared);
         }},
        {"goals and stars", 0, [](GameData&) {},
         [](const Ride& r, const Kept& k)
         {
             EXPECT_EQ(k.record.goal_type[0][2], kGoalFinishType) << "303 has a star for reaching the finish";
             EXPECT_EQ(r.newStars, 0);
         }},
        {"played mark", 0,
         [](GameData& g)
         {
             level_info info = g.getLevelInfo(kBuiltinId);
             info.unlocked = true;
             // An unlocked level not yet played leaves the mark free to change; the record
             // comparison after the ride does the checking, so this row's saw is empty.
             info.played = false;
             g.setLevelInfo(kBuiltinId, info);
         },
         [](const Ride&, const Kept&) {}},
        {"ghost", 0, writeGhost,
         [](const Ride& r, const Kept& k)
         {
             // Confirms that the seed really left a ghost file; otherwise zero ghost frames would
             // be no evidence.
             EXPECT_FALSE(k.ghost.empty());
             EXPECT_EQ(r.ghostFrames, 0) << "303's ghost does not ride along";
         }},
        {"scores and achievements", 0,
         [&](GameData& g)
         {
             // With the flags on and a service installed, a count of zero cannot be put down to
             // the service being absent.
             g.gc_available = g.gc_authenticated = true;
             sys::setLeaderboardService(&reports);
         },
         [&](const Ride&, const Kept&) { EXPECT_EQ(reports.count, 0); }},
        {"tutorial of level 1", 0, rightHanded, sawNoTutorial, 1},
        {"tutorial of level 29", 0, rightHanded, sawNoTutorial, 29},
    };
    for (const RecordCase& c : cases)
    {
        SCOPED_TRACE(c.record);
        // Declared before the race so that it is destroyed after it, as the race's draw step
        // points to it.
        HintWatch hud;
        WholeRace race(1234, 160, 120, hud.steps());
        ASSERT_TRUE(hasMascotRecord(race.game()));
        c.seed(race.game());
        // Taken after the seed, so the seeded values are the baseline that must survive the ride.
        const Kept before = Kept::of(race, c.luid);
        const Ride ride = rideDownloaded(race, hud, c.luid, c.mode);
        // Taken out before the assertions below, since a failing ASSERT leaves the test and
        // destroys the local reports object.
        sys::setLeaderboardService(nullptr);
        ASSERT_TRUE(ride.loaded);
        EXPECT_TRUE(ride.finished);
        EXPECT_TRUE(ride.backInMenu);
        c.saw(ride, before);

        const Kept after = Kept::of(race, c.luid);
        EXPECT_EQ(after.record, before.record) << "best times, splits, goals and the played mark stay";
        EXPECT_EQ(after.levelsCount, before.levelsCount) << "no record is made for the id";
        EXPECT_EQ(after.mascot, before.mascot);
        EXPECT_EQ(after.mascots, before.mascots);
        EXPECT_EQ(after.starsBank, before.starsBank);
        EXPECT_EQ(after.starsUnlocked, before.starsUnlocked);
        EXPECT_EQ(after.ghost, before.ghost) << "303's ghost file is neither written nor made";
    }
}

} // namespace
