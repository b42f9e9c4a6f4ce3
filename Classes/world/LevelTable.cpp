/*
 * Converts between the built-in level table and paths in the bundle's level folder. Both
 * directions build the folder with levelsFolder, so a path made by getFullLevelPath is recognised
 * again by builtinLevelIndexOfPath as long as the resource path is set.
 */
#include "world/LevelTable.h"

#include "state/EngineContext.h"
#include "state/LevelProgress.h"
#include "world/BuiltinLevels.h"

#include <string_view>

namespace
{

constexpr const char* kLevelsFolder = "Levels/";

std::string levelsFolder(const EngineContext& engine)
{
    return std::string(engine.resourcePath.c_str()) + kLevelsFolder;
}

} // namespace

std::string getFullLevelPath(const EngineContext& engine, int32_t difficulty, int32_t number)
{
    int32_t index = 0;
    // Difficulty 2, number 7 looks up id 207. Out of range values keep index 0.
    if (difficulty >= 0 && difficulty < kDifficultyCount && number >= 1 &&
        number <= builtinLevelCounts[difficulty])
        index = builtinLevelIndex(difficulty * 100 + number);
    return levelsFolder(engine) + builtinLevels()[size_t(index)].fileName;
}

std::string getLocalLevelName(int32_t difficulty, int32_t slot)
{
    return builtinLevelTitle(difficulty, slot);
}

int32_t builtinLevelIndexOfPath(const EngineContext& engine, const std::string& path)
{
    const std::string folder = levelsFolder(engine);
    // With an empty resource path, a relative "Levels/" path would pass for a bundle file, so
    // nothing matches then.
    if (engine.resourcePath.c_str()[0] == '\0' || path.size() <= folder.size() ||
        path.compare(0, folder.size(), folder) != 0)
        return -1;
    const std::string_view name = std::string_view(path).substr(folder.size());
    const auto levels = builtinLevels();
    for (size_t k = 0; k < levels.size(); ++k)
        if (levels[k].fileName == name)
            return int32_t(k);
    return -1;
}
