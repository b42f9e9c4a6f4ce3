/*
 * Sums the bike's rotation through a jump and converts it into flips at the first wheel contact.
 * trackFlips keeps the running angle in GameData, where it carries over from frame to frame, and
 * hands a finished jump to countFlips, which updates the race and lifetime counters and then shows
 * and voices the result. The tracker itself holds just the take-off voice's cooldown and last
 * pick. Each frame with a wheel on the ground restarts the measurement.
 */
#include "game/Flips.h"

#include "game/RidingStats.h"
#include "state/GameData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace
{

constexpr double kPi = std::numbers::pi;

bool usesSecondVoiceSet(int32_t character)
{
    return character == 2 || character == 4;
}

void resetJump(GameData& gd, float angle)
{
    // Previous is set to the same angle as start, so the first step of the next jump is measured
    // from here and not from a stale angle.
    gd.jump_angle_start = angle;
    gd.jump_angle_total = 0.0f;
    gd.jump_angle_previous = gd.jump_angle_start;
}

// The first flip goal of the race's checkpoint mode of the wanted kind, or 0.
int32_t flipGoal(GameData& gd, bool back)
{
    const int32_t mode = gd.player_checkpoints;
    if (mode < 0 || mode >= kCheckpointModeCount)
        return 0;
    const level_info info = gd.getActualLevelInfo();
    for (int32_t k = 0; k < kGoalCount; ++k)
    {
        const int32_t type = info.goal_type[mode][k];
        if (type == 3 || type == 4)
            return type == (back ? 3 : 4) ? int32_t(info.goal_value[mode][k]) : 0;
    }
    return 0;
}

void countFlips(GameData& gd, RaceSound& sound, bool back, int32_t n)
{
    int32_t& queued = back ? gd.race_backflip_queued_count : gd.race_frontflip_queued_count;
    int32_t& committed = back ? gd.race_backflip_count : gd.race_frontflip_count;
    queued += n;
    // Rides in the editor and on unofficial online levels still count toward the race but leave
    // the lifetime totals alone.
    if (!gd.le_can_edit && !gd.online_unofficial_level)
        (back ? gd.total_backflips : gd.total_frontflips) += n;
    if (n == 1)
        gd.addHudMessage(back ? "BACKFLIP!" : "FRONTFLIP!");
    // Mode 1 commits flips at once; in other modes they stay queued here. The bubble below shows
    // the sum, so it reads the same either way.
    if (gd.player_checkpoints == 1)
    {
        committed += queued;
        queued = 0;
    }

    char line1[32];
    const char* line2;
    const int32_t goal = flipGoal(gd, back);
    if (goal >= 1)
    {
        // With 1 flip committed, 1 queued and a goal of 3 this prints 2/3. Two 32-bit numbers, the
        // slash and the terminator need at most 24 bytes, so the buffer holds any pair.
        std::snprintf(line1, sizeof line1, "%d/%d", committed + queued, goal);
        line2 = back ? "BACKFLIPS" : "FRONTFLIPS";
    }
    else
    {
        std::snprintf(line1, sizeof line1, "%dx", n);
        if (n == 1)
            line2 = back ? "BACKFLIP" : "FRONTFLIP";
        else
            line2 = back ? "BACKFLIPS" : "FRONTFLIPS";
    }
    gd.addBubble(bubbleAboveBike(gd, 2.0f), back ? 2 : 3, line1, line2, 255, 255, 255, 30);

    const bool second = usesSecondVoiceSet(gd.player_character);
    const int32_t voice = n == 1 ? (second ? 10 : 18) : (second ? 11 : 19);
    sayRiderVoice(gd, sound, voice, 3.0f);
}

} // namespace

void FlipTracker::trackFlips(GameData& gd, RaceSound& sound)
{
    if (gd.game_state != GameState::Race)
        return;
    const float angle = gd.player ? gd.player->angle : 0.0f;
    const bool frontDown = gd.front_wheel_down_life != 0;
    const bool backDown = gd.back_wheel_down_life != 0;

    // One lifted wheel is enough to add the step, so the rotation of a one-wheeled landing frame
    // is included before the flips are counted below.
    if (!frontDown || !backDown)
    {
        // Across the +-pi seam the step is -(previous + angle), not d -+ 2 pi;
        // flip counts were tuned with it.
        float d = gd.jump_angle_previous - angle;
        if (std::fabs(d) > float(kPi))
            d = -(gd.jump_angle_previous + angle);
        gd.jump_angle_total += d;
        gd.jump_angle_previous = angle;
    }

    if (!frontDown && !backDown)
    {
        if (!gd.inAir)
        {
            if (takeoffVoiceCooldown == 0)
            {
                // Gives 150 to 570 frames in steps of 30. It counts down only on frames with a
                // wheel on the ground, because the airborne branch returns first, and it is set
                // even if no voice is spoken.
                takeoffVoiceCooldown = (std::rand() % 15) * 30 + 150;
                const int32_t character = gd.player_character;
                if (gd.controls_enabled && character >= 0 && character <= 4)
                {
                    const bool second = usesSecondVoiceSet(character);
                    const int32_t n = second ? 4 : 3;
                    int32_t pick;
                    // Draws again until the pick differs from the last one. With three or four
                    // voices another is always available, and the initial -1 matches none.
                    do
                        pick = std::rand() % n;
                    while (pick == lastTakeoffVoice);
                    sayRiderVoice(gd, sound, (second ? 17 : 23) + pick, 3.0f);
                    lastTakeoffVoice = pick;
                }
            }
            gd.inAir = true;
        }
        return;
    }

    if (takeoffVoiceCooldown > 0)
        takeoffVoiceCooldown -= 1;
    // A jump that ends in a crash or after the finish earns nothing, but its angle is still reset
    // below.
    if (gd.inAir && !gd.isCrashed && !gd.isFinished)
    {
        const double total = gd.jump_angle_total;
        const double turn = std::fabs(total);
        if (turn > kPi)
        {
            // More than half a turn is one flip, up to 2.75 pi. Beyond that, turns are rounded up:
            // 3 pi is 1.5 turns and counts as 2, 4.2 pi is 2.1 turns and counts as 3.
            const int32_t n = turn <= 2.75 * kPi ? 1 : int32_t(std::ceil(turn / (2.0 * kPi)));
            countFlips(gd, sound, total > 0.0, n);
            gd.jump_angle_start = angle;
        }
    }
    resetJump(gd, angle);
    gd.inAir = false;
    if (frontDown && backDown)
        resetJump(gd, angle);
}
