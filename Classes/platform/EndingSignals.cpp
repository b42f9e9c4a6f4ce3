#include "platform/EndingSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "xt/base/SignalMask.h"

namespace
{

// What the handler reads, filled in before it may: a path longer than this
// is left out (the socket's is far shorter, the documents folder's rarely).
struct Text
{
    std::atomic<bool> ready{false};
    char text[4096] = {};

    // The handler runs on this thread alone, and only once this is done.
    void set(const std::string& value)
    {
        const xt::EndingSignalsBlocked whileWritten;
        ready = false;
        if (value.size() >= sizeof text)
            return;
        std::memcpy(text, value.c_str(), value.size() + 1);
        ready = !value.empty();
    }
};

Text g_socket;
Text g_keptLink;     // where the kept link goes
Text g_keptLinkTemp; // written first, then renamed over it
Text g_link;
std::atomic<bool> g_noted{false};
std::atomic<bool> g_endedEarly{false}; // endStartEarly has left and said it all
pid_t g_game = 0;                      // a child the game forked ends quietly
volatile std::sig_atomic_t g_signal = 0;

static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

void say(const char* text)
{
    for (size_t left = std::strlen(text); left > 0;)
    {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

// Async-signal-safe: the link written whole or not at all.
bool writeLinkBack()
{
    if (!g_link.ready || !g_keptLink.ready || !g_keptLinkTemp.ready)
        return false;
    const int fd = ::open(g_keptLinkTemp.text, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const size_t size = std::strlen(g_link.text);
    const bool written = ::write(fd, g_link.text, size) == ssize_t(size);
    ::close(fd);
    if (written && ::rename(g_keptLinkTemp.text, g_keptLink.text) == 0)
        return true;
    ::unlink(g_keptLinkTemp.text);
    return false;
}

// What a start that ends before the game began leaves, and its one line,
// naming what ended it. Async-signal-safe.
void leaveAndSay(const char* what)
{
    if (g_socket.ready)
        ::unlink(g_socket.text);
    const bool linkKept = writeLinkBack();
    say("zandrel: ");
    say(what);
    say(linkKept ? " ends the start before the game began; the level link it took opens at the next start\n"
                 : " ends the start before the game began\n");
}

// The word for a signal in the start's line.
const char* endingSignalName(int signal)
{
    switch (signal)
    {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        assert(false && "not an ending signal");
        return "a signal";
    }
}

void onEndingSignal(int signal)
{
    const bool game = ::getpid() == g_game;
    if (game && ::gettid() != g_game)
    {
        // A thread that does not block the signal (one a library started)
        // took it: it is the main thread's, which takes it as soon as it
        // does not block it itself.
        ::syscall(SYS_tgkill, g_game, g_game, signal);
        return;
    }
    if (g_noted && game)
    {
        g_signal = signal;
        return;
    }
    if (game && !g_endedEarly)
        leaveAndSay(endingSignalName(signal));
    // Ended by the signal, as the one who sent it expects.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

} // namespace

void catchEndingSignals()
{
    g_game = ::getpid();
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : xt::kEndingSignals)
        sigaddset(&action.sa_mask, signal); // one at a time
    action.sa_flags = SA_RESTART;
    sigset_t caught;
    sigemptyset(&caught);
    for (const int signal : xt::kEndingSignals)
    {
        // One ignored when the game started (nohup, a script's background
        // job) stays ignored, as whoever started it asked.
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signal, &action, nullptr) == 0)
            sigaddset(&caught, signal);
    }
    // One blocked when the game started (the mask of whoever started it
    // goes on across exec) would never reach it; one already waiting comes
    // now.
    ::pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

void removeAtEarlyEnd(const std::string& socketPath)
{
    g_socket.set(socketPath);
}

void keepAtEarlyEnd(const std::string& keptLinkPath, const std::string& link)
{
    g_link.set(link);
    g_keptLinkTemp.set(keptLinkPath.empty() ? std::string() : keptLinkPath + ".ending");
    g_keptLink.set(keptLinkPath);
}

void nothingToLeaveAtEarlyEnd()
{
    removeAtEarlyEnd({});
    keepAtEarlyEnd({}, {});
}

void endStartEarly(const std::string& what)
{
    if (::getpid() != g_game || g_noted || g_endedEarly.exchange(true))
        return;
    const int error = errno; // what the caller goes on to report
    {
        const xt::EndingSignalsBlocked once; // a signal meanwhile waits, then says nothing
        leaveAndSay(what.c_str());
        nothingToLeaveAtEarlyEnd();
    }
    errno = error;
}

void endingSignalsNoted()
{
    g_noted = true;
}

int endingSignal()
{
    return g_signal;
}
