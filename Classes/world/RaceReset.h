// Ending and restarting a race: back to the start or the last checkpoint,
// out to the level lists, or back to the editor after a test ride. Each
// leaves the physics world holding only what the next state needs, with no
// GameData handle (rig, boundary, element bodies) left pointing at a body
// that was destroyed. Main thread only, between physics steps.
#pragma once

class GameData;
struct EngineContext;

// Destroys the wheel joints, then the riding rig's bodies (front and back
// wheel, rider collision and pickup bodies, frame) where present, and the
// ragdoll when driverCreated is set; every handle is cleared.
void tearDownRig(GameData& g);

// The rig as tearDownRig leaves it, and the race's own state with it: the
// rider back on the bike, no control held, the engine loops stopped (with the
// engine-down cue when asked) and the world's boundary gone.
void tearDownRaceRig(GameData& g, EngineContext& engine, bool playEngineDown);

// The twelve counters of a race's retries, stars, coins, pumpkins and flips,
// committed and queued, back to zero.
void resetRaceCounters(GameData& g);

// A start or respawn angle in degrees, wrapped into (-180, 180].
float wrapStartAngleDegrees(float degrees);

// Destroys every body of the physics world, the boundary first, and clears
// every handle that pointed at one: the rig, the ragdoll, the mascot, the
// boundary and the elements' bodies.
void clearWorld(GameData& g);

// Restart: at the last checked checkpoint (0.65 m out along its up
// direction, the race clock kept or set back to the crash) or at the start
// (clock, replay, flips and retries from zero), with every element back as
// loaded, the bodies and the rig rebuilt and the countdown armed.
void resetGame(GameData& g, EngineContext& engine);

// Leaves a race for the level lists (or the user levels), scrolled to the
// level just left.
void leaveRaceToMenu(GameData& g, EngineContext& engine);

// Ends an editor test ride: the level back in its edited form, in the editor.
void returnToLevelEditor(GameData& g, EngineContext& engine);

// Ends an editor test ride at its finish: the rig and every body gone, the
// level back in its edited form and the race clocks at 0, in the editor menu.
void returnToEditorMenu(GameData& g, EngineContext& engine);
