#pragma once
// Checkpoint passing: a bike crossing a gate commits what the race collected
// since the last one, records its split time and compares it with the
// level's best split; and the crashed rider's arms go limp once he lies still.

#include <cstdint>

class GameData;
class RaceSound;

// The split time in ms for a gate crossed at game-clock frame c with bike
// speed in m/s: up to one frame earlier in proportion to the speed, a full
// frame at 20 m/s and more, since the line was crossed during the last step.
int32_t splitTimeMs(int32_t frame, float speed);

class CheckpointPassing
{
  public:
    // In GameState::Race and GameState::ReplayViewing while not crashed: advances the passed gates'
    // animation and passes every unchecked gate the bike's wheel segment or
    // its cross segment meets, in index order.
    void checkCheckpoints(GameData& gd, RaceSound& sound);

    int32_t lastCheckpointVoice = -1;

  private:
    void pass(GameData& gd, RaceSound& sound, int32_t index);
};

// In the states that step the ragdoll: below 3 m/s the shoulder motors stop.
void relaxRagdollArms(GameData& gd);
