#include "sys/DataFolders.h"

#include <cstdlib>
#include <system_error>

#include <filesystem>

namespace sys
{
namespace
{

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

// A folder too long for the engine block is no folder: a cut path would point
// somewhere else.
std::string kept(std::string folder)
{
    folder = withSlash(std::move(folder));
    return folder.size() > DataFolders::kMaxLength ? std::string() : folder;
}

std::string variable(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string absoluteVariable(const char* name)
{
    std::string v = variable(name);
    return !v.empty() && v[0] == '/' ? v : std::string();
}

// $<xdg>/zandrel/<below>, else $HOME/<fallback>/zandrel/<below>.
std::string xdgFolder(const char* xdg, const char* fallback, const char* below)
{
    if (std::string base = absoluteVariable(xdg); !base.empty())
        return withSlash(base) + "zandrel/" + below;
    if (std::string home = absoluteVariable("HOME"); !home.empty())
        return withSlash(home) + fallback + "zandrel/" + below;
    return {};
}

std::string bundleBesideExecutable()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return {};
    return bundleOfExecutable(exe.string());
}

} // namespace

std::string bundleOfExecutable(const std::string& executable)
{
    std::error_code ec;
    const std::filesystem::path exe(executable);
    const std::string beside = exe.parent_path().string() + "/myResources/";
    const std::string buildTree = exe.parent_path().parent_path().string() + "/myResources/";
    if (!std::filesystem::is_directory(beside, ec) && std::filesystem::is_directory(buildTree, ec))
        return buildTree;
    return beside;
}

DataFolders dataFolders()
{
    DataFolders f;
    std::string resources = variable("ZANDREL_RESOURCES");
    f.bundle = kept(resources.empty() ? bundleBesideExecutable() : resources);
    std::string documents = variable("ZANDREL_DOCUMENTS");
    f.documents =
        kept(documents.empty() ? xdgFolder("XDG_DATA_HOME", ".local/share/", "Documents/") : documents);
    f.cache = kept(xdgFolder("XDG_CACHE_HOME", ".cache/", ""));
    f.settings = kept(xdgFolder("XDG_CONFIG_HOME", ".config/", ""));
    return f;
}

} // namespace sys
