#include "sys/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "xt/base/SignalMask.h"

namespace sys
{
namespace
{

bool writeAll(int fd, const uint8_t* bytes, size_t n)
{
    while (n > 0)
    {
        const ssize_t w = ::write(fd, bytes, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w == 0)
            errno = EIO;
        if (w <= 0)
            return false;
        bytes += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A rename lives in the folder's entries: until the folder is flushed, a power
// cut can bring the old file back. A folder that cannot be flushed (some file
// systems refuse) leaves the save as a crash of the process would see it.
void flushFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string temporaryFileOf(const std::string& path)
{
    return path + ".tmp";
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size, mode_t mode)
{
    if (path.empty() || (size > 0 && !data))
        return false;
    // A signal that ends the process (a start ending early) waits for the
    // write to finish: nothing is left beside the file.
    const xt::EndingSignalsBlocked uncut;
    const std::string tmp = temporaryFileOf(path);
    ::unlink(tmp.c_str()); // a leftover of an interrupted write
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        const int why = errno ? errno : EIO;
        ::unlink(tmp.c_str());
        errno = why;
        return false;
    }
    flushFolderOf(path);
    return true;
}

} // namespace sys
