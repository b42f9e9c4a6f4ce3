#pragma once
// Level packages: ZIP archives holding one level file, deflated and encrypted
// with the traditional ZIP cipher under the shared package password, as the
// online level service stores and serves them.
//
// minizip only lays out the archive: entries are written and read raw, and
// the deflating, the cipher and the CRC check are ours (Debian's minizip can
// neither encrypt nor decrypt correctly). Archives made by standard zip tools
// with the password read too.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The largest level file a package may hold, and the largest one read from disk.
inline constexpr size_t kMaxLevelFileBytes = size_t(16) << 20;
// The largest archive read.
inline constexpr size_t kMaxLevelPackageBytes = size_t(32) << 20;

enum class PackageResult
{
    Ok,
    Unreadable,    // the archive file cannot be read, or is too large
    NotAnArchive,  // no ZIP central directory
    NoLevelEntry,  // no regular file among the entries
    WrongPassword, // the check byte or the CRC after decrypting fails
    Unsupported,   // a compression method or cipher other than ours
    TooLarge,      // the entry inflates beyond kMaxLevelFileBytes
    Corrupt,       // the data does not inflate, or its CRC or size is wrong
    WriteFailed,   // building the archive or writing a file failed
};

// A short English reason for logs.
const char* describePackageResult(PackageResult r);

// The archive bytes: one entry named entryName holding fileBytes, stamped
// with modified in local time. Nothing (nullopt) when a step fails.
std::optional<std::string> makeLevelPackage(std::string_view entryName, std::string_view fileBytes,
                                            time_t modified, std::string_view password);

// Packs the level file at levelPath as the only entry entryName of a new
// archive written atomically to packagePath (an old one is replaced), with
// the file's modification time.
PackageResult writeLevelPackage(const std::string& levelPath, const std::string& packagePath,
                                std::string_view entryName, std::string_view password);

// The level file of an archive: the bytes of its first regular-file entry
// (directories, links and nameless entries are skipped; the entry's name is
// never used for anything). out is set only on Ok.
PackageResult readLevelPackage(std::string_view archive, std::string_view password, std::string& out);

// Reads the archive at packagePath and writes its level file atomically to
// levelPath, whatever the entry is called inside.
PackageResult extractLevelPackage(const std::string& packagePath, std::string_view password,
                                  const std::string& levelPath);
