// Any bytes as an HTTP reply (status line, headers, a blank line, the body)
// reaching the client as libcurl hands it over: every header line with its
// line break through the header callback, interim 1xx replies and their
// blank lines included (any line that starts with CR or LF ends a block, as
// in curl), then the body in pieces through the write callback.
// A block that does not open with a status line, or headers that never end,
// fail the transfer as they do in curl; so does the client's refusal of a
// status line it cannot read. The first byte chooses: bit 0 a body
// for a file, bit 1 a transfer that breaks off, bits 2-6 the chunk size,
// bit 7 a proxy's tunnel: the reply opens with the proxy's answer to
// CONNECT, a 2xx block (any other fails the transfer, as in curl) handed on
// as curl does unless told to hold it back, and the server's reply follows.
// Its headers, a length among them, are not the server's.
//
// A success holds the server's final reply's 2xx status and exactly the
// body that was sent, in its text or its file; a failure leaves no file
// behind. A plain complete 2xx reply within the cap (no Content-Length, or a
// right one) succeeds, and a wrong Content-Length fails.

#include "fuzz/support/TempFolder.h"
#include "sys/CurlSink.h"
#include "sys/HttpClient.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr size_t kCap = 512;

bool startsNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

// "HTTP/<version> <three digits>[<anything but a digit>...]", as curl takes
// a status line: the status, or nothing. The client reads only a space after
// the digits and fails a reply whose block opens with another.
std::optional<int> statusOf(std::string_view line)
{
    if (!startsNoCase(line, "http/"))
        return std::nullopt;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4)
        return std::nullopt;
    const std::string_view code = line.substr(space + 1, 3);
    for (const char c : code)
        if (c < '0' || c > '9')
            return std::nullopt;
    if (line.size() > space + 4 && line[space + 4] >= '0' && line[space + 4] <= '9')
        return std::nullopt;
    const int status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    return status >= 100 ? std::optional<int>(status) : std::nullopt;
}

// What the reply means, worked out on its own from the bytes.
struct Expected
{
    bool headersWhole = false;        // every block ended with its blank line
    int status = 0;                   // the final reply's
    std::vector<std::string> headers; // the final reply's lines after its status line
    std::string_view body;
};

struct Line
{
    std::string_view withBreak; // as it stands in the reply, line break included
    std::string_view text;      // without it

    // curl ends a block of headers at any line that starts with CR or LF,
    // "\r\r\n" or "\rjunk\r\n" as much as "\r\n".
    bool endsBlock() const { return withBreak.front() == '\r' || withBreak.front() == '\n'; }
};

std::optional<Line> nextLine(std::string_view& rest)
{
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    Line l{rest.substr(0, end + 1), rest.substr(0, end)};
    if (!l.text.empty() && l.text.back() == '\r')
        l.text.remove_suffix(1);
    rest.remove_prefix(end + 1);
    return l;
}

class CurlLike final : public sys::HttpTransport
{
  public:
    std::string_view reply;
    bool breaks = false;
    bool tunnel = false;
    size_t chunk = 1;
    Expected expected;

    bool start(uint64_t id, const sys::HttpRequest&, sys::HttpTransferSink& s) override
    {
        this->id = id;
        sink = &s;
        return true;
    }

    void poll(std::vector<sys::HttpTransferEnd>& ended) override
    {
        if (!sink)
            return;
        const bool completed = play();
        ended.push_back({id, completed, completed ? "" : "broken off"});
        sink = nullptr;
    }

    void cancel(uint64_t) override { sink = nullptr; }

  private:
    bool header(const Line& l)
    {
        return sys::curlHeaderToSink(*sink, l.withBreak.data(), l.withBreak.size()) == l.withBreak.size();
    }

