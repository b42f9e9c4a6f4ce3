/*
 * Drives sys::HttpClient over transports that replay scripted replies and checks what its receiver
 * hears. The client tests share one order: script the reply, send, then deliver, because results
 * reach the receiver from deliver and not from send. Fixture tests share one client, one fake
 * transport and one Recorder, while the libcurl test builds a client per case around CurlHandOver,
 * which feeds header lines and body through the curl sink functions. The last two tests call the
 * form encoder and the status line parser directly, with no client between.
 */
#include "sys/HttpClient.h"

#include "sys/CurlSink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/FakeHttpTransport.h"
#include "support/TempDataRoots.h"

namespace
{

using support::FakeReply;

// Keeps copies of the results so a test can inspect them after deliver has returned. Two separate
// lists let a test prove both that one callback came and which one it was.
struct Recorder final : sys::HttpReceiver
{
    std::vector<sys::HttpResult> finished, failed;
    void requestFinished(const sys::HttpResult& r) override { finished.push_back(r); }
    void requestFailed(const sys::HttpResult& r) override { failed.push_back(r); }
};

// True whenever stat succeeds, so a folder counts as well as a file. The buffer is only there
// because stat needs one to fill.
bool exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

class HttpClientTest : public ::testing::Test
{
  protected:
    HttpClientTest()
    {
        // The client takes ownership of the transport, so its raw pointer has to be saved before
        // the move; afterwards t is null.
        auto t = std::make_unique<support::FakeHttpTransport>();
        fake = t.get();
        http = std::make_unique<sys::HttpClient>(std::move(t));
    }

    // The tag and context are arbitrary, but every result has to bring them back unchanged. The
    // cap of 1000 bytes is what the oversized replies below are measured against.
    sys::HttpRequest request(const std::string& url, size_t cap = 1000)
    {
        sys::HttpRequest r;
        r.url = url;
        r.tag = 7;
        r.context = 1234;
        r.maxReplyBytes = cap;
        return r;
    }

