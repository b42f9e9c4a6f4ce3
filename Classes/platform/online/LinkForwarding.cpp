#include "platform/online/LinkForwarding.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "sys/DataFolders.h"

namespace
{

constexpr size_t kMaxLinkBytes = 1024;
constexpr int64_t kPeerTimeoutMs = 2000;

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

ForwardResult forwardLink(const std::string& socketPath, std::string_view link, int32_t timeoutMs)
{
    sockaddr_un addr{};
    if (!socketAddress(socketPath, addr) || link.size() > kMaxLinkBytes)
        return ForwardResult::NoInstance;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ForwardResult::NoInstance;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    {
        ::close(fd);
        return ForwardResult::NoInstance;
    }
    const int64_t deadline = nowMs() + timeoutMs;
    std::string message(link);
    message += '\n';
    size_t sent = 0;
    while (sent < message.size())
    {
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ::close(fd);
            return ForwardResult::Failed;
        }
        sent += size_t(n);
    }
    std::string reply;
    char buffer[16];
    while (reply.find('\n') == std::string::npos && reply.size() < sizeof buffer &&
           waitFor(fd, POLLIN, deadline))
    {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply.append(buffer, size_t(n));
    }
    ::close(fd);
    return reply.rfind("ok\n", 0) == 0 ? ForwardResult::Delivered : ForwardResult::Failed;
}

HandOverResult handOverToRunningGame(sys::FolderLock& lock, std::string_view link, int32_t answerMs,
                                     int32_t startMs)
{
    const int64_t startDeadline = nowMs() + startMs;
    for (;;)
    {
        const std::string path = lock.note();
        const ForwardResult sent = forwardLink(path, link, answerMs);
        if (sent == ForwardResult::Delivered)
            return HandOverResult::Delivered;
        if (sent == ForwardResult::Failed)
            return HandOverResult::NoAnswer;
        // Nobody listens there: a game still starting, or one that is ending.
        if (lock.retry())
            return HandOverResult::LockFreed;
        if (nowMs() > startDeadline)
            return HandOverResult::NoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

LinkListener::~LinkListener()
{
    for (Peer& p : m_peers)
        ::close(p.fd);
    if (m_fd >= 0)
    {
        ::close(m_fd);
        ::unlink(m_path.c_str());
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
    for (;;)
    {
        const int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0)
            break;
        if (!sameUser(peer))
        {
            ::close(peer);
            continue;
        }
        m_peers.push_back({peer, {}, nowMs() + kPeerTimeoutMs});
    }

    const int64_t now = nowMs();
    for (size_t i = 0; i < m_peers.size();)
    {
        Peer& p = m_peers[i];
        bool done = false;
        char buffer[256];
        for (;;)
        {
            const ssize_t n = ::recv(p.fd, buffer, sizeof buffer, 0);
            if (n > 0)
            {
                p.line.append(buffer, size_t(n));
                if (p.line.size() > kMaxLinkBytes + 1)
                {
                    done = true; // too long to be a link
                    break;
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            done = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        const size_t end = p.line.find('\n');
        if (end != std::string::npos && end <= kMaxLinkBytes)
        {
            links.push_back(p.line.substr(0, end));
            ::send(p.fd, "ok\n", 3, MSG_NOSIGNAL);
            done = true;
        }
        if (done || now > p.deadlineMs)
        {
            ::close(p.fd);
            m_peers.erase(m_peers.begin() + long(i));
        }
        else
        {
            ++i;
        }
    }
}
