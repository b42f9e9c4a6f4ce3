#pragma once
// One running game per data folder: a second "zandrel zandrel://CODE" hands
// its link to the running game over a UNIX socket in $XDG_RUNTIME_DIR and
// exits, and the running game reads the socket between frames. Only the same
// user's processes are heard. The exchange is one line each way: the link,
// then "ok" once the game has taken it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The socket for a documents folder, "<runtime dir>/zandrel-<hash>.sock";
// empty without a usable runtime folder (forwarding is then off).
std::string linkSocketPath(std::string_view runtimeDir, std::string_view documents);
// The same from $XDG_RUNTIME_DIR.
std::string linkSocketPath(std::string_view documents);

enum class ForwardResult
{
    Delivered,  // the running game took the link
    NoInstance, // nobody listens: start the game here
    Failed,     // a game listens but did not answer in time
};
ForwardResult forwardLink(const std::string& socketPath, std::string_view link, int32_t timeoutMs);

class LinkListener
{
  public:
    LinkListener() = default;
    ~LinkListener();
    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    // Listens at the path; a socket left by a game that is gone is replaced,
    // a live one is not (false).
    bool listen(const std::string& socketPath);
    bool listening() const { return m_fd >= 0; }
    // Never blocks: accepts, reads and answers what has arrived, and
    // appends every complete link.
    void poll(std::vector<std::string>& links);

  private:
    struct Peer
    {
        int fd = -1;
        std::string line;
        int64_t deadlineMs = 0;
    };
    int m_fd = -1;
    std::string m_path;
    std::vector<Peer> m_peers;
};
