#include "tools/bundle/PageFormat.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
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
    const unsigned top = (1u << bits) - 1;
    return (v * top + 127) / 255;
}

unsigned expand(unsigned q, unsigned bits)
{
    unsigned v = q << (8 - bits);
    for (unsigned shift = bits; shift < 8; shift += bits)
        v |= v >> shift;
    return v & 0xFF;
}

bool opaque(const std::vector<std::uint8_t>& rgba)
{
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255)
            return false;
    return true;
}

void put32(std::ofstream& out, std::uint32_t v)
{
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(bytes, 4);
}

} // namespace

std::vector<std::uint16_t> packPage(const std::vector<std::uint8_t>& rgba, PageFormat format)
{
    std::vector<std::uint16_t> words(rgba.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
    {
        const std::uint8_t* p = &rgba[4 * i];
        if (format == PageFormat::Rgba4444)
            words[i] = std::uint16_t(quantise(p[0], 4) << 12 | quantise(p[1], 4) << 8 |
                                     quantise(p[2], 4) << 4 | quantise(p[3], 4));
        else
            words[i] = std::uint16_t(quantise(p[0], 5) << 11 | quantise(p[1], 6) << 5 | quantise(p[2], 5));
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
            p[3] = 255;
        }
    }
    return rgba;
}

PageError pageError(const std::vector<std::uint8_t>& rgba, int width, PageFormat format)
{
    PageError e;
    if (format == PageFormat::Rgba8 || rgba.empty() || width <= 0)
        return e;
    const std::vector<std::uint8_t> shown = unpackPage(packPage(rgba, format), format);
    double sum = 0.0;
    for (size_t i = 0; i < rgba.size(); ++i)
    {
        const int d = std::abs(int(rgba[i]) - int(shown[i]));
        e.maxError = std::max(e.maxError, d);
        sum += double(d) * double(d);
    }
    e.rmsError = std::sqrt(sum / double(rgba.size()));

    // Each texel with its right and lower neighbours.
    const size_t texels = rgba.size() / 4;
    const size_t w = size_t(width);
    const auto step = [](const std::uint8_t* a, const std::uint8_t* b)
    {
        int most = 0;
        for (int c = 0; c < 4; ++c)
            most = std::max(most, std::abs(int(a[c]) - int(b[c])));
        return most;
    };
    size_t pairs = 0, banded = 0;
    for (size_t i = 0; i < texels; ++i)
        for (const size_t j : {i % w + 1 < w ? i + 1 : texels, i + w})
        {
            if (j >= texels)
                continue;
            ++pairs;
            banded += step(&rgba[4 * i], &rgba[4 * j]) <= 2 && step(&shown[4 * i], &shown[4 * j]) >= 9;
        }
    e.bandedShare = pairs ? double(banded) / double(pairs) : 0.0;
    return e;
}

PageFormat choosePageFormat(const std::vector<std::uint8_t>& rgba, int width)
{
    const PageFormat candidate = opaque(rgba) ? PageFormat::Rgb565 : PageFormat::Rgba4444;
    const PageError e = pageError(rgba, width, candidate);
    return e.maxError <= kPageMaxError && e.rmsError <= kPageRmsError && e.bandedShare <= kPageBandedShare
               ? candidate
               : PageFormat::Rgba8;
}

std::string writePage(const std::filesystem::path& base, int width, int height,
                      const std::vector<std::uint8_t>& rgba, PageFormat format)
{
    const std::string png = base.string() + ".png";
    const std::string pvr = base.string() + ".pvr";
    std::error_code ignored;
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
    const std::uint32_t order =
        alpha ? ('r' | 'g' << 8 | 'b' << 16 | 'a' << 24) : ('r' | 'g' << 8 | 'b' << 16);
    const std::uint32_t bits = alpha ? (4 | 4 << 8 | 4 << 16 | 4 << 24) : (5 | 6 << 8 | 5 << 16);
    const std::vector<std::uint16_t> words = packPage(rgba, format);
    std::ofstream out(pvr, std::ios::binary | std::ios::trunc);
    for (const std::uint32_t v : {0x03525650u, 0u, order, bits, 0u, 4u, std::uint32_t(height),
                                  std::uint32_t(width), 1u, 1u, 1u, 1u, 0u})
        put32(out, v);
    for (const std::uint16_t w : words)
    {
        const char bytes[2] = {char(w), char(w >> 8)};
        out.write(bytes, 2);
    }
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + pvr);
    return pvr;
}

} // namespace bundle
