// Whole races through the frame driver with the real bundle: a short track
// ridden to the finish with the throttle open from the first frame, and a
// beam at head height ridden into for a crash and a retry. Each runs twice
// in one process and must leave the same replay file both times.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <set>
#include <string>

#include "WholeRace.h"
#include "audio/SoundCues.h"
#include "audio/SoundSystem.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LevelProgress.h"
#include "state/ReplayFiles.h"

namespace
{

using namespace wholerace;

constexpr int32_t kTrackId = 901; // neither built in nor an editor level
constexpr int32_t kWallId = 902;

// Goal types: reach the finish, a time, backflips.
constexpr int32_t kGoalFinishType = 6;
constexpr int32_t kGoalTimeType = 1;
constexpr int32_t kGoalBackflipsType = 3;

struct FinishRun
{
    bool finished = false;
    bool crashed = false;
    int32_t finishFrame = 0;
    float finishTime = 0.0f;
    int32_t bestTime = 0;
    int32_t coins = 0;
    bool checkpointPassed = false;
    int32_t newStars = 0;
    int32_t firstStar = -1;
    bool poseFinite = true;
    int32_t cueBeforeFinish = 0; // channels with the finish cue, over every frame before it
    bool soundDevice = false;
    int32_t cueAtFinish = 0;    // channels with it right after the finish frame
    int32_t cueAfterFinish = 0; // most channels with it at once, later
    int32_t replayLoad = 0;
    int32_t ghostTime = 0;
    int32_t ghostFrames = 0;
    std::string replay;
};

FinishRun rideToTheFinish()
{
    WholeRace race;
    GameData& g = race.game();
    g.addLevelGoal(0, kTrackId, 0, kGoalFinishType, 0.0f);
    g.addLevelGoal(0, kTrackId, 1, kGoalTimeType, 1000.0f);
    g.addLevelGoal(0, kTrackId, 2, kGoalBackflipsType, 2.0f);
    FinishRun run;
    run.soundDevice = race.engine().sound != nullptr && race.engine().sound->hasDevice();
    if (!race.load(shortTrack(), kTrackId))
        return run;

    race.runUntil(
        kA, 300, [](const GameData& g) { return g.isFinished || g.isCrashed; },
        [&](const GameData& g)
        {
            run.poseFinite = run.poseFinite && poseIsFinite(g);
            if (!g.isFinished)
                run.cueBeforeFinish += race.channelsWithCue(sfx::kFinishLine);
            else
                run.cueAtFinish = race.channelsWithCue(sfx::kFinishLine);
        });
    // The bike rolls on past the line with the throttle held for it.
    race.runUntil(
        0, 15, [](const GameData&) { return false; },
        [&](const GameData& g)
        {
            run.poseFinite = run.poseFinite && poseIsFinite(g);
            run.cueAfterFinish = std::max(run.cueAfterFinish, race.channelsWithCue(sfx::kFinishLine));
        });

    run.finished = g.isFinished;
    run.crashed = g.isCrashed;
    run.finishFrame = g.race_finished_frame;
    run.finishTime = g.race_finished_time;
    run.bestTime = g.getLevelInfo(kTrackId).best_time[0][0];
    run.coins = g.race_coins_count + g.race_coins_queued_count;
    run.checkpointPassed = g.checkpoint_count == 1 && g.getCheckpoint(0).checked;
    run.newStars = g.new_stars;
    run.firstStar = g.new_star1_id;
    run.replay = race.documentBytes(replayFileName(kTrackId));
    run.replayLoad = g.loadReplay(kTrackId, true);
    run.ghostTime = g.ghost_replay_time;
    run.ghostFrames = g.replay_ghost_position_frames_count;
    return run;
}

TEST(WholeRace, ThrottleOpenReachesTheFinishAndKeepsTheRun)
{
    const FinishRun first = rideToTheFinish();
    ASSERT_TRUE(first.finished);
    EXPECT_FALSE(first.crashed);
    // Measured on this machine: frame 55, 1812 ms.
    EXPECT_GE(first.finishTime, 1700.0f);
    EXPECT_LE(first.finishTime, 1950.0f);
    EXPECT_EQ(first.bestTime, int32_t(first.finishTime));
    EXPECT_EQ(first.coins, 2);
    EXPECT_TRUE(first.checkpointPassed);
    EXPECT_EQ(first.newStars, 1); // only "finish": too slow for the time, no backflips
    EXPECT_EQ(first.firstStar, 0);
    EXPECT_TRUE(first.poseFinite);
    EXPECT_EQ(first.cueBeforeFinish, 0);
    ASSERT_TRUE(first.soundDevice) << "the cue checks need a sound device: ALSOFT_DRIVERS=null";
    EXPECT_EQ(first.cueAtFinish, 1);
    EXPECT_LE(first.cueAfterFinish, 1); // not played again (a short cue may be over by then)
    EXPECT_FALSE(first.replay.empty());
    EXPECT_EQ(first.replayLoad, kReplayLoaded);
    EXPECT_EQ(first.ghostTime, int32_t(first.finishTime));
    EXPECT_GE(first.ghostFrames, first.finishFrame / 2 - 1);

    const FinishRun second = rideToTheFinish();
    EXPECT_EQ(second.finishFrame, first.finishFrame);
    EXPECT_EQ(second.finishTime, first.finishTime);
    EXPECT_TRUE(second.replay == first.replay) << "the second run's replay file differs";
}

struct CrashRun
{
    bool crashed = false;
    int32_t crashFrame = 0;
    bool ragdollAtOnce = false;
    int32_t ragdollBodies = 0; // distinct ragdoll bodies in the world a frame later
    bool poseFinite = true;
    std::string replay;
    // After the retry.
    bool crashedAfterRetry = true;
    int32_t frameCount = -1;
    int32_t clock = -1;
    float startX = 0.0f;
    float startUp = 0.0f;
    bool ragdollLeft = true;
};

int32_t ragdollBodiesInWorld(const GameData& g)
{
    const b2Body* parts[] = {g.ragdollBody,  g.ragdollHead,  g.ragdollArmR1, g.ragdollArmR2, g.ragdollArmL1,
                             g.ragdollArmL2, g.ragdollLegR1, g.ragdollLegR2, g.ragdollLegL1, g.ragdollLegL2};
    std::set<const b2Body*> inWorld;
    for (const b2Body* b = g.myWorld->GetBodyList(); b != nullptr; b = b->GetNext())
        inWorld.insert(b);
    std::set<const b2Body*> found;
    for (const b2Body* p : parts)
        if (p != nullptr && inWorld.count(p) != 0)
            found.insert(p);
    return int32_t(found.size());
}

CrashRun rideIntoTheBeam()
{
    WholeRace race;
    GameData& g = race.game();
    CrashRun run;
    if (!race.load(wallTrack(), kWallId))
        return run;
    race.runUntil(
        kA, 120, [](const GameData& g) { return g.isCrashed || g.isFinished; },
        [&](const GameData& g) { run.poseFinite = run.poseFinite && poseIsFinite(g); });
    run.crashed = g.isCrashed;
    run.crashFrame = g.animator->getFrame();
    run.ragdollAtOnce = g.driverCreated;
    race.frame(kA);
    run.ragdollBodies = g.driverCreated ? ragdollBodiesInWorld(g) : 0;
    race.runUntil(0, 10, [](const GameData&) { return false; });
    g.saveReplay(kWallId);
    run.replay = race.documentBytes(replayFileName(kWallId));

    race.frame(kB);
    run.crashedAfterRetry = g.isCrashed;
    run.frameCount = g.game_frame_count;
    run.clock = g.animator->getFrame();
    run.startX = -g.mainBody->GetPosition().y;
    run.startUp = g.mainBody->GetPosition().x;
    run.ragdollLeft = g.driverCreated || ragdollBodiesInWorld(g) != 0;
    return run;
}

TEST(WholeRace, BeamAtHeadHeightCrashesAndRetryRestarts)
{
    const CrashRun first = rideIntoTheBeam();
    ASSERT_TRUE(first.crashed);
    EXPECT_FALSE(first.ragdollAtOnce); // the race step breaks the bike up on the next frame
    EXPECT_EQ(first.ragdollBodies, 10);
    EXPECT_TRUE(first.poseFinite);
    EXPECT_FALSE(first.replay.empty());

    EXPECT_FALSE(first.crashedAfterRetry);
    EXPECT_EQ(first.frameCount, 0);
    EXPECT_EQ(first.clock, 0);
    EXPECT_NEAR(first.startX, float(wallTrack().startX), 1e-4f);
    EXPECT_NEAR(first.startUp, float(wallTrack().startY), 1e-4f);
    EXPECT_FALSE(first.ragdollLeft);

    const CrashRun second = rideIntoTheBeam();
    EXPECT_EQ(second.crashFrame, first.crashFrame);
    EXPECT_TRUE(second.replay == first.replay) << "the second run's replay file differs";
}

} // namespace
