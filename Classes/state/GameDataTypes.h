#pragma once
// Small value types that the game state and its table families share.

// A position or offset: a pair of doubles.
struct point
{
    double x = 0.0;
    double y = 0.0;
};
