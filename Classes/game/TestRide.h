#pragma once
// The editor's test ride: the level open in the editor raced straight from
// memory. Its level file and preferences are saved and its element list kept
// for the return, the world is emptied and rebuilt (rig at the start,
// boundary, every prop body, checkpoints), the race counters start from zero
// and the countdown of GameState::Race runs.

class GameData;
struct EngineContext;

// The start angle in degrees brought into [-180, 180] (350 gives -10).
float testRideStartAngle(float degrees);

void startLevelTestRide(GameData& gd, EngineContext& engine);
