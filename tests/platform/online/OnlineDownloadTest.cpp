// Opening levels from the real level service on loopback: uploads found
// again by their code, the cache, the failures a network brings, and a
// launch link to a level the service does not have.

#include <filesystem>

#include "NetHelpers.h"
#include "OnlineFixture.h"
#include "state/LevelCode.h"
#include "support/LoopbackServer.h"
#include "support/TempDataRoots.h"
#include "world/OnlineLevelServices.h"
#include "world/Snapshot.h"

namespace
{

using namespace online_test;
using support::TempDataRoots;

// Runs the online level service against a real HTTP server on loopback. A test calls serve(), puts
// packages in the server's folder with store() when it needs them, opens a level through
// openByCode() and calls settle() before judging alerts, cache files and game state. Nothing
// arrives until settle() delivers it, so checks made before settle() see the state while a
// download is still waiting.
class OnlineDownload : public OnlineTest
{
  protected:
    void serve(const std::vector<std::string>& faults = {})
    {
        // The service goes first, then its client, so a second serve() in one test starts with no
        // transfer left from the first. The new server is built before the assignment destroys the
        // old one, and its url() is read only after that.
        stopService();
        http.reset();
        server = std::make_unique<support::LoopbackServer>(roots.resources(), faults);
        startService(sys::makeCurlTransport(), server->url());
    }

    void store(int32_t id, const std::string& bytes)
    {
        // The decimal id is the whole file name, so id 2201 is served as /2201.zip.
        TempDataRoots::writeFile(roots.resources(), std::to_string(id) + ".zip", bytes);
    }

    bool settle()
    {
        // An idle client is not enough: with a second open waiting its turn, pending() can be zero
        // while the service still has work. False means ten seconds passed without both becoming
        // idle.
        return deliverAll(*http, [this] { return service->downloading(); });
    }

