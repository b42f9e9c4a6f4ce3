// The HTTP transport over libcurl's multi interface, polled from the main
// loop: curl_multi_perform never blocks, so a frame spends only the time the
// bytes take to copy.
//
// The inactivity limit is kept here, not by curl's low-speed check: that one
// averages the speed over the last seconds, so the burst of an upload's body
// held a silent server's transfer alive about five seconds past its limit.
#include <curl/curl.h>

#include <chrono>
#include <map>
#include <mutex>

#include "sys/CurlSink.h"
#include "sys/HttpClient.h"
#include "xt/base/SignalMask.h"

namespace sys
{

namespace
{

using Clock = std::chrono::steady_clock;

struct Easy
{
    CURL* handle = nullptr;
    curl_slist* headers = nullptr;
    HttpTransferSink* sink = nullptr;
    std::string body; // a POST body must live as long as its transfer
    char error[CURL_ERROR_SIZE] = {};
    // Silence: the bytes moved either way so far, and when the count last grew.
    Clock::duration limit{};
    curl_off_t moved = 0;
    Clock::time_point lastMoved{};
};

// Request body sent plus reply headers and body received.
curl_off_t bytesMoved(CURL* h)
{
    curl_off_t up = 0, down = 0;
    long headers = 0;
    curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &up);
    curl_easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(h, CURLINFO_HEADER_SIZE, &headers);
    return up + down + headers;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    return curlHeaderToSink(*static_cast<Easy*>(user)->sink, data, size * count);
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    return curlBodyToSink(*static_cast<Easy*>(user)->sink, data, size * count);
}

class CurlTransport final : public HttpTransport
{
  public:
    explicit CurlTransport(std::string caFile) : m_caFile(std::move(caFile))
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        m_multi = curl_multi_init();
    }

    ~CurlTransport() override
    {
        while (!m_easies.empty())
            cancel(m_easies.begin()->first);
        if (m_multi)
            curl_multi_cleanup(m_multi);
    }

    bool start(uint64_t id, const HttpRequest& r, HttpTransferSink& sink) override
    {
        if (!m_multi)
            return false;
        Easy e;
        e.handle = curl_easy_init();
        if (!e.handle)
            return false;
        e.sink = &sink;
        CURL* h = e.handle;
        const long seconds = r.inactivitySeconds > 0 ? r.inactivitySeconds : 10;
        curl_easy_setopt(h, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        // The proxy's "200 Connection established" is not the server's reply.
        curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!m_caFile.empty())
            curl_easy_setopt(h, CURLOPT_CAINFO, m_caFile.c_str());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, seconds);
        e.limit = std::chrono::seconds(seconds);
        e.lastMoved = Clock::now();
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxReplyBytes));
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
        // Simple servers stall a second on "Expect: 100-continue".
        e.headers = curl_slist_append(e.headers, "Expect:");
        if (r.post)
        {
            e.body = r.body;
            const std::string type = "Content-Type: " + r.contentType;
            e.headers = curl_slist_append(e.headers, type.c_str());
        }
        auto [it, inserted] = m_easies.emplace(id, std::move(e));
        if (!inserted)
        {
            curl_slist_free_all(e.headers);
            curl_easy_cleanup(h);
            return false;
        }
        Easy& held = it->second;
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &held);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &held);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, held.error);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, held.headers);
        if (r.post)
        {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(held.body.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, held.body.data());
        }
        curl_easy_setopt(h, CURLOPT_PRIVATE, reinterpret_cast<char*>(uintptr_t(id)));
        if (curl_multi_add_handle(m_multi, h) != CURLM_OK)
        {
            release(it);
            return false;
        }
        return true;
    }

    void poll(std::vector<HttpTransferEnd>& ended) override
    {
        if (!m_multi || m_easies.empty())
            return;
        int running = 0;
        {
            // A name lookup runs on a thread curl starts here.
            const xt::EndingSignalsBlocked forTheMainThread;
            curl_multi_perform(m_multi, &running);
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_multi, &left))
        {
            if (msg->msg != CURLMSG_DONE)
                continue;
            char* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            const uint64_t id = uint64_t(reinterpret_cast<uintptr_t>(priv));
            auto it = m_easies.find(id);
            if (it == m_easies.end())
                continue;
            HttpTransferEnd end;
            end.id = id;
            end.completed = msg->data.result == CURLE_OK;
            if (!end.completed)
                end.error = it->second.error[0] ? it->second.error : curl_easy_strerror(msg->data.result);
            ended.push_back(std::move(end));
            release(it);
        }
        endSilentTransfers(ended);
    }

    void cancel(uint64_t id) override
    {
        auto it = m_easies.find(id);
        if (it != m_easies.end())
            release(it);
    }

  private:
    // A transfer that moved no byte for its limit ends; checked after
    // curl_multi_perform, so bytes waiting in the socket have been counted.
    void endSilentTransfers(std::vector<HttpTransferEnd>& ended)
    {
        const Clock::time_point now = Clock::now();
        for (auto it = m_easies.begin(); it != m_easies.end();)
        {
            Easy& e = it->second;
            if (const curl_off_t moved = bytesMoved(e.handle); moved != e.moved)
            {
                e.moved = moved;
                e.lastMoved = now;
            }
            if (now - e.lastMoved < e.limit)
            {
                ++it;
                continue;
            }
            HttpTransferEnd end;
            end.id = it->first;
            end.error = "no byte moved for " +
                        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(e.limit).count()) +
                        " s";
            ended.push_back(std::move(end));
            release(it++);
        }
    }

    void release(std::map<uint64_t, Easy>::iterator it)
    {
        curl_multi_remove_handle(m_multi, it->second.handle);
        curl_easy_cleanup(it->second.handle);
        curl_slist_free_all(it->second.headers);
        m_easies.erase(it);
    }

    std::string m_caFile;
    CURLM* m_multi = nullptr;
    std::map<uint64_t, Easy> m_easies;
};

} // namespace

std::unique_ptr<HttpTransport> makeCurlTransport(const std::string& caFile)
{
    return std::make_unique<CurlTransport>(caFile);
}

} // namespace sys
