/*
 * Walks both frames once, block by block, summing each channel's absolute differences for the
 * block mean and all squared differences for the frame's PSNR.
 */
#include "app/FrameDifference.h"

#include <algorithm>
#include <cstdlib>

namespace frames
{

Difference compare(int32_t width, int32_t height, int32_t channels, const uint8_t* a, const uint8_t* b,
                   bool withMap)
{
    Difference d;
    if (withMap)
        d.map.assign(size_t(width) * size_t(height) * 3, 0);
    double squares = 0.0;
    for (int32_t by = 0; by < height; by += kBlock)
        for (int32_t bx = 0; bx < width; bx += kBlock)
        {
            double sums[3] = {0, 0, 0};
            int32_t pixels = 0;
            // Blocks at the right and bottom edges are cut short: in a width of 40 the last is 8
            // columns wide, so the mean divides by the pixels counted.
            for (int32_t y = by; y < std::min(by + kBlock, height); ++y)
                for (int32_t x = bx; x < std::min(bx + kBlock, width); ++x, ++pixels)
                {
                    const size_t p = size_t(y) * size_t(width) + size_t(x);
                    for (size_t c = 0; c < 3; ++c)
                    {
                        const size_t i = p * size_t(channels) + c;
                        const int e = std::abs(int(a[i]) - int(b[i]));
                        sums[c] += e;
                        squares += double(e) * double(e);
                        // Saturates from a difference of 16: 15 gives 240, while 16 would give 256
                        // and is held at 255.
                        if (withMap)
                            d.map[p * 3 + c] = uint8_t(std::min(255, e * 16));
                    }
                }
            const double worst = *std::max_element(sums, sums + 3) / pixels;
            if (worst > d.worstBlock)
            {
                d.worstBlock = worst;
                d.worstX = bx;
                d.worstY = by;
            }
        }
    // Equal frames skip the division by zero and keep the infinite PSNR; a difference of 1 in
    // every channel gives 10 * log10(65025), about 48.1.
    if (squares > 0.0)
        d.psnr = 10.0 * std::log10(255.0 * 255.0 * 3.0 * double(width) * double(height) / squares);
    return d;
}

} // namespace frames
