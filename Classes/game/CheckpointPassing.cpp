/*
 * Finds the gates the bike crosses in a frame and settles what each crossing earns.
 * checkCheckpoints turns the two wheel positions into a pair of crossing lines and tests them
 * against every unchecked gate; a hit goes to pass, which commits the queued pickups and flips,
 * queues the split time and shows a bubble when a best time exists. The last voice picked is
 * remembered between gates so the rider does not repeat himself. relaxRagdollArms stands apart and
 * deals with the crashed rider.
 */
#include "game/CheckpointPassing.h"

#include "game/RidingStats.h"
#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "state/GameData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Physics axes are turned into world axes: physics (2, 3) becomes world (-3, 2). A missing body
// gives a default point.
point worldPoint(const b2Body* body)
{
    if (!body)
        return {};
    const b2Vec2 p = body->GetPosition();
    return {-double(p.y), double(p.x)};
}

bool crosses(point from, point to, point a, point b)
{
    float t = 0.0f;
    return intersectSegments(&t, float(from.x), float(from.y), float(to.x), float(to.y), float(a.x),
                             float(a.y), float(b.x), float(b.y));
}

// Down from the post to the ground, or up from it for a bike flying over.
bool meets(const checkpoint& c, point a, point b)
{
    // The upward line counts only with a positive top_point_distance; otherwise the post reaches
    // downward alone.
    return crosses(c.position, c.end_point, a, b) ||
           (c.top_point_distance > 0.0f && crosses(c.position, c.top_point, a, b));
}

} // namespace

// Frame 90 at 10 m/s gives 3.0 s less half a frame, 2.98333 s, which is floored to 2983 ms.
int32_t splitTimeMs(int32_t frame, float speed)
{
    const float seconds = float(frame) / 30.0f - std::min(speed, 20.0f) / 20.0f * 0.033333335f;
    return int32_t(std::floor(seconds * 1000.0f));
}

void CheckpointPassing::checkCheckpoints(GameData& gd, RaceSound& sound)
{
    if ((gd.game_state != GameState::Race && gd.game_state != GameState::ReplayViewing) || gd.isCrashed)
        return;
    gd.updateCheckpoints();

    const point f = worldPoint(gd.frontWheelBody);
    const point b = worldPoint(gd.backWheelBody);
    // m is the midpoint between the wheels and h runs from it to the front wheel. Turning h a
    // quarter turn both ways gives a second line of equal length: wheels at (1, 0) and (-1, 0)
    // give (0, -1) and (0, 1). A gate line parallel to the wheel line can still be met by this
    // one.
    const point m = {(f.x + b.x) / 2.0, (f.y + b.y) / 2.0};
    const point h = {f.x - m.x, f.y - m.y};
    const point crossA = {m.x + h.y, m.y - h.x};
    const point crossB = {m.x - h.y, m.y + h.x};

    for (int32_t i = 0; i < gd.checkpoint_count && !gd.isCrashed; ++i)
    {
        const checkpoint c = gd.getCheckpoint(i);
        if (c.checked)
            continue;
        if (meets(c, f, b) || meets(c, crossA, crossB))
            pass(gd, sound, i);
    }
}

void CheckpointPassing::pass(GameData& gd, RaceSound& sound, int32_t index)
{
    // This is a local copy, so the checked mark takes effect through setCheckpoint.
    checkpoint c = gd.getCheckpoint(index);
    c.checked = true;
    gd.setCheckpoint(index, c);
    gd.last_checked_checkpoint = index;

    gd.race_coins_count += gd.race_coins_queued_count;
    gd.race_pumpkins_count += gd.race_pumpkins_queued_count;
    gd.flushRemovedCoinsQueue();
    gd.race_backflip_count += gd.race_backflip_queued_count;
    // Zeroed once added, so the next gate cannot count the same flips again.
    gd.race_backflip_queued_count = 0;
    gd.race_frontflip_count += gd.race_frontflip_queued_count;
    gd.race_frontflip_queued_count = 0;

    const float speed = gd.mainBody ? gd.mainBody->GetLinearVelocity().Length() : 0.0f;
    const int32_t t = splitTimeMs(gd.animator ? gd.animator->getFrame() : 0, speed);
    // Queued before the limit test below, so gates beyond the stored rows still get their time.
    gd.addCheckpointTimeToQueue(index, t);

    // The stored rows hold 50 splits; later gates have no best to beat.
    const int32_t mode = gd.player_checkpoints;
    if (mode < 0 || mode >= kSplitTimeModes || index >= kSplitTimeCount)
        return;
    const int32_t best = gd.getActualLevelInfo().checkpoint_times[mode][index];
    // A stored time below 1 means there is no best, so no bubble or voice follows.
    if (best < 1)
        return;
    const int32_t d = t - best;
    uint8_t r = 255, g = 150, bl = 150;
    // A tie counts as a success: 12000 ms against 12500 gives -500 and the green bubble, and so
    // does 0.
    if (d <= 0)
    {
        const int32_t character = gd.player_character;
        if (character >= 0 && character <= 4)
        {
            const bool second = character == 2 || character == 4;
            int32_t pick;
            // Draws again until the pick differs from the last one. Both ranges hold at least
            // three voices, so another choice always exists: cues 12 to 16 for characters 2 and 4,
            // 20 to 22 for 0, 1 and 3.
            do
                pick = std::rand() % (second ? 5 : 3);
            while (pick == lastCheckpointVoice);
            sayRiderVoice(gd, sound, (second ? 12 : 20) + pick, 3.0f);
            lastCheckpointVoice = pick;
        }
        else
            lastCheckpointVoice = 0;
        r = 150, g = 255, bl = 150;
    }
    gd.addBubble(bubbleAboveBike(gd, 1.7f), 0, TimeTextsAndTouch::intToTimeDiff(float(d)), "", r, g, bl, 30);
}

void relaxRagdollArms(GameData& gd)
{
    if (!showsLevel(gd.game_state))
        return;
    if (!gd.isCrashed || !gd.driverCreated || !gd.ragdollBody)
        return;
    if (gd.ragdollBody->GetLinearVelocity().Length() >= 3.0f)
        return;
    // Only the motors are switched off; the joints stay and keep the arms attached.
    if (gd.ragdollArmR)
        physics::enableMotor(gd.ragdollArmR, false);
    if (gd.ragdollArmL)
        physics::enableMotor(gd.ragdollArmL, false);
}
