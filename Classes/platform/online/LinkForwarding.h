#pragma once
// One running game per data folder: the game holds the folder's lock, and a
// later start on the same folder hands its link (or, for a start without one,
// nothing) to the running game over a UNIX socket and exits; the running game
// reads the socket between frames and comes to the front. Only the same
// user's processes are heard, and a start talks only to a game of its own
// user's. The start sends one line, the link (empty for none); the game
// answers one line, "ok" when it takes the link or "no " and why it refuses
// it; after "ok" the start says "ok" back, and only then does the game open
// the link, so a start that gave up before hearing the answer never has its
// link opened.

#include <cstddef>
#include <cstdint>
#include <functional>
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
// The same in $XDG_RUNTIME_DIR, or in the cache folder without one; where
// that path is too long for a socket (a long home folder), in the user's own
// linkSocketFallbackFolder().
std::string linkSocketPath(const sys::DataFolders& folders);
// "zandrel-<uid>/" in $TMPDIR, or in /tmp without one.
std::string linkSocketFallbackFolder();

// The longest link the socket's line carries.
inline constexpr size_t kLongestHandedLink = 1024;

enum class ForwardResult
{
    Delivered,  // the running game took the link
    Refused,    // the running game, or the line, does not take this link
    NoInstance, // nobody listens, or the game closed without answering: it may be ending
    Failed,     // a game listens but did not answer in time, or answered nonsense
    OtherUser,  // another user listens there: nothing was sent
};
struct Forwarded
{
    ForwardResult result = ForwardResult::NoInstance;
    std::string reason; // why, when refused
};
// One try, connecting included, within timeoutMs.
Forwarded forwardLink(const std::string& socketPath, std::string_view link, int32_t timeoutMs);

enum class HandOverResult
{
    Delivered,   // the running game took the link, or the request to come to the front
    Refused,     // the link is not one the running game opens (the reason says why)
    LockFreed,   // the other game has ended meanwhile: the lock is now held here
    NoAnswer,    // the other game did not answer in time
    Unreachable, // the other game could not make its socket: nothing reaches it
    OtherUser,   // the socket the lock file names is another user's: nothing was sent
};
struct HandOver
{
    HandOverResult result = HandOverResult::NoAnswer;
    std::string reason; // when refused: one line, for the player
};
// A start on a data folder whose lock another game holds: hands that game the
// link (empty for none). The lock file names the game's socket by its
// absolute path (any other text names none yet); a game still starting has
// not named it or does not listen yet, and one that is ending has stopped
// listening, so that is tried again, and the lock with it, until startMs
// have passed. Each try has answerMs for the game to answer. A game
// that has no socket says so in the lock file, and that is told at once.
HandOver handOverToRunningGame(sys::FolderLock& lock, std::string_view link, int32_t answerMs,
                               int32_t startMs);

class LinkListener
{
  public:
    LinkListener() = default;
    ~LinkListener();
    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    // Listens at the path, making its folder when it is missing; a socket
    // left by a game that is gone is replaced, a live one is not. False,
    // with errno that of the call that failed, when it cannot listen.
    bool listen(const std::string& socketPath);
    bool listening() const { return m_fd >= 0; }
    // Where it listens; empty when it does not.
    std::string socketPath() const { return listening() ? m_path : std::string(); }
    // Never blocks: accepts, reads and answers what has arrived (a refused
    // link is logged), and appends every link whose start heard it was taken
    // (an empty one from a start without a link).
    void poll(std::vector<std::string>& links);
    // Stops listening and removes the socket: a game that is ending takes no
    // more links, and later starts wait for its lock instead. A start that
    // was answered "ok" and has said "ok" back by now was told its link went
    // to this game: that link (unless empty) is appended to kept, without
    // waiting on starts that have not; those are told the game is gone.
    void close(std::vector<std::string>& kept);
    void close();

  private:
    struct Peer
    {
        int fd = -1;
        std::string line; // the request; once answered, the start's "ok"
        std::string link; // the link taken, waiting for the start's "ok"
        bool answered = false;
        int64_t deadlineMs = 0;
    };
    // Reads what the peer has sent; false once it has to go.
    bool serve(Peer& peer, std::vector<std::string>& links);
    int m_fd = -1;
    std::string m_path;
    std::vector<Peer> m_peers;
};

// The game that holds the lock: listens for later starts on its data folder
// and names the socket in the lock file, or names none there. The
// temporary folder is used only when it is a folder of this user's that
// nobody else can enter (it is made so when missing). Without a socket, the
// one line to log, saying why; else empty.
std::string listenForLaterStarts(LinkListener& listener, const sys::DataFolders& folders,
                                 sys::FolderLock& lock);

// As the game ends: the link it took and had not opened yet (PendingLink::left;
// empty for none), then the links that close() kept. Each is logged in one
// line; the last is kept in the documents folder for the next start there to
// open (each link replaces the one before, as in the running game).
void keepForNextStart(const std::string& documents, const std::string& pending,
                      const std::vector<std::string>& heard);
// Where the link kept for the next start goes: "next_start_link.txt" in the
// documents folder (empty without one).
std::string keptLinkPath(const std::string& documents);
// Keeps the link there, in one line saying so when it takes the place of
// another the last game kept; false (errno says why) when it cannot be
// written.
bool keepLinkForNextStart(const std::string& documents, std::string_view link);
// The link a start that holds the lock opens: its own when that carries a
// level code, or else the one kept for it, which is spent either way. taking
// hears the link chosen before the kept one is removed. A kept link that is
// no plain file is removed unread, with a warning (a folder with something
// in it is set aside as "next_start_link.txt.folder", or ".folder.2", ...
// when that is taken).
std::string launchLinkOfThisStart(const std::string& documents, const std::string& given,
                                  const std::function<void(const std::string&)>& taking = {});
