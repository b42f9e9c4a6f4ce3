// Opening online levels against a scripted transport: the cache, the
// download's outcomes, editing copies, and one download at a time.

#include "OnlineFixture.h"

#include "state/LevelCode.h"
#include "support/CapturedLog.h"
#include "support/FakeHttpTransport.h"
#include "support/TempDataRoots.h"
#include "world/OnlineLevelServices.h"

namespace
{

using namespace online_test;
using support::FakeReply;
using support::TempDataRoots;

// Checks what opening an online level does to the game state, the disk, the alerts and the log,
// with a fake transport in place of the network. A test scripts replies by URL, opens a level and
// calls http->deliver(), which is when a finished request reaches the service; until then the
// download stays pending behind its dialog. A URL without a scripted reply stalls, and that is how
// a test holds a download open. With no download running, a level already in the cache folder
// opens inside the call. The closing test covers joining a server address and a file name.
constexpr const char* kBase = "http://levels.test/base";

class OnlineLevels : public OnlineTest
{
  protected:
    // The base constructor has already made the game state and engine block that startService
    // needs. The raw pointer is taken before the move because the HTTP client owns the transport
    // from then on.
    OnlineLevels()
    {
        auto t = std::make_unique<support::FakeHttpTransport>();
        fake = t.get();
        startService(std::move(t), kBase);
    }

    std::string urlOf(int32_t id) const { return std::string(kBase) + "/" + std::to_string(id) + ".zip"; }

    // Writes the unpacked level file and no zip, which is the state a finished download leaves
    // behind, so an open of this id needs no request.
    void cacheLevel(int32_t id, const std::string& name, const std::string& creator = "")
    {
        TempDataRoots::writeFile(ctx->documentsPath.c_str(),
                                 "downloaded/" + std::to_string(id) + "/" + std::to_string(id) + ".dat",
                                 levelFile(name, creator));
    }

    const sys::PlistValue& listed(int32_t i) const { return game().downloaded_levels[i]; }

