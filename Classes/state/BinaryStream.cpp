#include "state/BinaryStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "state/Crc32Carryless.h"
#include "state/Random.h"
#include "sys/AtomicFile.h"

#include <sys/stat.h>

namespace
{

// Slicing by 8: table[0] is the ordinary byte table of the reflected
// polynomial, and table[k][i] carries byte i on through k more zero bytes, so
// eight bytes are folded in with eight independent lookups instead of eight
// dependent steps. The result is bit for bit that of the byte-wise loop.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables makeCrcTables()
{
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (size_t k = 1; k < t.size(); ++k)
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xffu];
    return t;
}

constexpr CrcTables kCrcTables = makeCrcTables();

uint32_t loadLittleEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The first n bytes of a buffer, n kept within what it holds.
uint32_t crcOfPrefix(const ByteArray& data, uint32_t start, int32_t n)
{
    if (n < 0)
        n = 0;
    if (n > data.size)
        n = data.size;
    return crc32Update(data.bytes, static_cast<size_t>(n), start);
}

} // namespace

uint32_t crc32Update(const uint8_t* bytes, size_t n, uint32_t value)
{
    const CrcTables& t = kCrcTables;
    value = ~value;
    if (n >= 64 && crc32CarrylessAvailable())
    {
        const size_t blocks = n & ~size_t(15);
        value = crc32CarrylessBlocks(bytes, blocks, value);
        bytes += blocks;
        n -= blocks;
    }
    for (; n >= 8; n -= 8, bytes += 8)
    {
        const uint32_t lo = value ^ loadLittleEndian32(bytes);
        const uint32_t hi = loadLittleEndian32(bytes + 4);
        value = t[7][lo & 0xffu] ^ t[6][(lo >> 8) & 0xffu] ^ t[5][(lo >> 16) & 0xffu] ^ t[4][lo >> 24] ^
                t[3][hi & 0xffu] ^ t[2][(hi >> 8) & 0xffu] ^ t[1][(hi >> 16) & 0xffu] ^ t[0][hi >> 24];
    }
    for (; n > 0; --n, ++bytes)
        value = t[0][(value ^ *bytes) & 0xffu] ^ (value >> 8);
    return ~value;
}

namespace
{

uint8_t keyOf(uint32_t state)
{
    return static_cast<uint8_t>(((state >> 16) ^ kKeystreamMask) & 0xffu);
}

// A generator step as the map s -> a s + c, so that steps compose and n steps
// take log n work.
struct LcgMap
{
    uint32_t a;
    uint32_t c;
};

constexpr LcgMap thenApply(LcgMap first, LcgMap second)
{
    return {second.a * first.a, second.a * first.c + second.c};
}

constexpr LcgMap lcgSteps(uint64_t n)
{
    LcgMap result{1u, 0u};
    LcgMap step{kLcgMultiplier, 1u};
    for (; n != 0; n >>= 1)
    {
        if (n & 1u)
            result = thenApply(result, step);
        step = thenApply(step, step);
    }
    return result;
}

} // namespace

uint8_t keystreamByte(uint32_t& state)
{
    state = lcgStep(state);
    return keyOf(state);
}

// Narrowing sixteen lanes to sixteen key bytes is one instruction with
// AVX-512 and a few with AVX2, against a dozen scalar steps without.
__attribute__((target_clones("avx512f", "avx2", "default"))) void scrambleBytes(uint8_t* bytes, size_t n,
                                                                                uint32_t& state)
{
    // One step after another is a chain of multiplications, each waiting for
    // the last. Sixty-four lanes, each jumping sixty-four steps, run side by
    // side in four vectors of sixteen.
    using Lanes = uint32_t __attribute__((vector_size(64)));
    using Keys = uint8_t __attribute__((vector_size(16)));
    constexpr size_t kVectors = 4;
    constexpr size_t kWidth = sizeof(Lanes) / sizeof(uint32_t);
    constexpr size_t kLanes = kVectors * kWidth;
    constexpr LcgMap kJump = lcgSteps(kLanes);
    Lanes lanes[kVectors];
    uint32_t s = state;
    for (Lanes& v : lanes)
        for (size_t j = 0; j < kWidth; ++j)
            v[j] = s = lcgStep(s);
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
    {
        for (size_t k = 0; k < kVectors; ++k)
        {
            const Keys keys = __builtin_convertvector((lanes[k] >> 16) ^ kKeystreamMask, Keys);
            Keys block;
            std::memcpy(&block, bytes + i + k * kWidth, sizeof block);
            block ^= keys;
            std::memcpy(bytes + i + k * kWidth, &block, sizeof block);
            lanes[k] = lanes[k] * kJump.a + kJump.c;
        }
    }
    for (size_t j = 0; i + j < n; ++j)
        bytes[i + j] ^= keyOf(lanes[j / kWidth][j % kWidth]);
    const LcgMap all = lcgSteps(n);
    state = all.a * state + all.c;
}

ByteArray::~ByteArray()
{
    delete[] bytes;
}

void ByteArray::reserve(int32_t n)
{
    if (n <= capacity)
        return;
    int64_t grown = 2 * static_cast<int64_t>(capacity);
    if (grown < n)
        grown = n;
    if (grown > INT32_MAX)
        grown = INT32_MAX;
    uint8_t* fresh = new uint8_t[static_cast<size_t>(grown)];
    if (size > 0)
        std::memcpy(fresh, bytes, static_cast<size_t>(size));
    delete[] bytes;
    bytes = fresh;
    capacity = static_cast<int32_t>(grown);
}

