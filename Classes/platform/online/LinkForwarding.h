#pragma once
// One running game per data folder: the game holds the folder's lock, and a
// later start on the same folder hands its link (or, for a start without one,
// nothing) to the running game over a UNIX socket and exits; the running game
// reads the socket between frames and comes to the front. Only the same
// user's processes are heard. The exchange is one line each way: the link
// (empty for none), then "ok" once the game has taken it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sys
{
class FolderLock;
struct DataFolders;
} // namespace sys

// The socket for a documents folder, "<folder>/zandrel-<hash>.sock"; empty
// when the folder is not an absolute path or the path is too long for a
// socket.
std::string linkSocketPath(std::string_view folder, std::string_view documents);
// The same in $XDG_RUNTIME_DIR, or in the cache folder without one.
std::string linkSocketPath(const sys::DataFolders& folders);

enum class ForwardResult
{
    Delivered,  // the running game took the link
    NoInstance, // nobody listens: start the game here
    Failed,     // a game listens but did not answer in time
};
ForwardResult forwardLink(const std::string& socketPath, std::string_view link, int32_t timeoutMs);

enum class HandOverResult
{
    Delivered, // the running game took the link, or the request to come to the front
    LockFreed, // the other game has ended meanwhile: the lock is now held here
    NoAnswer,  // the other game did not answer in time
};
// A start on a data folder whose lock another game holds: hands that game the
// link (empty for none). The lock file names the game's socket; a game still
// starting has not named it yet or does not listen yet, so that is tried
// again until startMs have passed. The game then has answerMs to take it.
HandOverResult handOverToRunningGame(sys::FolderLock& lock, std::string_view link, int32_t answerMs,
                                     int32_t startMs);

class LinkListener
{
  public:
    LinkListener() = default;
    ~LinkListener();
    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    // Listens at the path, making its folder when it is missing; a socket
    // left by a game that is gone is replaced, a live one is not (false).
    bool listen(const std::string& socketPath);
    bool listening() const { return m_fd >= 0; }
    // Never blocks: accepts, reads and answers what has arrived, and
    // appends every complete link (an empty one from a start without a link).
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
