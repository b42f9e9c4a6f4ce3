#include "sys/KeepAside.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace sys
{

std::string keepAside(const std::string& path, const std::string& suffix, int& error)
{
    error = EEXIST;
    for (int n = 1; n < 1000; ++n)
    {
        std::string aside = path + suffix + (n == 1 ? std::string() : "." + std::to_string(n));
        // A name taken by a link, even one to nothing, is not free: the
        // rename would replace it.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec)))
            continue;
        fs::rename(path, aside, ec);
        if (!ec)
            return aside;
        error = ec.value();
        break;
    }
    return {};
}

std::string keepUnreadableAside(const std::string& path, int& error)
{
    return keepAside(path, ".unreadable", error);
}

} // namespace sys
