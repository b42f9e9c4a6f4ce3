// zandrel_bundle <data folder> <bundle folder>
// Writes the game's asset bundle: generated art, models, fonts and sounds, and
// the committed effect and level files.
#include "tools/bundle/Bundle.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The bundle's own list of its files, one relative path a line, so that the
// game can tell at start-up whether its bundle is whole.
void writeIndex(const std::filesystem::path& out)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(out))
        if (e.is_regular_file())
        {
            std::string name = fs::relative(e.path(), out).generic_string();
            if (name != "bundle.index")
                files.push_back(std::move(name));
        }
    std::sort(files.begin(), files.end());
    std::ofstream index(fs::path(out) / "bundle.index", std::ios::trunc);
    for (const std::string& f : files)
        index << f << '\n';
    if (!index.flush())
        throw std::runtime_error("cannot write " + (out / "bundle.index").string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <data folder> <bundle folder>\n", argv[0]);
        return 2;
    }
    bundle::BundlePaths paths{argv[1], argv[2]};
    try
    {
        std::filesystem::create_directories(paths.out);
        bundle::writeEffects(paths);
        bundle::writeAtlases(paths);
        bundle::writeFonts(paths);
        bundle::writeModels(paths);
        bundle::writeSounds(paths);
        bundle::writeLevels(paths);
        writeIndex(paths.out);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "zandrel_bundle: %s\n", e.what());
        return 1;
    }
    return 0;
}
