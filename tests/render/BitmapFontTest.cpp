/*
 * Checks how BitmapFont reads a text description into glyphs and kerning pairs, measures strings
 * and writes glyph quads into a batcher. The fixture saves each description to a temporary file,
 * loads it with a page entry of 256 x 128 and reads the vertices still waiting in the batch.
 * Vertices pile up from one draw to the next, so a test that draws repeatedly empties the batch in
 * between. The UTF-8 decoder is tested on its own, including sequences cut off by the end of the
 * text.
 */
#include "render/BitmapFont.h"
#include "render/Utf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/TempDataRoots.h"

namespace
{

// lineHeight 64 on a 256 x 128 page: A, V, a space, the white square and é,
// a second line for V that replaces the first, and the pairs AV at -3 and
// white square A at -4.
const char* const kFont =
    "info face=\"Test\" size=64\n"
    "common lineHeight=64 base=52 scaleW=999 scaleH=999 pages=1 packed=0\n"
    "page id=0 file=\"test.png\"\n"
    "chars count=6\n"
    "char id=65 x=10 y=20 width=30 height=40 xoffset=2 yoffset=6 xadvance=36 page=0 chnl=15\n"
    "char id=86 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0 chnl=15\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=20 page=0 chnl=15\n"
    "char id=9633 x=100 y=0 width=40 height=48 xoffset=4 yoffset=8 xadvance=48 page=0 chnl=15\n"
    "char id=233 x=150 y=0 width=28 height=50 xoffset=2 yoffset=2 xadvance=34 page=0 chnl=15\n"
    "char id=86 x=50 y=20 width=34 height=40 xoffset=0 yoffset=6 xadvance=34 page=0 chnl=15\n"
    "kernings count=2\n"
    "kerning first=65 second=86 amount=-3\n"
    "kerning first=9633 second=65 amount=-4\n";

class BitmapFontTest : public testing::Test
{
  protected:
    BitmapFontTest() : batcher(64, 2048, 4096)
    {
        // Texture coordinates are divided by this size, not by the scaleW and scaleH of 999 in
        // kFont: x=10 must come out as 10 / 256.
        page.width = 256;
        page.height = 128;
    }

    std::unique_ptr<BitmapFont> font(const std::string& text)
    {
        // Each call overwrites the same test.fnt. The font is handed the addresses of the
        // fixture's batcher and page, so it must not outlive the test body.
        const std::string path = support::TempDataRoots::writeFile(roots.documents(), "test.fnt", text);
        return std::make_unique<BitmapFont>(&batcher, &page, path.c_str());
    }

    // What a flush does to the counts, without GL.
    void emptyBatch() { batcher.rangeCount = batcher.triangleCount = batcher.vertexCount = 0; }

    // Points at the start of the batch's storage, so index 0 is the first vertex since the last
    // emptyBatch. Only the first vertexCount entries belong to the current text.
    const xt::QuadVertex* vertices() const
    {
        return static_cast<const xt::QuadVertex*>(batcher.geometry->desc().vertices);
    }

    support::TempDataRoots roots;
    xt::QuadBatcher batcher;
    TextureEntry page; // scale (1, 1), offset (0, 0): coordinates reach the batch as computed
    TextStyle style;   // size 32 on lineHeight 64: every glyph at half its design size
};

TEST_F(BitmapFontTest, GlyphQuadsAtHalfTheDesignSizeWithPageCoordinates)
{
    auto f = font(kFont);
    // Six char lines were taken, the repeated 86 included, although they describe only five
    // characters.
    EXPECT_EQ(f->glyphCount(), 6);
    style.topColor = 0x11223344u;
    f->drawString(100.0f, 200.0f, style, "A");
    ASSERT_EQ(batcher.vertexCount, 4);
    ASSERT_EQ(batcher.triangleCount, 2);
    // The vertices run top left, top right, bottom left, bottom right. y grows upwards on the
    // screen while v grows downwards on the page, so the top edge has the larger y and the smaller
    // v.
    const xt::QuadVertex* v = vertices();
    // left = 100 + 0.5 x 2, right = left + 0.5 x 30; top = 200 - 0.5 x 6, bottom = top - 0.5 x 40.
    const float expected[4][4] = {{101, 197, 10.0f / 256, 20.0f / 128},
                                  {116, 197, 40.0f / 256, 20.0f / 128},
                                  {101, 177, 10.0f / 256, 60.0f / 128},
                                  {116, 177, 40.0f / 256, 60.0f / 128}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].z, 0.0f);
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
        EXPECT_EQ(v[i].color, 0x11223344u);
    }
    // The width is the advance, 0.5 x 36, and not the 15 of the visible quad. The line height
    // stays in design units whatever the style's size.
    EXPECT_FLOAT_EQ(f->measureString(style, "A"), 18.0f);
    EXPECT_FLOAT_EQ(f->lineHeightPixels(), 64.0f);
}