void ByteArray::append(const uint8_t* src, int32_t n)
{
    assert(n >= 0 && n <= INT32_MAX - size);
    if (n == 0)
        return;
    reserve(size + n);
    std::memcpy(bytes + size, src, static_cast<size_t>(n));
    size += n;
}

// ---- reader ----

BinaryReader::BinaryReader(const char* path)
{
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return;
    // The whole file in one read into a buffer of its size; a file that grows
    // meanwhile is read on into a larger one.
    struct stat st;
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0)
        data.reserve(static_cast<int32_t>(std::min<int64_t>(int64_t(st.st_size) + 1, INT32_MAX)));
    for (;;)
    {
        // A size field of 32 bits holds at most INT32_MAX bytes: a larger
        // file ends the load there, as a read error would.
        if (data.size == INT32_MAX)
            break;
        if (data.size == data.capacity)
            data.reserve(data.size < 4096 ? 4096 : data.size + 1);
        const size_t n =
            std::fread(data.bytes + data.size, 1, static_cast<size_t>(data.capacity - data.size), f);
        if (n == 0)
            break;
        data.size += static_cast<int32_t>(n);
    }
    std::fclose(f);
    ok = true;
    setScramble(false);
}

void BinaryReader::setScramble(bool on)
{
    scramble = on;
    m_readyFrom = 0;
    m_readyEnd = on ? 0 : data.size;
}

void BinaryReader::enableScramble(uint32_t seed)
{
    setScramble(true);
    keystream = seed & 0x7fffu;
}

void BinaryReader::descrambleRest(uint32_t seed)
{
    enableScramble(seed);
    const int32_t from = position < 0 ? 0 : position;
    if (from >= data.size)
        return;
    scrambleBytes(data.bytes + from, static_cast<size_t>(data.size - from), keystream);
    m_readyFrom = from;
    m_readyEnd = data.size;
}

uint8_t BinaryReader::readU8Slowly()
{
    // A position the owner moved before the start reads as past the end.
    if (position >= m_readyFrom && position < m_readyEnd)
        return data.bytes[position++];
    uint8_t b = (position >= 0 && position < data.size) ? data.bytes[position] : 0;
    if (scramble)
        b ^= keystreamByte(keystream);
    ++position;
    return b;
}

uint32_t BinaryReader::readString(char* buffer, uint32_t maxLen)
{
    if (maxLen == 0)
        return 0;
    if (position == data.size)
    {
        buffer[0] = '\0';
        return 0;
    }
    uint32_t stored = 0;
    for (;;)
    {
        const uint8_t b = readU8();
        if (b == 0)
            break;
        buffer[stored++] = static_cast<char>(b);
        if (stored == maxLen)
        {
            readU8(); // the terminator the writer puts after maxLen characters
            break;
        }
        if (position == data.size)
            break;
    }
    buffer[stored] = '\0';
    return stored;
}

void BinaryReader::readI32s(int32_t* out, uint32_t n)
{
    const int64_t bytes = 4 * int64_t(n);
    if (std::endian::native == std::endian::little && position >= m_readyFrom &&
        m_readyEnd - position >= bytes)
    {
        if (n > 0)
            std::memcpy(out, data.bytes + position, static_cast<size_t>(bytes));
        position += static_cast<int32_t>(bytes);
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        out[i] = static_cast<int32_t>(readU32());
}

uint32_t BinaryReader::crc32(uint32_t start, int32_t n) const
{
    return crcOfPrefix(data, start, n);
}

// ---- writer ----

void BinaryWriter::beginScrambledRun()
{
    assert(m_runStart < 0 && !scramble);
    m_runStart = data.size;
}

void BinaryWriter::endScrambledRun()
{
    assert(m_runStart >= 0);
    scrambleBytes(data.bytes + m_runStart, static_cast<size_t>(data.size - m_runStart), keystream);
    m_runStart = -1;
}

void BinaryWriter::writeString(const char* text, uint32_t maxLen)
{
    for (uint32_t i = 0; text && i < maxLen && text[i] != '\0'; ++i)
        writeU8(static_cast<uint8_t>(text[i]));
    writeU8(0);
}

void BinaryWriter::writeI32s(const int32_t* values, uint32_t n)
{
    if (std::endian::native != std::endian::little || scramble)
    {
        for (uint32_t i = 0; i < n; ++i)
            writeU32(static_cast<uint32_t>(values[i]));
        return;
    }
    assert(n <= uint32_t(INT32_MAX) / 4);
    if (n > 0)
        std::memcpy(data.extend(static_cast<int32_t>(4 * n)), values, 4 * size_t(n));
}

uint32_t BinaryWriter::crc32(uint32_t start, int32_t n) const
{
    assert(m_runStart < 0 && "the bytes of a scrambled run are not stored yet");
    return crcOfPrefix(data, start, n);
}

bool BinaryWriter::saveToFile(const char* path) const
{
    assert(m_runStart < 0 && "the bytes of a scrambled run are not stored yet");
    if (!path || !*path)
        return false;
    return sys::writeFileAtomically(path, data.bytes, static_cast<size_t>(data.size));
}
