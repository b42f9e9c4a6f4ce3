// The libcurl transport against loopback sockets that misbehave: a server
// that takes the connection and never answers, one that answers a byte at a
// time, one whose reply bends the rules of its headers, a port where nothing
// listens, and a proxy whose tunnel leads to an error page.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "support/TempDataRoots.h"
#include "sys/HttpClient.h"

namespace
{

using Clock = std::chrono::steady_clock;

// A listening socket on 127.0.0.1 at a free port. Connections complete in
// the kernel's backlog whether or not anyone accepts them.
class Listener
{
  public:
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(m_fd, 8) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "no loopback socket";
        m_port = ntohs(addr.sin_port);
    }
    ~Listener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int fd() const { return m_fd; }
    std::string url(const std::string& path = "level.zip") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    }

  private:
    int m_fd = -1;
    int m_port = 0;
};

// Takes one connection, reads its request up to the blank line, hands the
// connection to answer and closes it.
std::thread serveOnce(const Listener& server, std::function<void(int fd)> answer)
{
    return std::thread(
        [&server, answer = std::move(answer)]
        {
            const int fd = ::accept(server.fd(), nullptr, nullptr);
            if (fd < 0)
                return;
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, size_t(n));
            }
            answer(fd);
            ::close(fd);
        });
}

struct Outcome
{
    bool delivered = false;
    bool ok = false;
    std::string text;
    std::string error;
    double seconds = 0;
    int32_t status = 0;
};

Outcome run(sys::HttpRequest request, double giveUpSeconds = 15, const std::string& caFile = {})
{
    struct Keep final : sys::HttpReceiver
    {
        Outcome got;
        void requestFinished(const sys::HttpResult& r) override
        {
            got = {true, true, r.text, r.error, 0, r.status};
        }
        void requestFailed(const sys::HttpResult& r) override
        {
            got = {true, false, r.text, r.error, 0, r.status};
        }
    } keep;
    sys::HttpClient http(sys::makeCurlTransport(caFile));
    const Clock::time_point start = Clock::now();
    http.send(std::move(request), keep);
    while (http.pending() > 0 && std::chrono::duration<double>(Clock::now() - start).count() < giveUpSeconds)
    {
        http.deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    keep.got.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return keep.got;
}

TEST(CurlTransport, ASilentServerIsLeftAfterTheInactivityLimitWhateverWasSent)
{
    Listener silent; // never accepts, never answers
    struct Case
    {
        const char* name;
        bool post;
        size_t bodyBytes;
    };
    // An upload's body goes out in one burst at the start; a body larger than
    // the socket buffers stalls part-way.
    for (const Case c : {Case{"get", false, 0}, Case{"small upload", true, 30 * 1024},
                         Case{"upload larger than the buffers", true, 32 << 20}})
    {
        sys::HttpRequest r;
        r.url = silent.url(c.post ? "zolup" : "level.zip");
        r.inactivitySeconds = 1;
        r.post = c.post;
        r.body = std::string(c.bodyBytes, 'b');
        r.contentType = "application/octet-stream";
        const Outcome o = run(r);
        ASSERT_TRUE(o.delivered) << c.name;
        EXPECT_FALSE(o.ok) << c.name;
        EXPECT_GE(o.seconds, 0.95) << c.name;
        EXPECT_LT(o.seconds, 1.8) << c.name << ": " << o.error;
    }
}

TEST(CurlTransport, ASlowReplyLivesAsLongAsBytesKeepComing)
{
    Listener server;
    const auto trickleHello = [](int fd)
    {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n";
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        for (const char c : std::string("hello"))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(450));
            ::send(fd, &c, 1, MSG_NOSIGNAL);
        }
    };
    std::thread trickle = serveOnce(server, trickleHello);
    sys::HttpRequest r;
    r.url = server.url();
    r.inactivitySeconds = 1;
    const Outcome o = run(r);
    trickle.join();
    ASSERT_TRUE(o.delivered);
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.text, "hello");
    EXPECT_GT(o.seconds, 2.0) << "longer than the limit in all, never silent for as long";
}