    // Null until serve() runs; url(), port() and requestLog() need it set.
    std::unique_ptr<support::LoopbackServer> server;
};

TEST_F(OnlineDownload, AnUploadedLevelIsFoundByItsCodeAndThenComesFromTheCache)
{
    serve();
    const std::string pkg = package(levelFile("Shared Level", "maker"));
    const Fetched reply =
        postForm(server->url() + "zolup", {{"name", "Shared Level", "", ""},
                                           {"level_file", pkg, "level_save_3.zip", "application/zip"},
                                           {"level_thumb", tinyJpeg(), "level_save_3.jpg", "image/jpeg"}});
    ASSERT_TRUE(reply.ok) << reply.text;
    // The four-character code follows nine characters of reply text. It is lowered to show that a
    // code typed in small letters finds the level; the cast keeps tolower() defined for negative
    // chars.
    std::string code = reply.text.substr(9, 4);
    for (char& c : code)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const int32_t id = decodeLevelCode(code);

    openByCode(code, id);
    ASSERT_TRUE(settle());
    GameData& g = game();
    // No alert at all also means the wait dialog has gone.
    EXPECT_EQ(currentAlert(), nullptr);
    EXPECT_EQ(g.fade_function, 2);
    EXPECT_EQ(g.loadlevel_a_file_path, cache(id).dat);
    EXPECT_EQ(g.actual_level_name, "Shared Level");
    EXPECT_EQ(g.editlevel_creator, "maker");
    EXPECT_FALSE(exists(cache(id).zip));
    EXPECT_FALSE(exists(cache(id).zip + ".part"));

    // The log is copied and fade_in cleared first, so the second open alone can change them. The
    // fade is expected before settle(), because a cached level needs no delivery; settle() then
    // gives a stray request time to show in the log.
    const std::string log = server->requestLog();
    g.fade_in = false;
    openByCode(code, id);
    EXPECT_TRUE(g.fade_in);
    settle();
    EXPECT_EQ(server->requestLog(), log) << "a cached level asks the server nothing";
}

TEST_F(OnlineDownload, TheServersAnswersThatAreNoLevelEndInTheirAlerts)
{
    serve();
    // This answer arrives with a success status but is not a package, so it must end like the 404
    // does.
    store(2001, "<html><body>Not here</body></html>");
    struct Case
    {
        int32_t id; // 2000 is not there: 404
        bool byCode;
        const char* message;
    };
    for (const Case c : {Case{2000, true, "Please, check the code and try again later."},
                         Case{2000, false, "Please, try again later."},
                         Case{2001, true, "Please, check the code and try again later."}})
    {
        openByCode("abcd", c.id, false, c.byCode);
        ASSERT_TRUE(settle());
        ASSERT_NE(currentAlert(), nullptr) << c.id;
        EXPECT_EQ(currentAlert()->title, "Level Download Failed") << c.id;
        EXPECT_EQ(currentAlert()->message, c.message) << c.id;
        // Called for its effect: it clears the alerts, so the next case cannot pass on an old one.
        alertTitles();
        EXPECT_FALSE(exists(cache(c.id).dir)) << c.id << ": no folder stays";
        EXPECT_FALSE(game().fade_in) << c.id;
    }

    // A server that is down, or one that fails, is the connection's fault.
    for (const bool refused : {false, true})
    {
        if (refused)
        {
            // The port must be read before reset() destroys the server that knows it.
            const int port = server->port(); // nothing listens there once it stops
            server.reset();
            stopService();
            http.reset();
            startService(sys::makeCurlTransport(), "http://127.0.0.1:" + std::to_string(port) + "/");
        }
        else
            serve({"--status", "503"});
        // Id 2001 does exist on the server, so this alert can come only from the connection or the
        // 503.
        openByCode("abcd", 2001);
        ASSERT_TRUE(settle());
        ASSERT_NE(currentAlert(), nullptr) << refused;
        EXPECT_EQ(currentAlert()->title, "Error Downloading Level") << refused;
        EXPECT_EQ(currentAlert()->message, "Make sure your connection is ok, and try again later.")
            << refused;
        alertTitles();
    }
}

TEST_F(OnlineDownload, AStallOrACutBodyFailsAndTakesTheDialogDown)
{
    // One second is shorter than the three-second delay, so the stall trips the limit well within
    // settle()'s ten seconds.
    inactivitySeconds = 1;
    for (const std::vector<std::string>& faults :
         {std::vector<std::string>{"--delay", "3"}, std::vector<std::string>{"--cut"}})
    {
        serve(faults);
        store(2100, package(levelFile("Never Whole")));
        openByCode("abcd", 2100);
        ASSERT_NE(currentAlert(), nullptr);
        EXPECT_EQ(currentAlert()->title, kDownloadWaitTitle);
        ASSERT_TRUE(settle()) << faults[0];
        // Exactly one title is expected, so a wait dialog left under the error would fail here.
        EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error Downloading Level"}) << faults[0];
        EXPECT_FALSE(exists(cache(2100).zip)) << faults[0];
        EXPECT_FALSE(exists(cache(2100).zip + ".part")) << faults[0];
    }
}

TEST_F(OnlineDownload, ASecondOpenWaitsForTheFirstDownload)
{
    // The delay keeps the first download in flight while the second open is made.
    serve({"--delay", "0.3"});
    store(2201, package(levelFile("First")));
    store(2202, package(levelFile("Second")));
    openByCode("aaaa", 2201);
    openByCode("bbbb", 2202);
    ASSERT_TRUE(settle());
    GameData& g = game();
    // Both levels are recorded in the order they were opened, and the path to play is that of the
    // last one.
    ASSERT_EQ(g.downloaded_levels_count, 2);
    EXPECT_EQ(g.downloaded_levels[0].find("ids")->asString(), "aaaa");
    EXPECT_EQ(g.downloaded_levels[1].find("ids")->asString(), "bbbb");
    EXPECT_EQ(g.loadlevel_a_file_path, cache(2202).dat);
    EXPECT_EQ(server->requestLog(), "GET /2201.zip (200)\nGET /2202.zip (200)\n") << "one download at a time";
}

TEST_F(OnlineDownload, HostilePackagesNeverLeaveTheCacheOrAHalfLevel)
{
    serve();
    const std::string level = levelFile("Hostile");
    const std::string nanLevel = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>0_type</key>"
                                 "<integer>40</integer><key>0_x</key><real>nan</real></dict></plist>";
    const std::string arrayLevel = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>";
    std::string flipped = package(level);
    // XOR with 0x40 always changes the byte, and offset 60 lies past the 30-byte fixed part of a
    // zip entry header. The length stays the same, unlike in the cut case.
    flipped[60] ^= 0x40;
    struct Case
    {
        const char* name;
        std::string bytes;
        // True means the package unpacks and the fade starts, not that the level inside can be
        // loaded.
        bool plays;
    };
    const Case cases[] = {
        {"entry named outside the cache", package(level, "../../../outside.dat"), true},
        {"another password", package(level, "l.dat", "not-the-password"), false},
        {"damaged data", flipped, false},
        {"cut short", package(level).substr(0, 80), false},
        {"only a header", "PK\x03\x04", false},
        // Whole packages whose level file is hostile arrive, and the loader refuses them.
        {"a level with a NaN place", package(nanLevel), true},
        {"a level that is an array", package(arrayLevel), true},
    };
    int32_t id = 2300;
    for (const Case& c : cases)
    {
        // Ids run from 2301 to 2307, a fresh one per case, so no case finds an earlier one's
        // cache.
        store(++id, c.bytes);
        game().fade_in = false;
        openByCode("abcd", id);
        ASSERT_TRUE(settle()) << c.name;
        EXPECT_EQ(game().fade_in, c.plays) << c.name;
        EXPECT_EQ(exists(cache(id).dat), c.plays) << c.name;
        EXPECT_FALSE(exists(cache(id).zip)) << c.name << ": a package that does not read is not kept";
        // The first case holds a sound level under a bad entry name, so it skips the loader's
        // refusal below.
        if (!c.plays)
        {
            EXPECT_EQ(alertTitles(), std::vector<std::string>{"Level Download Failed"}) << c.name;
        }
        else if (c.bytes != cases[0].bytes)
        {
            // The level-load fade would read it now: refused, nothing loaded.
            EXPECT_EQ(loadLevelFile(game(), *ctx, game().loadlevel_a_file_path), kLevelFileUnreadable)
                << c.name;
            EXPECT_EQ(game().propCount, 0) << c.name;
        }
    }
    // The bad entry name must leave no file in the documents folder, nor one level above it.
    EXPECT_FALSE(exists(std::string(ctx->documentsPath.c_str()) + "outside.dat"));
    EXPECT_FALSE(exists(roots.documents() + "../outside.dat"));
}

TEST_F(OnlineDownload, ALaunchLinkToAMissingLevelEndsOnTheMainMenuAskingToCheckTheCode)
{
    serve();
    GameData& g = game();
    // These three fields stand in for a launch link; loadGameState() starts the download from
    // them.
    g.run_online = true;
    g.run_online_id = decodeLevelCode("zzzz");
    g.run_online_code = "zzzz";
    loadGameState(g, ctx, SnapshotServices{});
    ASSERT_TRUE(settle());
    EXPECT_EQ(g.game_state, GameState::MainMenu);
    // A cleared flag keeps the failed link from being followed again.
    EXPECT_FALSE(g.run_online);
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(currentAlert()->message, "Please, check the code and try again later.");
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Level Download Failed"});
}

} // namespace
