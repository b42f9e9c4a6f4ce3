/*
 * Plays the sounds for impact flags raised earlier and clears each flag once handled, so one
 * contact is heard once. Strong impacts come first and also cancel the soft one.
 */
#include "game/Impacts.h"

#include "game/RidingStats.h"
#include "state/GameData.h"

#include <cstdlib>

void ImpactSounds::playImpacts(GameData& gd, RaceSound& sound)
{
    if (gd.was_impact_strong_delay > 0)
        gd.was_impact_strong_delay -= 1;
    if (gd.was_impact_strong >= 1)
    {
        const float factor = gd.isCrashed ? 0.2f : 1.0f;
        // 1: the world floor, 2: a solid prop.
        const int32_t first = gd.was_impact_strong == 1 ? 17 : 20;
        // Picks one of three sounds, 17 to 19 for the floor and 20 to 22 otherwise.
        playRaceCue(gd, sound, first + std::rand() % 3, factor);
        gd.was_impact_strong = 0;
        gd.was_impact = false;
        // The crowd reacts only when the delay has run out, and the delay is rearmed even if a
        // crash or finish keeps the crowd quiet.
        if (gd.was_impact_strong_delay <= 0)
        {
            if (!gd.isCrashed && !gd.isFinished)
                sound.crowd(gd.crowd_volume);
            gd.was_impact_strong_delay = 4;
        }
    }

    if (gd.was_impact_delay > 0)
        gd.was_impact_delay -= 1;
    if (gd.was_impact)
    {
        if (gd.was_impact_delay <= 0)
            playRaceCue(gd, sound, 15, 1.0f);
        gd.was_impact = false;
    }

    if (gd.was_impact_ragdoll)
    {
        const bool second = gd.player_character == 2 || gd.player_character == 4;
        int32_t v;
        do
            v = std::rand() % (second ? 9 : 17);
        while (v == lastPainVoice);
        sayRiderVoice(gd, sound, v, 1.0f);
        lastPainVoice = v;
        gd.was_impact_ragdoll = false;
    }
}
