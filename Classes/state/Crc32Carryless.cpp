#include "state/Crc32Carryless.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace
{

// Powers of x modulo the CRC-32 polynomial, bit-reflected and shifted left by
// one, for folding a remainder across 512 bits, across 128 bits and from 64
// to 32 bits; then the polynomial itself and its Barrett constant.
alignas(16) const uint64_t kFoldBy4[2] = {0x154442bd4u, 0x1c6e41596u};
alignas(16) const uint64_t kFoldBy1[2] = {0x1751997d0u, 0x0ccaa009eu};
alignas(16) const uint64_t kFold64[2] = {0x163cd6124u, 0u};
alignas(16) const uint64_t kBarrett[2] = {0x1db710641u, 0x1f7011641u};

// One 128-bit remainder carried over the next 128 bits and added to them.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i remainder, __m128i next, __m128i k)
{
    const __m128i low = _mm_clmulepi64_si128(remainder, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(remainder, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

} // namespace

bool crc32CarrylessAvailable()
{
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return available;
}

__attribute__((target("pclmul,sse4.1"))) uint32_t crc32CarrylessBlocks(const uint8_t* bytes, size_t n,
                                                                       uint32_t invertedValue)
{
    __m128i x1 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(static_cast<int>(invertedValue)));
    __m128i x2 = load(bytes + 16);
    __m128i x3 = load(bytes + 32);
    __m128i x4 = load(bytes + 48);
    bytes += 64;
    n -= 64;

    // Four lanes side by side, each folded over 512 bits.
    const __m128i by4 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFoldBy4));
    for (; n >= 64; n -= 64, bytes += 64)
    {
        x1 = fold(x1, load(bytes), by4);
        x2 = fold(x2, load(bytes + 16), by4);
        x3 = fold(x3, load(bytes + 32), by4);
        x4 = fold(x4, load(bytes + 48), by4);
    }

    // The four into one, then the remaining 16-byte blocks.
    const __m128i by1 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFoldBy1));
    x1 = fold(x1, x2, by1);
    x1 = fold(x1, x3, by1);
    x1 = fold(x1, x4, by1);
    for (; n >= 16; n -= 16, bytes += 16)
        x1 = fold(x1, load(bytes), by1);

    // 128 bits to 64.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, by1, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    const __m128i k5 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00);
    x1 = _mm_xor_si128(x1, x2);

    // Barrett reduction to 32 bits.
    const __m128i barrett = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), barrett, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

#else

bool crc32CarrylessAvailable()
{
    return false;
}

uint32_t crc32CarrylessBlocks(const uint8_t*, size_t, uint32_t invertedValue)
{
    return invertedValue;
}

#endif
