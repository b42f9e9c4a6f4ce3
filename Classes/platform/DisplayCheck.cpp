#include "platform/DisplayCheck.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client-core.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// A variable's value, or null when it is unset or empty.
const char* environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// A window system's client library, loaded when first asked for, as SDL
// loads its own: the game needs only the one it runs on.
class ClientLibrary
{
  public:
    explicit ClientLibrary(const char* name) : handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;
    ~ClientLibrary()
    {
        if (handle)
            dlclose(handle);
    }
    template <typename Function> Function* symbol(const char* name) const
    {
        return handle ? reinterpret_cast<Function*>(dlsym(handle, name)) : nullptr;
    }

  private:
    void* handle;
};

// Connection attempts, each in a child process of its own, all running at
// once: a server that takes the connection and never answers holds only its
// child, which is killed at the bound. A child's exit status is its answer;
// what it writes on stderr (xcb writes a server's refusal there itself)
// comes here instead.
class AttemptsApart
{
  public:
    AttemptsApart() = default;
    AttemptsApart(const AttemptsApart&) = delete;
    AttemptsApart& operator=(const AttemptsApart&) = delete;
    ~AttemptsApart()
    {
        for (Child& child : children)
            stop(child);
    }

    // Runs attempt() in a child; its number here. The client libraries are
    // loaded before, in this process: the child of a process with threads
    // (a test's) had better not take the loader's locks.
    size_t start(const std::function<int()>& attempt)
    {
        Child& child = children.emplace_back();
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
        {
            child.startError = errno;
            return children.size() - 1;
        }
        const pid_t parent = getpid();
        child.pid = fork();
        if (child.pid == 0)
        {
            // Ended with this process, and holding none of its descriptors
            // (the data folder's lock above all) while it waits.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            dup2(ends[1], STDERR_FILENO);
            close_range(STDERR_FILENO + 1, ~0U, 0);
            _exit(attempt());
        }
        if (child.pid < 0)
            child.startError = errno;
        close(ends[1]);
        if (child.pid < 0)
            close(ends[0]);
        else
            child.output = ends[0];
        return children.size() - 1;
    }

    // Gathers what the children say until each has ended, settled() holds
    // or the deadline has passed.
    void await(Clock::time_point deadline, const std::function<bool()>& settled)
    {
        while (!settled())
        {
            std::vector<pollfd> outputs;
            bool exiting = false; // a child whose output is closed, not yet ended
            for (Child& child : children)
            {
                if (child.output >= 0)
                    outputs.push_back({child.output, POLLIN, 0});
                else if (child.pid > 0 && !child.status)
                    exiting = !reap(child) || exiting;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if ((outputs.empty() && !exiting) || left <= 0)
                return;
            if (poll(outputs.data(), outputs.size(), int(exiting ? std::min<int64_t>(left, 10) : left)) < 0 &&
                errno != EINTR)
                return;
            for (const pollfd& ready : outputs)
                if (ready.revents != 0)
                    for (Child& child : children)
                        if (child.output == ready.fd)
                            listen(child);
        }
    }

    // The child's wait status once it has ended.
    std::optional<int> status(size_t child) const { return children[child].status; }
    // Why the child was not started (an errno), or 0.
    int startError(size_t child) const { return children[child].startError; }
    const std::string& said(size_t child) const { return children[child].said; }

  private:
    struct Child
    {
        pid_t pid = -1;
        int output = -1; // the read end of its stderr
        std::string said;
        std::optional<int> status;
        int startError = 0;
    };

    static bool reap(Child& child)
    {
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) != child.pid)
            return false;
        child.status = status;
        return true;
    }
    static void listen(Child& child)
    {
        char buffer[4096];
        const ssize_t got = read(child.output, buffer, sizeof buffer);
        if (got > 0)
        {
            // A server's reason is short; a flood is cut, not kept.
            child.said.append(buffer, size_t(got));
            child.said.resize(std::min<size_t>(child.said.size(), 4096));
            return;
        }
        if (got < 0 && errno == EINTR)
            return;
        close(child.output);
        child.output = -1;
    }
    static void stop(Child& child)
    {
        if (child.pid > 0 && !child.status)
        {
            kill(child.pid, SIGKILL);
            while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR)
            {
            }
        }
        if (child.output >= 0)
            close(child.output);
    }

    std::vector<Child> children;
};

// What a server sent to be printed, as one line of plain text.
std::string oneLine(const std::string& text)
{
    std::string line;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= ' ' && c != 0x7f)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.size() > 200 ? line.substr(0, 200) + "..." : line;
}

