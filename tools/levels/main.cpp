// zandrel_levels <folder>
// Writes the 158 built-in level files into <folder>. The committed files in
// data/Levels/ come from it, and the level checksums from them: after
// changing a level's row in LevelParameters.cpp or the track builder,
// re-run it from the source root and commit the files it rewrites:
//
//     cmake --build build --target zandrel_levels
//     build/tools/levels/zandrel_levels data/Levels
//
// (or `cmake --build build --target regenerate_levels`). The output depends
// only on the tables and the code, never on the time or the machine.
#include "tools/levels/LevelGenerator.h"

#include <chrono>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try
    {
        const auto start = std::chrono::steady_clock::now();
        const int32_t n = levelgen::writeBuiltinLevels(argv[1]);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%d level files written into %s in %.3f s\n", n, argv[1], took.count());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "zandrel_levels: %s\n", e.what());
        return 1;
    }
    return 0;
}
