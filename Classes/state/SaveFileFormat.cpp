#include "state/SaveFileFormat.h"

#include "state/BinaryStream.h"
#include "state/Random.h"

const uint32_t prefsCheckValues[4] = {0x5A4F5253u, 0x1D2C3B4Au, 0x9E8D7C6Bu, 0x37F0A1C9u};

namespace
{

// Product of two polynomials modulo the CRC-32 polynomial, in the reflected
// bit order of the CRC (bit 31 is x^0).
uint32_t multiplyModCrc(uint32_t a, uint32_t b)
{
    uint32_t product = 0;
    for (uint32_t bit = 1u << 31; bit != 0; bit >>= 1)
    {
        if (a & bit)
            product ^= b;
        b = (b & 1u) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

// x^(8 n) modulo the CRC-32 polynomial: what n zero bytes do to a CRC.
uint32_t zeroBytesOperator(uint32_t n)
{
    uint32_t result = 1u << 31; // x^0
    uint32_t square = 1u << 23; // x^8
    for (; n != 0; n >>= 1)
    {
        if (n & 1u)
            result = multiplyModCrc(square, result);
        square = multiplyModCrc(square, square);
    }
    return result;
}

// The four check values of the first n bytes. The CRC is linear in its start
// value, so the other three follow from the first without going over the
// bytes again: crc(s, D) = crc(s0, D) ^ (s ^ s0) carried through n zero bytes.
template <typename Stream> void checkValues(const Stream& s, int32_t n, uint32_t (&checks)[4])
{
    checks[0] = s.crc32(prefsCheckValues[0], n);
    const uint32_t shift = zeroBytesOperator(static_cast<uint32_t>(n));
    for (int i = 1; i < 4; ++i)
        checks[i] = checks[0] ^ multiplyModCrc(shift, prefsCheckValues[i] ^ prefsCheckValues[0]);
}

} // namespace

void beginSaveFile(BinaryWriter& w)
{
    beginSaveFile(w, kSaveFileVersion, static_cast<uint32_t>(randomIntInRange(0, 0x7fffffff)));
}

void beginSaveFile(BinaryWriter& w, uint32_t version, uint32_t seed)
{
    for (char c : kSaveFileMagic)
        w.writeU8(static_cast<uint8_t>(c));
    w.writeU32(version);
    w.writeU32(seed);
    w.setSeed(seed);
    w.beginScrambledRun();
}

void endSaveFile(BinaryWriter& w)
{
    w.endScrambledRun();
    uint32_t checks[4];
    checkValues(w, w.data.size, checks);
    for (uint32_t check : checks)
        w.writeU32(check);
}

int32_t openSaveFile(BinaryReader& r, uint32_t& version)
{
    version = 0;
    if (!r.ok)
        return kSaveFileCannotOpen;
    r.setScramble(false);
    r.position = 0;
    for (char c : kSaveFileMagic)
        if (r.readU8() != static_cast<uint8_t>(c))
            return kSaveFileBadMagic;
    version = r.readU32();
    if (version > kSaveFileVersion)
        return kSaveFileBadCheck;
    const int32_t size = r.data.size;
    if (size < kSaveFileMinimumSize)
        return kSaveFileBadCheck;
    const int32_t covered = size - kSaveFileTrailerSize;
    uint32_t checks[4];
    checkValues(r, covered, checks);
    r.position = covered;
    for (uint32_t check : checks)
        if (check != r.readU32())
            return kSaveFileBadCheck;
    r.position = 8;
    r.descrambleRest(r.readU32());
    return kSaveFileOk;
}
