#include "platform/online/LinkForwarding.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/Launch.h"
#include "sys/AtomicFile.h"
#include "sys/DataFolders.h"
#include "sys/KeepAside.h"
#include "xt/base/Log.h"

namespace
{

constexpr int64_t kPeerTimeoutMs = 2000;
constexpr size_t kMostPeers = 8;
// The game's answer: "ok", or "no " and the sentence it logs.
constexpr std::string_view kTaken = "ok";
constexpr std::string_view kTakenLine = "ok\n"; // the start's word back, too
constexpr std::string_view kRefusedPrefix = "no ";
constexpr size_t kLongestAnswer = 512;
// The lock file's note of a game without a socket, followed by its process
// id: a note left by a game that has ended since is not the running game's.
constexpr std::string_view kNoSocketNote = "no socket, pid ";
// In the documents folder: the link a game took as it ended.
constexpr const char* kKeptLinkFileName = "next_start_link.txt";

struct Socket
{
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool socketAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Waits until fd is ready for events or the time is up.
bool waitFor(int fd, short events, int64_t deadlineMs)
{
    for (;;)
    {
        const int64_t left = deadlineMs - nowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

// Sends all of text on a non-blocking socket by the deadline.
bool sendAll(int fd, std::string_view text, int64_t deadlineMs)
{
    while (!text.empty())
    {
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n > 0)
        {
            text.remove_prefix(size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(fd, POLLOUT, deadlineMs))
            return false;
    }
    return true;
}

// The game's side: a short line that fits the peer's empty buffer, or nothing.
bool sendNow(int fd, std::string_view text)
{
    ssize_t n = -1;
    do
        n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(text.size());
}

std::string handOverRefusal(std::string_view link)
{
    std::string why;
    if (link.size() > kLongestHandedLink)
        why = "it is " + std::to_string(link.size()) + " characters long, and a running game takes up to " +
              std::to_string(kLongestHandedLink);
    else if (link.find('\n') != std::string_view::npos)
        why = "it holds a line break";
    else
        return why;
    return "The level link \"" + printableText(link) + "\" is not handed over: " + why;
}

enum class PeerUser
{
    This,
    Other,
    Unknown, // the system would not say
};

PeerUser peerUser(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return PeerUser::Unknown;
    return cred.uid == ::getuid() ? PeerUser::This : PeerUser::Other;
}

// Whether the note is that of a game, still running, that has no socket.
bool namesGameWithoutSocket(std::string_view note)
{
    if (note.rfind(kNoSocketNote, 0) != 0)
        return false;
    note.remove_prefix(kNoSocketNote.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(note.data(), note.data() + note.size(), pid);
    if (ec != std::errc() || end != note.data() + note.size() || pid <= 0)
        return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Makes the folder (for this user alone) when it is missing; why it is not
// one of this user's that nobody else can enter, or empty when it is.
std::string privateFolderProblem(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        const int error = errno;
        return folder + " cannot be made (" + std::strerror(error) + ")";
    }
    struct stat st
    {
    };
    if (::lstat(folder.c_str(), &st) != 0)
    {
        const int error = errno;
        return folder + " cannot be read (" + std::strerror(error) + ")";
    }
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a folder";
    if (st.st_uid != ::getuid())
        return folder + " belongs to another user";
    if ((st.st_mode & 077) != 0)
        return folder + " is open to other users";
    return {};
}

} // namespace

std::string keptLinkPath(const std::string& documents)
{
    if (documents.empty())
        return {};
    return documents + (documents.back() == '/' ? "" : "/") + kKeptLinkFileName;
}

namespace
{

// What stands where the kept link goes and cannot be read (why says so)
// is cleared away, so that it is warned of once and the ending game can
// keep a link there again: a folder with something in it is set aside
// whole (nothing of the player's is lost), anything else removed. The
// warning, after the path: what it was, and what stays.
std::string clearKeptLinkPlace(const std::string& path, const std::string& why)
{
    constexpr const char* kNoneOpens = ": no kept level link opens";
    constexpr const char* kNoneKept = "): no level link can be kept for the next start";
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        if (::unlink(path.c_str()) == 0 || errno == ENOENT)
            return why + kNoneOpens;
        const int error = errno;
        return why + " and cannot be removed (" + std::strerror(error) + kNoneKept;
    }
    if (::rmdir(path.c_str()) == 0)
        return why + kNoneOpens;
    int error = errno;
    if (error != ENOTEMPTY && error != EEXIST)
        return std::string("is a folder that cannot be removed (") + std::strerror(error) + kNoneKept;
    // Those set aside before stay as they are; this one takes the next name.
    const std::string aside = sys::keepAside(path, ".folder", error);
    if (!aside.empty())
        return "is a folder with something in it" + std::string(kNoneOpens) + ", and the folder is kept as " +
               aside;
    return "is a folder with something in it that cannot be set aside as " + path +
           ".folder, .folder.2, ... (" + std::strerror(error) + kNoneKept;
}

// The kept link, read only from a plain file: a pipe there would hold the
// start before its window opens, and a link would hand it another file.
// False when there is none to take, with why set when something else stands
// there.
bool peekKeptLink(const std::string& path, std::string& kept, std::string& why)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    if (fd < 0 && error == ENOENT)
        return false;
    struct stat st
    {
    };
    if (fd < 0)
        why = error == ELOOP || error == ENXIO ? "is not a plain file"
                                               : std::string("cannot be read (") + std::strerror(error) + ")";
    else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = "is not a plain file";
    if (!why.empty())
    {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    char buffer[kLongestHandedLink + 1];
    size_t got = 0;
    while (got < sizeof buffer)
    {
        const ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    kept.assign(buffer, got);
    return true;
}

// The same, and what is there but cannot be taken is cleared away, with a
// warning.
bool readKeptLink(const std::string& path, std::string& kept)
{
    std::string why;
    if (peekKeptLink(path, kept, why))
        return true;
    if (!why.empty())
        xt::logPrintf("[WARN] %s %s\n", path.c_str(), clearKeptLinkPlace(path, why).c_str());
    return false;
}

// The line for a link the last game kept that this start's own replaces.
void sayKeptLinkGivesWay(const std::string& kept, std::string_view link)
{
    if (!kept.empty() && kept != link)
        xt::logPrintf("The level link \"%s\" of the last game gives way to this start's\n",
                      printableText(kept).c_str());
}

} // namespace

std::string linkSocketPath(std::string_view folder, std::string_view documents)
{
    if (folder.empty() || folder.front() != '/')
        return {};
    // FNV-1a of the documents folder: two data folders, two games.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : documents)
        h = (h ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "zandrel-%016llx.sock", static_cast<unsigned long long>(h));
    std::string path(folder);
    if (path.back() != '/')
        path += '/';
    path += name;
    sockaddr_un addr{};
    return socketAddress(path, addr) ? path : std::string();
}

std::string linkSocketPath(const sys::DataFolders& folders)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = linkSocketPath(runtime && runtime[0] == '/' ? std::string_view(runtime)
                                                                         : std::string_view(folders.cache),
                                            folders.documents);
    return path.empty() ? linkSocketPath(linkSocketFallbackFolder(), folders.documents) : path;
}

std::string linkSocketFallbackFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && tmp[0] == '/' ? tmp : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder + "zandrel-" + std::to_string(::getuid()) + "/";
}

Forwarded forwardLink(const std::string& socketPath, std::string_view link, int32_t timeoutMs)
{
    if (std::string refused = handOverRefusal(link); !refused.empty())
        return {ForwardResult::Refused, std::move(refused)};
    sockaddr_un addr{};
    if (!socketAddress(socketPath, addr))
        return {};
    const Socket s{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (s.fd < 0)
        return {};
    const int64_t deadline = nowMs() + timeoutMs;
    // A game that does not take its connections fills its queue, and then
    // the connection waits: here, only until the deadline.
    while (::connect(s.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return {};
        if (nowMs() >= deadline)
            return {ForwardResult::Failed, {}};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Whoever can write the lock file or the socket's folder could name a
    // socket of their own: the link goes only to a game of this user's.
    switch (peerUser(s.fd))
    {
    case PeerUser::This:
        break;
    case PeerUser::Other:
        return {ForwardResult::OtherUser, {}};
    case PeerUser::Unknown:
        return {ForwardResult::Failed, {}};
    }
    std::string message(link);
    message += '\n';
    if (!sendAll(s.fd, message, deadline))
        return {}; // closed on us: a game that is ending
    std::string reply;
    char buffer[256];
    while (reply.find('\n') == std::string::npos && reply.size() <= kLongestAnswer)
    {
        if (!waitFor(s.fd, POLLIN, deadline))
            return {ForwardResult::Failed, {}};
        const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
        {
            // Closed without a word: the game is ending and opens nothing.
            if (reply.empty())
                return {};
            return {ForwardResult::Failed, {}};
        }
        reply.append(buffer, size_t(n));
    }
    const size_t end = reply.find('\n');
    if (end == std::string::npos || end > kLongestAnswer)
        return {ForwardResult::Failed, {}};
    const std::string_view answer = std::string_view(reply).substr(0, end);
    if (answer == kTaken)
    {
        // The game opens the link once it hears this; one that has dropped
        // the connection meanwhile opens nothing.
        if (!sendAll(s.fd, kTakenLine, deadline))
            return {};
        return {ForwardResult::Delivered, {}};
    }
    if (answer.rfind(kRefusedPrefix, 0) == 0 && answer.size() > kRefusedPrefix.size())
        return {ForwardResult::Refused, printableText(answer.substr(kRefusedPrefix.size()), kLongestAnswer)};
    return {ForwardResult::Failed, {}};
}

HandOver handOverToRunningGame(sys::FolderLock& lock, std::string_view link, int32_t answerMs,
                               int32_t startMs)
{
    // Refused before the running game is troubled.
    if (std::string refused = handOverRefusal(link); !refused.empty())
        return {HandOverResult::Refused, std::move(refused)};
    const int64_t startDeadline = nowMs() + startMs;
    for (;;)
    {
        const std::string note = lock.note();
        if (namesGameWithoutSocket(note))
            return {HandOverResult::Unreachable, {}};
        // A socket is named by its absolute path: any other note (that of a
        // game without a socket that has ended since) names none yet.
        Forwarded sent = note.rfind('/', 0) == 0 ? forwardLink(note, link, answerMs) : Forwarded{};
        switch (sent.result)
        {
        case ForwardResult::Delivered:
            return {HandOverResult::Delivered, {}};
        case ForwardResult::Refused:
            return {HandOverResult::Refused, std::move(sent.reason)};
        case ForwardResult::Failed:
            return {HandOverResult::NoAnswer, {}};
        case ForwardResult::OtherUser:
            return {HandOverResult::OtherUser, {}};
        case ForwardResult::NoInstance:
            break;
        }
        // Nobody listens there: a game still starting, or one that is ending.
        if (lock.retry())
            return {HandOverResult::LockFreed, {}};
        if (nowMs() > startDeadline)
            return {HandOverResult::NoAnswer, {}};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

LinkListener::~LinkListener()
{
    close();
}

void LinkListener::close()
{
    std::vector<std::string> dropped;
    close(dropped);
}

void LinkListener::close(std::vector<std::string>& kept)
{
    for (Peer& p : m_peers)
    {
        // Shut for reading, the socket takes no more from the start: its
        // "ok" came before, and is read here, or its sending fails, and the
        // start, told the game has gone, waits for the lock and opens the
        // link itself.
        if (p.answered && ::shutdown(p.fd, SHUT_RD) == 0)
        {
            std::vector<std::string> heard;
            serve(p, heard);
            for (std::string& link : heard)
                if (!link.empty())
                    kept.push_back(std::move(link));
        }
        ::close(p.fd);
    }
    m_peers.clear();
    if (m_fd >= 0)
    {
        ::close(m_fd);
        ::unlink(m_path.c_str());
        m_fd = -1;
    }
}

bool LinkListener::listen(const std::string& socketPath)
{
    sockaddr_un addr{};
    if (m_fd >= 0 || !socketAddress(socketPath, addr))
    {
        errno = m_fd >= 0 ? EISCONN : ENAMETOOLONG;
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(socketPath).parent_path(), ignored);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const mode_t old = ::umask(0077);
    int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    int error = errno;
    if (bound != 0 && error == EADDRINUSE)
    {
        // Someone's socket file: replace it only when nobody answers there.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool alive =
            probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0)
            ::close(probe);
        struct stat st
        {
        };
        if (!alive && ::lstat(socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
            st.st_uid == ::getuid())
        {
            ::unlink(socketPath.c_str());
            bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
            error = errno;
        }
    }
    ::umask(old);
    if (bound == 0 && ::listen(fd, 8) != 0)
    {
        error = errno;
        ::unlink(socketPath.c_str()); // bound, so the file is this socket's
        bound = -1;
    }
    if (bound != 0)
    {
        ::close(fd);
        errno = error; // why it cannot listen, for the player
        return false;
    }
    m_fd = fd;
    m_path = socketPath;
    return true;
}

void LinkListener::poll(std::vector<std::string>& links)
{
    if (m_fd < 0)
        return;
    // A burst of connections waits in the queue rather than taking the
    // game's descriptors.
    while (m_peers.size() < kMostPeers)
    {
        const int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0)
            break;
        if (peerUser(peer) != PeerUser::This)
        {
            ::close(peer);
            continue;
        }
        m_peers.push_back({peer, {}, {}, false, nowMs() + kPeerTimeoutMs});
    }

    for (size_t i = 0; i < m_peers.size();)
    {
        // What has arrived is read before the time is looked at: a start's
        // "ok" that came while the game was busy still counts.
        if (serve(m_peers[i], links) && nowMs() <= m_peers[i].deadlineMs)
        {
            ++i;
            continue;
        }
        ::close(m_peers[i].fd);
        m_peers.erase(m_peers.begin() + long(i));
    }
}

bool LinkListener::serve(Peer& p, std::vector<std::string>& links)
{
    // The request is at most a link and its line break, and all that has
    // come is read: a start sends nothing more before it hears the answer.
    // The start's word after it is "ok" and a line break, read up to there.
    const size_t longest = p.answered ? kTakenLine.size() : kLongestHandedLink + 1;
    const size_t readable = p.answered ? longest : longest + 1;
    char buffer[256];
    while (p.line.size() < readable)
    {
        const ssize_t n = ::recv(p.fd, buffer, std::min(sizeof buffer, readable - p.line.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0)
            return false; // gone, or a start that gave up before it heard the answer
        p.line.append(buffer, size_t(n));
    }
    if (p.line.size() > longest)
        return false; // too long to be a request
    if (p.answered && kTakenLine.substr(0, p.line.size()) != p.line)
        return false; // not the start's word
    const size_t end = p.line.find('\n');
    if (end == std::string::npos)
        return true;
    if (end + 1 != p.line.size())
        return false; // more than a line: not a start of this game
    if (p.answered)
    {
        links.push_back(std::move(p.link));
        return false; // done
    }
    std::string link = p.line.substr(0, end);
    p.line.clear();
    if (const std::string refused = link.empty() ? std::string() : linkRefusalSentence(link);
        !refused.empty())
    {
        xt::logPrintf("%s", linkRefusalLine(link).c_str());
        sendNow(p.fd, std::string(kRefusedPrefix) + refused + '\n');
        return false;
    }
    if (!sendNow(p.fd, kTakenLine))
        return false;
    p.link = std::move(link);
    p.answered = true;
    p.deadlineMs = nowMs() + kPeerTimeoutMs;
    return serve(p, links); // the start's word may be there already
}

std::string listenForLaterStarts(LinkListener& listener, const sys::DataFolders& folders,
                                 sys::FolderLock& lock)
{
    const std::string path = linkSocketPath(folders);
    std::string why;
    if (path.empty())
        why = "no folder for its socket has a path short enough for one";
    else if (path.find('\n') != std::string::npos)
        why = "the path of its socket holds a line break, which the lock file cannot name";
    else if (const std::string fallback = linkSocketFallbackFolder(); path.rfind(fallback, 0) == 0)
        why = privateFolderProblem(fallback);
    if (why.empty() && !listener.listen(path))
    {
        const int error = errno;
        why = "it cannot listen at " + path + " (" + std::strerror(error) + ")";
    }
    lock.setNote(listener.listening() ? path : std::string(kNoSocketNote) + std::to_string(::getpid()));
    if (why.empty())
        return why;
    return "[WARN] Later starts on this data folder cannot reach this game: " + printableText(why, 300) +
           "\n";
}

void keepForNextStart(const std::string& documents, const std::string& pending,
                      const std::vector<std::string>& heard)
{
    struct Kept
    {
        const std::string& link;
        const char* how; // what became of it as the game ended
    };
    std::vector<Kept> links;
    if (!pending.empty())
        links.push_back({pending, "had not opened yet when the game ended"});
    for (const std::string& link : heard)
        links.push_back({link, "came as the game ended"});
    for (size_t i = 0; i + 1 < links.size(); ++i)
        xt::logPrintf("The level link \"%s\" %s, and a later one came after it: it gives way to that one\n",
                      printableText(links[i].link).c_str(), links[i].how);
    if (links.empty())
        return;
    const Kept& last = links.back();
    const std::string link = printableText(last.link);
    if (keepLinkForNextStart(documents, last.link))
        xt::logPrintf("The level link \"%s\" %s: the next start opens it\n", link.c_str(), last.how);
    else
        xt::logPrintf("[WARN] The level link \"%s\" %s and cannot be kept for the next start (%s)\n",
                      link.c_str(), last.how, std::strerror(errno));
}

bool keepLinkForNextStart(const std::string& documents, std::string_view link)
{
    const std::string path = keptLinkPath(documents);
    if (path.empty())
        return false;
    std::string kept, unreadable;
    if (peekKeptLink(path, kept, unreadable) && kept.size() <= kLongestHandedLink)
        sayKeptLinkGivesWay(kept, link);
    return sys::writeFileAtomically(path, link.data(), link.size(), 0600);
}

std::string launchLinkOfThisStart(const std::string& documents, const std::string& given,
                                  const std::function<void(const std::string&)>& taking)
{
    const std::string path = keptLinkPath(documents);
    std::string kept;
    if (path.empty() || !readKeptLink(path, kept))
        return given;
    // Only a link with a level code takes the kept one's place: one without
    // starts the game as it would start without a link.
    std::string chosen = given;
    if (kept.size() > kLongestHandedLink)
        xt::logPrintf("[WARN] %s is longer than a level link and is not opened\n", path.c_str());
    else if (!levelLinkCode(given).empty())
        sayKeptLinkGivesWay(kept, given);
    else if (!kept.empty())
    {
        if (!given.empty())
            xt::logPrintf("%s", linkRefusalLine(given).c_str());
        chosen = kept;
    }
    // Told before the file goes, so that the link is never only in memory
    // that no one would write back.
    if (taking)
        taking(chosen);
    ::unlink(path.c_str());
    return chosen;
}
