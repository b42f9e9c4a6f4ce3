#include "support/TempDataRoots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(TempDataRoots, GivesEachTestFreshFoldersAndRemovesThem)
{
    std::string firstTop;
    const char* before = std::getenv("XDG_CONFIG_HOME");
    std::string configBeforeText = before ? before : "";
    const char* configBefore = before ? configBeforeText.c_str() : nullptr;
    {
        support::TempDataRoots a;
        support::TempDataRoots b;
        EXPECT_NE(a.documents(), b.documents());
        EXPECT_TRUE(fs::is_directory(a.documents()));
        EXPECT_TRUE(fs::is_empty(a.resources()));
        EXPECT_EQ(a.documents().back(), '/');
        // The newest roots are the ones the game sees.
        EXPECT_EQ(std::getenv("ZANDREL_DOCUMENTS"), b.documents());
        EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), b.config());
        EXPECT_TRUE(fs::is_directory(b.config()));

        std::string path = support::TempDataRoots::writeFile(a.documents(), "downloaded/7/7.dat", "abc");
        EXPECT_EQ(support::TempDataRoots::readFile(path), "abc");
        firstTop = fs::path(a.documents()).parent_path().parent_path().string();
    }
    EXPECT_FALSE(fs::exists(firstTop));
    EXPECT_EQ(std::getenv("ZANDREL_DOCUMENTS"), nullptr);
    EXPECT_STREQ(std::getenv("XDG_CONFIG_HOME"), configBefore);
}