    // Not owned: it points into http and is valid only while that client lives.
    support::FakeHttpTransport* fake = nullptr;
    std::unique_ptr<sys::HttpClient> http;
    Recorder rec;
};

TEST_F(HttpClientTest, OnlyAWholeReplyWithA2xxStatusWithinTheCapSucceeds)
{
    // Only the body is replaced, so the headers still belong to the ten-byte reply while five
    // bytes arrive. The status stays 200 and the request must fail all the same.
    FakeReply cut = FakeReply::ok("0123456789");
    cut.body = "01234";
    // One byte past the cap of 1000 that request() sets, which pins the limit exactly.
    FakeReply overCap;
    overCap.body = std::string(1001, 'x');
    // The announced 5000 bytes already exceed the cap, with no large body needed to show it.
    FakeReply announcedOverCap;
    announcedOverCap.headers.push_back("Content-Length: 5000");
    // The interim line goes in front of the reply's own status line, so the client has to let the
    // later 200 replace the 100.
    FakeReply continued = FakeReply::ok("after");
    continued.headers.insert(continued.headers.begin(), {"HTTP/1.1 100 Continue"});
    FakeReply noStatus;
    noStatus.headers.clear();
    noStatus.body = "hello";

    // ok selects the callback that must fire, and status is checked for failures too. A status of
    // 0 means that none was ever read, as for a lost connection.
    struct Case
    {
        const char* name;
        FakeReply reply;
        bool ok;
        int32_t status;
    };
    const Case cases[] = {
        {"200", FakeReply::ok("hello"), true, 200},
        {"204", FakeReply::status(204), true, 204},
        {"continue then 200", continued, true, 200},
        {"404", FakeReply::status(404), false, 404},
        {"302 is not followed", FakeReply::status(302), false, 302},
        {"500", FakeReply::status(500), false, 500},
        {"body cut short of its length", cut, false, 200},
        {"body past the cap", overCap, false, 200},
        {"length announced past the cap", announcedOverCap, false, 200},
        {"no status line", noStatus, false, 0},
        {"connection lost", FakeReply::failure("reset"), false, 0},
    };
    for (const Case& c : cases)
    {
        // Client and transport carry over from case to case, so only the recorder is emptied. A
        // request left behind by any case would show in the pending count after the loop.
        rec = Recorder();
        const std::string url = std::string("http://x/") + c.name;
        fake->replies[url] = c.reply;
        const uint64_t id = http->send(request(url), rec);
        http->deliver();
        ASSERT_EQ(rec.finished.size() + rec.failed.size(), 1u) << c.name;
        // A result in the wrong list makes at() throw, which fails the test, where [] would read
        // past the end of an empty vector.
        const sys::HttpResult& r = c.ok ? rec.finished.at(0) : rec.failed.at(0);
        EXPECT_EQ(rec.finished.size(), c.ok ? 1u : 0u) << c.name;
        EXPECT_EQ(r.id, id) << c.name;
        EXPECT_EQ(r.tag, 7) << c.name;
        EXPECT_EQ(r.context, 1234) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        if (!c.ok)
        {
            // Holds even when part of the body arrived: the five bytes of the shortened reply must
            // not reach the receiver.
            EXPECT_TRUE(r.text.empty()) << c.name;
            EXPECT_FALSE(r.error.empty()) << c.name;
        }
    }
    EXPECT_EQ(http->pending(), 0u);
}

TEST_F(HttpClientTest, ResultsArriveOnlyThroughDeliverAndAnEmptyUrlSendsNothing)
{
    fake->replies["http://x/a"] = FakeReply::ok("a");
    http->send(request("http://x/a"), rec);
    // Refused without touching the transport, yet still answered: its failure waits for deliver
    // like any other result, so a caller needs no separate path for a bad URL.
    http->send(request(""), rec);
    EXPECT_TRUE(rec.finished.empty() && rec.failed.empty()) << "nothing from inside send";
    EXPECT_EQ(fake->started.size(), 1u) << "an empty URL reaches no transport";
    http->deliver();
    ASSERT_EQ(rec.finished.size(), 1u);
    EXPECT_EQ(rec.finished[0].text, "a");
    ASSERT_EQ(rec.failed.size(), 1u);
    EXPECT_EQ(rec.failed[0].tag, 7);
}

TEST_F(HttpClientTest, ABodyForAFileAppearsWholeOnSuccessAndNotAtAllOnFailure)
{
    support::TempDataRoots roots;
    const std::string good = roots.documents() + "good.zip";
    const std::string bad = roots.documents() + "bad.zip";
    const std::string stalled = roots.documents() + "stalled.zip";
    fake->replies["http://x/good"] = FakeReply::ok("PK package");
    fake->replies["http://x/bad"] = FakeReply::status(404);

    // The first pair gives the list its element type, and the plain braces after it convert to
    // that. No reply is scripted for the stalled URL, so its transfer starts and is still open
    // after deliver.
    for (auto [url, path] :
         {std::pair{"http://x/good", good}, {"http://x/bad", bad}, {"http://x/stall", stalled}})
    {
        sys::HttpRequest r = request(url);
        r.destination = path;
        http->send(r, rec);
    }
    // Checked before deliver, so the part file must exist as soon as the request has been sent.
    EXPECT_TRUE(exists(stalled + ".part")) << "the body grows beside its file";
    http->deliver();
    // Success leaves the final name and no part file; the 404 leaves neither. Code that finds the
    // final file can therefore take it as complete.
    EXPECT_EQ(support::TempDataRoots::readFile(good), "PK package");
    EXPECT_FALSE(exists(good + ".part"));
    EXPECT_FALSE(exists(bad));
    EXPECT_FALSE(exists(bad + ".part"));
    ASSERT_EQ(rec.finished.size(), 1u);
    EXPECT_TRUE(rec.finished[0].text.empty()) << "a body for a file is not also kept as text";

    // Cancelling the stalled one: its receiver hears nothing and no part stays.
    ASSERT_EQ(http->pending(), 1u);
    http->cancelAll(rec);
    EXPECT_EQ(fake->cancelled.size(), 1u);
    EXPECT_FALSE(exists(stalled + ".part"));
    // A further deliver proves that no late callback follows the cancel. The one failure counted
    // is still the 404 from before.
    http->deliver();
    EXPECT_EQ(rec.failed.size(), 1u);
}

TEST_F(HttpClientTest, AReceiverMaySendFromItsCallback)
{
    // Sends the second request from inside the first one's callback, while the client is still in
    // deliver. The check for tag 1 ends the chain, since the second result carries tag 2.
    struct Chain final : sys::HttpReceiver
    {
        sys::HttpClient* http = nullptr;
        std::vector<int32_t> tags;
        void requestFinished(const sys::HttpResult& r) override
        {
            tags.push_back(r.tag);
            if (r.tag == 1)
            {
                sys::HttpRequest next;
                next.url = "http://x/second";
                next.tag = 2;
                http->send(next, *this);
            }
        }
        void requestFailed(const sys::HttpResult&) override {}
    } chain;
    chain.http = http.get();
    fake->replies["http://x/first"] = FakeReply::ok("1");
    fake->replies["http://x/second"] = FakeReply::ok("2");
    sys::HttpRequest first;
    first.url = "http://x/first";
    first.tag = 1;
    http->send(first, chain);
    // Two calls, because the second request only comes into being during the first. The test does
    // not care which of them brings its result, only that the order is 1, 2.
    http->deliver();
    http->deliver();
    EXPECT_EQ(chain.tags, (std::vector<int32_t>{1, 2}));
}

// Header text and body handed over the way libcurl's callbacks do: each
// header line with its line break, blank lines included.
class CurlHandOver final : public sys::HttpTransport
{
  public:
    std::string headers;
    std::string body;

