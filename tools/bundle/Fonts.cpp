// The game's two fonts, "Aldo_0" and its outlined twin, rasterised from
// DejaVu Sans Bold: a BMFont description each, and their glyph pages as the
// two entries of "Fonts/FontAtlas".
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/bundle/AtlasPacker.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/FontPage.h"
#include "tools/bundle/FontRaster.h"

namespace bundle
{
namespace
{

const char* const kFontFile = kDejaVuSansBold;
// Text is drawn at size / lineHeight, up to about 92 pixels high.
constexpr int kLineHeight = 64;
constexpr int kOutline = 3;

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

void writeFonts(const BundlePaths& paths)
{
    const RasterFont font = rasteriseFont(kFontFile, kLineHeight, fontCodePoints());
    const FontPage plain = buildFontPage(font, "Aldo_0", 0);
    const FontPage outlined = buildFontPage(font, "Aldo_outline_0", kOutline);
    std::filesystem::create_directories(paths.out / "Fonts");
    writeText(paths.out / "Fonts" / "Aldo_0.fnt", plain.fnt);
    writeText(paths.out / "Fonts" / "Aldo_outline_0.fnt", outlined.fnt);
    writeAtlas(paths.out, "Fonts/FontAtlas", {plain.image, outlined.image});
}

} // namespace bundle
