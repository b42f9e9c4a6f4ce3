// The frame's race-rule stages that keep memory for the whole run: the
// contact listener's installation, flips, checkpoints, and the race step with
// its fixed order of stages.
#include "game/CheckpointPassing.h"
#include "game/Crash.h"
#include "game/Drive.h"
#include "game/Explosions.h"
#include "game/Finish.h"
#include "game/Flips.h"
#include "game/FrameStages.h"
#include "game/Impacts.h"
#include "game/Pickups.h"
#include "game/RiderPose.h"
#include "game/RidingStats.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/BikeRig.h"
#include "world/ContactListener.h"

#include <memory>

namespace
{

// One listener for the run, like the world it is registered with.
std::unique_ptr<myContactListener>& listener()
{
    static std::unique_ptr<myContactListener> instance;
    return instance;
}

// The race rules keep a little memory between frames (the last voices, the
// take-off cooldown), so each has one instance for the whole run.
template <class Rules> Rules& runInstance()
{
    static Rules instance;
    return instance;
}

// The engine's sound outlet, bound again only when the engine block changes.
RaceSound& raceSound(EngineContext& ctx)
{
    static std::unique_ptr<EngineRaceSound> instance;
    static EngineContext* boundTo = nullptr;
    if (!instance || boundTo != &ctx)
    {
        instance = std::make_unique<EngineRaceSound>(ctx);
        boundTo = &ctx;
    }
    return *instance;
}

} // namespace

void installContactListener(GameData& g)
{
    if (g.myWorld == nullptr)
        return;
    // A fresh listener each time, so it always belongs to this game state.
    listener() = std::make_unique<myContactListener>(g, EngineContext::instance());
    g.myWorld->SetContactListener(listener().get());
    // The rules' memory starts afresh with the game too, so two games with
    // one seed in one process ride alike.
    runInstance<FlipTracker>() = FlipTracker{};
    runInstance<CheckpointPassing>() = CheckpointPassing{};
    runInstance<ImpactSounds>() = ImpactSounds{};
    runInstance<PickupRules>() = PickupRules{};
}

void trackFlips(GameData& g, EngineContext& ctx)
{
    countRidingStatistics(g); // reads the previous frame's inAir
    runInstance<FlipTracker>().trackFlips(g, raceSound(ctx));
}

void checkCheckpoints(GameData& g, EngineContext& ctx)
{
    runInstance<CheckpointPassing>().checkCheckpoints(g, raceSound(ctx));
}

void raceStep(GameData& g, EngineContext& ctx, const FrameLocals&)
{
    if (listener())
        listener()->setEngineContext(&ctx);
    g.updateHudMessages(); // 1
    g.updateBubbles();
    finish::tickRaceClocks(g, ctx); // 2
    if (g.mainBody == nullptr)      // 3
        return;
    if (!g.isCrashed && !g.isFinished) // 4
    {
        const bool testRide = g.le_testing_level;
        if (finish::detectFinish(g, ctx) && testRide)
            return;
    }
    finish::recordReplayFrame(g); // 5
    BikeRig rig;
    crash::breakUpBike(g, ctx, rig); // 6
    drive::spinTorqueInAir(g);       // 7
    drive::countDownBrakeDelay(g);   // 8
    drive::driveWheels(g, ctx);      // 9
    drive::prepareStep(g);           // 10
    drive::stepPhysics(g);           // 11
    RaceSound& sound = raceSound(ctx);
    runInstance<ImpactSounds>().playImpacts(g, sound);   // 12
    runInstance<PickupRules>().processPickups(g, sound); // 13
    drive::burnNitro(g);                                 // 14
    explodeTimedElements(g, sound);                      // 15
    runRemovalTimers(g);                                 // 16
    explodeBike(g, sound);                               // 17
    drive::updatePlayerRecord(g);                        // 18
    drive::applyLean(g);                                 // 19
    pose::poseRider(g);                                  // 20
}