TEST_F(BitmapFontTest, KerningMovesTheSecondGlyphInMeasuringAndDrawing)
{
    auto f = font(kFont);
    // The later line for V won: advance 34. The pair costs 0.5 x 3.
    EXPECT_FLOAT_EQ(f->measureString(style, "AV"), 0.5f * (36 + 34) - 1.5f);
    // Pairs are ordered: the file has A before V only, so VA gets no deduction.
    EXPECT_FLOAT_EQ(f->measureString(style, "VA"), 0.5f * (36 + 34));
    // A pair that begins above 255.
    EXPECT_FLOAT_EQ(f->measureString(style, "\xE2\x96\xA1"
                                            "A"),
                    0.5f * (48 + 36) - 2.0f);
    f->drawString(0.0f, 0.0f, style, "AV");
    ASSERT_EQ(batcher.vertexCount, 8);
    // V starts at A's advance less the kerning, 18 - 1.5 = 16.5. Its own xoffset is 0, and its
    // right edge lies 0.5 x 34 = 17 further on.
    EXPECT_FLOAT_EQ(vertices()[4].x, 18.0f - 1.5f + 0.0f);
    EXPECT_FLOAT_EQ(vertices()[5].x, 18.0f - 1.5f + 17.0f);
    EXPECT_FLOAT_EQ(vertices()[4].u, 50.0f / 256);
}

TEST_F(BitmapFontTest, AlignmentMovesTheStartByTheMeasuredWidthAndTheSize)
{
    auto f = font(kFont);
    style.size = 64.0f; // s = 1: "AV " measures 36 + 34 - 3 + 20 = 87
    // Centre moves the start by half of 87 and right by all of it, the trailing space included.
    // Middle lowers the text by half the size of 64 and bottom by all of it. The values 3 and 12
    // match no single alignment and act as left and top.
    const struct
    {
        uint32_t align;
        float left; // of the first glyph: start + xoffset 2
        float top;  // of the first glyph: y0 - yoffset 6
    } cases[] = {
        {AlignLeft | AlignTop, 302.0f, 394.0f},      {AlignCenter, 302.0f - 43.5f, 394.0f},
        {AlignRight, 302.0f - 87.0f, 394.0f},        {3, 302.0f, 394.0f},
        {AlignMiddle, 302.0f, 394.0f - 32.0f},       {AlignBottom, 302.0f, 394.0f - 64.0f},
        {AlignCenter | AlignBottom, 258.5f, 330.0f}, {12, 302.0f, 394.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.align);
        style.align = c.align;
        f->drawString(300.0f, 400.0f, style, "AV ");
        ASSERT_EQ(batcher.vertexCount, 8); // the space has no quad
        EXPECT_FLOAT_EQ(vertices()[0].x, c.left);
        EXPECT_FLOAT_EQ(vertices()[0].y, c.top);
        // Without this the next case would count 16 vertices and find this case's glyph at index
        // 0.
        emptyBatch();
    }
}

TEST_F(BitmapFontTest, TwoColourTextColoursTheBottomVertices)
{
    auto f = font(kFont);
    style.twoColor = 1;
    style.topColor = 0xFF0000FFu;
    style.bottomColor = 0xFFFF0000u;
    f->drawString(0.0f, 0.0f, style, "A");
    // The first two vertices of a quad are its top edge and take topColor; the last two take
    // bottomColor.
    const uint32_t expected[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u, 0xFFFF0000u};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(vertices()[i].color, expected[i]) << i;
}

// nextCodePoint advances pos by the length that the lead byte announces, even beyond the end: a
// lone E2 moves it to 3 in a text of one byte. A loop over a text must therefore stop on pos >=
// size, as a test for equality could step over the end. 0xFFFFFFFF reports the cut sequence. A
// whole one joins its payload bits: C3 A9 gives 3 x 64 + 0x29 = 0xE9.
TEST(Utf8Test, DecodesSequencesAndStopsAtTheEnd)
{
    const struct
    {
        std::string bytes;
        uint32_t codePoint;
        int32_t advance;
    } cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x96\xA1", 0x25A1, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\x80", 0x80, 1},        // a stray continuation byte stands for itself
        {"\xE2", 0xFFFFFFFFu, 3}, // a lone lead byte at the end
        {"\xF0\x9F\x98", 0xFFFFFFFFu, 4},
        {"\xC3", 0xFFFFFFFFu, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        int32_t pos = 0;
        EXPECT_EQ(nextCodePoint(c.bytes.data(), int32_t(c.bytes.size()), pos), c.codePoint);
        EXPECT_EQ(pos, c.advance);
    }
}

