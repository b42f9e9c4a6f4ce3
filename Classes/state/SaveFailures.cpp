#include "state/SaveFailures.h"

#include "state/GameData.h"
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
    std::set<std::string> loggedFolders;
    bool alerted = false;
};

Reports& reports()
{
    static Reports r;
    return r;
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
    Reports& r = reports();
    if (r.loggedFolders.insert(folder).second)
        xt::logPrintf("[ERROR] Progress cannot be saved in %s: %s\n", folder.c_str(),
                      std::strerror(error ? error : EIO));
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
