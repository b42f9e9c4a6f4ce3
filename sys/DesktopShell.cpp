/*
 * Answers the game's desktop requests through one replaceable object: desktopShell() returns
 * whatever setDesktopShell last stored, or the built-in system shell while that is null. The
 * system shell searches PATH itself in hasProgram, but startProgram leaves the search to
 * posix_spawnp and a detached thread to collect the child's exit.
 */
#include "sys/DesktopShell.h"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "xt/base/SignalMask.h"

extern char** environ;

namespace sys
{

namespace
{

class SystemShell final : public DesktopShell
{
  public:
    bool hasProgram(std::string_view name) override
    {
        const char* path = std::getenv("PATH");
        // The fallback serves only an unset PATH; one set to "" is searched as the working folder.
        return programOnPath(name, path ? path : "/usr/local/bin:/usr/bin:/bin");
    }

    bool startProgram(const std::vector<std::string>& argv) override
    {
        if (argv.empty())
            return false;
        std::vector<char*> args;
        // The pointers borrow argv's strings, which must stay unchanged until the spawn returns.
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // The game ignores SIGPIPE; the program it starts gets the usual one.
        posix_spawnattr_t attributes;
        if (::posix_spawnattr_init(&attributes) != 0)
            return false;
        sigset_t usual;
        sigemptyset(&usual);
        sigaddset(&usual, SIGPIPE);
        ::posix_spawnattr_setsigdefault(&attributes, &usual);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        // Returns an error number instead of setting errno; zero means a child exists, not that it
        // succeeds.
        const int failed = ::posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
        ::posix_spawnattr_destroy(&attributes);
        if (failed != 0)
            return false;
        // The helper hands over to the real program and ends; reap it so it
        // leaves no zombie, without holding up the frame.
        const xt::EndingSignalsBlocked forTheMainThread;
        // pid is captured by value because the wait outlives this call.
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
        return true;
    }

    void copyToClipboard(const std::string& text) override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_SetClipboardText(text.c_str());
    }
};

// Borrowed, never deleted here: reset it to null before the object it points to dies.
DesktopShell* g_shell = nullptr;

} // namespace

bool programOnPath(std::string_view name, std::string_view path)
{
    if (name.empty() || name.find('/') != std::string_view::npos)
        return false;
    // "/usr/bin::/bin" tries "/usr/bin", "." and "/bin" in turn.
    while (true)
    {
        const size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        if (dir.empty())
            dir = ".";
        const std::string full = dir + "/" + std::string(name);
        struct stat st
        {
        };
        // Folders usually pass X_OK too, hence the regular-file test.
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            return false;
        path.remove_prefix(colon + 1);
    }
}

DesktopShell& systemDesktopShell()
{
    static SystemShell shell;
    return shell;
}

DesktopShell& desktopShell()
{
    return g_shell ? *g_shell : systemDesktopShell();
}

void setDesktopShell(DesktopShell* shell)
{
    g_shell = shell;
}

} // namespace sys
