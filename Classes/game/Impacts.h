#pragma once
// Impact sounds after the physics step: strong landings by surface with the
// crowd held back by a delay, the soft tyre hit, and the rider's pain voice.

#include <cstdint>

class GameData;
class RaceSound;

class ImpactSounds
{
  public:
    // Stage 12 of the race step, from the flags the contact listener set.
    void playImpacts(GameData& gd, RaceSound& sound);

    int32_t lastPainVoice = -1;
};
