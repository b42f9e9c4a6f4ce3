// How an atlas page is stored. The game's pages are mostly flat colours and
// soft edges, which keep their look at 16 bits a texel: 4-4-4-4 for pages
// with translucent pixels, 5-6-5 for opaque ones, written as an uncompressed
// PVR file that the loader uploads as it stands (half the memory of RGBA8 and
// nothing to decode). A page whose picture would move further than the
// tolerance from its 8-bit pixels stays an RGBA PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bundle
{

enum class PageFormat
{
    Rgba8,    // PNG
    Rgba4444, // PVR, R in the high bits of little-endian words
    Rgb565,   // PVR
};

// How far the 16-bit page lies from the 8-bit one, in 8-bit steps over every
// channel of every texel (alpha included), and the share of neighbouring
// texels that were smooth (no channel apart by more than 2) and now show a
// step of 9 or more: the bands a gradient breaks into.
struct PageError
{
    int maxError = 0;
    double rmsError = 0.0;
    double bandedShare = 0.0;
};

// The tolerance: no channel further than half a 4-bit step, little noise
// over the page, and gradients (skies, backdrops) left smooth.
constexpr int kPageMaxError = 9;
constexpr double kPageRmsError = 5.0;
constexpr double kPageBandedShare = 0.001;

// The 16-bit words of an RGBA8 page (rounded to the nearest level), and the
// RGBA8 pixels they stand for on the screen.
std::vector<std::uint16_t> packPage(const std::vector<std::uint8_t>& rgba, PageFormat format);
std::vector<std::uint8_t> unpackPage(const std::vector<std::uint16_t>& words, PageFormat format);

PageError pageError(const std::vector<std::uint8_t>& rgba, int width, PageFormat format);

// Rgb565 for an opaque page, Rgba4444 for one with a translucent texel, each
// only within the tolerance; Rgba8 otherwise.
PageFormat choosePageFormat(const std::vector<std::uint8_t>& rgba, int width);

// Writes base + ".pvr" (16-bit formats) or base + ".png" and removes the
// other one, so that a page has one file. Returns the path written. Throws
// std::runtime_error naming the file when it cannot be written.
std::string writePage(const std::filesystem::path& base, int width, int height,
                      const std::vector<std::uint8_t>& rgba, PageFormat format);

} // namespace bundle
