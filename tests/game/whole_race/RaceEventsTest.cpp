// The race events in a whole race through the frame driver: a track of our
// own with a checkpoint on the run-up, a wide ramp up to a platform of boxes,
// a kicker, a gap, a landing ramp and a second checkpoint. The throttle is
// held from the first frame; to flip, the rider holds lean-back from the
// kicker's foot until the bike has come three quarters of the way round.
// The ride runs twice in one process and must come out the same.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <string>

#include "WholeRace.h"
#include "game/RidingStats.h"
#include "state/Animations.h"
#include "state/GameData.h"

namespace
{

using namespace wholerace;

constexpr int32_t kTrackId = 903; // neither built in nor an editor level

constexpr int32_t kWideRamp = 9; // 8 m long, 2 m high
constexpr int32_t kBox = 41;     // 2 m by 1 m

constexpr double kGate0 = 4.0;
constexpr double kKickerFoot = 20.0;
constexpr double kGate1 = 45.0;
constexpr float kLeanBackUntil = 1.5f * b2_pi;

Track flipTrack()
{
    Track t;
    t.finishX = 80.0;
    t.elements = {{kCheckpoint, kGate0, 0.8}, {kWideRamp, 10.0, 1.0}};
    for (double x : {15.0, 17.0, 19.0})
        for (double y : {0.5, 1.5})
            t.elements.push_back({kBox, x, y});
    t.elements.push_back({kRamp, kKickerFoot + 2.0, 2.83});
    t.elements.push_back({kWideRamp, kKickerFoot + 4.0 + 7.0 + 4.0, 1.0, 0.0, true});
    t.elements.push_back({kCheckpoint, kGate1, 0.8});
    return t;
}

struct Ride
{
    bool loaded = false;
    int32_t gate0Clock = -1; // the game clock after the frame that passed it
    int32_t gate0Split = 0;
    int32_t landingClock = -1;
    float landingTurn = 0.0f;
    int32_t backflipsAtLanding = 0;
    std::string messageAtLanding;
    int32_t gate1Clock = -1;
    int32_t backflipsCommitted = 0;
    int32_t backflipsQueued = 0;
    int32_t totalBackflips = 0;
    int32_t flipVoices = 0;
    bool crashed = false;
    bool poseFinite = true;
};

float bikeX(const GameData& g)
{
    return -g.mainBody->GetPosition().y;
}

Ride ride(bool flip)
{
    WholeRace race;
    GameData& g = race.game();
    Ride r;
    r.loaded = race.load(flipTrack(), kTrackId);
    if (!r.loaded)
        return r;
    bool flying = false;
    for (int k = 0; k < 400 && !g.isCrashed && bikeX(g) < kGate1 + 2.0; ++k)
    {
        const bool lean =
            flip && r.landingClock < 0 && bikeX(g) > kKickerFoot && g.mainBody->GetAngle() < kLeanBackUntil;
        const bool gate0 = g.getCheckpoint(0).checked;
        const bool gate1 = g.getCheckpoint(1).checked;
        race.frame(lean ? (kA | kLeft) : kA);
        r.poseFinite = r.poseFinite && poseIsFinite(g);
        const int32_t clock = g.animator->getFrame();
        if (!gate0 && g.getCheckpoint(0).checked)
        {
            r.gate0Clock = clock;
            r.gate0Split = g.getCheckpointTimeFromQueue(0);
        }
        if (!gate1 && g.getCheckpoint(1).checked)
            r.gate1Clock = clock;
        flying = flying || (g.inAir && bikeX(g) > kKickerFoot + 4.0);
        if (flying && r.landingClock < 0 && !g.inAir)
        {
            r.landingClock = clock;
            r.landingTurn = g.mainBody->GetAngle();
            r.backflipsAtLanding = g.race_backflip_queued_count;
            r.messageAtLanding = g.isHudMessage() ? g.getHudMessage() : "";
        }
    }
    r.backflipsCommitted = g.race_backflip_count;
    r.backflipsQueued = g.race_backflip_queued_count;
    r.totalBackflips = g.total_backflips;
    for (int32_t i = 0; i < g.replay_sfx_frames_count; ++i)
        r.flipVoices += g.replay_sfx[i].sfx_id == kReplayVoiceMark + 18;
    r.crashed = g.isCrashed;
    return r;
}

TEST(WholeRaceEvents, TheRunUpGateRecordsASplitAndABackflipOverTheGapCounts)
{
    const Ride r = ride(true);
    ASSERT_TRUE(r.loaded);
    ASSERT_GT(r.gate0Clock, 0);
    EXPECT_GE(r.gate0Split, (r.gate0Clock - 1) * 1000 / 30);
    EXPECT_LT(r.gate0Split, r.gate0Clock * 1000 / 30);

    ASSERT_FALSE(r.crashed);
    ASSERT_GT(r.landingClock, 0);
    EXPECT_GT(r.landingTurn, 1.5f * b2_pi);
    EXPECT_EQ(r.backflipsAtLanding, 1);
    EXPECT_EQ(r.messageAtLanding, "BACKFLIP!");
    EXPECT_EQ(r.flipVoices, 1);
    EXPECT_EQ(r.totalBackflips, 1);
    ASSERT_GT(r.gate1Clock, r.landingClock);
    EXPECT_EQ(r.backflipsCommitted, 1);
    EXPECT_EQ(r.backflipsQueued, 0);
    EXPECT_TRUE(r.poseFinite);

    const Ride again = ride(true);
    EXPECT_EQ(again.gate0Split, r.gate0Split);
    EXPECT_EQ(again.landingClock, r.landingClock);
    EXPECT_EQ(again.landingTurn, r.landingTurn);
    EXPECT_EQ(again.gate1Clock, r.gate1Clock);
}

} // namespace
