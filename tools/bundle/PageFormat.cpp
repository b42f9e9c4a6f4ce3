/*
 * Turns RGBA8 pages into 16-bit words, measures what that does to the picture and writes the
 * result to disk. choosePageFormat settles on one 16-bit layout from the alpha, then tries
 * roundings until pageError reports values that withinTolerance accepts. The measurement uses the
 * same packPage as writePage, so the pixels judged are the pixels stored. No state is kept between
 * calls: the caller hands the chosen encoding on to writePage, with the same width, since the
 * dither pattern follows from a texel's row and column.
 */
#include "tools/bundle/PageFormat.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace bundle
{
namespace
{

// The nearest of the 2^bits levels, and the 8-bit value it shows as (the
// bits repeated into the low ones, as GL expands them).
unsigned quantise(unsigned v, unsigned bits)
{
    // Adding 127, half of 255, makes the integer division round to the nearest level. With 4 bits,
    // v = 100 gives (1500 + 127) / 255 = 6, which shows as 102.
    const unsigned top = (1u << bits) - 1;
    return (v * top + 127) / 255;
}

unsigned expand(unsigned q, unsigned bits)
{
    // The level goes to the top of the byte and its own high bits fill the rest, so 0 stays 0 and
    // the top level reaches 255. With 5 bits, 19 becomes 152, and 152 | 152 >> 5 gives 156.
    unsigned v = q << (8 - bits);
    for (unsigned shift = bits; shift < 8; shift += bits)
        v |= v >> shift;
    return v & 0xFF;
}

// A 4 x 4 Bayer matrix: the thresholds of neighbouring texels lie far
// apart, so that every 4 x 4 block of a dithered page averages to its source.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The level at or below v, or the one above it where v lies further past the
// level than the threshold (0..1) of its place. Measured between the values
// the two levels show as, so a value on a level stays there.
unsigned dither(unsigned v, unsigned bits, float threshold)
{
    const unsigned top = (1u << bits) - 1;
    // The nearest level may lie above v, so the loop steps down to one that shows as v or less.
    // For v = 100 at 4 bits it goes from 6 (102) to 5 (85).
    unsigned k = quantise(v, bits);
    while (k > 0 && expand(k, bits) > v)
        --k;
    // The top level has none above it, so it must return before expand(k + 1) is asked for. An
    // exact match returns too, which keeps flat colours free of grain.
    if (k == top || expand(k, bits) == v)
        return k;
    // For v = 100 the fraction is (100 - 85) / 17 = 0.88, which passes 14 of the 16 thresholds. A
    // 4 x 4 block then averages (14 * 102 + 2 * 85) / 16 = 99.9.
    const float lo = float(expand(k, bits)), hi = float(expand(k + 1, bits));
    return (float(v) - lo) / (hi - lo) > threshold ? k + 1 : k;
}

bool opaque(const std::vector<std::uint8_t>& rgba)
{
    // Alpha is the fourth byte of a texel, hence the start at 3. An empty page counts as opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255)
            return false;
    return true;
}

// The page as it blends: colours weighted by alpha, seen through a 4 x 4 box
// (texels x - 1 .. x + 2, moved inward at the edges so that every box holds
// a whole dither period), four floats a texel.
std::vector<float> blurred(const std::vector<std::uint8_t>& rgba, int width)
{
    // The height follows from the buffer size, so width must not be zero here; pageError returns
    // early for that case.
    const int height = int(rgba.size() / 4 / size_t(width));
    // Sums over every rectangle from the page's corner, one row and column of
    // zeros ahead.
    const size_t stride = size_t(width) + 1;
    // Doubles hold these running totals, since sums over a large page outgrow the exact range of a
    // float.
    std::vector<double> sums(stride * size_t(height + 1) * 4, 0.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const double a = p[3];
            for (int c = 0; c < 4; ++c)
            {
                const double v = c == 3 ? a : p[c] * a / 255.0;
                const auto at = [&](int yy, int xx) -> double&
                { return sums[(size_t(yy) * stride + size_t(xx)) * 4 + size_t(c)]; };
                // The sums above and to the left both contain the rectangle up to (y, x), so it is
                // subtracted once. The row and column of zeros spare the first texels a special
                // case.
                at(y + 1, x + 1) = v + at(y, x + 1) + at(y + 1, x) - at(y, x);
            }
        }
    std::vector<float> out(rgba.size());
    for (int y = 0; y < height; ++y)
    {
        // In a page 8 rows high, row 7 uses rows 4 to 7 rather than running over the edge. A page
        // under 4 rows uses the rows it has, and n below counts the texels really covered.
        const int y0 = std::clamp(y - 1, 0, std::max(0, height - 4)), y1 = std::min(height, y0 + 4);
        for (int x = 0; x < width; ++x)
        {
            const int x0 = std::clamp(x - 1, 0, std::max(0, width - 4)), x1 = std::min(width, x0 + 4);
            const double n = double((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c)
            {
                const auto at = [&](int yy, int xx)
                { return sums[(size_t(yy) * stride + size_t(xx)) * 4 + size_t(c)]; };
                // Four corner lookups give the sum of the box, so the cost per texel does not
                // depend on the box size.
                out[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)] =
                    float((at(y1, x1) - at(y0, x1) - at(y1, x0) + at(y0, x0)) / n);
            }
        }
    }
    return out;
}

void put32(std::ofstream& out, std::uint32_t v)
{
    // The bytes are split off by shifts, low one first, so the file is little-endian whatever the
    // host's byte order.
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(bytes, 4);
}

} // namespace

std::vector<std::uint16_t> packPage(const std::vector<std::uint8_t>& rgba, int width, PageEncoding encoding)
{
    // Rgba8 has no 16-bit form, so callers must deal with it before coming here.
    assert(width > 0 && encoding.format != PageFormat::Rgba8);
    std::vector<std::uint16_t> words(rgba.size() / 4);
    const bool alpha = encoding.format == PageFormat::Rgba4444;
    const unsigned bits[4] = {alpha ? 4u : 5u, alpha ? 4u : 6u, alpha ? 4u : 5u, 4u};
    for (size_t i = 0; i < words.size(); ++i)
    {
        const std::uint8_t* p = &rgba[4 * i];
        // The half step puts the thresholds between 0.031 and 0.969, clear of both ends. Texel 9
        // of a page 8 wide is row 1, column 1: matrix entry 4, threshold 4.5 / 16 = 0.28.
        const float t = (float(kBayer[(i / size_t(width)) % 4][i % size_t(width) % 4]) + 0.5f) / 16.0f;
        unsigned q[4];
        for (int c = 0; c < (alpha ? 4 : 3); ++c)
        {
            const bool dithered = encoding.rounding == Rounding::DitherAll ||
                                  (encoding.rounding == Rounding::DitherColour && c < 3);
            q[c] = dithered ? dither(p[c], bits[c], t) : quantise(p[c], bits[c]);
        }
        // Red takes the highest bits in both layouts, and unpackPage relies on these same shifts.
        // In 5-6-5, the colour (255, 128, 0) has levels 31, 32 and 0 and packs to 0xFC00.
        words[i] = alpha ? std::uint16_t(q[0] << 12 | q[1] << 8 | q[2] << 4 | q[3])
                         : std::uint16_t(q[0] << 11 | q[1] << 5 | q[2]);
    }
    return words;
}

std::vector<std::uint8_t> unpackPage(const std::vector<std::uint16_t>& words, PageFormat format)
{
    std::vector<std::uint8_t> rgba(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
    {
        const unsigned w = words[i];
        std::uint8_t* p = &rgba[4 * i];
        if (format == PageFormat::Rgba4444)
        {
            p[0] = std::uint8_t(expand(w >> 12, 4));
            p[1] = std::uint8_t(expand(w >> 8 & 0xF, 4));
            p[2] = std::uint8_t(expand(w >> 4 & 0xF, 4));
            p[3] = std::uint8_t(expand(w & 0xF, 4));
        }
        else
        {
            p[0] = std::uint8_t(expand(w >> 11, 5));
            p[1] = std::uint8_t(expand(w >> 5 & 0x3F, 6));
            p[2] = std::uint8_t(expand(w & 0x1F, 5));
            // A 5-6-5 word holds no alpha, so the texel reads back as opaque.
            p[3] = 255;
        }
    }
    return rgba;
}

PageError pageError(const std::vector<std::uint8_t>& rgba, int width, PageEncoding encoding)
{
    PageError e;
    // Zero errors come back here, which withinTolerance accepts. Returning early also keeps Rgba8
    // away from packPage's assertion and a zero width away from the divisions.
    if (encoding.format == PageFormat::Rgba8 || rgba.empty() || width <= 0)
        return e;
    const std::vector<std::uint8_t> shown = unpackPage(packPage(rgba, width, encoding), encoding.format);
    // i | 3 is the index of the alpha byte in the same texel: bytes 4 to 7 all look at byte 7.
    // Alpha itself is compared even where it is 0.
    for (size_t i = 0; i < rgba.size(); ++i)
        if (rgba[i | 3] != 0 || i % 4 == 3) // the colour of a clear texel never shows
            e.maxError = std::max(e.maxError, std::abs(int(rgba[i]) - int(shown[i])));

    const std::vector<float> before = blurred(rgba, width), after = blurred(shown, width);
    double sum = 0.0;
    for (size_t i = 0; i < before.size(); ++i)
    {
        const double d = std::fabs(double(before[i]) - double(after[i]));
        e.blurredMaxError = std::max(e.blurredMaxError, d);
        sum += d * d;
    }
    // The mean runs over all four channels of the page, so a shift in one channel alone is diluted
    // by the other three.
    e.blurredRms = std::sqrt(sum / double(before.size()));

    // Each texel with its right and lower neighbours.
    const size_t texels = rgba.size() / 4;
    const size_t w = size_t(width);
    const auto step = [](const float* a, const float* b)
    {
        float most = 0.0f;
        for (int c = 0; c < 4; ++c)
            most = std::max(most, std::fabs(a[c] - b[c]));
        return most;
    };
    size_t pairs = 0, banded = 0;
    // A texel in the last column gets `texels` as its right neighbour, which the check below
    // drops, so rows do not pair across the edge. The bottom row drops out the same way through i
    // + w. A 3 x 2 page has 4 + 3 = 7 pairs.
    for (size_t i = 0; i < texels; ++i)
        for (const size_t j : {i % w + 1 < w ? i + 1 : texels, i + w})
        {
            if (j >= texels)
                continue;
            ++pairs;
            banded +=
                step(&before[4 * i], &before[4 * j]) <= 1.0f && step(&after[4 * i], &after[4 * j]) >= 3.0f;
        }
    // A page of one texel has no pairs and counts as free of bands.
    e.bandedShare = pairs ? double(banded) / double(pairs) : 0.0;
    return e;
}

bool withinTolerance(const PageError& e)
{
    // A value equal to its limit passes. toleranceBreaches tests the exact opposite, so its text
    // is empty just when this returns true; the two must change together.
    return e.maxError <= kPageMaxError && e.blurredMaxError <= kPageBlurredMaxError &&
           e.blurredRms <= kPageBlurredRms && e.bandedShare <= kPageBandedShare;
}

std::string toleranceBreaches(const PageError& e)
{
    std::string out;
    char part[96];
    const auto add = [&](bool broken, const char* what, double value, double limit)
    {
        if (!broken)
            return;
        // Text is cut to the size of `part`, so a longer label would lose its end. A maxError of
        // 20 alone reads "a texel moves 20 (at most 17)".
        std::snprintf(part, sizeof part, "%s%s %.4g (at most %.4g)", out.empty() ? "" : ", ", what, value,
                      limit);
        out += part;
    };
    add(e.maxError > kPageMaxError, "a texel moves", e.maxError, kPageMaxError);
    add(e.blurredMaxError > kPageBlurredMaxError, "a blurred colour moves", e.blurredMaxError,
        kPageBlurredMaxError);
    add(e.blurredRms > kPageBlurredRms, "blurred rms", e.blurredRms, kPageBlurredRms);
    add(e.bandedShare > kPageBandedShare, "banded share", e.bandedShare, kPageBandedShare);
    return out;
}

PageEncoding choosePageFormat(const std::vector<std::uint8_t>& rgba, int width, bool dither,
                              std::string* whyRgba8)
{
    const PageFormat candidate = opaque(rgba) ? PageFormat::Rgb565 : PageFormat::Rgba4444;
    PageError last;
    // The order puts the least grain first, since the first encoding within tolerance wins. `last`
    // keeps the errors of the latest try for the message below.
    for (const Rounding r : {Rounding::Nearest, Rounding::DitherColour, Rounding::DitherAll})
    {
        if (r != Rounding::Nearest && !dither)
            break;
        last = pageError(rgba, width, {candidate, r});
        if (withinTolerance(last))
            return {candidate, r};
    }
    if (whyRgba8)
        *whyRgba8 = std::string(candidate == PageFormat::Rgb565 ? "5-6-5" : "4-4-4-4") +
                    (dither ? " dithered: " : ": ") + toleranceBreaches(last);
    return PageFormat::Rgba8;
}

std::string writePage(const std::filesystem::path& base, int width, int height,
                      const std::vector<std::uint8_t>& rgba, PageEncoding encoding)
{
    const PageFormat format = encoding.format;
    const std::string png = base.string() + ".png";
    const std::string pvr = base.string() + ".pvr";
    std::error_code ignored;
    // The other format's file goes before the new one is written. It is often not there, so the
    // result of the removal is not looked at.
    std::filesystem::remove(format == PageFormat::Rgba8 ? pvr : png, ignored);
    if (format == PageFormat::Rgba8)
    {
        if (!stbi_write_png(png.c_str(), width, height, 4, rgba.data(), width * 4))
            throw std::runtime_error("cannot write " + png);
        return png;
    }
    // A version 3 PVR header: no flags, the channel order and bits, linear
    // colour, unsigned normalised shorts, one face, surface and level.
    const bool alpha = format == PageFormat::Rgba4444;
    // Channel letters fill this word from the low byte up, and `bits` gives their widths in the
    // same byte order. For three channels the fourth byte stays 0 in both.
    const std::uint32_t order =
        alpha ? ('r' | 'g' << 8 | 'b' << 16 | 'a' << 24) : ('r' | 'g' << 8 | 'b' << 16);
    const std::uint32_t bits = alpha ? (4 | 4 << 8 | 4 << 16 | 4 << 24) : (5 | 6 << 8 | 5 << 16);
    const std::vector<std::uint16_t> words = packPage(rgba, width, encoding);
    std::ofstream out(pvr, std::ios::binary | std::ios::trunc);
    // Thirteen words make a header of 52 bytes, with height ahead of width. The texels follow
    // directly, row by row without padding.
    for (const std::uint32_t v : {0x03525650u, 0u, order, bits, 0u, 4u, std::uint32_t(height),
                                  std::uint32_t(width), 1u, 1u, 1u, 1u, 0u})
        put32(out, v);
    for (const std::uint16_t w : words)
    {
        const char bytes[2] = {char(w), char(w >> 8)};
        out.write(bytes, 2);
    }
    // Closing flushes what is still buffered, so the single check after it catches a failed open,
    // write or flush.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + pvr);
    return pvr;
}

} // namespace bundle
