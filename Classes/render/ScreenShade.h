#pragma once

// Darkenings toward the edges of the window, applied by the shaders to every
// colour they write. Each gradient darkens by
//     d(t) = c0 + t (c1 + t c2),   t = clamp(slope * y + offset, 0, 1)
// with y the fragment's window row (pixel centres, from the bottom), and the
// colour is multiplied by (1 - d) for each. Folding a full-width blended or
// multiplied gradient into the scene this way gives its picture without a
// second pass over the pixels. Zero gradients leave colours alone.
struct ShadeGradient
{
    float slope = 0.0f;
    float offset = 0.0f;
    float c0 = 0.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;

    bool on() const { return c0 != 0.0f || c1 != 0.0f || c2 != 0.0f; }
};

struct ScreenShade
{
    ShadeGradient first;
    ShadeGradient second;

    bool on() const { return first.on() || second.on(); }
};
