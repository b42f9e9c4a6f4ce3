#pragma once
// The frame shared by the game's own binary files (preferences and replays):
//
//   magic "ZORS" | version u32 | seed u32      plain header, 12 bytes
//   payload                                    scrambled from the seed
//   four check values u32                      plain trailer, 16 bytes
//
// Check i is the CRC-32 of every byte before the trailer, started from
// prefsCheckValues[i].
//
// Writing:  beginSaveFile(w); ...payload...; endSaveFile(w); w.saveToFile(path);
// Reading:  BinaryReader r(path); uint32_t version;
//           if (openSaveFile(r, version) == kSaveFileOk) ...payload of that version...

#include <cstdint>

struct BinaryReader;
struct BinaryWriter;

inline constexpr char kSaveFileMagic[4] = {'Z', 'O', 'R', 'S'};
// The version every writer writes; readers take every version up to it.
inline constexpr uint32_t kSaveFileVersion = 37;
inline constexpr int32_t kSaveFileHeaderSize = 12;
inline constexpr int32_t kSaveFileTrailerSize = 16;
// The smallest file that holds magic, version and trailer.
inline constexpr int32_t kSaveFileMinimumSize = 24;

extern const uint32_t prefsCheckValues[4];

// Results of openSaveFile; both file formats report them as they are.
enum SaveFileResult : int32_t
{
    kSaveFileOk = 0,
    kSaveFileCannotOpen = -1, // the reader's ok is false
    kSaveFileBadMagic = -2,
    kSaveFileBadCheck = -3, // version above kSaveFileVersion, too short, or a check value differs
};

// Writes the plain header and switches scrambling on from the seed. The seed
// is drawn with randomIntInRange(0, 0x7fffffff) and the version is 37.
void beginSaveFile(BinaryWriter& w);
// The same with a given version and seed (old-version files in tests).
void beginSaveFile(BinaryWriter& w, uint32_t version, uint32_t seed);
// Switches scrambling off and appends the four check values.
void endSaveFile(BinaryWriter& w);

// Checks the header and trailer of a loaded file, reads the seed and switches
// descrambling on, leaving the reader at the first payload byte. version is
// the file's version once the magic matched.
int32_t openSaveFile(BinaryReader& r, uint32_t& version);
