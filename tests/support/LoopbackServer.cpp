#include "support/LoopbackServer.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace support
{

LoopbackServer::LoopbackServer(const std::string& root)
{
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
        execlp("python3", "python3", ZANDREL_LOOPBACK_SCRIPT, "--root", root.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(toChild[0]);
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
        throw std::runtime_error("loopback server did not start");
    }
    std::fclose(out);
}

LoopbackServer::~LoopbackServer()
{
    close(m_stdin); // the server stops when its input closes
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

std::string LoopbackServer::url() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

} // namespace support
