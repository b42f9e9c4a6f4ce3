// The integrity check of the built-in levels: every level file the bundle
// ships has its CRC-32 stored in the program, computed at build time from
// data/Levels/ with the start value below, so a damaged or replaced file in
// the bundle is noticed before it is raced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The CRC start value of level file hashes (a build constant).
inline constexpr uint32_t kLevelHashStart = 0x2A5D9E17u;

// One built-in level file and the CRC-32 of all its bytes.
struct LevelChecksum
{
    const char* fileName; // "easy_01.dat"
    uint32_t crc;
};

// The files data/Levels/ held at build time, sorted by name (generated).
extern const LevelChecksum kLevelChecksums[];
extern const size_t kLevelChecksumCount;

// The CRC-32 of every byte of the file, from kLevelHashStart. A file that
// cannot be read hashes as no bytes at all.
uint32_t getLevelFileHash(const std::string& path);

// The stored checksum of a built-in level file by its name; false when the
// build had no such file.
bool builtinLevelChecksum(const std::string& fileName, uint32_t& crc);
