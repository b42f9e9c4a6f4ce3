/*
 * Keeps downloaded level packages and level files on disk, working from the paths that
 * levelCachePaths builds for an id. A package gets a quick look at its first bytes from
 * isZipValid, while unpackCachedPackage does the real reading and leaves either the level file or
 * neither file. The helpers report failure by returning false and don't throw errors of their own.
 */
#include "platform/online/LevelCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "sys/AtomicFile.h"
#include "world/LevelPackage.h"
#include "xt/base/Log.h"

LevelCachePaths levelCachePaths(std::string_view documents, int32_t id)
{
    LevelCachePaths p;
    const std::string n = std::to_string(id);
    // Nothing is put between the two parts, so documents must end in a slash: "docs/" and 42 give
    // "docs/downloaded/42/42.zip".
    p.dir = std::string(documents) + "downloaded/" + n + "/";
    p.zip = p.dir + n + ".zip";
    p.dat = p.dir + n + ".dat";
    return p;
}

bool fileExists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isZipValid(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char head[3] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == 3 && head[0] == 'P' && head[1] == 'K';
}

// The files go first because rmdir removes only an empty folder; one that holds anything else
// stays.
void removeCachedLevel(const LevelCachePaths& paths)
{
    ::unlink(paths.dat.c_str());
    ::unlink(paths.zip.c_str());
    ::unlink((paths.zip + ".part").c_str());
    ::rmdir(paths.dir.c_str());
}

bool unpackCachedPackage(const LevelCachePaths& paths, std::string_view password)
{
    const PackageResult r = extractLevelPackage(paths.zip, password, paths.dat);
    if (r != PackageResult::Ok)
    {
        xt::logPrintf("[WARN] the downloaded level package %s does not read: %s\n", paths.zip.c_str(),
                      describePackageResult(r));
        ::unlink(paths.dat.c_str());
        ::unlink(paths.zip.c_str());
        return false;
    }
    ::unlink(paths.zip.c_str());
    return true;
}

bool copyLevelFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    std::string bytes;
    bytes.reserve(4096);
    char buffer[65536];
    // The last, short read fails but still delivers bytes, so gcount decides: 70000 bytes arrive
    // as 65536 and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    {
        bytes.append(buffer, size_t(in.gcount()));
        if (bytes.size() > kMaxLevelFileBytes)
            return false;
    }
    if (in.bad())
        return false;
    return sys::writeFileAtomically(to, bytes.data(), bytes.size());
}

bool makeFolders(const std::string& dir)
{
    // The search starts at 1 to skip a leading slash. "/a/b/" creates "/a" and "/a/b", and the
    // last mkdir below then finds the folder there already.
    for (size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
    {
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {
    };
    // EEXIST is also reported when a plain file has that name, so the type is checked before
    // claiming success.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
