/*
 * Starts a program with fork and exec and follows it by polling. The constructor opens the
 * descriptors, the child copies them onto 1, 2 and 3, and the parent keeps just the pipe's read
 * end for readLine(). running() collects the exit status into m_status; wait(), signal() and the
 * destructor go through it, so a pid it has already reaped is not signalled.
 */
#include "app/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e
{
namespace
{

using Clock = std::chrono::steady_clock;
constexpr auto kPollStep = std::chrono::milliseconds(20);

// The pointers lead into the strings' own buffers, so the vector passed in must outlive the result
// unchanged. exec finds the end by the closing null.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

Environment currentEnvironment()
{
    Environment env;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        // Splits at the first '=': A=b=c gives the name A and the value b=c.
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return env;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& env,
                           const std::string& outputPath, bool readyPipe)
{
    // Everything the child needs is made before the fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> args = argv;
    std::vector<std::string> vars;
    for (const auto& [name, value] : env)
        if (!value.empty())
            vars.push_back(name + "=" + value);
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(vars);

    const int output = open(outputPath.empty() ? "/dev/null" : outputPath.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0)
        throw std::runtime_error("cannot write " + outputPath);
    int pipeFds[2] = {-1, -1};
    if (readyPipe && pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    m_pid = fork();
    if (m_pid == 0)
    {
        // The signals a test sends reach the program as they would from a
        // terminal, whatever the test runner ignores.
        struct sigaction standard = {};
        // An ignored signal would stay ignored across exec.
        standard.sa_handler = SIG_DFL;
        for (const int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaction(sig, &standard, nullptr);
        // Copies made by dup2 do not inherit close-on-exec, so they outlast the exec while the
        // originals close.
        dup2(output, 1);
        dup2(output, 2);
        if (readyPipe)
            dup2(pipeFds[1], 3);
        execvpe(argp[0], argp.data(), envp.data());
        // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    close(output);
    if (readyPipe)
    {
        // While the parent held a write end, readLine() would never see the child close the pipe.
        close(pipeFds[1]);
        m_ready = pipeFds[0];
    }
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
}

ChildProcess::~ChildProcess()
{
    if (m_ready >= 0)
        close(m_ready);
    if (running())
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    std::string line;
    const auto deadline = Clock::now() + timeout;
    while (m_ready >= 0)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{m_ready, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check.
        if (poll(&p, 1, int(left.count())) <= 0)
            continue;
        char c = 0;
        // Reading one byte at a time leaves whatever follows the newline in the pipe for the next
        // call.
        if (read(m_ready, &c, 1) != 1)
            return std::nullopt; // closed before a whole line
        if (c == '\n')
            return line;
        line += c;
    }
    return std::nullopt;
}

bool ChildProcess::running()
{
    // Once reaped, the pid may belong to another process, so it is not waited for again.
    if (m_status || m_pid <= 0)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid)
    {
        // The raw wait status, not the exit code: on Linux an exit with 1 is stored as 256.
        m_status = status;
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    // running() comes first, so even a zero timeout checks the child once.
    while (running() && Clock::now() < deadline)
        std::this_thread::sleep_for(kPollStep);
    return m_status;
}

void ChildProcess::signal(int sig)
{
    if (running())
        kill(m_pid, sig);
}

std::optional<int> runProgram(const std::vector<std::string>& argv, const Environment& env,
                              std::chrono::milliseconds timeout)
{
    ChildProcess child(argv, env, "");
    return child.wait(timeout);
}

} // namespace e2e
