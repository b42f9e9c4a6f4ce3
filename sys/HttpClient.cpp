#include "sys/HttpClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace sys
{

namespace
{

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

} // namespace

int32_t parseHttpStatusLine(std::string_view line)
{
    // "HTTP/<version> <three digits>[ <reason>]"
    if (!startsWithNoCase(line, "HTTP/"))
        return -1;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return -1;
    std::string_view code = line.substr(space + 1);
    if (code.size() < 3)
        return -1;
    if (code.size() > 3 && code[3] != ' ' && code[3] != '\r' && code[3] != '\n')
        return -1;
    int32_t status = 0;
    for (size_t i = 0; i < 3; ++i)
    {
        if (code[i] < '0' || code[i] > '9')
            return -1;
        status = status * 10 + (code[i] - '0');
    }
    return status >= 100 ? status : -1;
}

// One request from its start to its delivery: it takes the transport's
// reports and keeps the status, the length announced and the body.
struct HttpClient::Transfer final : HttpTransferSink
{
    HttpRequest request;
    HttpReceiver* receiver = nullptr;
    HttpResult result;
    bool started = false;
    bool ended = false;
    HttpTransferEnd end;

    int fd = -1;
    std::string partPath;
    size_t received = 0;
    int64_t announced = -1; // Content-Length of the final reply, when given
    bool overflow = false;
    bool writeFailed = false;
    bool blockStart = true;         // the next header line is the first of its block
    int32_t blockStatus = 0;        // what the line that opened this block read
    bool finalHeadersEnded = false; // any header line now is a trailer
    bool bodySeen = false;          // a body byte has arrived
    bool unreadableStatus = false;

    ~Transfer() override { discardFile(); }

    bool openFile()
    {
        partPath = request.destination + ".part";
        ::unlink(partPath.c_str());
        fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        return fd >= 0;
    }

    void discardFile()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!partPath.empty())
            ::unlink(partPath.c_str());
        partPath.clear();
    }

    bool header(std::string_view line) override
    {
        if (finalHeadersEnded)
        {
            // A proxy's tunnel ends its 2xx block as a final reply does, and
            // the server's reply follows before any body byte. A field name
            // holds no '/', so a block there that starts with "HTTP/" is
            // that reply, not a trailer; at worst (an empty body's trailers)
            // it fails a success, never passes an error off as one.
            const bool tunnelled = blockStart && !bodySeen && blockStatus >= 200 && blockStatus <= 299 &&
                                   startsWithNoCase(line, "HTTP/");
            if (!tunnelled)
            {
                blockStart = false;
                return true; // trailers after the body: neither a status nor a length
            }
            finalHeadersEnded = false;
        }
        if (line.empty())
        {
            finalHeadersEnded = blockStatus >= 200;
            blockStart = true; // the next line opens another reply
            return true;
        }
        // A status line opens a reply: the first line of a block, or any line
        // while no final reply has come (for transports that send no blank
        // lines). Inside a final reply's headers it is only a header, so an
        // error page cannot pass itself off as a success.
        const bool first = blockStart;
        const bool opens = blockStart || result.status < 200;
        blockStart = false;
        const int32_t status = opens ? parseHttpStatusLine(line) : -1;
        if (status > 0)
        {
            // A new reply (after a 100 Continue, say): what came before is not its.
            if (first)
                blockStatus = status;
            result.status = status;
            announced = -1;
            return true;
        }
        if (first)
        {
            // curl took it for a status line; one we cannot read leaves the
            // reply's status unknown, not the one an interim reply had.
            result.status = 0;
            unreadableStatus = true;
            return false;
        }
        if (startsWithNoCase(line, "content-length:"))
        {
            const std::string_view v = trimmed(line.substr(15));
            int64_t n = -1;
            const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || ptr != v.data() + v.size() || n < 0)
                return true; // unreadable: the length is simply not known
            announced = n;
            if (result.status >= 200 && result.status <= 299 && uint64_t(n) > request.maxReplyBytes)
            {
                overflow = true;
                return false;
            }
        }
        return true;
    }

    bool body(const char* data, size_t size) override
    {
        bodySeen = bodySeen || size > 0;
        if (size > request.maxReplyBytes - std::min(received, request.maxReplyBytes))
        {
            overflow = true;
            return false;
        }
        received += size;
        if (result.status < 200 || result.status > 299)
            return true; // an error page: counted, not kept
        if (fd < 0)
        {
            result.text.append(data, size);
            return true;
        }
        while (size > 0)
        {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                writeFailed = true;
                return false;
            }
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    // Decides the result once the transport is done with it.
    void finish()
    {
        result.ok = false;
        if (!end.completed)
            result.error = overflow           ? "the reply is too large"
                           : writeFailed      ? "the body could not be written"
                           : unreadableStatus ? "a status line that cannot be read"
                                              : end.error;
        else if (result.status < 200 || result.status > 299)
            result.error = result.status > 0 ? "status " + std::to_string(result.status) : "no status line";
        else if (announced >= 0 && uint64_t(announced) != received)
            result.error = "the body is shorter or longer than announced";
        else
            result.ok = true;

        if (fd >= 0)
        {
            const bool synced = ::fsync(fd) == 0;
            const bool closed = ::close(fd) == 0;
            fd = -1;
            if (result.ok &&
                !(synced && closed && ::rename(partPath.c_str(), request.destination.c_str()) == 0))
            {
                result.ok = false;
                result.error = "the body could not be stored";
            }
            if (result.ok)
                partPath.clear();
        }
        discardFile();
        if (!result.ok)
            result.text.clear();
    }
};

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport) : m_transport(std::move(transport)) {}

