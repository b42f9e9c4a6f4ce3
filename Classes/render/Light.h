#pragma once
// The scene light the asset loader creates and the render layer reads: its
// direction into every lit draw, its intensity when the draw reaches GL.

#include <cstdint>

struct Light
{
    int32_t kind = 3;
    float position[3] = {10.0f, 0.0f, 50.0f};
    float direction[3] = {-1.0f, -1.0f, 0.0f};
    float colors[3][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float intensity = 0.0f;
};
