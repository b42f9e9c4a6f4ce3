#include "state/BinaryStream.h"

#include <array>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "state/Random.h"
#include "sys/AtomicFile.h"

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

uint8_t keystreamByte(uint32_t& state)
{
    state = lcgStep(state);
    return static_cast<uint8_t>(((state >> 16) ^ kKeystreamMask) & 0xffu);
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
    uint8_t chunk[1024];
    for (;;)
    {
        const size_t n = std::fread(chunk, 1, sizeof chunk, f);
        // A size field of 32 bits holds at most INT32_MAX bytes: a larger
        // file ends the load there, as a read error would.
        if (n == 0 || static_cast<int64_t>(data.size) + static_cast<int64_t>(n) > INT32_MAX)
            break;
        data.append(chunk, static_cast<int32_t>(n));
    }
    std::fclose(f);
    ok = true;
    scramble = false;
}

void BinaryReader::enableScramble(uint32_t seed)
{
    scramble = true;
    keystream = seed & 0x7fffu;
}

uint8_t BinaryReader::readU8()
{
    // A position the owner moved before the start reads as past the end.
    uint8_t b = (position >= 0 && position < data.size) ? data.bytes[position] : 0;
    if (scramble)
        b ^= keystreamByte(keystream);
    ++position;
    return b;
}

uint16_t BinaryReader::readU16()
{
    const uint16_t lo = readU8();
    const uint16_t hi = readU8();
    return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t BinaryReader::readU32()
{
    uint32_t v = 0;
    for (int shift = 0; shift < 32; shift += 8)
        v |= static_cast<uint32_t>(readU8()) << shift;
    return v;
}

float BinaryReader::readFloat()
{
    const uint32_t bits = readU32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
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

uint32_t BinaryReader::crc32(uint32_t start, int32_t n) const
{
    return crcOfPrefix(data, start, n);
}

// ---- writer ----

void BinaryWriter::writeU8(uint8_t byte)
{
    if (scramble)
        byte ^= keystreamByte(keystream);
    data.append(&byte, 1);
}

void BinaryWriter::writeU16(uint16_t value)
{
    writeU8(static_cast<uint8_t>(value));
    writeU8(static_cast<uint8_t>(value >> 8));
}

void BinaryWriter::writeU32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        writeU8(static_cast<uint8_t>(value >> shift));
}

void BinaryWriter::writeFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeU32(bits);
}

void BinaryWriter::writeString(const char* text, uint32_t maxLen)
{
    for (uint32_t i = 0; text && i < maxLen && text[i] != '\0'; ++i)
        writeU8(static_cast<uint8_t>(text[i]));
    writeU8(0);
}

uint32_t BinaryWriter::crc32(uint32_t start, int32_t n) const
{
    return crcOfPrefix(data, start, n);
}

bool BinaryWriter::saveToFile(const char* path) const
{
    if (!path || !*path)
        return false;
    return sys::writeFileAtomically(path, data.bytes, static_cast<size_t>(data.size));
}
