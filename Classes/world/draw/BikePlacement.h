#pragma once
// Where the live bike's parts are, shared by the bike drawing and its shadow
// volumes: render position, depth and angle in degrees of one part kind.

#include <cstdint>

#include "xt/base/Matrix.h"

class GameData;

struct BikePartPlacement
{
    float x = 0;
    float y = 0;
    float z = 0;
    float angle = 0;
};

// Kinds 0 to 6; false for any other and for a wheel part whose body is gone.
// The frame without a main body stays at the player's position, unturned.
bool liveBikePlacement(const GameData& game, int32_t kind, BikePartPlacement* out);
// The part in replay viewing: the ghost frame's pose at the current frame,
// solid and at depth 0; false without a frame there or for kinds above 6.
bool replayBikePlacement(const GameData& game, int32_t kind, BikePartPlacement* out);
// translate(position) x rotate(angle) x the kind's local offset.
xt::Matrix4 bikePartMatrix(const BikePartPlacement& p, int32_t kind);
