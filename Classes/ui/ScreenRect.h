#pragma once
// A rectangle of the overlay: (x, y) its top-left corner in pixels with y
// measured up from the bottom edge, extending w right and h down. Screens
// draw their buttons in one and test touches against the same one.

struct ScreenRect
{
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};
