#pragma once
// A picture of an X screen as xwd(1) writes it (a 32-bit true-colour ZPixmap,
// which Xvfb gives at depth 24, or 24-bit direct colour while a window of
// another visual shows), and the two measures the windowed test asks of it.

#include <cstdint>
#include <string>
#include <vector>

namespace e2e
{

struct Picture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, rows from the top
};

// Throws std::runtime_error for anything but the layout above.
Picture parseXwd(const std::string& bytes);

// The share of pixels that are not the given colour.
double shareNotOfColour(const Picture& p, uint32_t rgb);

// How far two pictures of one size differ in their large shapes: the mean
// absolute difference of the channels (0 to 255) of 40 x 40 block averages.
// Small moving details barely count; a camera that moved counts a lot.
double blockDifference(const Picture& a, const Picture& b);

} // namespace e2e
