#pragma once
// The 2D pass of every frame, run between begin2D and end2D with the
// overlay effect selected: the stencil shadows darkened, the frame counter,
// the screens of the game state, the fade, the alert box and the debug line.

#include "render/ScreenShade.h"

class GameData;
struct EngineContext;

void drawOverlay(GameData& g, EngineContext& ctx);

// The shade this frame's scene is drawn with, for the screens the overlay
// will draw over it: the ride HUD's bottom vignette while the HUD shows.
ScreenShade sceneShadeUnderScreens(const GameData& g);

// The frame-rate sample: counts this frame and, once more than a second has
// passed since the last sample, writes fpsc and starts the next one.
void countOverlayFrame(GameData& g, double now);
