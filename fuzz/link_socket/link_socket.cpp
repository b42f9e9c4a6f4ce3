// Any bytes over the link socket, in both directions. Bit 0 of the first
// byte chooses: clear, the bytes are what a later start (or anyone of the
// same user) sends to the running game's listener; set, they are what the
// running game answers to a start that hands it a link.
//
// To the listener: the second byte n splits the rest. All but its last n
// bytes are sent first; the listener takes them only when they are one line
// of at most 1024 bytes and nothing more, and answers "ok" (for no link or
// a level link) or "no " and the sentence it logs (for any other link),
// each with a line break; else it answers nothing. A peer told "ok" then
// sends the last n bytes (or, with bit 1 of the first byte set, closes
// without reading the answer), and the link is opened exactly when those
// bytes begin "ok" and a line break.
//
// From the listener: the start reports the link delivered only for the
// answer "ok" and a line break, having said "ok" back; refused, with the
// rest of the line as the reason, for "no " and more on a line of at most
// 512 bytes; gone (try again) for no answer at all; failed for anything
// else.

#include "fuzz/support/TempFolder.h"
#include "platform/Launch.h"
#include "platform/online/LinkForwarding.h"
#include "xt/base/Log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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
constexpr size_t kLongestAnswer = 512;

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

// What has arrived, without waiting.
std::string receiveNow(int fd)
{
    std::string got;
    char buffer[2048];
    for (;;)
    {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return got;
        got.append(buffer, size_t(n));
    }
}

void keepLog(const char* text, void* log)
{
    *static_cast<std::string*>(log) += text;
}

// What a later start sends the listener: first, then after the answer.
void toListener(std::string_view first, std::string_view after, bool leavesUnheard)
{
    static LinkListener listener;
    static const std::string path = folder() + "listen.sock";
    static const bool listening = listener.listen(path);
    assert(listening);

    std::string log;
    xt::setLogSink(keepLog, &log);
    const int fd = connectTo(path);
    sendAll(fd, first);
    std::vector<std::string> links;
    listener.poll(links); // all of first has arrived: it is answered now
    std::string answer;
    if (leavesUnheard)
    {
        ::close(fd);
    }
    else
    {
        answer = receiveNow(fd);
        if (answer == "ok\n")
            sendAll(fd, after);
        ::close(fd);
    }
    // The peer is gone: a poll or two settles it.
    for (int i = 0; i < 2; ++i)
        listener.poll(links);
    xt::setLogSink(nullptr, nullptr);

    const size_t end = first.find('\n');
    const bool oneLine = end != std::string_view::npos && end <= kLongestLink && end + 1 == first.size();
    const std::string link(first.substr(0, oneLine ? end : 0));
    const bool taken = oneLine && (link.empty() || !levelLinkCode(link).empty());
    if (!oneLine)
    {
        assert(links.empty() && answer.empty() && log.empty());
        return;
    }
    if (!taken)
    {
        // Refused: the reason it logs, on one line of printable text.
        const std::string sentence = linkRefusalSentence(link);
        assert(!sentence.empty() && log == "[WARN] " + sentence + "\n");
        assert(leavesUnheard || answer == "no " + sentence + "\n");
        for (const char c : sentence)
            assert(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        assert(links.empty());
        return;
    }
    assert(log.empty());
    assert(leavesUnheard || answer == "ok\n");
    const bool heard = !leavesUnheard && after.substr(0, 3) == "ok\n";
    assert(links == (heard ? std::vector<std::string>{link} : std::vector<std::string>{}));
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
            // All it says: the start hears the end after it.
            ::shutdown(peer, SHUT_WR);
            heard += receiveAll(peer);
            ::close(peer);
        });
    const Forwarded r = forwardLink(path, "zandrel://abcd", 2000);
    game.join();

    const size_t end = answer.find('\n');
    const std::string_view line = answer.substr(0, end);
    ForwardResult expected = ForwardResult::Failed;
    if (answer.empty())
        expected = ForwardResult::NoInstance;
    else if (end == std::string_view::npos || end > kLongestAnswer)
        expected = ForwardResult::Failed;
    else if (line == "ok")
        expected = ForwardResult::Delivered;
    else if (line.substr(0, 3) == "no " && line.size() > 3)
        expected = ForwardResult::Refused;
    assert(r.result == expected);
    assert(heard == (expected == ForwardResult::Delivered ? "zandrel://abcd\nok\n" : "zandrel://abcd\n"));
    if (expected == ForwardResult::Refused)
    {
        assert(r.reason.size() == line.size() - 3);
        for (size_t i = 0; i < r.reason.size(); ++i)
        {
            const unsigned char c = static_cast<unsigned char>(line[3 + i]);
            assert(r.reason[i] == (c < 0x20 || c == 0x7f ? '?' : char(c)));
        }
    }
    else
    {
        assert(r.reason.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
    {
        fromListener(bytes);
        return 0;
    }
    if (bytes.empty())
        return 0;
    const size_t after = std::min<size_t>(static_cast<unsigned char>(bytes[0]), bytes.size() - 1);
    const std::string_view rest = bytes.substr(1);
    toListener(rest.substr(0, rest.size() - after), rest.substr(rest.size() - after), (data[0] & 2) != 0);
    return 0;
}
