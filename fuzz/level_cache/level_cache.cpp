// Any bytes as a level package downloaded into the cache, as the game then
// checks and unpacks it. The first byte chooses: bit 0 clear, the rest is
// the archive as it arrived; set, the rest is an entry name, a NUL byte and
// the level file's bytes, packed with the shared password the way the level
// service packs them, so that odd entry names reach the unpacking.
//
// The package passes the first check exactly when it holds 3 or more bytes
// and begins with "PK". Unpacking a package always removes it. When it
// succeeds, the level file holds the archive's level (for a package we made,
// the very bytes packed, within the 16 MB cap); when it fails, no level file
// is left, even one from before. Either way the entry's name chooses no
// path: the level's folder ends up holding the level file at most, and
// nothing appears anywhere else.

#include "fuzz/support/TempFolder.h"
#include "platform/online/LevelCache.h"
#include "sys/Settings.h"
#include "world/LevelPackage.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const std::string& top()
{
    static const std::string dir = fuzz::makeTempFolder("cache");
    return dir;
}

void write(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    assert(out);
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder below the top, but for the folders the cache always has.
std::vector<std::string> everything()
{
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(top()))
        found.push_back(e.path().string());
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const std::string password(sys::kDefaultLevelPackagePassword);
    const std::string documents = top() + "/Documents/";
    const LevelCachePaths paths = levelCachePaths(documents, 1401);
    fs::remove_all(top() + "/Documents");
    assert(makeFolders(paths.dir));

    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string archive;
    std::optional<std::string> packed; // the level's bytes, for a package we made
    bool regularName = false;          // a name no folder entry has
    if (data[0] & 1)
    {
        const size_t nul = rest.find('\0');
        const std::string_view name = rest.substr(0, nul);
        const std::string_view level =
            nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
        const std::optional<std::string> made = makeLevelPackage(name, level, 1700000000, password);
        if (!made)
            return 0;
        archive = *made;
        packed = std::string(level);
        regularName = !name.empty() && name.back() != '/' && name.back() != '\\';
    }
    else
        archive.assign(rest);
    write(paths.zip, archive);
    write(paths.dat, "a level file from before");

    const bool valid = isZipValid(paths.zip);
    assert(valid == (archive.size() >= 3 && archive[0] == 'P' && archive[1] == 'K'));

    std::string expected;
    const PackageResult read = readLevelPackage(archive, password, expected);
    const bool unpacked = unpackCachedPackage(paths, password);
    assert(unpacked == (read == PackageResult::Ok));
    if (packed && regularName)
        assert(unpacked == (packed->size() <= kMaxLevelFileBytes));
    assert(!fileExists(paths.zip));
    if (unpacked)
    {
        assert(readAll(paths.dat) == expected);
        assert(expected.size() <= kMaxLevelFileBytes);
        if (packed)
            assert(expected == *packed);
    }
    else
        assert(!fileExists(paths.dat));

    for (const std::string& p : everything())
        assert(p == top() + "/Documents" || p == top() + "/Documents/downloaded" || p + "/" == paths.dir ||
               (unpacked && p == paths.dat));
    return 0;
}
