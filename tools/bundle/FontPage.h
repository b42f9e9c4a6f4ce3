// Lays rasterised glyphs out on one font page (an atlas sprite) and writes
// the font's BMFont text description, glyph places relative to that page.
#pragma once

#include <string>

#include "tools/bundle/AtlasPacker.h"
#include "tools/bundle/FontRaster.h"

namespace bundle
{

struct FontPage
{
    SpriteImage image; // white glyphs in the alpha channel; named as the atlas entry
    std::string fnt;   // the ".fnt" text
};

// outline 0: plain glyphs. Otherwise every glyph grows by outline pixels on
// each side with a dark rim, keeping its advance, so both fonts lay text out
// alike. Throws std::runtime_error when the glyphs need a page over 2048².
FontPage buildFontPage(const RasterFont& font, const std::string& entryName, int outline);

} // namespace bundle
