// The committed level files against the bundle and the generator: the bundle
// carries them byte for byte (so the checksums made from data/Levels/ hold
// for the files the game reads), and the generator writes exactly them, run
// after run.
#include "state/BinaryStream.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/TempDataRoots.h"
#include "tools/levels/LevelGenerator.h"
#include "world/BuiltinLevels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace
{

namespace fs = std::filesystem;

uint32_t fileCrc(const std::string& path)
{
    const std::string bytes = support::TempDataRoots::readFile(path);
    return crc32Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
}

// Takes bare names from the folder itself, not its subfolders, and matches the extension exactly,
// case included. The set sorts them, so the order in which the directory lists its files cannot
// affect a comparison. A folder that does not exist makes the iterator throw, which fails the
// test.
std::set<std::string> datFiles(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".dat")
            names.insert(e.path().filename().string());
    return names;
}

TEST(BuiltinLevelData, TheCommittedFilesAreExactlyTheTableAndTheBundleCarriesThemUnchanged)
{
    const fs::path committed = ZANDREL_COMMITTED_LEVELS;
    std::set<std::string> expected;
    for (const BuiltinLevel& level : builtinLevels())
        expected.insert(level.fileName);
    // A set drops duplicates, so 158 here also shows that no two table entries share a file name.
    ASSERT_EQ(expected.size(), 158u);
    // Equality works both ways: a missing level fails, and so does a stray .dat file that no table
    // entry names.
    EXPECT_EQ(datFiles(committed), expected);
    EXPECT_EQ(datFiles(support::builtBundle() + "Levels"), expected);

    std::set<uint32_t> checksums;
    for (const BuiltinLevel& level : builtinLevels())
    {
        const uint32_t crc = fileCrc((committed / level.fileName).string());
        EXPECT_EQ(crc, fileCrc(support::builtBundle() + "Levels/" + level.fileName)) << level.fileName;
        // Two levels with the same bytes would collapse into one entry and bring the count below
        // 158.
        checksums.insert(crc);
    }
    EXPECT_EQ(checksums.size(), 158u) << "every level is a file of its own";
}

TEST(BuiltinLevelData, TheGeneratorWritesTheCommittedBytesEveryRun)
{
    support::TempDataRoots roots;
    GameData::resetForTests();
    // Separate folders, so the second run cannot pass on files the first one left.
    const fs::path first = fs::path(roots.documents()) / "first";
    const fs::path second = fs::path(roots.documents()) / "second";
    ASSERT_EQ(levelgen::writeBuiltinLevels(first), 158);
    ASSERT_EQ(levelgen::writeBuiltinLevels(second), 158);
    EXPECT_EQ(GameData::instance().propCount, 0);
    GameData::resetForTests();
    for (const BuiltinLevel& level : builtinLevels())
    {
        const std::string bytes = support::TempDataRoots::readFile((first / level.fileName).string());
        // Empty files would compare equal, so emptiness is ruled out on its own.
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, support::TempDataRoots::readFile((second / level.fileName).string()))
            << level.fileName;
        // The slash is joined at compile time, which needs the macro to be a string literal.
        EXPECT_EQ(bytes, support::TempDataRoots::readFile(std::string(ZANDREL_COMMITTED_LEVELS "/") +
                                                          level.fileName))
            << level.fileName << " is out of date: re-run zandrel_levels";
    }
}

} // namespace
