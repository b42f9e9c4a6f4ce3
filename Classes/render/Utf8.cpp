/*
 * Decodes one UTF-8 sequence per call, its length chosen by the lead byte alone. The position
 * moves on even when the sequence is cut off, so a loop over the text ends, possibly with pos
 * beyond length.
 */
#include "render/Utf8.h"

#include <cassert>

uint32_t nextCodePoint(const char* text, int32_t length, int32_t& pos)
{
    assert(pos >= 0 && pos < length);
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    const uint32_t b = s[pos];
    // Stray continuation bytes (0x80-0xBF) stand for themselves.
    const int32_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    const int32_t at = pos;
    pos += n;
    // Tested before any continuation byte is read.
    if (n > length - at)
        return kTruncatedCodePoint;
    switch (n)
    {
    case 4:
        return (b & 0x07) << 18 | (s[at + 1] & 0x3Fu) << 12 | (s[at + 2] & 0x3Fu) << 6 | (s[at + 3] & 0x3Fu);
    case 3:
        return (b & 0x0F) << 12 | (s[at + 1] & 0x3Fu) << 6 | (s[at + 2] & 0x3Fu);
    case 2:
        return (b & 0x3F) << 6 | (s[at + 1] & 0x3Fu);
    default:
        return b;
    }
}
