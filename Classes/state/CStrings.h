#pragma once
// Bounded C-string helpers on caller buffers. None of them allocates; each
// tolerates null pointers in the way its comment says.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Length of s; 0 for null.
inline uint32_t safeStrlen(const char* s)
{
    return s ? static_cast<uint32_t>(std::strlen(s)) : 0;
}

// Both null: equal. Exactly one null: not equal. Otherwise byte for byte.
inline bool safeStrEqual(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Copies the srcLen characters of src and a terminator into dst, a buffer of
// n + 1 bytes, and returns srcLen. Copies nothing and returns 0 when either
// pointer is null, srcLen is 0 or srcLen does not fit in n characters.
inline uint32_t boundedCopy(const char* src, uint32_t srcLen, char* dst, uint32_t n)
{
    if (!src || !dst || srcLen == 0 || srcLen > n)
        return 0;
    std::memcpy(dst, src, srcLen);
    dst[srcLen] = '\0';
    return srcLen;
}

// Appends as much of src as fits in dst, a buffer of size bytes in all, and
// always terminates. Returns the length it tried to make (dst's length plus
// src's). When dst has no terminator within size bytes nothing changes and the
// result is size plus src's length, so a caller can tell it overflowed.
inline uint32_t boundedStrcat(char* dst, const char* src, uint32_t size)
{
    assert(dst);
    const uint32_t srcLen = safeStrlen(src);
    const void* end = std::memchr(dst, '\0', size);
    if (!end)
        return size + srcLen;
    const uint32_t dstLen = static_cast<uint32_t>(static_cast<const char*>(end) - dst);
    const uint32_t room = size - dstLen - 1;
    const uint32_t copied = srcLen < room ? srcLen : room;
    if (copied > 0) // a null source has nothing to copy
        std::memcpy(dst + dstLen, src, copied);
    dst[dstLen + copied] = '\0';
    return dstLen + srcLen;
}

// Appends src (srcLen characters, 1 to n) to dst, a buffer of n + 1 bytes, and
// returns what boundedStrcat returns. A null, empty or over-long source leaves
// dst alone and the result is dst's length; a null dst or n of 0 gives 0.
inline uint32_t boundedAppend(const char* src, uint32_t srcLen, char* dst, uint32_t n)
{
    if (!dst || n == 0)
        return 0;
    if (src && srcLen >= 1 && srcLen <= n)
        return boundedStrcat(dst, src, n + 1);
    return safeStrlen(dst);
}

// Smallest buffer intToDecimal writes into: room for any int32 with its sign
// and terminator, and some to spare.
inline constexpr size_t kDecimalBufferSize = 17;

// Writes the decimal text of value into buf. Returns false and writes nothing
// when the buffer is smaller than kDecimalBufferSize.
inline bool intToDecimal(int32_t value, char* buf, size_t size)
{
    if (!buf || size < kDecimalBufferSize)
        return false;
    std::snprintf(buf, size, "%d", static_cast<int>(value));
    return true;
}
