#pragma once
// Starts the game's level service (tools/levelserver) on 127.0.0.1 at an
// ephemeral port, serving a folder; stops it when destroyed. Extra arguments
// choose its fault mode ("--delay", "2", "--status", "500", "--cut", ...).

#include <string>
#include <sys/types.h>
#include <vector>

namespace support
{

class LoopbackServer
{
  public:
    explicit LoopbackServer(const std::string& root, const std::vector<std::string>& extra = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    std::string url() const;
    // The server's log of requests, one "METHOD /path" line each, and one
    // "METHOD /path: the client went away before its answer" for each
    // request whose client did.
    std::string requestLog() const;

  private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
    std::string m_log;
};

} // namespace support
