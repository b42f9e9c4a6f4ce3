#include "state/SaveFileFormat.h"

#include "state/BinaryStream.h"
#include "state/Random.h"

const uint32_t prefsCheckValues[4] = {0x5A4F5253u, 0x1D2C3B4Au, 0x9E8D7C6Bu, 0x37F0A1C9u};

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
    w.setScramble(true);
}

void endSaveFile(BinaryWriter& w)
{
    w.setScramble(false);
    const int32_t n = w.data.size;
    for (uint32_t start : prefsCheckValues)
        w.writeU32(w.crc32(start, n));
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
    r.position = covered;
    for (uint32_t start : prefsCheckValues)
        if (r.crc32(start, covered) != r.readU32())
            return kSaveFileBadCheck;
    r.position = 8;
    r.enableScramble(r.readU32());
    return kSaveFileOk;
}
