#include "sys/DataFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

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

namespace
{
bool lockNow(int fd)
{
    int r;
    do
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r == 0;
}
} // namespace

FolderLock::FolderLock(const std::string& folder)
{
    if (folder.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Close-on-exec: a program the game starts (the mail program, say) must
    // not keep the lock once the game has ended.
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + "zandrel.lock";
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        return;
    m_state = lockNow(m_fd) ? State::Held : State::Busy;
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_state(std::exchange(other.m_state, State::Unavailable))
{
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept
{
    if (this != &other)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_state = std::exchange(other.m_state, State::Unavailable);
    }
    return *this;
}

bool FolderLock::retry()
{
    if (m_state == State::Busy && lockNow(m_fd))
        m_state = State::Held;
    return m_state == State::Held;
}

bool FolderLock::setNote(std::string_view text)
{
    // Written in place: the lock belongs to this file, so it cannot be
    // replaced by a renamed copy as the game's other files are. The note and
    // its line break go over the old note first and the file is cut to them
    // after: a reader meanwhile sees the new line with the old one's tail
    // behind it, never a shorter line that looks whole.
    if (m_state != State::Held || text.find('\n') != std::string_view::npos)
        return false;
    std::string line(text);
    line += '\n';
    size_t done = 0;
    while (done < line.size())
    {
        const ssize_t n = ::pwrite(m_fd, line.data() + done, line.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return ::ftruncate(m_fd, off_t(line.size())) == 0;
}

std::string FolderLock::note() const
{
    std::string text;
    if (m_fd < 0)
        return text;
    char buffer[512];
    for (;;)
    {
        const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, off_t(text.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || text.size() > 4096)
            break;
        text.append(buffer, size_t(n));
    }
    // A note is one line and its line break; anything else is a note being
    // written (or an older game's, which cannot be told from one), and says
    // nothing yet.
    if (text.empty() || text.find('\n') != text.size() - 1)
        return {};
    text.pop_back();
    return text;
}

} // namespace sys
