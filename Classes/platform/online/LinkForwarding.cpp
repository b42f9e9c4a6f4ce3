#include "platform/online/LinkForwarding.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/Launch.h"
#include "sys/DataFolders.h"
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

bool sameUser(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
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
    if (runtime && runtime[0] == '/')
        return linkSocketPath(runtime, folders.documents);
    return linkSocketPath(folders.cache, folders.documents);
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
        const std::string path = lock.note();
        Forwarded sent = forwardLink(path, link, answerMs);
        switch (sent.result)
        {
        case ForwardResult::Delivered:
            return {HandOverResult::Delivered, {}};
        case ForwardResult::Refused:
            return {HandOverResult::Refused, std::move(sent.reason)};
        case ForwardResult::Failed:
            return {HandOverResult::NoAnswer, {}};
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
    for (Peer& p : m_peers)
        ::close(p.fd);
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
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(socketPath).parent_path(), ignored);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const mode_t old = ::umask(0077);
    int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    if (bound != 0 && errno == EADDRINUSE)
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
        }
    }
    ::umask(old);
    if (bound != 0 || ::listen(fd, 8) != 0)
    {
        ::close(fd);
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
        if (!sameUser(peer))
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
