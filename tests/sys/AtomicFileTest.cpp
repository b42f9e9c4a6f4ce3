/*
 * Tests the atomic file write inside a temporary documents folder. The cases check the bytes and
 * the permissions of the result, and list the folder afterwards to show that no temporary file is
 * left beside the target. They cover replacing an old file, stale or linked temporary files, and
 * writes that must fail.
 */
#include "sys/AtomicFile.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempDataRoots.h"

namespace
{

using support::TempDataRoots;
namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test
{
  protected:
    TempDataRoots roots;
    std::string path(const char* name) const { return roots.documents() + name; }

    // Sorted because directory_iterator gives entries in no specified order, and the tests compare
    // whole lists.
    std::vector<std::string> folderNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(roots.documents()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static bool write(const std::string& target, const std::string& bytes, mode_t mode = 0666)
    {
        return sys::writeFileAtomically(target, bytes.data(), bytes.size(), mode);
    }
};

TEST_F(AtomicFileTest, ReplacesTheOldFileWholeAndLeavesNothingElse)
{
    const std::string target =
        TempDataRoots::writeFile(roots.documents(), "prefs.dat", "an older and longer file");
    // The explicit length keeps the leading zero byte, at which a plain C string would end. The
    // old content is longer, so a tail left over from it would show up in the comparison.
    const std::string bytes("\x00\x01zero inside\x00", 13);
    ASSERT_TRUE(write(target, bytes));
    EXPECT_EQ(TempDataRoots::readFile(target), bytes);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"prefs.dat"});

    // A null pointer is accepted when the size is 0 and gives an empty file; with a size of 4 it
    // is refused in the failure test.
    ASSERT_TRUE(sys::writeFileAtomically(path("empty.dat"), nullptr, 0));
    EXPECT_EQ(fs::file_size(path("empty.dat")), 0u);
}

TEST_F(AtomicFileTest, ALeftoverTemporaryFileIsReplacedNeverFollowed)
{
    const std::string target = path("replay.dat");
    const std::string other = TempDataRoots::writeFile(roots.documents(), "other.dat", "not to be touched");
    // Puts a link where the temporary file goes: writing through it would overwrite other.dat.
    fs::create_symlink(other, target + ".tmp");
    ASSERT_TRUE(write(target, "new"));
    EXPECT_EQ(TempDataRoots::readFile(other), "not to be touched");
    EXPECT_EQ(TempDataRoots::readFile(target), "new");

    // This time an ordinary stale file has the temporary name; it must neither block the write nor
    // lend its bytes to the result.
    TempDataRoots::writeFile(roots.documents(), "replay.dat.tmp", "half a write from before");
    ASSERT_TRUE(write(target, "newer"));
    EXPECT_EQ(TempDataRoots::readFile(target), "newer");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"other.dat", "replay.dat"}));
}

TEST_F(AtomicFileTest, NewFilesTakeTheModeWithinTheUmask)
{
    // The umask applies to the whole process, so it is fixed for the writes and then put back.
    // With 022 the default 0666 becomes 0644, while 0600 loses nothing.
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(write(path("secret"), "key", 0600));
    ASSERT_TRUE(write(path("shared"), "data"));
    // A file that was more open before is replaced with the asked-for mode.
    fs::permissions(path("secret"), fs::perms::all);
    ASSERT_TRUE(write(path("secret"), "key", 0600));
    ::umask(oldMask);

    EXPECT_EQ(fs::status(path("secret")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(path("shared")).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                            fs::perms::group_read | fs::perms::others_read);
}

TEST_F(AtomicFileTest, FailuresAreReportedAndLeaveNoTrace)
{
    // Missing parent folders make the write fail; they are not created, as the folder listing at
    // the end confirms.
    EXPECT_FALSE(write(path("no/such/folder/x.dat"), "x"));
    EXPECT_FALSE(write("", "x"));
    EXPECT_FALSE(sys::writeFileAtomically(path("null.dat"), nullptr, 4));

    // A folder where the file should go: the rename fails, the folder stays
    // and the temporary file is gone.
    fs::create_directory(path("taken"));
    EXPECT_FALSE(write(path("taken"), "x"));
    EXPECT_TRUE(fs::is_directory(path("taken")));
    // The list also proves that the refused null write made no null.dat.
    EXPECT_EQ(folderNames(), std::vector<std::string>{"taken"});
}

} // namespace
