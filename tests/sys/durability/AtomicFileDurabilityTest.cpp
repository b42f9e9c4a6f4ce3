// A save must survive a power cut, not only a crash: the new file's bytes are
// flushed before the rename, and the folder that holds the new name after it.
// fsync and rename are wrapped here so the order of the three can be seen.

#include "sys/AtomicFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/TempDataRoots.h"

namespace
{

std::vector<std::string> g_events;

std::string pathOf(int fd)
{
    char target[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string("?");
}

} // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char* from, const char* to);

extern "C" int __wrap_fsync(int fd)
{
    g_events.push_back("fsync " + pathOf(fd));
    return __real_fsync(fd);
}

extern "C" int __wrap_rename(const char* from, const char* to)
{
    g_events.push_back(std::string("rename ") + from + " " + to);
    return __real_rename(from, to);
}

namespace
{

TEST(AtomicFileDurability, TheFolderIsFlushedAfterTheRename)
{
    support::TempDataRoots roots;
    const std::string folder = std::filesystem::canonical(roots.documents()).string();
    const std::string target = folder + "/user_prefs.dat";
    g_events.clear();
    ASSERT_TRUE(sys::writeFileAtomically(target, "saved", 5));

    const std::vector<std::string> expected = {
        "fsync " + target + ".tmp",
        "rename " + target + ".tmp " + target,
        "fsync " + folder,
    };
    EXPECT_EQ(g_events, expected);
}

} // namespace
