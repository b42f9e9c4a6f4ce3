// Any bytes as an HTTP reply (status line, headers, a blank line, the body)
// reaching the client through a transport that delivers them in pieces. The
// first byte chooses: bit 0 a body for a file, bit 1 a transfer that breaks
// off, bits 2-7 the chunk size. Whatever arrives, a success holds a 2xx
// status and no more than the cap, and a failure leaves no file behind.

#include "sys/HttpClient.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

constexpr size_t kCap = 512;

class Replay final : public sys::HttpTransport
{
  public:
    std::string_view reply;
    bool breaks = false;
    size_t chunk = 1;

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
        ended.push_back({id, play(), breaks ? "broken off" : ""});
        sink = nullptr;
    }

    void cancel(uint64_t) override { sink = nullptr; }

  private:
    bool play()
    {
        std::string_view rest = reply;
        while (!rest.empty())
        {
            const size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.empty())
                break;
            if (!sink->header(line))
                return false;
        }
        for (size_t at = 0; at < rest.size(); at += chunk)
            if (!sink->body(rest.data() + at, std::min(chunk, rest.size() - at)))
                return false;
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

const std::string& destination()
{
    static const std::string path = []
    {
        char dir[] = "/tmp/zandrel-fuzz-http-XXXXXX";
        const char* made = mkdtemp(dir);
        assert(made);
        return std::string(made) + "/reply.zip";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto transport = std::make_unique<Replay>();
    Replay& replay = *transport;
    replay.reply = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
    replay.breaks = (data[0] & 2) != 0;
    replay.chunk = size_t(data[0] >> 2) + 1;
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
    if (result.r.ok)
    {
        assert(result.r.status >= 200 && result.r.status <= 299);
        assert(result.r.text.size() <= kCap);
        assert(toFile ? exists(destination()) : true);
    }
    else
    {
        assert(result.r.text.empty());
        assert(!exists(destination()));
    }
    return 0;
}
