#pragma once
// The race clocks, the finish with its sub-frame time, the level's best
// times and ghost, the cheer, sound and confetti of the finish, the stars
// earned over the mode's three goals, and the replay's position frames.
// Main thread only.

#include <cstdint>

class GameData;
struct EngineContext;

namespace finish
{

// The finish time in whole milliseconds for the clock frame and the frame's
// speed: a bike at 20 m/s or more crossed a whole frame earlier.
float finishTime(int32_t frame, float speed);

// Whether the frame, the front or the back wheel is past the finish line.
bool crossedFinish(const GameData& game);

// Whether a run of this level keeps its results with the editor's save slot
// rather than as best times and a ghost: a test ride from either of the
// editor's test buttons.
bool isEditorLevel(const GameData& game);

// Stage 2: the frame counters, and the gameplay video's pause three seconds
// after the finish.
void tickRaceClocks(GameData& game, EngineContext& ctx);

// Stage 4: the finish, once per run: the best time and ghost are stored
// (nowhere while raceKeepsNoRecords). Returns true on the finish frame; a
// test ride ends there, back in the editor menu.
bool detectFinish(GameData& game, EngineContext& ctx);

// The stars of this run over the current mode's goals; returns how many are
// new (none for a downloaded level whose id names another level's records).
// Called by detectFinish.
int32_t awardStars(GameData& game);

// Stage 5.
void recordReplayFrame(GameData& game);

} // namespace finish
