#pragma once
// An HTTP transport for tests: no sockets. Each URL gets a scripted reply
// (header lines, body, whether it completes); a transfer whose URL has none
// stays running until the test gives it one or it is cancelled. The fake
// reports the reply on the poll after the start, as a network would.

#include <map>
#include <string>
#include <vector>

#include "sys/HttpClient.h"

namespace support
{

struct FakeReply
{
    std::vector<std::string> headers = {"HTTP/1.1 200 OK"};
    std::string body;
    bool completed = true;
    std::string error = "connection reset";

    static FakeReply ok(std::string body)
    {
        FakeReply r;
        r.headers.push_back("Content-Length: " + std::to_string(body.size()));
        r.body = std::move(body);
        return r;
    }
    static FakeReply status(int code)
    {
        FakeReply r;
        r.headers = {"HTTP/1.1 " + std::to_string(code) + " Whatever"};
        r.body = "<html>error page</html>";
        return r;
    }
    static FakeReply failure(std::string why)
    {
        FakeReply r;
        r.headers.clear();
        r.completed = false;
        r.error = std::move(why);
        return r;
    }
};

class FakeHttpTransport final : public sys::HttpTransport
{
  public:
    struct Started
    {
        uint64_t id;
        sys::HttpRequest request;
    };

    // Replies by URL; a URL without one stalls.
    std::map<std::string, FakeReply> replies;
    std::vector<Started> started;
    std::vector<uint64_t> cancelled;

    bool start(uint64_t id, const sys::HttpRequest& request, sys::HttpTransferSink& sink) override
    {
        started.push_back({id, request});
        running[id] = Running{request.url, &sink};
        return true;
    }

    void poll(std::vector<sys::HttpTransferEnd>& ended) override
    {
        for (auto it = running.begin(); it != running.end();)
        {
            const auto reply = replies.find(it->second.url);
            if (reply == replies.end())
            {
                ++it;
                continue;
            }
            ended.push_back(play(it->first, reply->second, *it->second.sink));
            it = running.erase(it);
        }
    }

    void cancel(uint64_t id) override
    {
        cancelled.push_back(id);
        running.erase(id);
    }

    size_t runningCount() const { return running.size(); }

    // Feeds a reply to a sink as a transport would, stopping where the sink
    // aborts; also what the fuzz target drives.
    static sys::HttpTransferEnd play(uint64_t id, const FakeReply& reply, sys::HttpTransferSink& sink)
    {
        sys::HttpTransferEnd end{id, reply.completed, reply.completed ? "" : reply.error};
        for (const std::string& line : reply.headers)
            if (!sink.header(line))
                return {id, false, "aborted by the client"};
        // In a few chunks, as a network delivers it.
        const size_t chunk = reply.body.size() / 3 + 1;
        for (size_t at = 0; at < reply.body.size(); at += chunk)
            if (!sink.body(reply.body.data() + at, std::min(chunk, reply.body.size() - at)))
                return {id, false, "aborted by the client"};
        return end;
    }

  private:
    struct Running
    {
        std::string url;
        sys::HttpTransferSink* sink;
    };
    std::map<uint64_t, Running> running;
};

} // namespace support
