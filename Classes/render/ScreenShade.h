#pragma once

// A darkening toward one edge of the window, applied by the shaders to every
// colour they write: the colour is multiplied by
//     1 - strength * clamp(slope * y + offset, 0, 1)
// with y the fragment's window row (pixel centres, from the bottom). Folding
// a full-width blended gradient into the scene this way gives its picture
// without a second pass over the pixels. Zero strength leaves colours alone.
struct ScreenShade
{
    float strength = 0.0f;
    float slope = 0.0f;
    float offset = 0.0f;

    bool on() const { return strength != 0.0f; }
};