    // Only remembers where the bytes go; nothing is handed over until poll. There is room for one
    // transfer, which is enough because each case makes its own client.
    bool start(uint64_t id, const sys::HttpRequest&, sys::HttpTransferSink& s) override
    {
        m_id = id;
        m_sink = &s;
        return true;
    }
    // Hands over the whole reply in one call and then reports its end. Forgetting the sink
    // afterwards keeps a later poll from ending the same transfer twice.
    void poll(std::vector<sys::HttpTransferEnd>& ended) override
    {
        if (!m_sink)
            return;
        bool taken = true;
        for (size_t at = 0; taken && at < headers.size();)
        {
            // The +1 takes the line break into the line, so the header text must end with one. For
            // "HTTP/1.1 200 OK\r\n\r\n" the first line is bytes 0 to 16 and the blank line is 17
            // and 18.
            const size_t end = headers.find('\n', at) + 1;
            // As with libcurl's callbacks, any count other than the one offered means stop. After
            // a refusal no further header line and no body is handed over, and the transfer ends
            // as aborted.
            taken = sys::curlHeaderToSink(*m_sink, headers.data() + at, end - at) == end - at;
            at = end;
        }
        taken = taken && sys::curlBodyToSink(*m_sink, body.data(), body.size()) == body.size();
        ended.push_back({m_id, taken, taken ? "" : "aborted"});
        m_sink = nullptr;
    }
    void cancel(uint64_t) override { m_sink = nullptr; }

