#include "sys/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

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
        if (w <= 0)
            return false;
        bytes += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

bool writeFileAtomically(const std::string& path, const void* data, size_t size, mode_t mode)
{
    if (path.empty() || (size > 0 && !data))
        return false;
    const std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str()); // a leftover of an interrupted write
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

} // namespace sys
