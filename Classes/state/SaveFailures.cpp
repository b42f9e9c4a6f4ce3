#include "state/SaveFailures.h"

#include "state/GameData.h"
#include "sys/AtomicFile.h"
#include "xt/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

namespace
{

struct Reports
{
    std::set<std::string> logged; // folders, and folders in the way
    bool alerted = false;
};

Reports& reports()
{
    static Reports r;
    return r;
}

// A folder standing where the save's file (or its temporary file) goes stops
// that save whatever the folder around it allows: the log names it instead.
// Only the errors such a folder gives count, so another reason is never
// blamed on it.
std::string folderInTheWay(const std::string& path, int error)
{
    if (error != EISDIR && error != EEXIST && error != ENOTEMPTY)
        return {};
    for (const std::string& at : {sys::temporaryFileOf(path), path})
    {
        std::error_code ec;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(at, ec)))
            return at;
    }
    return {};
}

} // namespace

std::string shortFolderName(const std::string& folder)
{
    const char* home = std::getenv("HOME");
    const size_t n = home ? std::strlen(home) : 0;
    if (n > 1 && folder.compare(0, n, home) == 0 && (folder.size() == n || folder[n] == '/'))
        return "~" + folder.substr(n);
    return folder;
}

void reportFailedSave(GameData& g, const std::string& path, int error)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const std::string inTheWay = folderInTheWay(path, error);
    Reports& r = reports();
    if (r.logged.insert(inTheWay.empty() ? folder : inTheWay).second)
    {
        if (inTheWay.empty())
            xt::logPrintf("[ERROR] Progress cannot be saved in %s: %s\n", folder.c_str(),
                          std::strerror(error ? error : EIO));
        else
            xt::logPrintf("[ERROR] Progress cannot be saved in %s: %s is a folder in the way\n",
                          folder.c_str(), inTheWay.c_str());
    }
    if (!r.alerted)
    {
        r.alerted = true;
        g.showAlertDialogue("Progress cannot be saved", shortFolderName(folder));
    }
}

bool aSaveHasFailed()
{
    return reports().alerted;
}

void forgetFailedSaves()
{
    reports() = Reports{};
}
