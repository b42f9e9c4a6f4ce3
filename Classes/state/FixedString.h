#pragma once
// A character buffer of fixed capacity that never allocates: at most N
// characters, always terminated. The game builds paths, UI texts and the
// strings of its stored files with it.

#include <cstdint>

#include "state/CStrings.h"

template <uint32_t N> struct FixedString
{
    static_assert(N > 0, "a FixedString holds at least one character");

    char text[N + 1] = {};
    // What the last assign or append reported: the length of the text, except
    // after an append that had to be cut, when it is the uncut length.
    uint32_t length = 0;

    FixedString() = default;
    FixedString(const char* s) { assign(s); }

    static constexpr uint32_t capacity() { return N; }

    // A null, empty or over-long source gives the empty string with length 0;
    // any other source is copied whole.
    void assign(const char* s)
    {
        length = boundedCopy(s, safeStrlen(s), text, N);
        if (length == 0)
            text[0] = '\0';
    }

    FixedString& operator=(const char* s)
    {
        assign(s);
        return *this;
    }

    // A null or empty source, or one longer than N by itself, leaves the text
    // as it is. Otherwise the source is appended and the text cut at N
    // characters; length then keeps the uncut sum.
    void append(const char* s)
    {
        length = boundedAppend(s, safeStrlen(s), text, N);
        if (length == 0)
            text[0] = '\0';
    }

    // Appends the decimal text of value.
    void appendInt(int32_t value)
    {
        char digits[kDecimalBufferSize];
        if (intToDecimal(value, digits, sizeof digits))
            append(digits);
    }

    const char* c_str() const { return text; }
};
