/*
 * Serves a temporary folder through the loopback server and fetches from it with libcurl, checking
 * status codes, the body and the request log.
 */
#include "support/LoopbackServer.h"
#include "support/TempDataRoots.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace
{

// Appends one chunk of the body; libcurl aborts the transfer if the returned count differs from
// the bytes it passed.
size_t collect(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Returns the HTTP status, or 0 when the transfer itself fails. The body is appended, so callers
// clear it between requests.
long fetch(const std::string& url, std::string& body)
{
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps a proxy set in the environment from taking the loopback request.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status;
}

} // namespace

TEST(LoopbackServer, ServesFilesAndAnswersMissingOnesWith404)
{
    support::TempDataRoots roots;
    support::TempDataRoots::writeFile(roots.resources(), "featured.txt", "featured: ABCD, Featured level");
    support::LoopbackServer server(roots.resources());
    ASSERT_GT(server.port(), 0);

    std::string body;
    EXPECT_EQ(fetch(server.url() + "featured.txt", body), 200);
    EXPECT_EQ(body, "featured: ABCD, Featured level");

    body.clear();
    EXPECT_EQ(fetch(server.url() + "404.zip", body), 404);
    EXPECT_EQ(server.requestLog(), "GET /featured.txt (200)\nGET /404.zip (404)\n");
}