    // Borrowed from http. It dangles once startService replaces the client, so a test that starts
    // a second service must point it at the new transport.
    support::FakeHttpTransport* fake = nullptr;
};

// Nothing is delivered in this test, so whatever it finds changed was done by the open call
// itself.
TEST_F(OnlineLevels, ACachedLevelPlaysAtOnceWithoutDialogOrRequest)
{
    const int32_t id = decodeLevelCode("b2k9");
    cacheLevel(id, "Canyon Run");
    openByCode("b2k9", id);

    GameData& g = game();
    EXPECT_TRUE(fake->started.empty());
    EXPECT_EQ(currentAlert(), nullptr);
    EXPECT_TRUE(g.fade_in);
    // The value 2 is what opening for play sets; the editing test expects 3 in the same field.
    EXPECT_EQ(g.fade_function, 2);
    EXPECT_EQ(g.online_level, 1);
    EXPECT_EQ(g.online_level_id, id);
    EXPECT_EQ(g.actual_luid, id);
    EXPECT_EQ(g.loadlevel_a_file_path, cache(id).dat);
    EXPECT_TRUE(g.loadlevel_a_init_pos && g.loadlevel_a_add_dynamic_elements);
    EXPECT_EQ(g.editlevel_creator, "B2K9") << "a level without a creator is credited to its code";
    EXPECT_EQ(g.le_reshare_code, "B2K9");
    EXPECT_EQ(g.actual_level_name, "Canyon Run");
    ASSERT_EQ(g.downloaded_levels_count, 1);
    EXPECT_EQ(listed(0).find("id")->asInteger(), id);
    EXPECT_EQ(listed(0).find("ids")->asString(), "b2k9");
    // levelFile() writes no difficulty, so 4 is what the list entry gets when the level file names
    // none.
    EXPECT_EQ(listed(0).find("difficulty")->asInteger(), 4);
    EXPECT_EQ(listed(0).find("name")->asString(), "Canyon Run");
    EXPECT_TRUE(listed(0).find("date_downloaded")->isDate());

    // Opened again under a list's name: one entry, refreshed in its place.
    g.downloaded_levels[0].set("date_downloaded", sys::PlistValue::date(1000.0));
    // The entry's date was set back to 1000 just above, so a later date can only come from this
    // second open rewriting it.
    openByCode("b2k9", id);
    ASSERT_EQ(g.downloaded_levels_count, 1);
    EXPECT_GT(listed(0).find("date_downloaded")->asDate(), 1000.0);
}

TEST_F(OnlineLevels, ACachedPackageUnpacksAndABadOneIsThrownAwayOrFetchedAgain)
{
    GameData& g = game();
    const int32_t good = 2001, damaged = 2002, notZip = 2003;
    const std::string docs = ctx->documentsPath.c_str();
    TempDataRoots::writeFile(docs, "downloaded/2001/2001.zip", package(levelFile("Packed", "ann")));
    // This one starts with PK as a zip does, yet cannot be read; the next does not even start that
    // way. The first counts as a broken package and raises an alert without a request, while the
    // second counts as not cached and is downloaded.
    TempDataRoots::writeFile(docs, "downloaded/2002/2002.zip", "PK but nothing else");
    TempDataRoots::writeFile(docs, "downloaded/2003/2003.zip", "<html>");

    openByCode("aaaa", good);
    EXPECT_TRUE(fake->started.empty());
    EXPECT_EQ(g.fade_function, 2);
    EXPECT_EQ(g.editlevel_creator, "ann");
    EXPECT_FALSE(exists(cache(good).zip));
    EXPECT_EQ(loadLevelName(cache(good).dat), "Packed");

    // One that does not read goes, zip and level file, so a later open downloads it.
    g.fade_in = false;
    openByCode("aaab", damaged);
    EXPECT_FALSE(g.fade_in);
    // alertTitles() also answers the alerts it lists, so the next open starts with none waiting.
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Level Download Failed"});
    EXPECT_FALSE(exists(cache(damaged).zip));
    EXPECT_FALSE(exists(cache(damaged).dat));

    openByCode("aaac", notZip);
    // The request starts inside the open call, before any delivery, and writes straight to the
    // zip's place in the cache.
    ASSERT_EQ(fake->started.size(), 1u);
    EXPECT_EQ(fake->started[0].request.url, urlOf(notZip));
    EXPECT_EQ(fake->started[0].request.destination, cache(notZip).zip);
}

TEST_F(OnlineLevels, ADownloadRunsBehindItsDialogAndPlaysTheLevelItFetched)
{
    GameData& g = game();
    const int32_t id = decodeLevelCode("k7qz");
    fake->replies[urlOf(id)] = FakeReply::ok(package(levelFile("Downloaded")));
    // Set beforehand so that the check after the delivery can see a successful download clear it.
    g.run_online = true;
    openByCode("k7qz", id);
    // The reply is already scripted, but the dialog is still up because results arrive only
    // through deliver(). It has no buttons, so the player cannot dismiss it.
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(currentAlert()->title, "Downloading Level\nPlease Wait...");
    EXPECT_TRUE(currentAlert()->buttons.empty());
    EXPECT_FALSE(g.fade_in);

    http->deliver();
    EXPECT_EQ(currentAlert(), nullptr) << "the dialog goes with its download";
    EXPECT_EQ(g.fade_function, 2);
    EXPECT_FALSE(g.run_online);
    EXPECT_EQ(loadLevelName(cache(id).dat), "Downloaded");
    EXPECT_FALSE(exists(cache(id).zip));
    EXPECT_EQ(g.downloaded_levels_count, 1);
}

// A table of failures. Status 404, 410 and a page that is no package mean the level is not there;
// other statuses and a lost connection are transfer errors with another title. With the link flag
// set, a missing level moves a typed code to UserLevels and a list's card to LevelSelect; without
// it the game stays in MainMenu.
TEST_F(OnlineLevels, FailedDownloadsShowTheirAlertsAndLeaveNoFolder)
{
    struct Case
    {
        const char* name;
        FakeReply reply;
        bool runOnline;
        bool byCode;
        std::string title, message;
        GameState state;
    };
    const Case cases[] = {
        {"404, from a link", FakeReply::status(404), true, 1, "Level Download Failed",
         "Please, check the code and try again later.", GameState::UserLevels},
        {"410, from a list", FakeReply::status(410), false, 0, "Level Download Failed",
         "Please, try again later.", GameState::MainMenu},
        {"404, from a featured card", FakeReply::status(404), true, 0, "Level Download Failed",
         "Please, try again later.", GameState::LevelSelect},
        {"500", FakeReply::status(500), true, 1, "Error Downloading Level",
         "Make sure your connection is ok, and try again later.", GameState::MainMenu},
        {"403", FakeReply::status(403), false, 1, "Error Downloading Level",
         "Make sure your connection is ok, and try again later.", GameState::MainMenu},
        {"connection lost", FakeReply::failure("timed out"), false, 1, "Error Downloading Level",
         "Make sure your connection is ok, and try again later.", GameState::MainMenu},
        {"html page, from a link", FakeReply::ok("<html>sorry</html>"), true, 1, "Level Download Failed",
         "Please, check the code and try again later.", GameState::UserLevels},
        {"html page, from a list", FakeReply::ok("<html>sorry</html>"), true, 0, "Level Download Failed",
         "Please, try again later.", GameState::LevelSelect},
        {"html page, no link", FakeReply::ok("<html>sorry</html>"), false, 1, "Level Download Failed",
         "Please, check the code and try again later.", GameState::MainMenu},
    };
    // Raised before use, so the first case runs as 3001. A fresh id per case keeps one case's
    // reply and cache folder out of the next.
    int32_t id = 3000;
    for (const Case& c : cases)
    {
        GameData& g = game();
        // An earlier case may have moved the game to another state, so the fields checked below
        // are put back first.
        g.game_state = GameState::MainMenu;
        g.fade_in = false;
        g.run_online = c.runOnline;
        fake->replies[urlOf(++id)] = c.reply;
        openByCode("abcd", id, false, c.byCode);
        http->deliver();
        const sys::Alert* a = currentAlert();
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->title, c.title) << c.name;
        EXPECT_EQ(a->message, c.message) << c.name;
        // Called for its side effect: answering the alert takes it down, so the next case's
        // currentAlert() is its own.
        alertTitles();
        EXPECT_EQ(g.game_state, c.state) << c.name;
        // A failed transfer leaves the flag as it was; an answer that is no
        // package sends a link's player back to the lists and clears it.
        const bool transferFailed = c.title == "Error Downloading Level";
        // For example, the 500 row starts with the flag set and must keep it, the first 404 row
        // must lose it, and the 403 row never had it.
        EXPECT_EQ(g.run_online, transferFailed && c.runOnline) << c.name;
        EXPECT_FALSE(g.fade_in) << c.name;
        EXPECT_FALSE(exists(cache(id).dir)) << c.name;
        EXPECT_EQ(g.downloaded_levels_count, 0) << c.name;
    }
}

