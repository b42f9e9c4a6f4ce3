#pragma once
// The payload of the preferences file, field by field (Preferences.cpp frames
// it and decides what to do with the result).

#include <cstdint>

class GameData;
struct BinaryReader;
struct BinaryWriter;

// Appends every field in file order, as version 37 holds them.
void writeUserPrefsPayload(const GameData& g, BinaryWriter& w);
// Reads the fields of a file of `version` into g, from a reader standing at
// the first payload byte; fields the version lacks take their defaults.
// Returns kUserPrefsRead or kUserPrefsBadText.
int32_t readUserPrefsPayload(GameData& g, BinaryReader& r, uint32_t version, bool recovery);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(const char* text, uint32_t length);
