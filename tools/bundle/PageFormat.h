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

// How the 8-bit channels go to the 16-bit levels: each to the nearest level,
// or through a 4 x 4 ordered dither, which keeps a gradient's mean and trades
// its bands for a fine, even grain. Values already on a level never move, so
// flat colours stay flat either way. The dither covers the colour only, or
// the alpha as well (for long soft edges, glows and shadows).
enum class Rounding
{
    Nearest,
    DitherColour,
    DitherAll,
};

struct PageEncoding
{
    PageEncoding(PageFormat f = PageFormat::Rgba8, Rounding r = Rounding::Nearest) : format(f), rounding(r) {}
    PageFormat format;
    Rounding rounding;
    bool operator==(const PageEncoding&) const = default;
};

// How far the 16-bit page lies from the 8-bit one, in 8-bit steps:
// - maxError: the most any channel of a visible texel moved;
// - blurredMaxError, blurredRms: over both pictures seen through a 4 x 4 box
//   filter (colours weighted by their alpha, as they blend), which is what a
//   dither's grain averages to and where bands stay;
// - bandedShare: the share of neighbouring texels, smooth in the blurred
//   8-bit picture (no channel apart by more than 1), that now show a step of
//   3 or more in the blurred 16-bit one: the bands a gradient breaks into.
struct PageError
{
    int maxError = 0;
    double blurredMaxError = 0.0;
    double blurredRms = 0.0;
    double bandedShare = 0.0;
};

// The tolerance: no channel further than one 4-bit step (a dither moves a
// texel to one of the two levels around it), no colour shifted by more than
// half a step once blurred, little change over the page, and gradients
// (skies, backdrops) left smooth.
constexpr int kPageMaxError = 17;
constexpr double kPageBlurredMaxError = 9.0;
constexpr double kPageBlurredRms = 3.0;
constexpr double kPageBandedShare = 0.001;

// The 16-bit words of an RGBA8 page `width` texels wide, and the RGBA8 pixels
// they stand for on the screen.
std::vector<std::uint16_t> packPage(const std::vector<std::uint8_t>& rgba, int width, PageEncoding encoding);
std::vector<std::uint8_t> unpackPage(const std::vector<std::uint16_t>& words, PageFormat format);

PageError pageError(const std::vector<std::uint8_t>& rgba, int width, PageEncoding encoding);
bool withinTolerance(const PageError& e);

// The limits `e` passes, in words, for the tool's log: empty when it is
// within the tolerance.
std::string toleranceBreaches(const PageError& e);

// Rgb565 for an opaque page, Rgba4444 for one with a translucent texel, each
// only within the tolerance: rounded to the nearest level where that holds,
// else (where `dither` allows) dithered in colour, else in colour and alpha;
// Rgba8 otherwise, with the limits the last encoding tried broke in
// `*whyRgba8` (where given).
PageEncoding choosePageFormat(const std::vector<std::uint8_t>& rgba, int width, bool dither = false,
                              std::string* whyRgba8 = nullptr);

// Writes base + ".pvr" (16-bit formats) or base + ".png" and removes the
// other one, so that a page has one file. Returns the path written. Throws
// std::runtime_error naming the file when it cannot be written.
std::string writePage(const std::filesystem::path& base, int width, int height,
                      const std::vector<std::uint8_t>& rgba, PageEncoding encoding);

} // namespace bundle
