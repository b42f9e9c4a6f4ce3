// Any bytes over the link socket, in both directions. The first byte
// chooses: bit 0 clear, the bytes are what a second game (or anyone of the
// same user) sends to the running game's listener; set, they are what the
// running game answers to a game that forwards a link.
//
// The listener hands over exactly one link per connection: the bytes before
// the first line break when that comes within 1024 bytes, answered "ok" and
// a line break; anything else is dropped with no answer. The forwarder
// reports the link delivered only when the answer begins with "ok" and a
// line break.

#include "fuzz/support/TempFolder.h"
#include "platform/online/LinkForwarding.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

constexpr size_t kLongestLink = 1024;

const std::string& folder()
{
    static const std::string dir = fuzz::makeTempFolder("link") + "/";
    return dir;
}

int connectTo(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    assert(fd >= 0);
    const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    assert(r == 0);
    return fd;
}

void sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the other side has gone
        bytes.remove_prefix(size_t(n));
    }
}

std::string receiveAll(int fd)
{
    std::string got;
    char buffer[256];
    for (;;)
    {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return got;
        got.append(buffer, size_t(n));
    }
}

// What a second game sends the listener.
void toListener(std::string_view sent)
{
    static LinkListener listener;
    static const std::string path = folder() + "listen.sock";
    static const bool listening = listener.listen(path);
    assert(listening);

    const int fd = connectTo(path);
    sendAll(fd, sent);
    ::shutdown(fd, SHUT_WR);
    std::vector<std::string> links;
    // The listener takes what has arrived at each poll; the peer has said
    // all it will, so a few polls settle it.
    for (int i = 0; i < 4; ++i)
        listener.poll(links);
    const std::string answer = receiveAll(fd); // ends once the listener has closed it
    ::close(fd);

    const size_t end = sent.find('\n');
    if (end != std::string_view::npos && end <= kLongestLink)
    {
        assert(links.size() == 1 && links[0] == sent.substr(0, end));
        assert(answer == "ok\n");
    }
    else
    {
        assert(links.empty());
        assert(answer.empty());
    }
}

// What the running game answers a forwarder.
void fromListener(std::string_view answer)
{
    static const std::string path = folder() + "answer.sock";
    static const int server = []
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        ::unlink(path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        assert(fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0);
        assert(::listen(fd, 4) == 0);
        return fd;
    }();

    std::string heard;
    std::thread game(
        [&]
        {
            const int peer = ::accept(server, nullptr, nullptr);
            assert(peer >= 0);
            char buffer[64];
            while (heard.find('\n') == std::string::npos)
            {
                const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                heard.append(buffer, size_t(n));
            }
            sendAll(peer, answer);
            ::close(peer);
        });
    const ForwardResult r = forwardLink(path, "zandrel://abcd", 2000);
    game.join();
    assert(heard == "zandrel://abcd\n");
    const bool ok = answer.substr(0, 3) == "ok\n";
    assert(r == (ok ? ForwardResult::Delivered : ForwardResult::Failed));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        fromListener(bytes);
    else
        toListener(bytes);
    return 0;
}
