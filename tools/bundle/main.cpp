// zandrel_bundle <data folder> <bundle folder>
// Writes the game's asset bundle: generated art, models, fonts and sounds, and
// the committed effect and level files.
#include "tools/bundle/Bundle.h"

#include <cstdio>
#include <exception>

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
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "zandrel_bundle: %s\n", e.what());
        return 1;
    }
    return 0;
}
