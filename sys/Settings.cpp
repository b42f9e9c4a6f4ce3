#include "sys/Settings.h"

#include "sys/DataFolders.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace sys
{
namespace
{

std::string_view trimmed(std::string_view s)
{
    const char* ws = " \t\r";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string environmentName(std::string_view key)
{
    std::string name = "ZANDREL_";
    for (const char c : key)
        name += char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

std::optional<std::string> readSetting(const std::string& confPath, std::string_view key)
{
    std::ifstream in(confPath);
    std::optional<std::string> value;
    std::string line;
    while (std::getline(in, line))
    {
        const std::string_view l = trimmed(line);
        const size_t eq = l.find('=');
        if (l.empty() || l.front() == '#' || eq == std::string_view::npos)
            continue;
        if (trimmed(l.substr(0, eq)) == key)
            value = std::string(trimmed(l.substr(eq + 1)));
    }
    return value;
}

std::string setting(std::string_view key, std::string_view fallback)
{
    if (const char* env = std::getenv(environmentName(key).c_str()); env && env[0] != '\0')
        return env;
    const std::string folder = dataFolders().settings;
    if (folder.empty())
        return std::string(fallback);
    if (auto v = readSetting(folder + "zandrel.conf", key); v && !v->empty())
        return *v;
    return std::string(fallback);
}

std::string levelPackagePassword()
{
    return setting("level_package_password", kDefaultLevelPackagePassword);
}

} // namespace sys