    // Hands one block of headers over and takes it as the reply's: its
    // status, or nothing where the transfer fails.
    std::optional<int> block(std::string_view& rest)
    {
        const std::optional<Line> first = nextLine(rest);
        const std::optional<int> status = first ? statusOf(first->text) : std::nullopt;
        if (!status)
            return std::nullopt; // a weird server reply
        expected.status = *status;
        expected.headers.clear();
        if (!header(*first))
            return std::nullopt;
        for (;;)
        {
            const std::optional<Line> l = nextLine(rest);
            if (!l)
                return std::nullopt; // the headers never end
            if (!header(*l))
                return std::nullopt;
            if (l->endsBlock())
                return status;
            expected.headers.emplace_back(l->text);
        }
    }

    bool play()
    {
        std::string_view rest = reply;
        if (tunnel)
        {
            const std::optional<int> status = block(rest);
            if (!status || *status < 200 || *status > 299)
                return false; // the proxy refused the tunnel
        }
        for (;;)
        {
            const std::optional<int> status = block(rest);
            if (!status)
                return false;
            if (*status >= 200)
                break;
        }
        expected.headersWhole = true;
        expected.body = rest;
        for (size_t at = 0; at < rest.size(); at += chunk)
        {
            const size_t n = std::min(chunk, rest.size() - at);
            if (sys::curlBodyToSink(*sink, rest.data() + at, n) != n)
                return false;
        }
        return !breaks;
    }

    uint64_t id = 0;
    sys::HttpTransferSink* sink = nullptr;
};

struct Result final : sys::HttpReceiver
{
    bool heard = false;
    sys::HttpResult r;
    void requestFinished(const sys::HttpResult& x) override { heard = true, r = x; }
    void requestFailed(const sys::HttpResult& x) override { heard = true, r = x; }
};

bool exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string& destination()
{
    static const std::string path = fuzz::makeTempFolder("http") + "/reply.zip";
    return path;
}

// The final reply's Content-Length when it gives exactly one plain one;
// -1 when it gives none; -2 when what it gives is not that simple.
int64_t announcedLength(const std::vector<std::string>& headers)
{
    int64_t found = -1;
    for (const std::string& h : headers)
    {
        if (!startsNoCase(h, "content-length:"))
            continue;
        if (found != -1)
            return -2;
        std::string_view v = std::string_view(h).substr(15);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
            v.remove_suffix(1);
        if (v.empty() || v.size() > 9)
            return -2;
        int64_t n = 0;
        for (const char c : v)
        {
            if (c < '0' || c > '9')
                return -2;
            n = n * 10 + (c - '0');
        }
        found = n;
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto transport = std::make_unique<CurlLike>();
    CurlLike& curl = *transport;
    curl.reply = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
    curl.breaks = (data[0] & 2) != 0;
    curl.chunk = size_t((data[0] >> 2) & 31) + 1;
    curl.tunnel = (data[0] & 128) != 0;
    sys::HttpClient http(std::move(transport));

    sys::HttpRequest request;
    request.url = "http://fuzz/reply";
    request.maxReplyBytes = kCap;
    const bool toFile = (data[0] & 1) != 0;
    if (toFile)
        request.destination = destination();
    ::unlink(destination().c_str());

    Result result;
    http.send(request, result);
    http.deliver();
    assert(result.heard && http.pending() == 0);
    assert(!exists(destination() + ".part"));

    const Expected& e = curl.expected;
    const bool whole = e.headersWhole && !curl.breaks;
    const bool fits = e.body.size() <= kCap;
    const bool success2xx = e.status >= 200 && e.status <= 299;
    const int64_t announced = announcedLength(e.headers);
    if (result.r.ok)
    {
        assert(whole && success2xx && fits);
        assert(result.r.status == e.status);
        assert(announced < 0 || uint64_t(announced) == e.body.size());
        if (toFile)
        {
            assert(result.r.text.empty());
            assert(readAll(destination()) == e.body);
        }
        else
            assert(result.r.text == e.body);
    }
    else
    {
        assert(result.r.text.empty());
        assert(!exists(destination()));
    }
    if (whole && success2xx && fits && (announced == -1 || announced == int64_t(e.body.size())))
        assert(result.r.ok);
    if (announced >= 0 && announced != int64_t(e.body.size()))
        assert(!result.r.ok);
    return 0;
}
