/*
 * Builds two overlapping sets of temporary roots, once with the documents variable unset and once
 * with it set. It checks that the folders are distinct, that the later set is the visible one, and
 * that folders and variables are back to their former state afterwards.
 */
#include "support/TempDataRoots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/EnvVar.h"

namespace fs = std::filesystem;

namespace
{

// Keeps unset (nullopt) apart from set but empty, which a plain string could not.
std::optional<std::string> variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

// The variables go back as they were: a ZANDREL_DOCUMENTS of the shell to its
// value, an unset one to unset.
TEST(TempDataRoots, GivesEachTestFreshFoldersAndRemovesThem)
{
    // The cast gives both list elements the type const char*, without which the list's type could
    // not be deduced.
    for (const char* shellDocuments : {static_cast<const char*>(nullptr), "/home/player/Zandrel/"})
    {
        SCOPED_TRACE(shellDocuments ? shellDocuments : "ZANDREL_DOCUMENTS unset");
        const support::EnvVar shell("ZANDREL_DOCUMENTS", shellDocuments);
        const std::optional<std::string> documentsBefore = variable("ZANDREL_DOCUMENTS");
        const std::optional<std::string> configBefore = variable("XDG_CONFIG_HOME");
        std::string firstTop;
        {
            support::TempDataRoots a;
            // Saves the values a has just set, so on leaving the block b puts back a's and then a
            // puts back the earlier ones.
            support::TempDataRoots b;
            EXPECT_NE(a.documents(), b.documents());
            EXPECT_TRUE(fs::is_directory(a.documents()));
            EXPECT_TRUE(fs::is_empty(a.resources()));
            EXPECT_EQ(a.documents().back(), '/');
            // The newest roots are the ones the game sees.
            EXPECT_EQ(variable("ZANDREL_DOCUMENTS"), b.documents());
            EXPECT_EQ(variable("XDG_CONFIG_HOME"), b.config());
            EXPECT_TRUE(fs::is_directory(b.config()));

            std::string path = support::TempDataRoots::writeFile(a.documents(), "downloaded/7/7.dat", "abc");
            EXPECT_EQ(support::TempDataRoots::readFile(path), "abc");
            // The path ends in "/", so the first parent_path() strips just the slash and the
            // second drops Documents, leaving the top folder.
            firstTop = fs::path(a.documents()).parent_path().parent_path().string();
        }
        EXPECT_FALSE(fs::exists(firstTop));
        EXPECT_EQ(variable("ZANDREL_DOCUMENTS"), documentsBefore);
        EXPECT_EQ(variable("XDG_CONFIG_HOME"), configBefore);
    }
}
