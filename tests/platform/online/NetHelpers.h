#pragma once
// Talking to the level service on loopback: whole requests through the
// game's HTTP client, and raw ones for paths a client would tidy up.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "sys/HttpClient.h"

namespace online_test
{

// Delivers until the client has nothing pending, or ten seconds pass.
inline bool deliverAll(sys::HttpClient& http, const std::function<bool()>& more = {})
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        http.deliver();
        if (http.pending() == 0 && !(more && more()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

struct Fetched
{
    bool ok = false;
    int32_t status = 0;
    std::string text;
};

inline Fetched fetch(sys::HttpRequest request)
{
    struct Keep final : sys::HttpReceiver
    {
        Fetched got;
        void requestFinished(const sys::HttpResult& r) override { got = {true, r.status, r.text}; }
        void requestFailed(const sys::HttpResult& r) override { got = {false, r.status, r.text}; }
    } keep;
    sys::HttpClient http(sys::makeCurlTransport());
    http.send(std::move(request), keep);
    deliverAll(http);
    return keep.got;
}

inline Fetched get(const std::string& url)
{
    sys::HttpRequest r;
    r.url = url;
    return fetch(r);
}

inline Fetched postForm(const std::string& url, const std::vector<sys::HttpFormPart>& parts)
{
    sys::HttpRequest r;
    r.url = url;
    r.post = true;
    r.body = sys::encodeMultipartForm(parts, "0xKhTmLbOuNdArY", &r.contentType);
    return fetch(r);
}

// The status of a request sent byte for byte, path untouched.
inline int32_t rawStatus(int port, const std::string& path)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    {
        ::close(fd);
        return -1;
    }
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    (void)!::write(fd, request.data(), request.size());
    std::string reply;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && reply.find("\r\n") == std::string::npos)
        reply.append(buffer, size_t(n));
    ::close(fd);
    return sys::parseHttpStatusLine(reply.substr(0, reply.find("\r\n")));
}

// A JPEG's first and last marker around some bytes: what the service checks.
inline std::string tinyJpeg()
{
    return std::string("\xff\xd8\xff\xe0") + std::string(40, 'j') + "\xff\xd9";
}

} // namespace online_test
