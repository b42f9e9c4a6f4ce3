// Where the built-in levels lie and what they are called: the path of a
// level's file in the bundle's "Levels/" folder, its title, and which table
// entry a path names, which is what the integrity check goes by.
#pragma once

#include <cstdint>
#include <string>

struct EngineContext;

// resourcePath + "Levels/" + the file name of (difficulty, 1-based number);
// a difficulty outside 0 to 3, or a number beyond it, names entry 0.
std::string getFullLevelPath(const EngineContext& engine, int32_t difficulty, int32_t number);

// The title at a difficulty's 0-based menu slot; empty outside the tables.
std::string getLocalLevelName(int32_t difficulty, int32_t slot);

// The table index of a built-in level file opened from the bundle: path must
// be resourcePath + "Levels/" + one of the table's file names. -1 for every
// other path (editor, downloaded and fixture levels).
int32_t builtinLevelIndexOfPath(const EngineContext& engine, const std::string& path);
