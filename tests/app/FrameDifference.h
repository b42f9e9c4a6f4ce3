#pragma once
// How far two frames of one size differ, in the two measures a picture that
// changed for speed must keep: the PSNR of the whole frame, and the largest
// mean difference of one channel over a 16 x 16 block. The fourth channel of
// RGBA pixels is ignored.

#include <cmath>
#include <cstdint>
#include <vector>

namespace frames
{

constexpr double kMinPsnr = 40.0;
constexpr double kMaxBlockMean = 8.0;
constexpr int32_t kBlock = 16;

struct Difference
{
    double psnr = INFINITY;
    double worstBlock = 0.0;
    int32_t worstX = 0; // the worst block's first column and row
    int32_t worstY = 0;
    // Each channel's difference times 16, as RGB, when asked for.
    std::vector<uint8_t> map;
};

// a and b hold width x height pixels of channels (3 or 4) bytes each.
Difference compare(int32_t width, int32_t height, int32_t channels, const uint8_t* a, const uint8_t* b,
                   bool withMap = false);

} // namespace frames
