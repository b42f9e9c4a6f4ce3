/*
 * Hashes level files and finds stored checksums by name; comparing the two is left to the caller.
 */
#include "world/LevelChecksums.h"

#include "state/BinaryStream.h"

#include <algorithm>
#include <cstring>

uint32_t getLevelFileHash(const std::string& path)
{
    const BinaryReader reader(path.c_str());
    return reader.crc32(kLevelHashStart, reader.ok ? reader.data.size : 0);
}

bool builtinLevelChecksum(const std::string& fileName, uint32_t& crc)
{
    const LevelChecksum* end = kLevelChecksums + kLevelChecksumCount;
    const LevelChecksum* it = std::lower_bound(kLevelChecksums, end, fileName,
                                               [](const LevelChecksum& e, const std::string& name)
                                               { return std::strcmp(e.fileName, name.c_str()) < 0; });
    // lower_bound only finds the first name not before the one asked for, so equality is still to
    // be tested. On false, crc keeps its value.
    if (it == end || fileName != it->fileName)
        return false;
    crc = it->crc;
    return true;
}
