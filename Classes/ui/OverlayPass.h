#pragma once
// The 2D pass of every frame, run between begin2D and end2D with the
// overlay effect selected: the stencil shadows darkened, the frame counter,
// the screens of the game state, the fade, the alert box and the debug line.

class GameData;
struct EngineContext;

void drawOverlay(GameData& g, EngineContext& ctx);

// The frame-rate sample: counts this frame and, once more than a second has
// passed since the last sample, writes fpsc and starts the next one.
void countOverlayFrame(GameData& g, double now);