TEST(CurlTransport, TheStatusAndLengthAreTheFinalReplysAsCurlReadsIt)
{
    struct Case
    {
        const char* name;
        std::string reply;
        bool ok;
        std::string text;
    };
    const Case cases[] = {
        // curl hands trailers to the header callback after the body.
        {"error page with a status-like trailer",
         "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n4\r\npage\r\n0\r\nHTTP/1.1 200 "
         "x:y\r\n\r\n",
         false, ""},
        {"success with a length trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\npage\r\n0\r\nContent-Length: 99\r\n\r\n",
         true, "page"},
        // curl reads "404\t" as a status line; the client cannot, and must not
        // keep the 200 that a header of the interim reply looked like.
        {"error page after an interim reply with a status-like header",
         "HTTP/1.1 100 Continue\r\nHTTP/1.1 200 O:K\r\n\r\nHTTP/1.1 404\tNot Found\r\n\r\npage", false, ""},
        // curl ends the headers at any line that starts with CR.
        {"headers ended by a line of CRs", "HTTP/1.1 200 OK\r\n\r\r\nHTTP/1.1 100 Continue\r\n\r\n", true,
         "HTTP/1.1 100 Continue\r\n\r\n"},
        {"headers ended by a line that starts with CR",
         "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\rjunk\r\npage", true, "page"},
    };
    for (const Case& c : cases)
    {
        Listener server;
        std::thread answer =
            serveOnce(server, [&c](int fd) { ::send(fd, c.reply.data(), c.reply.size(), MSG_NOSIGNAL); });
        sys::HttpRequest r;
        r.url = server.url();
        r.inactivitySeconds = 5;
        const Outcome o = run(r);
        answer.join();
        ASSERT_TRUE(o.delivered) << c.name;
        EXPECT_EQ(o.ok, c.ok) << c.name << ": " << o.error;
        EXPECT_EQ(o.text, c.text) << c.name;
    }
}

TEST(CurlTransport, AClosedPortFailsAtOnce)
{
    std::string url;
    {
        Listener gone;
        url = gone.url();
    }
    sys::HttpRequest r;
    r.url = url;
    r.inactivitySeconds = 5;
    const Outcome o = run(r);
    ASSERT_TRUE(o.delivered);
    EXPECT_FALSE(o.ok);
    EXPECT_LT(o.seconds, 1.0) << o.error;
}

// tunnel_proxy.py: a proxy on loopback that answers one CONNECT and plays
// the server behind it over TLS, with a certificate made for the occasion.
class TunnelProxy
{
  public:
    explicit TunnelProxy(int status)
    {
        const std::string command =
            "python3 '" ZANDREL_TUNNEL_PROXY_SCRIPT "' --status " + std::to_string(status);
        m_out = ::popen(command.c_str(), "r");
        char certificate[4096] = {};
        if (std::sscanf(readLine().c_str(), "PORT %d %4095s", &m_port, certificate) == 2)
            m_certificate = certificate;
    }
    ~TunnelProxy()
    {
        if (m_out)
            ::pclose(m_out);
    }
    TunnelProxy(const TunnelProxy&) = delete;
    TunnelProxy& operator=(const TunnelProxy&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    const std::string& certificate() const { return m_certificate; }
    // The request line the proxy took, once it has answered.
    std::string connectLine() { return readLine(); }

  private:
    std::string readLine()
    {
        char line[4200] = {};
        if (!m_out || !std::fgets(line, sizeof line, m_out))
            return "";
        return std::string(line).substr(0, std::string(line).find('\n'));
    }

    FILE* m_out = nullptr;
    int m_port = 0;
    std::string m_certificate;
};

// Names the proxy for https the way a user's environment does, while it lives.
class HttpsProxyVariable
{
  public:
    explicit HttpsProxyVariable(const std::string& url)
    {
        if (const char* old = std::getenv("https_proxy"))
            m_old = old;
        ::setenv("https_proxy", url.c_str(), 1);
    }
    ~HttpsProxyVariable()
    {
        if (m_old)
            ::setenv("https_proxy", m_old->c_str(), 1);
        else
            ::unsetenv("https_proxy");
    }
    HttpsProxyVariable(const HttpsProxyVariable&) = delete;
    HttpsProxyVariable& operator=(const HttpsProxyVariable&) = delete;

  private:
    std::optional<std::string> m_old;
};

TEST(CurlTransport, ThroughAProxysTunnelTheReplyIsTheServers)
{
    struct Case
    {
        int status;
        bool ok;
        const char* stored; // what the download's file holds afterwards; null: no file
    };
    for (const Case c : {Case{404, false, nullptr}, Case{200, true, "PK level package bytes"}})
    {
        support::TempDataRoots roots;
        TunnelProxy proxy(c.status);
        ASSERT_FALSE(proxy.certificate().empty()) << "the proxy did not start";
        const HttpsProxyVariable named(proxy.url());
        sys::HttpRequest r;
        // Not loopback, which goes round the proxy; only the proxy knows it.
        r.url = "https://levels.test/1401.zip";
        r.destination = roots.documents() + "1401.zip";
        r.inactivitySeconds = 5;
        const Outcome o = run(r, 15, proxy.certificate());
        ASSERT_TRUE(o.delivered) << c.status;
        EXPECT_EQ(proxy.connectLine(), "CONNECT levels.test:443 HTTP/1.1") << c.status;
        EXPECT_EQ(o.ok, c.ok) << c.status << ": " << o.error;
        EXPECT_EQ(o.status, c.status) << c.status << ": " << o.error;
        struct stat st
        {
        };
        EXPECT_FALSE(::stat((r.destination + ".part").c_str(), &st) == 0) << c.status;
        if (c.stored)
            EXPECT_EQ(support::TempDataRoots::readFile(r.destination), c.stored);
        else
            EXPECT_FALSE(::stat(r.destination.c_str(), &st) == 0) << c.status << ": an error page was stored";
    }
}

} // namespace
