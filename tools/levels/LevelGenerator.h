// Writes the built-in level files through the game's own prop catalogue and
// level-file writer, so every file is one the game reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct BuiltinLevel;

namespace levelgen
{

struct LevelParameters;

// The level file of one built-in level as the writer lays it out. Uses (and
// leaves empty) the element table of GameData::instance(), registering the
// prop catalogue there first when it has none.
std::string builtinLevelText(const LevelParameters& level, const BuiltinLevel& entry);

// Writes all 158 files into folder (created when missing); returns the number written. Throws
// std::runtime_error naming the level or file on failure.
int32_t writeBuiltinLevels(const std::filesystem::path& folder);

} // namespace levelgen