// The featured card offline: its download fails, the flag stays set, and
// so a later open whose answer is no package still returns the player to
// the lists, as the card's own would have; that return clears the flag.
TEST_F(OnlineLevels, AFailedTransferKeepsTheLinkFlagForALaterInvalidPackage)
{
    GameData& g = game();
    g.game_state = GameState::MainMenu;
    g.run_online = true;
    fake->replies[urlOf(3101)] = FakeReply::failure("could not connect");
    // Opened as from a list, not by a typed code, which is why the later return goes to
    // LevelSelect and not to UserLevels.
    openByCode("abcd", 3101, false, false);
    http->deliver();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error Downloading Level"});
    EXPECT_TRUE(g.run_online);
    EXPECT_EQ(g.game_state, GameState::MainMenu);

    fake->replies[urlOf(3102)] = FakeReply::ok("<html>sorry</html>");
    // Nothing sets run_online again before this open; the flag it acts on is the one left by the
    // failed transfer.
    openByCode("abce", 3102, false, false);
    http->deliver();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Level Download Failed"});
    EXPECT_EQ(g.game_state, GameState::LevelSelect);
    EXPECT_FALSE(g.run_online);
}

// Offline is the normal state: the player sees each failure's alert, but the
// log says once that the online features are off instead of warning of every
// request; a request that went to a server and failed is still warned of.
TEST_F(OnlineLevels, OfflineEveryDownloadFailsAtOnceWithoutTrafficAndTheLogSaysSoOnce)
{
    // The service was built on the client that startService is about to replace, so it has to go
    // before that client does.
    stopService();
    auto t = std::make_unique<support::FakeHttpTransport>();
    fake = t.get();
    startService(std::move(t), "");
    // Spans both services in this test, so the counts below add up over the whole run from here.
    support::CapturedLog log;
    for (const int32_t id : {1158, 1159})
    {
        openByCode("abcd", id);
        // Even without traffic the failure arrives through deliver(), as a real one would, and not
        // inside the open call.
        http->deliver();
        EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error Downloading Level"});
    }
    sys::HttpRequest featured;
    // An empty server address gives an empty URL here, not "/featured.txt", so the request has
    // nowhere to go.
    featured.url = serverFileUrl(service->settings().levelsServerUrl, "featured.txt");
    featured.tag = kTagFeaturedLevel;
    service->send(featured);
    sys::HttpRequest upload;
    upload.tag = kTagLevelUpload;
    service->send(upload);
    http->deliver();
    EXPECT_TRUE(fake->started.empty());
    EXPECT_EQ(log.count("[WARN]"), 0u) << log.text();
    // Three requests meet the missing level service, two downloads and the featured level, yet one
    // line is logged. The upload has a line of its own.
    EXPECT_EQ(log.count("[INFO] The online features are off: no level service is set"), 1u) << log.text();
    EXPECT_EQ(log.count("[INFO] Level upload is off: no upload service is set"), 1u) << log.text();

    stopService();
    t = std::make_unique<support::FakeHttpTransport>();
    fake = t.get();
    startService(std::move(t), kBase, kBase);
    fake->replies[urlOf(1160)] = FakeReply::status(500);
    openByCode("abcd", 1160);
    http->deliver();
    // The 2 is not a running count: this is the first request of a new service. Downloads are
    // logged as 2 and the featured level as 3.
    EXPECT_EQ(log.count("[WARN] online request 2 for /base/1160.zip failed: status 500"), 1u) << log.text();
}