struct WindowSystem;

// One window system's attempt at the display a variable names.
struct Attempt
{
    const WindowSystem* system;
    const char* variable;
    const char* name;
    std::optional<std::string> problem{}; // once known; empty when it opened
    std::optional<size_t> child{};        // the connection tried apart
};

// The X server that the name names: its connection tried apart, once the
// library is there.
void tryX11(Attempt& attempt, AttemptsApart& apart)
{
    static const ClientLibrary xcb("libxcb.so.1");
    const auto connect = xcb.symbol<decltype(xcb_connect)>("xcb_connect");
    const auto failure = xcb.symbol<decltype(xcb_connection_has_error)>("xcb_connection_has_error");
    const auto disconnect = xcb.symbol<decltype(xcb_disconnect)>("xcb_disconnect");
    if (!connect || !failure || !disconnect)
    {
        attempt.problem = "the X client library libxcb.so.1 is missing";
        return;
    }
    const char* name = attempt.name;
    attempt.child = apart.start(
        [=]
        {
            int screen = 0; // asked for, the screen the name gives is checked too
            xcb_connection_t* connection = connect(name, &screen);
            const int error = failure(connection);
            disconnect(connection);
            return error;
        });
}

std::string x11Answer(int error, const std::string& said)
{
    switch (error)
    {
    case 0:
        return {};
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "that is no display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "the X server there has no such screen";
    default:
        // What xcb says is the server's reason for its refusal.
        if (const std::string reason = oneLine(said); !reason.empty())
            return "the X server there refused the connection (" + reason + ")";
        return "no X server can be reached there";
    }
}

// Of a connection a compositor handed over, only whether the descriptor
// named is open: a connect would use it up.
std::string handedOverWaylandProblem(const char* value)
{
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(value, &end, 10);
    if (errno != 0 || end == value || *end != '\0' || fd < 0 || fd > INT_MAX)
        return "that is no descriptor number";
    if (fcntl(int(fd), F_GETFD) == -1)
        return "that descriptor is not open";
    return {};
}

// What a Wayland check's child exits with beyond an errno: a failure that
// set none, and a round trip that failed on a connection made, closed or
// broken by a protocol error.
constexpr int kNoReason = 255;
constexpr int kClosedUnanswered = 254;
constexpr int kProtocolError = 253;

// An errno as the child's exit status: its own number, which fits in one.
int reasonOf(int error)
{
    return error > 0 && error < kProtocolError ? error : kNoReason;
}

// The compositor that the name names: a connection handed over looked at
// here, else its connection tried apart. A connect does no I/O, so a socket
// that takes connections and never answers would pass it: the child waits
// for one round trip, as SDL's own start does.
void tryWayland(Attempt& attempt, AttemptsApart& apart)
{
    if (std::strcmp(attempt.variable, "WAYLAND_SOCKET") == 0)
    {
        attempt.problem = handedOverWaylandProblem(attempt.name);
        return;
    }
    // The library would say this on a line of its own.
    const char* runtime = environment("XDG_RUNTIME_DIR");
    if (attempt.name[0] != '/' && (!runtime || runtime[0] != '/'))
    {
        attempt.problem = "XDG_RUNTIME_DIR, the folder of its socket, is not set to a full path";
        return;
    }
    static const ClientLibrary wayland("libwayland-client.so.0");
    const auto connect = wayland.symbol<decltype(wl_display_connect)>("wl_display_connect");
    const auto roundtrip = wayland.symbol<decltype(wl_display_roundtrip)>("wl_display_roundtrip");
    const auto failure = wayland.symbol<decltype(wl_display_get_error)>("wl_display_get_error");
    const auto disconnect = wayland.symbol<decltype(wl_display_disconnect)>("wl_display_disconnect");
    const auto protocolError =
        wayland.symbol<decltype(wl_display_get_protocol_error)>("wl_display_get_protocol_error");
    if (!connect || !roundtrip || !failure || !disconnect || !protocolError)
    {
        attempt.problem = "the Wayland client library libwayland-client.so.0 is missing";
        return;
    }
    const char* name = attempt.name;
    attempt.child = apart.start(
        [=]
        {
            errno = 0;
            wl_display* display = connect(name);
            if (!display)
                return reasonOf(errno);
            int answer = 0;
            if (roundtrip(display) < 0)
            {
                // The compositor's error event names an object, and sets
                // EPROTO, or for one on the display itself EINVAL, ENOMEM or
                // EFAULT; every other failure is its errno (EINVAL too, for
                // a message the library cannot read).
                const int error = failure(display);
                uint32_t object = 0;
                protocolError(display, nullptr, &object);
                if (error == EPROTO || object != 0)
                    answer = kProtocolError;
                else if (error == EPIPE || error == ECONNRESET)
                    answer = kClosedUnanswered;
                else
                    answer = reasonOf(error);
            }
            disconnect(display);
            return answer;
        });
}

