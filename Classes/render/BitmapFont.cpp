/*
 * Reads a BMFont text description into a glyph map and a kerning map, then measures strings or
 * turns them into textured quads. Both constructors read first and call buildShortcuts afterwards,
 * because the shortcut table points into the finished glyph map. Measuring and drawing go through
 * the same cutting, decoding, kerning and glyph lookup, so that alignment fits what is drawn.
 * drawString collects its quads in the member array vertices, which every drawing call overwrites,
 * and hands them to the batcher in one go.
 */
#include "render/BitmapFont.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "render/Utf8.h"
#include "xt/base/Exception.h"
#include "xt/base/Log.h"
#include "xt/base/Stream.h"

namespace
{

// Lines are read with the reader's 1,023-character limit.
constexpr int32_t kLineCapacity = 1024;

// Triangles (0, 1, 2) and (1, 3, 2) of every glyph quad of one string.
struct QuadIndexTable
{
    uint16_t indices[6 * BitmapFont::kMaxTextLength];
    // Each quad owns four consecutive vertices, so quad 1 gets 4, 5, 6, 5, 7, 6. The highest index
    // is 4 * 509 + 3 = 2039, which fits 16 bits.
    QuadIndexTable()
    {
        static const uint16_t kQuad[6] = {0, 1, 2, 1, 3, 2};
        for (int32_t q = 0; q < BitmapFont::kMaxTextLength; ++q)
            for (int32_t k = 0; k < 6; ++k)
                indices[6 * q + k] = uint16_t(4 * q + kQuad[k]);
    }
};

const uint16_t* quadIndices()
{
    // Built on the first call and shared by all fonts, since the pattern does not depend on the
    // text.
    static const QuadIndexTable table;
    return table.indices;
}

// A read at the end of the stream: an empty line and nothing left.
bool atEnd(const xt::InStream& in, const char* line)
{
    return line[0] == '\0' && in.position() >= in.size();
}

} // namespace

int32_t BitmapFont::formatText(char (&buffer)[kTextBufferSize], const char* format, va_list args)
{
    if (!format)
        return -1;
    // The size includes the terminator. vsnprintf returns the length the whole text would have
    // had, so 600 characters leave 510 in the buffer but return 600; hence the clamp below.
    const int n = std::vsnprintf(buffer, kMaxTextLength + 1, format, args);
    if (n < 0)
        return 0;
    return n < kMaxTextLength ? n : kMaxTextLength;
}

BitmapFont::BitmapFont(xt::QuadBatcher* batcher_, const TextureEntry* page_, const char* path_)
    : batcher(batcher_), page(page_), path(path_)
{
    // The page is read here already, so it must not be null and its size must be set before the
    // font is made. The inverses turn page pixels into texture coordinates from 0 to 1.
    invPageWidth = 1.0f / float(page->width);
    invPageHeight = 1.0f / float(page->height);
    try
    {
        xt::FileInStream in(path.c_str());
        readOrWarn(in);
    }
    catch (const xt::IOException& e)
    {
        xt::logPrintf("WARNING: font %s has no glyphs: %s\n", path.c_str(), e.message.c_str());
    }
    // Runs after a failed read too, so that the table matches whatever the maps hold.
    buildShortcuts();
}

BitmapFont::BitmapFont(xt::QuadBatcher* batcher_, const TextureEntry* page_, xt::InStream& in)
    : batcher(batcher_), page(page_), path(in.name())
{
    invPageWidth = 1.0f / float(page->width);
    invPageHeight = 1.0f / float(page->height);
    readOrWarn(in);
    buildShortcuts();
}

void BitmapFont::readOrWarn(xt::InStream& in)
{
    if (!read(in))
        xt::logPrintf("WARNING: font %s has no glyphs: no line height or character count\n", path.c_str());
}

