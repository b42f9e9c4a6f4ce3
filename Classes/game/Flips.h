#pragma once
// Flips: the rotation of the bike over a jump, counted on landing as back
// or front flips toward the race's goals and the lifetime statistics, with
// the rider's take-off and flip voices.

#include <cstdint>

class GameData;
class RaceSound;

class FlipTracker
{
  public:
    // Once a frame while racing (GameState::Race), after the riding statistics.
    void trackFlips(GameData& gd, RaceSound& sound);

    // Frames until the next take-off may be voiced; kept for the whole run.
    int32_t takeoffVoiceCooldown = 0;
    int32_t lastTakeoffVoice = -1;
};