// A warning says which request failed; the featured level is optional, so a
// service without one is said once, not warned of.
TEST_F(OnlineLevels, AFailedRequestIsLoggedWithItsPath)
{
    const std::string featuredUrl = serverFileUrl(kBase, "featured.txt");
    // Delivers before returning, so the log can be checked right after a call. The URL is a
    // parameter because the same tag is later sent to several addresses.
    auto sendFeatured = [&](const std::string& url)
    {
        sys::HttpRequest featured;
        featured.url = url;
        featured.tag = kTagFeaturedLevel;
        service->send(featured);
        http->deliver();
        http->deliver();
    };
    support::CapturedLog log;
    fake->replies[urlOf(1158)] = FakeReply::status(500);
    openByCode("abcd", 1158);
    http->deliver();
    fake->replies[urlOf(1159)] = FakeReply::failure("connection reset");
    openByCode("abcd", 1159);
    http->deliver();
    fake->replies[featuredUrl] = FakeReply::status(404);
    sendFeatured(featuredUrl);
    // Sent a second time to show that the repeated 404 adds no second line.
    sendFeatured(featuredUrl);
    // Both come from the two downloads above; the two featured 404s add none.
    EXPECT_EQ(log.count("[WARN]"), 2u) << log.text();
    // The newline in the pattern pins the end of the message. The next check leaves the end open,
    // since the text after a broken connection is not fixed here.
    EXPECT_EQ(log.count("[WARN] online request 2 for /base/1158.zip failed: status 500\n"), 1u) << log.text();
    EXPECT_EQ(log.count("[WARN] online request 2 for /base/1159.zip failed: "), 1u) << log.text();
    EXPECT_EQ(
        log.count("[INFO] The level service offers no featured level (/base/featured.txt: status 404)\n"), 1u)
        << log.text();

    // Any other failure of it is one.
    fake->replies[featuredUrl] = FakeReply::status(503);
    sendFeatured(featuredUrl);
    EXPECT_EQ(log.count("[WARN] online request 3 for /base/featured.txt failed: status 503\n"), 1u)
        << log.text();

    // A token in the query (or the fragment) never reaches the log.
    for (const char* url : {"http://levels.test/base/featured.txt?token=s3cret",
                            "http://levels.test/base/featured.txt#s3cret", "http://levels.test?token=s3cret"})
    {
        // Replies are looked up by the full URL, so the query or fragment belongs in the key even
        // though the log must drop it.
        fake->replies[url] = FakeReply::status(503);
        sendFeatured(url);
    }
    // The one above and the two with a query or fragment.
    EXPECT_EQ(log.count("[WARN] online request 3 for /base/featured.txt failed: status 503\n"), 3u)
        << log.text();
    // The third address has no path before its query, so the log shows a bare slash.
    EXPECT_EQ(log.count("[WARN] online request 3 for / failed: status 503\n"), 1u) << log.text();
    EXPECT_EQ(log.count("s3cret"), 0u) << log.text();
}

