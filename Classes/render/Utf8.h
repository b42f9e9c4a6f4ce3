#pragma once
// UTF-8 as the text drawing reads it: no validation beyond the lead byte, so
// any byte string decodes to something and never reads past its end.

#include <cstdint>

// What a sequence that would run past the end of the text decodes to.
inline constexpr uint32_t kTruncatedCodePoint = 0xFFFFFFFFu;

// Decodes the sequence at pos and advances pos by the length its lead byte
// gives (1 to 4), also when the sequence is cut off by the end.
uint32_t nextCodePoint(const char* text, int32_t length, int32_t& pos);