  private:
    uint64_t m_id = 0;
    sys::HttpTransferSink* m_sink = nullptr;
};

TEST(HttpClientCurl, OnlyTheLineThatOpensABlockIsTheReplysStatus)
{
    struct Case
    {
        const char* name;
        const char* headers;
        bool ok;
        int32_t status;
    };
    // A blank line closes a block, and the next line opens another whose status replaces the
    // earlier one. A status-like line inside a block is just a header. When the opening line
    // cannot be read, as with the tab after 404, the result is 0 and not the tunnel's 200.
    const Case cases[] = {
        {"error page with a status-like header", "HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 OK\r\n\r\n", false,
         404},
        {"success with a status-like header", "HTTP/1.1 200 OK\r\nHTTP/1.1 500 Oops\r\n\r\n", true, 200},
        {"interim reply, then the final one",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n", true, 200},
        {"status-like header in the interim reply",
         "HTTP/1.1 100 Continue\r\nHTTP/1.1 200 OK\r\n\r\nHTTP/1.1 404 Not Found\r\n\r\n", false, 404},
        // curl hands a proxy's reply to CONNECT on like an interim one.
        {"a proxy's tunnel, then the server's error page",
         "HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 404 Not Found\r\n\r\n", false, 404},
        {"a proxy's tunnel, then a page shorter than the server announced",
         "HTTP/1.1 200 Connection established\r\nProxy-Agent: p\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
         "9\r\n\r\n",
         false, 200},
        {"a proxy's tunnel, then a status line the client cannot read",
         "HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 404\tNot Found\r\n\r\n", false, 0},
        {"a proxy's tunnel, then the server's page",
         "HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n", true,
         200},
    };
    for (const Case& c : cases)
    {
        auto t = std::make_unique<CurlHandOver>();
        t->headers = c.headers;
        // Four bytes in every case, so an announced length of 4 is met while one of 9 leaves the
        // reply short.
        t->body = "page";
        sys::HttpClient http(std::move(t));
        Recorder rec;
        sys::HttpRequest r;
        r.url = "http://x/";
        r.maxReplyBytes = 100;
        http.send(r, rec);
        http.deliver();
        ASSERT_EQ(rec.finished.size() + rec.failed.size(), 1u) << c.name;
        ASSERT_EQ(rec.finished.size(), c.ok ? 1u : 0u) << c.name;
        const sys::HttpResult& result = c.ok ? rec.finished[0] : rec.failed[0];
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.text, c.ok ? "page" : "") << c.name;
    }
}

TEST(HttpForm, PartsAreLaidOutWithTheirNamesAndTheBoundaryNeverOccursInside)
{
    std::string type;
    // The first part has no file name or type, so neither appears in its headers. Its quotes stay
    // as they are because they sit in the value, not in a header.
    const std::string body =
        sys::encodeMultipartForm({{"name", "Canyon \"Run\"", "", ""},
                                  {"level_file", "PK\x03\x04", "level_save_3.zip", "application/zip"}},
                                 "0xKhTmLbOuNdArY", &type);
    EXPECT_EQ(type, "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY");
    EXPECT_EQ(body, "--0xKhTmLbOuNdArY\r\n"
                    "Content-Disposition: form-data; name=\"name\"\r\n\r\n"
                    "Canyon \"Run\"\r\n"
                    "--0xKhTmLbOuNdArY\r\n"
                    "Content-Disposition: form-data; name=\"level_file\"; filename=\"level_save_3.zip\"\r\n"
                    "Content-Type: application/zip\r\n\r\n"
                    "PK\x03\x04\r\n"
                    "--0xKhTmLbOuNdArY--\r\n");

    // A part containing the proposed boundary would look as if it ended there, so the encoder must
    // pick another one and name it in the content type.
    sys::encodeMultipartForm({{"f", "data --0xKhTmLbOuNdArY data", "", ""}}, "0xKhTmLbOuNdArY", &type);
    EXPECT_NE(type, "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY");
}

TEST(HttpStatusLine, ReadsTheThreeDigitsAfterTheVersion)
{
    // Exactly three digits are accepted: 2000 and 20 both give -1, and so does 099 with its
    // leading zero. The protocol name may be in lower case, and the version needs no minor number.
    const std::pair<const char*, int32_t> cases[] = {
        {"HTTP/1.1 200 OK", 200}, {"HTTP/2 404", 404},    {"http/1.0 302 Found", 302},
        {"HTTP/1.1 2000 OK", -1}, {"HTTP/1.1 20", -1},    {"Content-Length: 5", -1},
        {"HTTP/1.1 abc", -1},     {"HTTP/1.1 099 x", -1},
    };
    for (auto [line, status] : cases)
        EXPECT_EQ(sys::parseHttpStatusLine(line), status) << line;
}

} // namespace