TEST_F(OnlineLevels, EditingCopiesIntoTheLowestFreeSlotWithTheSmallestFreeFileNumber)
{
    GameData& g = game();
    // Slots 0, 1 and 2 hold files 0, 1 and 3. The lowest free slot is therefore 3 and the smallest
    // free file number 2, and because they differ, mixing them up would fail the checks.
    for (int32_t s : {0, 1, 2})
        g.setSaveSlotFileId(s, s == 2 ? 3 : s); // file numbers 0, 1 and 3 held
    g.save_slots_count = 3;
    const int32_t id = 5000;
    fake->replies[urlOf(id)] = FakeReply::ok(package(levelFile("To Edit")));
    openByCode("abcd", id, true);
    http->deliver();

    const std::string copy = std::string(ctx->documentsPath.c_str()) + "level_save_2.dat";
    EXPECT_EQ(loadLevelName(copy), "To Edit");
    // The downloaded file names no creator, so the copy is credited to the code it was opened
    // with, in capitals.
    EXPECT_EQ(loadLevelCreator(copy), "ABCD");
    EXPECT_TRUE(g.isSlotUsed(3));
    EXPECT_EQ(g.getSaveSlotFileId(3), 2);
    EXPECT_EQ(g.save_slots_count, 4);
    EXPECT_EQ(g.actual_les, 3);
    // One more than the slot index in actual_les, which is 3.
    EXPECT_EQ(g.editlevel_slot_id, 4);
    EXPECT_EQ(g.fade_function, 3);

    // A copy that cannot be written leaves no slot taken behind.
    std::filesystem::create_directory(std::string(ctx->documentsPath.c_str()) + "level_save_4.dat");
    // Files 0 to 3 are now held, so the next copy would be level_save_4.dat. A directory of that
    // name blocks the write, and slot 4, the next free one, must stay unused.
    g.fade_in = false;
    fake->replies[urlOf(id + 1)] = FakeReply::ok(package(levelFile("Blocked")));
    openByCode("abce", id + 1, true);
    http->deliver();
    EXPECT_FALSE(g.isSlotUsed(4));
    EXPECT_EQ(g.save_slots_count, 4);
    EXPECT_FALSE(g.fade_in);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Level Download Failed"});
}

