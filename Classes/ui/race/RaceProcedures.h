#pragma once
// What the buttons of the riding HUD, the level-complete screen and the pause
// screen do that is more than a line: take the next level, leave a test ride
// for the user levels or the editor, restart from the start. The rig's own
// teardown is tearDownRaceRig (world/RaceReset.h). Main thread only, between
// physics steps.

#include <string>

class GameData;
struct EngineContext;

// Rebuilds the shadow volumes on the next drawn frame, where shadows are on.
void refreshShadows(EngineContext& ctx);

// The next-level button. A playable next level is loaded through the level
// fade; a locked one is bought with a banked star (cue 57) and not loaded:
// the next press takes it. fromPause saves the preferences at once and starts
// the star's flight half way, as the pause screen shows it.
void startNextLevel(GameData& g, EngineContext& ctx, bool fromPause);

// Ends an editor test ride: the level written back, the user-levels screen.
void leaveTestRideToUserLevels(GameData& g, EngineContext& ctx);

// Ends an editor test ride from the riding HUD's edit button: the editor
// again, the level as edited, nothing written.
void leaveRideToLevelEditor(GameData& g, EngineContext& ctx);

// The current race again from its start, with its counters at zero.
void restartRaceFromStart(GameData& g, EngineContext& ctx);

// The name a video recording of this race carries: the level's own for a
// downloaded level or a test ride, else "#<menu place> <name>".
std::string recordingLevelName(const GameData& g);
