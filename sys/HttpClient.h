#pragma once
// Asynchronous HTTP for the online level service. A request carries a tag and
// a context number of its own (a level id, say), handed back with its result,
// so a completion never has to guess what it belongs to. Transfers run inside
// a transport (libcurl's multi interface in the game, a fake in tests) that
// the client polls between frames; results reach their receiver there, on the
// main thread, never from inside the call that started the request.
//
// A result is a success only when the transfer completed with a status of
// 200 to 299 and no more bytes than the request allows. A body meant for a
// file grows in "<file>.part" and takes the file's place only on success; a
// failure leaves neither behind. Redirects are not followed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sys
{

struct HttpRequest
{
    std::string url;
    int32_t tag = 0;
    int64_t context = 0;
    // Seconds without a byte moving before the transfer fails; also the limit
    // on connecting.
    int32_t inactivitySeconds = 10;
    // The largest reply body taken; a larger one fails.
    size_t maxReplyBytes = size_t(4) << 20;
    // GET only: the file the body is written to; empty keeps it as text.
    std::string destination;
    // POST when set: the body and its content type.
    bool post = false;
    std::string body;
    std::string contentType;
};

struct HttpResult
{
    uint64_t id = 0; // what the request call returned
    int32_t tag = 0;
    int64_t context = 0;
    bool ok = false;
    int32_t status = 0; // 0 when no status line arrived
    std::string text;   // the body, unless it went to a file
    std::string error;  // why it failed, for the log only
};

// Both run on the main thread, from HttpClient::deliver.
class HttpReceiver
{
  public:
    virtual ~HttpReceiver() = default;
    virtual void requestFinished(const HttpResult& result) = 0;
    virtual void requestFailed(const HttpResult& result) = 0;
};

// What a transfer reports while it runs: each header line as it arrives
// (status lines included, without the line break; an empty line where a
// block of headers ends, as before the final reply after a "100 Continue"),
// then the body's bytes. Either returns false to abort the transfer.
class HttpTransferSink
{
  public:
    virtual ~HttpTransferSink() = default;
    virtual bool header(std::string_view line) = 0;
    virtual bool body(const char* data, size_t size) = 0;
};

struct HttpTransferEnd
{
    uint64_t id = 0;
    bool completed = false; // the whole reply arrived
    std::string error;      // when not
};

// Moves the bytes. start hands the sink to the transport until the transfer
// ends; poll runs the transfers without blocking and appends those that
// ended since the last call; cancel drops one without reporting it.
class HttpTransport
{
  public:
    virtual ~HttpTransport() = default;
    virtual bool start(uint64_t id, const HttpRequest& request, HttpTransferSink& sink) = 0;
    virtual void poll(std::vector<HttpTransferEnd>& ended) = 0;
    virtual void cancel(uint64_t id) = 0;
};

// libcurl's multi interface: no proxy for loopback addresses, no
// "Expect: 100-continue", no redirects, HTTP and HTTPS only. caFile, for
// tests, names the certificates a server's must chain to; the game passes
// none and trusts the system's.
std::unique_ptr<HttpTransport> makeCurlTransport(const std::string& caFile = {});

class HttpClient
{
  public:
    explicit HttpClient(std::unique_ptr<HttpTransport> transport);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request whose result goes to receiver, which must outlive it
    // or cancel it. An empty URL, or one the transport refuses, fails at the
    // next delivery without any traffic. Returns the request's id.
    uint64_t send(HttpRequest request, HttpReceiver& receiver);
    // Drops a request: its receiver hears nothing more of it.
    void cancel(uint64_t id);
    // Drops every request of a receiver.
    void cancelAll(const HttpReceiver& receiver);
    // Polls the transport and hands every ended request to its receiver.
    void deliver();
    // Requests started and not yet delivered.
    size_t pending() const;

  private:
    struct Transfer;
    std::unique_ptr<HttpTransport> m_transport;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    uint64_t m_nextId = 1;
};

// One part of a multipart form: a text field, or a file's bytes under a file
// name and a content type.
struct HttpFormPart
{
    std::string name;
    std::string value;
    std::string fileName; // a file part when not empty
    std::string contentType;
};

// The form as a multipart/form-data body. boundary is used unless some part
// holds it, when a longer one is made from it. contentType receives the
// request's content type with its charset and boundary.
std::string encodeMultipartForm(const std::vector<HttpFormPart>& parts, std::string_view boundary,
                                std::string* contentType);

// The status of a status line ("HTTP/1.1 404 Not Found" gives 404), or -1.
int32_t parseHttpStatusLine(std::string_view line);

} // namespace sys
