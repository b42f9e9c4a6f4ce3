#pragma once
// The download cache of user levels: one folder per level id below the
// documents folder, "downloaded/<id>/", holding the package "<id>.zip" while
// it waits to be unpacked and the level file "<id>.dat" once it is.

#include <cstdint>
#include <string>
#include <string_view>

struct LevelCachePaths
{
    std::string dir; // ends in "/"
    std::string zip;
    std::string dat;
};
LevelCachePaths levelCachePaths(std::string_view documents, int32_t id);

// The file can be read, holds at least 3 bytes and begins with "PK".
bool isZipValid(const std::string& path);

// Unpacks the cached package into the level file, whatever its entry is
// called, and removes the package. A package that does not read is removed
// together with any level file, so the level can be downloaded again.
bool unpackCachedPackage(const LevelCachePaths& paths, std::string_view password);

// Removes the package, the level file and the folder, as far as they exist.
void removeCachedLevel(const LevelCachePaths& paths);

// Copies a whole file (at most the largest level file), replacing the target
// atomically. False, and the target untouched, on any failure.
bool copyLevelFile(const std::string& from, const std::string& to);

// Creates the folder and its parents; true when it exists afterwards.
bool makeFolders(const std::string& dir);

bool fileExists(const std::string& path);
