#include "sys/KeepAside.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace sys
{

std::string keepUnreadableAside(const std::string& path, int& error)
{
    error = EEXIST;
    for (int n = 1; n < 1000; ++n)
    {
        std::string aside = path + ".unreadable" + (n == 1 ? std::string() : "." + std::to_string(n));
        std::error_code ec;
        if (fs::exists(aside, ec))
            continue;
        fs::rename(path, aside, ec);
        if (!ec)
            return aside;
        error = ec.value();
        break;
    }
    return {};
}

} // namespace sys
