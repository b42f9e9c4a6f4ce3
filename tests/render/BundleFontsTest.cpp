// The two fonts the bundle tool writes: every character the game draws has a
// glyph inside its page of the font atlas, pairs are kerned, and the outlined
// twin lays text out as the plain font does.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "render/BitmapFont.h"
#include "support/BuiltBundle.h"

namespace
{

// The entry's size from "Fonts/FontAtlas.atlas", or -1 x -1.
TextureEntry atlasEntry(const std::string& name)
{
    TextureEntry entry;
    // These values stay when no line matches or the atlas cannot be opened, so a missing entry
    // shows as a width that is not above 0.
    entry.width = entry.height = -1;
    std::ifstream atlas(support::builtBundle() + "Fonts/FontAtlas.atlas");
    std::string line;
    while (std::getline(atlas, line))
    {
        char found[512] = {};
        int x = 0, y = 0, w = 0, h = 0;
        // A line counts only if all five fields scan. The limit of 511 leaves room for the
        // terminating zero in found. The loop reads on after a match, so the last entry of a name
        // wins.
        if (std::sscanf(line.c_str(), " name=%511s x=%d y=%d w=%d h=%d", found, &x, &y, &w, &h) == 5 &&
            name == found)
        {
            entry.width = w;
            entry.height = h;
        }
    }
    return entry;
}

class BundleFontsTest : public testing::Test
{
  protected:
    // The fonts are given the addresses of the page entries, so the entries are declared, and
    // thereby built, before them. The batcher is null because these tests measure text and look up
    // glyphs but draw nothing.
    BundleFontsTest()
        : plainPage(atlasEntry("Aldo_0")), outlinePage(atlasEntry("Aldo_outline_0")),
          plain(nullptr, &plainPage, (support::builtBundle() + "Fonts/Aldo_0.fnt").c_str()),
          outline(nullptr, &outlinePage, (support::builtBundle() + "Fonts/Aldo_outline_0.fnt").c_str())
    {
    }

    TextureEntry plainPage;
    TextureEntry outlinePage;
    BitmapFont plain;
    BitmapFont outline;
};

TEST_F(BundleFontsTest, EveryPrintableLatin1CharacterAndTheWhiteSquareHasAGlyphOnItsPage)
{
    ASSERT_GT(plainPage.width, 0);
    ASSERT_GT(outlinePage.width, 0);
    for (const auto* f : {&plain, &outline})
    {
        EXPECT_FLOAT_EQ(f->lineHeightPixels(), 64.0f);
        const TextureEntry& page = *f->pageEntry();
        for (uint32_t c = 0x20; c <= 0xFF; ++c)
        {
            // 0x7F to 0x9F are control characters and need no glyph.
            if (c > 0x7E && c < 0xA0)
                continue;
            SCOPED_TRACE(c);
            const Glyph* g = f->glyphOrFallback(c);
            const Glyph* square = f->glyphOrFallback(BitmapFont::kFallbackCodePoint);
            ASSERT_NE(g, nullptr);
            // A character without a glyph gets the square's own Glyph object, so a different
            // address proves that it has its own.
            EXPECT_TRUE(c == BitmapFont::kFallbackCodePoint || g != square);
            EXPECT_GT(g->xadvance, 0);
            EXPECT_GE(g->x, 0);
            EXPECT_GE(g->y, 0);
            EXPECT_LE(g->x + g->width, page.width);
            EXPECT_LE(g->y + g->height, page.height);
        }
    }
    TextStyle style;
    style.size = 64.0f;
    EXPECT_GT(plain.measureString(style, "\xE2\x96\xA1"), 0.0f);
    // A character of no font draws as the white square.
    EXPECT_FLOAT_EQ(plain.measureString(style, "\xE4\xB8\xAD"), plain.measureString(style, "\xE2\x96\xA1"));
    // A space moves the pen by its advance but has nothing to draw.
    EXPECT_EQ(plain.glyphOrFallback(' ')->width, 0);
}

TEST_F(BundleFontsTest, PairsAreKernedAndTheOutlinedTwinLaysTextOutAlike)
{
    EXPECT_LT(plain.kerning('A', 'V'), 0);
    EXPECT_GT(plain.kerningCount(), 50);
    TextStyle style;
    // The samples cover kerned capitals, digits with punctuation, and characters of two and three
    // bytes.
    for (const char* text : {"AVAWAY", "Level 12: Tt", "\xC3\x89t\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC"})
        EXPECT_FLOAT_EQ(plain.measureString(style, text), outline.measureString(style, text)) << text;
    const Glyph* a = plain.glyphOrFallback('A');
    const Glyph* rim = outline.glyphOrFallback('A');
    // The rim adds 3 units on each side: the size grows by 2 x 3 and the offsets move back by 3,
    // which keeps the letter inside it in the same place.
    EXPECT_EQ(rim->width, a->width + 6);
    EXPECT_EQ(rim->height, a->height + 6);
    EXPECT_EQ(rim->xoffset, a->xoffset - 3);
    EXPECT_EQ(rim->yoffset, a->yoffset - 3);
}

} // namespace