bool BitmapFont::read(xt::InStream& in)
{
    xt::LineReader reader(in);
    char line[kLineCapacity];

    int32_t height = 0;
    bool haveCommon = false;
    // All three lines are consumed even once the common line is found, because the line after them
    // has to be the character count.
    for (int i = 0; i < 3; ++i)
    {
        reader.readLine(line, kLineCapacity);
        if (std::strncmp(line, "common ", 7) == 0 &&
            std::sscanf(line, "common lineHeight=%10d", &height) == 1)
            haveCommon = true;
    }
    // Without a positive line height nothing could be scaled.
    if (!haveCommon || height < 1)
        return false;

    int32_t charCount = 0;
    reader.readLine(line, kLineCapacity);
    if (std::sscanf(line, "chars count=%10d", &charCount) != 1)
        return false;

    // Set only after both header checks. A rejected description leaves the inverse at 0, so
    // measureString returns 0.
    lineHeight = float(height);
    invLineHeight = 1.0f / lineHeight;

    // Counts never drive the loops alone: reading stops at the end of the file.
    for (int32_t i = 0; i < charCount; ++i)
    {
        reader.readLine(line, kLineCapacity);
        if (atEnd(in, line))
            return true;
        int v[10];
        // All ten fields must scan, though page and chnl are not kept. A line that fails still
        // uses up one of the charCount turns.
        if (std::sscanf(line,
                        "char id=%10d x=%10d y=%10d width=%10d height=%10d xoffset=%10d yoffset=%10d "
                        "xadvance=%10d page=%10d chnl=%10d",
                        &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]) != 10)
            continue;
        const Glyph g{int16_t(v[1]), int16_t(v[2]), int16_t(v[3]), int16_t(v[4]),
                      int16_t(v[5]), int16_t(v[6]), int16_t(v[7])};
        // A repeated id shadows the earlier one.
        glyphs.insert(uint32_t(v[0]), g);
    }

    int32_t kerningCount = 0;
    reader.readLine(line, kLineCapacity);
    // A font without kernings is complete, so this still counts as success.
    if (std::strncmp(line, "kernings count", 14) != 0 ||
        std::sscanf(line, "kernings count=%10d", &kerningCount) != 1)
        return true;
    for (int32_t i = 0; i < kerningCount; ++i)
    {
        reader.readLine(line, kLineCapacity);
        if (atEnd(in, line))
            return true;
        int first = 0, second = 0, amount = 0;
        if (std::sscanf(line, "kerning first=%10d second=%10d amount=%10d", &first, &second, &amount) != 3)
            continue;
        kernings.insert(pairKey(uint32_t(first), uint32_t(second)), amount);
        // These flags let kerning() answer most first characters without a map lookup. A negative
        // id becomes a large unsigned value and counts as high.
        if (uint32_t(first) < kByteCodePoints)
            byteKernFirst[first] = true;
        else
            highKernFirst = true;
    }
    return true;
}

// Returns null only when the font lacks both the character and the fallback glyph.
const Glyph* BitmapFont::lookUpGlyph(uint32_t c) const
{
    if (const Glyph* g = glyphs.find(c))
        return g;
    return glyphs.find(kFallbackCodePoint);
}

const Glyph* BitmapFont::glyphOrFallback(uint32_t c) const
{
    // The table entries already have the fallback applied, so both branches give the same answer
    // as lookUpGlyph.
    return c < kByteCodePoints ? byteGlyphs[c] : lookUpGlyph(c);
}

int32_t BitmapFont::kerning(uint32_t first, uint32_t second) const
{
    // A set flag only says that some pair starts with this character, so the pair itself must
    // still be looked up.
    if (first < kByteCodePoints ? !byteKernFirst[first] : !highKernFirst)
        return 0;
    const int32_t* amount = kernings.find(pairKey(first, second));
    return amount ? *amount : 0;
}

void BitmapFont::buildShortcuts()
{
    // The maps do not change after reading, so their entries stay put.
    for (uint32_t c = 0; c < kByteCodePoints; ++c)
        byteGlyphs[c] = lookUpGlyph(c);
}

int32_t BitmapFont::cutLength(const char* text, int32_t length)
{
    if (!text)
        return 0;
    // A negative length asks for the terminator to be found, and the search stops after
    // kMaxTextLength bytes. A given length is taken as it is, so that many bytes, up to the limit,
    // must be readable.
    if (length < 0)
        length = int32_t(strnlen(text, kMaxTextLength));
    return length < kMaxTextLength ? length : kMaxTextLength;
}

