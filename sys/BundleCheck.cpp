/*
 * Checks the folder, then its index, then each file the index names, stopping at the first
 * problem.
 */
#include "sys/BundleCheck.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace sys
{

std::string bundleProblem(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (folder.empty())
        return "no bundle folder: set ZANDREL_RESOURCES to the game's myResources/ folder";
    if (!fs::is_directory(folder, ec))
        return "the bundle folder " + folder +
               " is missing (set ZANDREL_RESOURCES, or build the bundle target)";
    // Paths are joined without a separator: a folder given as "res" would look for
    // "resbundle.index".
    std::ifstream index(folder + kBundleIndex);
    if (!index)
        return "the bundle folder " + folder + " has no " + kBundleIndex + ": it is not a whole bundle";
    std::string name;
    while (std::getline(index, name))
    {
        if (name.empty())
            continue;
        // With an error code passed, a failed lookup returns false instead of throwing, and counts
        // as a missing file.
        if (!fs::is_regular_file(folder + name, ec))
            return "the bundle lacks " + folder + name;
    }
    return {};
}

} // namespace sys
