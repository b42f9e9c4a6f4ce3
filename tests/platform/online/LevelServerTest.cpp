// The level service alone: what it serves, what it refuses, and what an
// upload leaves in its folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>

#include "NetHelpers.h"
#include "OnlineFixture.h"
#include "state/LevelCode.h"
#include "support/LoopbackServer.h"
#include "support/TempDataRoots.h"
#include "world/ZipCipher.h"

namespace
{

using namespace online_test;
using support::TempDataRoots;

// An empty package leaves the level_file part out altogether instead of sending it empty, which is
// how the tests ask for the service's "empty" reply. The thumbnail part is sent in any case.
std::vector<sys::HttpFormPart> uploadForm(const std::string& package, const std::string& thumbnail,
                                          const std::string& name = "Canyon Run")
{
    std::vector<sys::HttpFormPart> parts = {{"name", name, "", ""},       {"theme", "2", "", ""},
                                            {"difficulty", "1", "", ""},  {"weather", "0", "", ""},
                                            {"edit_time", "120", "", ""}, {"best_time", "45000", "", ""},
                                            {"save_slot", "3", "", ""},   {"gc_alias", "NO GC", "", ""},
                                            {"gc_id", "NO GC", "", ""},   {"game_ver", "1.0", "", ""}};
    if (!package.empty())
        parts.push_back({"level_file", package, "level_save_3.zip", "application/zip"});
    parts.push_back({"level_thumb", thumbnail, "level_save_3.jpg", "image/jpeg"});
    return parts;
}

// Lists directories and temporary files as well as finished ones, so a leftover of any kind
// changes the count.
std::set<std::string> filesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

class LevelServer : public ::testing::Test
{
  protected:
    LevelServer() : server(roots.resources()) {}

    std::string url(const std::string& name) const { return server.url() + name; }