HttpClient::~HttpClient()
{
    for (const auto& t : m_transfers)
        if (t->started && !t->ended)
            m_transport->cancel(t->result.id);
}

uint64_t HttpClient::send(HttpRequest request, HttpReceiver& receiver)
{
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->receiver = &receiver;
    t->result.id = m_nextId++;
    t->result.tag = t->request.tag;
    t->result.context = t->request.context;
    const uint64_t id = t->result.id;

    if (t->request.url.empty())
        t->end.error = "no server is set";
    else if (!t->request.post && !t->request.destination.empty() && !t->openFile())
        t->end.error = "the body's file cannot be made: " + std::string(std::strerror(errno));
    else if (!m_transport->start(id, t->request, *t))
        t->end.error = "the transfer cannot start";
    else
        t->started = true;
    t->ended = !t->started;
    m_transfers.push_back(std::move(t));
    return id;
}

void HttpClient::cancel(uint64_t id)
{
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it)
    {
        if ((*it)->result.id != id)
            continue;
        if ((*it)->started && !(*it)->ended)
            m_transport->cancel(id);
        m_transfers.erase(it);
        return;
    }
}

void HttpClient::cancelAll(const HttpReceiver& receiver)
{
    std::vector<uint64_t> ids;
    for (const auto& t : m_transfers)
        if (t->receiver == &receiver)
            ids.push_back(t->result.id);
    for (uint64_t id : ids)
        cancel(id);
}

void HttpClient::deliver()
{
    std::vector<HttpTransferEnd> ended;
    m_transport->poll(ended);
    for (const HttpTransferEnd& e : ended)
        for (const auto& t : m_transfers)
            if (t->result.id == e.id && t->started && !t->ended)
            {
                t->ended = true;
                t->end = e;
            }

    // Hand over in the order the requests were made. A receiver may send or
    // cancel requests from its callback, so the list is walked by id.
    std::vector<uint64_t> done;
    for (const auto& t : m_transfers)
        if (t->ended)
            done.push_back(t->result.id);
    for (uint64_t id : done)
    {
        auto it = std::find_if(m_transfers.begin(), m_transfers.end(),
                               [id](const auto& t) { return t->result.id == id; });
        if (it == m_transfers.end())
            continue; // cancelled by an earlier callback
        std::unique_ptr<Transfer> t = std::move(*it);
        m_transfers.erase(it);
        t->finish();
        if (t->result.ok)
            t->receiver->requestFinished(t->result);
        else
            t->receiver->requestFailed(t->result);
    }
}

size_t HttpClient::pending() const
{
    return m_transfers.size();
}

std::string encodeMultipartForm(const std::vector<HttpFormPart>& parts, std::string_view boundary,
                                std::string* contentType)
{
    // A boundary must appear in no part; lengthen it until it does not.
    std::string b(boundary);
    for (int round = 0;; ++round)
    {
        const bool clash =
            std::any_of(parts.begin(), parts.end(),
                        [&](const HttpFormPart& p) { return p.value.find(b) != std::string::npos; });
        if (!clash)
            break;
        b = std::string(boundary) + "x" + std::to_string(round);
    }

    // Names and file names go inside quotes: no quote or line break may.
    auto quoted = [](std::string_view s)
    {
        std::string out;
        for (char c : s)
            if (c != '"' && c != '\r' && c != '\n')
                out += c;
        return out;
    };
    std::string body;
    for (const HttpFormPart& p : parts)
    {
        body += "--" + b + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quoted(p.name) + "\"";
        if (!p.fileName.empty())
        {
            body += "; filename=\"" + quoted(p.fileName) + "\"\r\n";
            body +=
                "Content-Type: " + quoted(p.contentType.empty() ? "application/octet-stream" : p.contentType);
        }
        body += "\r\n\r\n";
        body += p.value;
        body += "\r\n";
    }
    body += "--" + b + "--\r\n";
    if (contentType)
        *contentType = "multipart/form-data; charset=utf-8; boundary=" + b;
    return body;
}

} // namespace sys