float BitmapFont::measureString(const TextStyle& style, const char* text, int32_t length) const
{
    length = cutLength(text, length);
    // Scales design pixels to the wanted size: with size 32 and line height 64 the factor is 0.5,
    // and an advance of 20 adds 10.
    const float s = style.size * invLineHeight;
    float width = 0.0f;
    uint32_t previous = 0;
    for (int32_t pos = 0; pos < length;)
    {
        const uint32_t c = nextCodePoint(text, length, pos);
        width += s * float(kerning(previous, c));
        if (const Glyph* g = glyphOrFallback(c))
            width += s * (float(g->xadvance) + style.extraAdvance);
        // A character without any glyph adds no advance but still takes part in kerning, just as
        // in drawString.
        previous = c;
    }
    return width;
}

void BitmapFont::drawString(float x, float y, const TextStyle& style, const char* text, int32_t length)
{
    length = cutLength(text, length);
    if (length == 0 || glyphs.count == 0)
        return;
    const float s = style.size * invLineHeight;

    float pen = x;
    switch (style.align & AlignHorizontalMask)
    {
    case AlignCenter:
        // Measures the text already cut, so only what is drawn is centred: a width of 100 at x =
        // 200 starts the pen at 150.
        pen = x - measureString(style, text, length) / 2.0f;
        break;
    case AlignRight:
        pen = x - measureString(style, text, length);
        break;
    default:
        break;
    }
    float y0 = y;
    switch (style.align & AlignVerticalMask)
    {
    case AlignMiddle:
        y0 = y - style.size / 2.0f;
        break;
    case AlignBottom:
        y0 = y - style.size;
        break;
    default:
        break;
    }

    const uint32_t bottomColor = style.twoColor ? style.bottomColor : style.topColor;
    int32_t quads = 0;
    uint32_t previous = 0xFFFFFFFFu;
    for (int32_t pos = 0; pos < length;)
    {
        const uint32_t c = nextCodePoint(text, length, pos);
        pen += s * float(kerning(previous, c));
        previous = c;
        const Glyph* g = glyphOrFallback(c);
        if (!g)
            continue;
        // A glyph without area, such as a space, makes no quad but still moves the pen below.
        if (g->width >= 1 && g->height >= 1)
        {
            const float left = pen + s * float(g->xoffset);
            const float right = left + s * float(g->width);
            // y grows upwards while the file's offsets count down, so they are subtracted: y0 =
            // 100, yoffset 5 and height 20 at factor 1 give top 95 and bottom 75.
            const float top = y0 - s * float(g->yoffset);
            const float bottom = top - s * float(g->height);
            const float uLeft = float(g->x) * invPageWidth;
            const float uRight = float(g->x + g->width) * invPageWidth;
            const float vTop = float(g->y) * invPageHeight;
            const float vBottom = float(g->y + g->height) * invPageHeight;
            xt::QuadVertex* v = vertices + 4 * quads;
            // The order top left, top right, bottom left, bottom right must match the index
            // pattern in QuadIndexTable.
            v[0] = {left, top, 0.0f, uLeft, vTop, style.topColor};
            v[1] = {right, top, 0.0f, uRight, vTop, style.topColor};
            v[2] = {left, bottom, 0.0f, uLeft, vBottom, bottomColor};
            v[3] = {right, bottom, 0.0f, uRight, vBottom, bottomColor};
            ++quads;
        }
        pen += s * (float(g->xadvance) + style.extraAdvance);
    }
    // Two triangles and four vertices a quad: three visible glyphs pass 6 and 12 and use the first
    // 18 indices.
    if (quads > 0)
        batcher->addQuads(*page, 2 * quads, quadIndices(), 4 * quads, vertices);
}

void BitmapFont::print(float x, float y, const TextStyle& style, const char* format, ...)
{
    char buffer[kTextBufferSize];
    va_list args;
    va_start(args, format);
    const int32_t n = formatText(buffer, format, args);
    va_end(args);
    // A null format gives -1 and draws nothing.
    if (n >= 0)
        drawString(x, y, style, buffer, n);
}

float BitmapFont::measure(const TextStyle& style, const char* format, ...)
{
    char buffer[kTextBufferSize];
    va_list args;
    va_start(args, format);
    const int32_t n = formatText(buffer, format, args);
    va_end(args);
    return n >= 0 ? measureString(style, buffer, n) : 0.0f;
}
