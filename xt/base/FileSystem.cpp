/*
 * Tests and measures a file by opening it for reading, so a file that exists but cannot be opened
 * counts as absent; only IOException becomes a result, and any other exception passes through to
 * the caller.
 */
#include "xt/base/FileSystem.h"

#include "xt/base/Exception.h"

namespace xt
{

IOSFileSystem& IOSFileSystem::instance()
{
    static IOSFileSystem fileSystem;
    return fileSystem;
}

bool IOSFileSystem::exists(const char* path)
{
    try
    {
        FileInStream probe(path);
        return true;
    }
    catch (const IOException&)
    {
        return false;
    }
}

int64_t IOSFileSystem::fileSize(const char* path)
{
    try
    {
        FileInStream probe(path);
        return probe.size();
    }
    catch (const IOException&)
    {
        return -1;
    }
}

InStream* IOSFileSystem::openRead(const char* path)
{
    return new FileInStream(path);
}

OutStream* IOSFileSystem::openWrite(const char* path)
{
    return new FileOutStream(path);
}

} // namespace xt
