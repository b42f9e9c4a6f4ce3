#pragma once
// The perspective camera of the race, the editor and the menu: it eases
// toward its target, blends over a few frames when its type, the crash state
// or the character chooser changes, sways while racing, dips after a hard
// landing, and keeps a second view for the shadow light.

#include "state/GameDataTypes.h"

class GameData;
struct EngineContext;

namespace camera
{

struct Offsets
{
    double x, y, z; // render units (hundredths of world units)
};

// One frame's camera before the matrices are made.
struct View
{
    float fieldOfView = 55.0f;
    double shift[2] = {0, 0};  // the picture's move across the screen, clip space
    point position;            // the eased camera point, world units
    double eye[3] = {0, 0, 0}; // after the distance factor
    double look[3] = {0, 0, 0};
};

// Blend factor: 1 at the start of a change, 0 once it is over.
double blendFactor(const GameData& game);

// Works out the view of this frame from game (the eased camera point moves
// on from actual_cam_pos), without writing anything.
View computeView(const GameData& game);

// Stage 16 and stage 22 of the frame.
void tickPushTimer(GameData& game);
void tickChangeTimer(GameData& game);

// Stage 27: stores the camera point, the projection, the views and the light.
// Does nothing outside the states with a 3D camera.
void updateCamera(GameData& game, EngineContext& ctx);

// Stage 28: the padded world corners of the visible region.
void updateVisibleCorners(GameData& game);

} // namespace camera
