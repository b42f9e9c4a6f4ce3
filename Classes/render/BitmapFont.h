#pragma once
// A bitmap font: a glyph page in the font atlas and a BMFont text description
// of its glyphs and kerning pairs. Measures UTF-8 text and lays it out as
// textured quads into a quad batcher, which the render layer flushes once per
// pass.

#include <cstdarg>
#include <cstdint>

#include "xt/base/HashMap.h"
#include "xt/base/String.h"
#include "xt/gles2/QuadBatcher.h"
#include "xt/gles2/Texture.h"

namespace xt
{
class InStream;
}

// Alignment bits of TextStyle::align.
enum TextAlign : uint32_t
{
    AlignLeft = 0,
    AlignCenter = 1,
    AlignRight = 2,
    AlignTop = 0,    // y is the top of the text
    AlignMiddle = 4, // y is half a size above the top
    AlignBottom = 8, // y is one size above the top
    AlignHorizontalMask = 3,
    AlignVerticalMask = 12,
};

struct TextStyle
{
    uint32_t align = 0;
    float size = 32.0f; // text height in pixels
    uint8_t twoColor = 0;
    uint32_t topColor = 0xFFFFFFFFu; // RGBA8, red in the low byte
    uint32_t bottomColor = 0xFFFFFFFFu;
    float extraAdvance = 0.0f; // added to every advance before scaling
};

// Pixels of the font's design size; each is the low 16 bits of the file's value.
struct Glyph
{
    int16_t x = 0, y = 0; // top-left corner in the page
    int16_t width = 0, height = 0;
    int16_t xoffset = 0, yoffset = 0;
    int16_t xadvance = 0;
};

// Code point keys: Wang's 32-bit integer hash.
struct CodePointKeyTraits
{
    static uint32_t bucketHash(uint32_t k)
    {
        k = (k ^ 61u) ^ (k >> 16);
        k *= 9u;
        k ^= k >> 4;
        k *= 0x27D4EB2Du;
        k ^= k >> 15;
        return k;
    }
    static bool equal(uint32_t a, uint32_t b) { return a == b; }
};

class BitmapFont
{
  public:
    // Longest text drawn or measured, in bytes; longer text is cut there.
    static constexpr int32_t kMaxTextLength = 510;
    static constexpr int32_t kTextBufferSize = 512;
    // Drawn for any character the font has no glyph of.
    static constexpr uint32_t kFallbackCodePoint = 0x25A1;

    // Reads the description at path; a file that cannot be opened or read
    // gives a font without glyphs. The batcher and the page are borrowed.
    BitmapFont(xt::QuadBatcher* batcher, const TextureEntry* page, const char* path);
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Reads the description from a stream, named after it.
    BitmapFont(xt::QuadBatcher* batcher, const TextureEntry* page, xt::InStream& in);

    // printf formatting into a text buffer, keeping at most kMaxTextLength
    // characters: their count, or -1 for a null format.
    static int32_t formatText(char (&buffer)[kTextBufferSize], const char* format, va_list args);

    // printf formatting (cut at kMaxTextLength), then drawString / measureString.
    void print(float x, float y, const TextStyle& style, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    float measure(const TextStyle& style, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // The text as it stands, cut at kMaxTextLength bytes; length -1 for a
    // terminated text. Drawing adds one range of glyph quads to the batcher.
    void drawString(float x, float y, const TextStyle& style, const char* text, int32_t length = -1);
    // The pen position after the last glyph, not the visible extent.
    float measureString(const TextStyle& style, const char* text, int32_t length = -1) const;

    // The glyph of c, else the fallback glyph, else null.
    const Glyph* glyphOrFallback(uint32_t c) const;
    // The kerning amount of the pair, 0 when there is none.
    int32_t kerning(uint32_t first, uint32_t second) const;
    // The pair key of the kerning map (second sign-extended).
    static uint64_t pairKey(uint32_t first, uint32_t second)
    {
        return (uint64_t(first) << 32) + uint64_t(int64_t(int32_t(second)));
    }

    int32_t glyphCount() const { return glyphs.count; }
    int32_t kerningCount() const { return kernings.count; }
    float lineHeightPixels() const { return lineHeight; }
    const TextureEntry* pageEntry() const { return page; }

  private:
    // Reads a description into the empty font. False, leaving it without
    // glyphs, when the stream has no usable "common " line among its first
    // three or no "chars count=" line after them; lines that do not scan are
    // skipped.
    bool read(xt::InStream& in);
    void readOrWarn(xt::InStream& in);
    const Glyph* lookUpGlyph(uint32_t c) const;
    // The glyphs of the code points below 256, which nearly all text is,
    // found once after reading.
    void buildShortcuts();
    static int32_t cutLength(const char* text, int32_t length);

    xt::QuadBatcher* batcher;
    const TextureEntry* page;
    xt::String path;
    xt::HashMap<Glyph, uint32_t, CodePointKeyTraits> glyphs{16};
    xt::HashMap<int32_t, uint64_t, xt::U64KeyTraits> kernings{16};
    float lineHeight = 0.0f;
    float invLineHeight = 0.0f;
    float invPageWidth = 0.0f;
    float invPageHeight = 0.0f;

    static constexpr uint32_t kByteCodePoints = 256;
    const Glyph* byteGlyphs[kByteCodePoints] = {};
    bool byteKernFirst[kByteCodePoints] = {}; // a pair begins with this code point
    bool highKernFirst = false;               // a pair begins with one above 255

    // One string's quads, handed to the batcher in one call.
    xt::QuadVertex vertices[4 * kMaxTextLength];
};