    // Declared before the server, which serves this folder: members are destroyed in reverse, so
    // the server stops before its folder goes away.
    TempDataRoots roots;
    support::LoopbackServer server;
};

TEST_F(LevelServer, ServesPackagesAndTheFeaturedFileAndNothingElse)
{
    const std::string dir = roots.resources();
    TempDataRoots::writeFile(dir, "1500.zip", "PK stored level");
    TempDataRoots::writeFile(dir, "featured.txt", "featured: ABCD, Canyon Run");
    TempDataRoots::writeFile(dir, "1500.json", "{}");
    TempDataRoots::writeFile(dir, "notes.txt", "private");
    // A folder and a link out of the served directory, both under valid package names: the name
    // alone must not be enough to be served.
    std::filesystem::create_directory(dir + "1502.zip");
    TempDataRoots::writeFile(roots.documents(), "secret.zip", "outside");
    std::filesystem::create_symlink(roots.documents() + "secret.zip", dir + "1501.zip");

    const Fetched level = get(url("1500.zip"));
    EXPECT_TRUE(level.ok);
    EXPECT_EQ(level.text, "PK stored level");
    EXPECT_EQ(get(url("featured.txt")).text, "featured: ABCD, Canyon Run");

    for (const char* path :
         {"1499.zip", "1501.zip", "1502.zip", "1500.json", "notes.txt", "", "1500.zip/x", "a.zip"})
    {
        const Fetched f = get(url(path));
        EXPECT_FALSE(f.ok) << path;
        EXPECT_EQ(f.status, 404) << path;
    }
    // Sent as raw request paths, since an HTTP client may fold the dots away before they leave.
    // 1500.zip exists, so a server that resolved such a path would find it and not answer 404.
    for (const char* path : {"/../1500.zip", "/x/../1500.zip", "/%2e%2e/1500.zip", "/..%2f1500.zip"})
        EXPECT_EQ(rawStatus(server.port(), path), 404) << path;
}

TEST_F(LevelServer, AnUploadIsStoredUnderAFreshCodeAndServedBack)
{
    const std::string pkg = package(levelFile("Canyon Run"));
    std::set<std::string> codes;
    for (int i = 0; i < 2; ++i)
    {
        // The second's name runs long, with a line break: it is cut.
        const std::string name = i == 0 ? "Canyon Run" : std::string(100, 'n') + "\r\nX";
        // The name is cut to 64 characters, so the line break after the hundredth is dropped with
        // the rest.
        const std::string stored = i == 0 ? "Canyon Run" : std::string(64, 'n');
        const Fetched reply = postForm(url("zolup"), uploadForm(pkg, tinyJpeg(), name));
        ASSERT_TRUE(reply.ok) << reply.text;
        // The reply is a quoted string: a quote, the eight characters of success:, a code of four
        // and the closing quote make 14.
        ASSERT_EQ(reply.text.size(), 14u) << reply.text;
        EXPECT_EQ(reply.text.substr(0, 9), "\"success:");
        EXPECT_EQ(reply.text.back(), '"');
        const std::string code = reply.text.substr(9, 4);
        codes.insert(code);

        std::string lower = code;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const int32_t id = decodeLevelCode(lower);
        EXPECT_GE(id, 1401) << code;
        EXPECT_LE(id, 1185920) << code;
        // The package must come back byte for byte under the number its code decodes to, with the
        // details and the thumbnail stored beside it under the same number.
        EXPECT_EQ(get(url(std::to_string(id) + ".zip")).text, pkg);
        const std::string json = TempDataRoots::readFile(roots.resources() + std::to_string(id) + ".json");
        EXPECT_NE(json.find("\"name\": \"" + stored + "\""), std::string::npos) << json;
        EXPECT_EQ(TempDataRoots::readFile(roots.resources() + std::to_string(id) + ".jpg"), tinyJpeg());
    }
    EXPECT_EQ(codes.size(), 2u) << "a second upload gets another code";
    EXPECT_EQ(filesIn(roots.resources()).size(), 6u) << "three files per level, no temporaries";
}

// A package under a wrong password whose encryption header still passes the
// service's one-byte check, as one wrong password in 256 does: the entry then
// inflates to garbage.
std::string packageThatFoolsTheHeaderCheck(const std::string& level)
{
    // Reads a little-endian number, starting from its last byte: 34 12 gives 0x1234. The cast to
    // uint8_t keeps bytes above 127 from being widened as negative values.
    auto le = [](const std::string& s, size_t at, int bytes)
    {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | uint8_t(s[at + size_t(i)]);
        return v;
    };
    // At one chance in 256, a hit takes about 256 tries on average, so 20000 leave next to no
    // chance of finding none.
    for (int n = 0; n < 20000; ++n)
    {
        const std::string pkg = package(level, "l.dat", "wrongpassword" + std::to_string(n));
        // A zip entry starts with 30 fixed bytes, followed by the name and an extra field whose
        // lengths stand at offsets 26 and 28. With the five letters of l.dat and no extra field,
        // the data would begin at 35.
        const size_t data = 30 + le(pkg, 26, 2) + le(pkg, 28, 2);
        std::array<uint8_t, ZipCipher::kHeaderSize> header;
        std::copy_n(pkg.begin() + std::ptrdiff_t(data), header.size(), header.begin());
        // A new cipher for each try, because decrypting changes its keys. The check compares the
        // header's last byte with the top byte of the CRC stored at offset 14.
        ZipCipher reader(sys::kDefaultLevelPackagePassword);
        if (reader.decryptHeader(header, uint8_t(le(pkg, 14, 4) >> 24)))
            return pkg;
    }
    // With an empty result uploadForm leaves the file out and the service answers with success, so
    // the case that uses it fails as well.
    ADD_FAILURE() << "no wrong password passed the header check";
    return {};
}

TEST_F(LevelServer, ABadUploadIsRefusedAndLeavesNothing)
{
    const std::string level = levelFile("Canyon Run");
    struct Case
    {
        const char* name;
        std::vector<sys::HttpFormPart> form;
        int32_t status; // 0: the server may hang up before it answers
    };
    // Each case spoils one part of an otherwise good upload, so the refusal can be traced to that
    // part. The oversized thumbnail is 9 << 20, or 9437184 bytes.
    const Case cases[] = {
        {"another password", uploadForm(package(level, "l.dat", "wrongpassword1"), tinyJpeg()), 400},
        {"a wrong password past the header check",
         uploadForm(packageThatFoolsTheHeaderCheck(level), tinyJpeg()), 400},
        {"not a zip", uploadForm("PK not really", tinyJpeg()), 400},
        {"not a level", uploadForm(package("just text"), tinyJpeg()), 400},
        {"not a jpeg", uploadForm(package(level), "GIF89a"), 400},
        {"too large", uploadForm(package(level), std::string(9 << 20, 'x')), 0},
    };
    for (const Case& c : cases)
    {
        const Fetched reply = postForm(url("zolup"), c.form);
        EXPECT_FALSE(reply.ok) << c.name;
        if (c.status != 0)
        {
            EXPECT_EQ(reply.status, c.status) << c.name;
        }
        // Checked after each case, so a file left behind is reported under the upload that left
        // it.
        EXPECT_TRUE(filesIn(roots.resources()).empty()) << c.name;
    }
    const Fetched empty = postForm(url("zolup"), uploadForm("", tinyJpeg()));
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.text, "\"empty\"") << "no level file: the game sends it again";
    EXPECT_TRUE(filesIn(roots.resources()).empty());
    // The upload address answers posted forms; fetching it like a file is refused.
    EXPECT_FALSE(get(url("zolup")).ok);
}

} // namespace
