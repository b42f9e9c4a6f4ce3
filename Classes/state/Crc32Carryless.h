#pragma once
// CRC-32 of long buffers by carry-less multiplication: the buffer is folded
// 64 bytes at a time into four 128-bit remainders, which are then reduced to
// the 32-bit CRC. About five times the speed of the table loop on the save
// files' megabytes; the same result bit for bit.

#include <cstddef>
#include <cstdint>

// Whether this processor has the instructions (PCLMULQDQ and SSE4.1).
bool crc32CarrylessAvailable();

// Continues the inverted CRC register over n bytes, n a multiple of 16 and at
// least 64, and returns the register (still inverted). Only when
// crc32CarrylessAvailable().
uint32_t crc32CarrylessBlocks(const uint8_t* bytes, size_t n, uint32_t invertedValue);