TEST_F(BitmapFontTest, CharactersWithoutAGlyphDrawTheWhiteSquare)
{
    auto f = font(kFont);
    style.size = 64.0f;
    // Z has no glyph, é has one, and a lone lead byte ends the text.
    f->drawString(0.0f, 0.0f, style, "Z\xC3\xA9\xE2");
    // Three quads: the square for Z, the glyph of é, and the square again for the cut sequence.
    ASSERT_EQ(batcher.vertexCount, 12);
    EXPECT_FLOAT_EQ(vertices()[0].u, 100.0f / 256); // the white square
    EXPECT_FLOAT_EQ(vertices()[4].u, 150.0f / 256); // é
    // Z takes up the advance of the square that stands in for it, 48, and é adds its xoffset of 2.
    EXPECT_FLOAT_EQ(vertices()[4].x, 48.0f + 2.0f);
    EXPECT_FLOAT_EQ(vertices()[8].u, 100.0f / 256);
    // Measuring must make the same substitutions as drawing, or aligned text would start in the
    // wrong place.
    EXPECT_FLOAT_EQ(f->measureString(style, "Z\xC3\xA9\xE2"), 48.0f + 34.0f + 48.0f);
}

// The limit counts bytes, not characters, and holds alike for the formatted calls, print and
// measure, and for the plain ones, drawString and measureString.
TEST_F(BitmapFontTest, TextIsCutAt510Bytes)
{
    auto f = font(kFont);
    style.size = 64.0f;
    const std::string long600(600, 'A');
    f->print(0.0f, 0.0f, style, "%s", long600.c_str());
    EXPECT_EQ(batcher.vertexCount, 4 * 510);
    EXPECT_FLOAT_EQ(f->measure(style, "%s", long600.c_str()), 510.0f * 36.0f);
    emptyBatch();
    f->drawString(0.0f, 0.0f, style, long600.c_str());
    EXPECT_EQ(batcher.vertexCount, 4 * 510);
    EXPECT_FLOAT_EQ(f->measureString(style, long600.c_str()), 510.0f * 36.0f);
    // A two-byte character cut after its first byte draws the white square.
    const std::string cut = std::string(509, 'A') + "\xC3\xA9";
    // The text has 511 bytes, so the cut keeps 509 letters and the byte C3. That lone lead byte
    // adds the square's advance of 48.
    EXPECT_FLOAT_EQ(f->measureString(style, cut.c_str()), 509.0f * 36.0f + 48.0f);
}

// A description without a usable line height or without a chars line gives no glyphs, even when
// its char line is well formed. Such a font has no white square to fall back on either, so it
// measures 0 and draws nothing instead of failing.
TEST_F(BitmapFontTest, BrokenDescriptionsGiveFontsWithoutGlyphs)
{
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no common line",
         "info\npage\nsomething\nchars count=1\n"
         "char id=65 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=0\n"},
        {"line height 0",
         "common lineHeight=0 base=0\nx\ny\nchars count=1\n"
         "char id=65 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=0\n"},
        {"no chars line",
         "common lineHeight=64\nx\ny\n"
         "char id=65 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=0\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto f = font(c.text);
        EXPECT_EQ(f->glyphCount(), 0);
        EXPECT_FLOAT_EQ(f->measureString(style, "AAA"), 0.0f);
        f->drawString(0.0f, 0.0f, style, "AAA");
        EXPECT_EQ(batcher.vertexCount, 0);
    }
    // A file that does not exist behaves like an empty one, for formatted text too.
    BitmapFont missing(&batcher, &page, (roots.documents() + "nothing.fnt").c_str());
    EXPECT_EQ(missing.glyphCount(), 0);
    EXPECT_FLOAT_EQ(missing.measure(style, "%d", 42), 0.0f);
}

TEST_F(BitmapFontTest, LinesThatDoNotScanAreSkippedAndCountsStopAtTheEnd)
{
    // The count of 1000000 is only an upper limit, as reading also ends with the text. The line
    // for 67 and the blank one are passed over without ending the list, so B and D remain and
    // measure 7 + 9 = 16 at scale 1.
    auto f = font("common lineHeight=32\n\n\nchars count=1000000\n"
                  "char id=66 x=1 y=1 width=2 height=2 xoffset=0 yoffset=0 xadvance=7 page=0 chnl=0\n"
                  "char id=67 garbage\n"
                  "\n"
                  "char id=68 x=1 y=1 width=2 height=2 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=0\n");
    EXPECT_EQ(f->glyphCount(), 2);
    style.size = 32.0f;
    EXPECT_FLOAT_EQ(f->measureString(style, "BD"), 16.0f);
    EXPECT_EQ(f->kerningCount(), 0);
}

TEST_F(BitmapFontTest, GlyphValuesKeepTheirLow16Bits)
{
    // 65537 - 65536 leaves x = 1, and 65600 - 65536 leaves an advance of 64.
    auto f =
        font("common lineHeight=64\n\n\nchars count=1\n"
             "char id=65 x=65537 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=65600 page=0 chnl=0\n");
    style.size = 64.0f;
    EXPECT_FLOAT_EQ(f->measureString(style, "A"), 64.0f);
    f->drawString(0.0f, 0.0f, style, "A");
    EXPECT_FLOAT_EQ(vertices()[0].u, 1.0f / 256);
}

} // namespace
