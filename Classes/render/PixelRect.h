#pragma once

#include <cstdint>

// A rectangle of window pixels, lower-left origin, x1 and y1 past its end.
struct PixelRect
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
