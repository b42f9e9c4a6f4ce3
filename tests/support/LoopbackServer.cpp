/*
 * Runs the level server script as a child process with pipes on its standard input and output. The
 * constructor makes a temporary log file, forks, and blocks until the child reports its port, so
 * the URL can be used once construction succeeds. The destructor ends the child, waits for it, and
 * then deletes the log that requestLog() reads.
 */
#include "support/LoopbackServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace support
{

LoopbackServer::LoopbackServer(const std::string& root, const std::vector<std::string>& extra)
{
    char logTemplate[] = "/tmp/zandrel-levelserver-log-XXXXXX";
    const int logFd = mkstemp(logTemplate);
    if (logFd < 0)
        throw std::runtime_error("no log file for the level server");
    close(logFd);
    m_log = logTemplate;
    std::vector<std::string> args = {"python3",
                                     ZANDREL_LEVELSERVER_SCRIPT,
                                     "--dir",
                                     root,
                                     "--port",
                                     "0",
                                     "--host",
                                     "127.0.0.1",
                                     "--stop-on-eof",
                                     "--log",
                                     m_log};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must be complete before this loop and
    // unchanged until execvp.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0)
    {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        execvp("python3", argv.data());
        // Reached when execvp fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    close(toChild[0]);
    // With the parent's write end closed, a child that dies early gives the read below an end of
    // file instead of a wait without end.
    close(fromChild[1]);
    m_stdin = toChild[1];

    // The server prints "PORT <n>" once it listens.
    FILE* out = fdopen(fromChild[0], "r");
    if (out == nullptr || std::fscanf(out, "PORT %d", &m_port) != 1 || m_port <= 0)
    {
        if (out)
            std::fclose(out);
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        unlink(m_log.c_str());
        throw std::runtime_error("loopback server did not start");
    }
    std::fclose(out);
}

LoopbackServer::~LoopbackServer()
{
    close(m_stdin); // the server stops when its input closes
    kill(m_pid, SIGTERM);
    // Reaps the child, so no zombie stays behind and the log is deleted after its writer has gone.
    waitpid(m_pid, nullptr, 0);
    unlink(m_log.c_str());
}

std::string LoopbackServer::requestLog() const
{
    std::string text;
    if (FILE* f = std::fopen(m_log.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

std::string LoopbackServer::url() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

} // namespace support