TEST_F(OnlineLevels, AnOpenDuringADownloadWaitsForItAndEachKeepsItsOwnCode)
{
    GameData& g = game();
    const int32_t first = 6001, second = 6002;
    // Cached, so it would open at once if no download were running; any delay seen below comes
    // from the first open.
    cacheLevel(second, "Second");
    openByCode("aaaa", first); // stalls: no reply yet
    ASSERT_EQ(fake->started.size(), 1u);

    g.online_name = "ignored";
    openByCode("bbbb", second);
    EXPECT_FALSE(g.fade_in) << "the cached level waits for the download";
    EXPECT_EQ(fake->started.size(), 1u);

    fake->replies[urlOf(first)] = FakeReply::ok(package(levelFile("First")));
    // One delivery finishes the first level and then runs the open that waited, which is why both
    // are listed afterwards.
    http->deliver();
    ASSERT_EQ(g.downloaded_levels_count, 2);
    EXPECT_EQ(listed(0).find("id")->asInteger(), first);
    EXPECT_EQ(listed(0).find("ids")->asString(), "aaaa") << "the completion keeps its own opener's code";
    EXPECT_EQ(listed(1).find("ids")->asString(), "bbbb");
    // Both levels were opened in turn, so the path left behind is that of the later one.
    EXPECT_EQ(g.loadlevel_a_file_path, cache(second).dat) << "the newest open wins";
    EXPECT_EQ(currentAlert(), nullptr);
}

TEST_F(OnlineLevels, AnotherRequestsReplyLeavesTheDownloadsDialogUp)
{
    std::vector<std::string> featured;
    service->setReplyHandler(kTagFeaturedLevel, [&](GameData&, const sys::HttpResult& r, bool ok)
                             { featured.push_back(ok ? r.text : "failed"); });
    openByCode("aaaa", 7001); // stalls
    sys::HttpRequest r;
    r.url = std::string(kBase) + "/featured.txt";
    r.tag = kTagFeaturedLevel;
    fake->replies[r.url] = FakeReply::ok("featured: ABCD, Canyon Run");
    service->send(r);
    // Delivers the featured reply alone, since level 7001 has no scripted reply and is still
    // pending.
    http->deliver();
    EXPECT_EQ(featured, std::vector<std::string>{"featured: ABCD, Canyon Run"});
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(currentAlert()->title, kDownloadWaitTitle);
}

TEST_F(OnlineLevels, TheInstalledServiceIsTheGamesOpener)
{
    cacheLevel(8001, "Hooked");
    // The free function the game itself calls, not the service's method, so this reaches the
    // service only through the installed wiring.
    openOnlineLevel(game(), *ctx, 8001, false);
    EXPECT_EQ(game().fade_function, 2);
    stopService();
    // The first open left the fade running; without this reset the last check could not tell
    // whether the second call did anything.
    game().fade_in = false;
    openOnlineLevel(game(), *ctx, 8001, false);
    EXPECT_FALSE(game().fade_in) << "a destroyed service opens nothing";
}

TEST(ServerFileUrl, JoinsTheNameUnderTheAddressPath)
{
    EXPECT_EQ(serverFileUrl("http://host/levels", "12.zip"), "http://host/levels/12.zip");
    EXPECT_EQ(serverFileUrl("http://host/levels/", "12.zip"), "http://host/levels/12.zip");
    EXPECT_EQ(serverFileUrl("http://host:8080", "featured.txt"), "http://host:8080/featured.txt");
    // No address means no URL, which the offline case above relies on.
    EXPECT_EQ(serverFileUrl("", "12.zip"), "");
}

} // namespace
