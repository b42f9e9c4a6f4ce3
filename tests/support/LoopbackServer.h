#pragma once
// Starts the stand-in HTTP server (loopback_server.py) on 127.0.0.1 at an
// ephemeral port, serving the files below a folder; stops it when destroyed.

#include <string>
#include <sys/types.h>

namespace support
{

class LoopbackServer
{
  public:
    explicit LoopbackServer(const std::string& root);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    std::string url() const;

  private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

} // namespace support