std::string waylandAnswer(int error, const std::string&)
{
    const std::string problem = "no Wayland compositor can be reached there";
    switch (error)
    {
    case 0:
        return {};
    case kNoReason:
        return problem;
    case kClosedUnanswered:
        return problem + " (the connection was closed unanswered)";
    case kProtocolError:
        return problem + " (what answered broke the Wayland protocol)";
    default:
        return problem + " (" + std::strerror(error) + ")";
    }
}

// The desktop's window systems in the order SDL tries them by default.
struct WindowSystem
{
    const char* driver;
    // The variables that name its display, in the order its library reads
    // them.
    const char* variables[2];
    void (*attempt)(Attempt&, AttemptsApart&);
    std::string (*answer)(int status, const std::string& said);
    const char* silence; // when it does not answer in time
};
constexpr WindowSystem kWindowSystems[] = {
    {"x11", {"DISPLAY", nullptr}, tryX11, x11Answer, "the X server there does not answer"},
    {"wayland",
     {"WAYLAND_SOCKET", "WAYLAND_DISPLAY"},
     tryWayland,
     waylandAnswer,
     "the Wayland compositor there does not answer"},
};

// The variable that names the system's display here, or null.
const char* namingVariable(const WindowSystem& system)
{
    for (const char* variable : system.variables)
        if (variable && environment(variable))
            return variable;
    return nullptr;
}

// The drivers whose display the last check found open.
std::string g_opened;

void addDriver(std::string& list, const char* driver)
{
    list += (list.empty() ? "" : ",") + std::string(driver);
}

} // namespace

std::string displayProblem()
{
    if (environment("SDL_VIDEODRIVER"))
        return {}; // chosen on purpose, headless runs included
    for (const WindowSystem& system : kWindowSystems)
        if (namingVariable(system))
            return {};
    return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

std::string displayOpenProblem(std::chrono::milliseconds bound)
{
    g_opened.clear();
    if (std::string problem = displayProblem(); !problem.empty() || environment("SDL_VIDEODRIVER"))
        return problem;
    const Clock::time_point deadline = Clock::now() + bound;
    std::vector<Attempt> attempts;
    AttemptsApart apart;
    for (const WindowSystem& system : kWindowSystems)
        if (const char* variable = namingVariable(system))
            system.attempt(attempts.emplace_back(Attempt{&system, variable, environment(variable)}), apart);
    // What an attempt came to, once it has come to something.
    auto settle = [&](Attempt& attempt)
    {
        if (attempt.problem || !attempt.child)
            return;
        if (const int error = apart.startError(*attempt.child))
            attempt.problem = std::string("it cannot be checked (") + std::strerror(error) + ")";
        else if (const std::optional<int> status = apart.status(*attempt.child); !status)
            return;
        else if (WIFEXITED(*status))
            attempt.problem = attempt.system->answer(WEXITSTATUS(*status), apart.said(*attempt.child));
        else
            attempt.problem = "its check ended on signal " + std::to_string(WTERMSIG(*status));
    };
    // Settled once one opens that SDL tries before any still unanswered.
    apart.await(deadline,
                [&]
                {
                    for (Attempt& attempt : attempts)
                    {
                        settle(attempt);
                        if (!attempt.problem)
                            return false;
                        if (attempt.problem->empty())
                            return true;
                    }
                    return true;
                });
    std::string said;
    for (Attempt& attempt : attempts)
    {
        settle(attempt);
        if (attempt.problem && attempt.problem->empty())
        {
            addDriver(g_opened, attempt.system->driver);
            continue;
        }
        said += std::string(said.empty() ? "cannot open the display \"" : "; nor \"") + attempt.name +
                "\" (" + attempt.variable + "): " + attempt.problem.value_or(attempt.system->silence);
    }
    return g_opened.empty() ? said : std::string();
}

std::string windowDrivers()
{
    if (!g_opened.empty())
        return g_opened;
    std::string named, all;
    for (const WindowSystem& system : kWindowSystems)
    {
        addDriver(all, system.driver);
        if (namingVariable(system))
            addDriver(named, system.driver);
    }
    return named.empty() ? all : named;
}
