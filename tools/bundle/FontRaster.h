// Rasterises the glyphs of a TrueType font with stb_truetype at a given line
// height, with their BMFont metrics and the font's kerning pairs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bundle
{

// The house typeface, from Debian's fonts-dejavu-core.
inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kDejaVuSansCondensedBold =
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

struct FontGlyphBitmap
{
    uint32_t codePoint = 0;
    int width = 0; // pixels; 0 x 0 for blanks such as the space
    int height = 0;
    int xoffset = 0; // from the pen to the bitmap's left edge
    int yoffset = 0; // from the line's top to the bitmap's top edge
    int xadvance = 0;
    std::vector<uint8_t> coverage; // width * height, top row first
};

struct FontKerning
{
    uint32_t first = 0;
    uint32_t second = 0;
    int amount = 0; // pixels, never 0
};

struct RasterFont
{
    int lineHeight = 0;
    int base = 0; // from the line's top to the baseline
    std::vector<FontGlyphBitmap> glyphs;
    std::vector<FontKerning> kernings;
};

// Every code point the game's fonts hold: the printable Latin-1 range, the
// typographic marks players type into level names, and the white square that
// stands for any other character.
std::vector<uint32_t> fontCodePoints();

// The bytes of a font file; throws std::runtime_error naming the file when it
// cannot be read or is empty.
std::vector<unsigned char> readFontFile(const std::filesystem::path& ttf);

// Throws std::runtime_error naming the file when it cannot be read or is not
// a font, or naming the character when the font lacks one of codePoints.
RasterFont rasteriseFont(const std::filesystem::path& ttf, int lineHeight,
                         const std::vector<uint32_t>& codePoints);

} // namespace bundle
