// The bundle generator's parts: each writes one kind of asset into the bundle
// folder. They run in the order of main.cpp, so a part may read what an
// earlier one wrote (models name atlas entries, fonts are atlas pages).
#pragma once

#include <filesystem>

namespace bundle
{

struct BundlePaths
{
    std::filesystem::path data; // committed game data (effect files, level files)
    std::filesystem::path out;  // the bundle folder being written ("myResources/")
};

// Each part throws std::runtime_error with a message naming the file it failed on.
void writeEffects(const BundlePaths& paths);
void writeAtlases(const BundlePaths& paths);
void writeFonts(const BundlePaths& paths);
void writeModels(const BundlePaths& paths);
void writeSounds(const BundlePaths& paths);
void writeLevels(const BundlePaths& paths);

} // namespace bundle
