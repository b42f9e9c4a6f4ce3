// A level link reaching the running game: what it leaves, by screen, and
// what it opens.

#include "OnlineFixture.h"

#include <box2d/box2d.h>

#include <map>
#include <vector>

#include "platform/online/LevelLinks.h"
#include "state/LevelCode.h"
#include "support/FakeHttpTransport.h"
#include "support/TempDataRoots.h"
#include "world/LevelLoadingAssets.h"
#include "world/Snapshot.h"

namespace
{

using namespace online_test;

class LevelLinks : public OnlineTest
{
  protected:
    LevelLinks() : savedSteps(levelAssetSteps())
    {
        startService(std::make_unique<support::FakeHttpTransport>(), "http://levels.test");
        LevelAssetSteps& steps = levelAssetSteps();
        steps.unloadLevelScene = [this](EngineContext&, int32_t) { ++sceneUnloads; };
        steps.loadLevelCards = [this](EngineContext&, bool) { ++cardLoads; };
        game().myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        game().gameStarted = true;
        support::TempDataRoots::writeFile(ctx->documentsPath.c_str(), "downloaded/1158/1158.dat",
                                          levelFile("Linked"));
    }

    // The replaced steps capture this fixture, so they must be gone before it is. The pointer to
    // the world is nulled after the delete because the game data can still be read while the base
    // fixture shuts down.
    ~LevelLinks() override
    {
        levelAssetSteps() = savedSteps;
        delete game().myWorld;
        game().myWorld = nullptr;
    }

    LevelAssetSteps savedSteps;
    int32_t sceneUnloads = 0;
    int32_t cardLoads = 0;
};

// Menu screens are left as they are until the fade. A race or an editor screen has a scene loaded,
// so it is first unloaded, once, and the game steps back to the user levels.
TEST_F(LevelLinks, ALinkLeavesTheScreenItFindsAndOpensTheLevelByCode)
{
    struct Case
    {
        GameState state;
        GameState leftTo; // game_state before the level's fade ends
        int32_t sceneUnloads;
    };
    const Case cases[] = {
        {GameState::MainMenu, GameState::MainMenu, 0},
        {GameState::LevelSelect, GameState::LevelSelect, 0},
        {GameState::Race, GameState::UserLevels, 1},
        {GameState::Paused, GameState::UserLevels, 1},
        {GameState::LevelEditor, GameState::UserLevels, 1},
        {GameState::EditorMenu, GameState::UserLevels, 1},
    };
    for (const Case& c : cases)
    {
        GameData& g = game();
        g.game_state = c.state;
        g.online_unofficial_level = 1; // a raced level reached by code goes back to the user levels
        g.settings_menu_on = g.statistics_on = g.about_on = g.moregames_menu_on = true;
        // The case before ended with its fade still running, so each case starts by calling it
        // off.
        g.fade_in = false;
        sceneUnloads = 0;
        const std::string prefs = std::string(ctx->documentsPath.c_str()) + "user_prefs.dat";
        // The file is removed so that finding it after the call proves this very link saved the
        // preferences.
        std::filesystem::remove(prefs);

        EXPECT_TRUE(handleOpenURL(*service, g, *ctx, "zandrel://ABCD"));
        EXPECT_EQ(g.game_state, c.leftTo) << c.state;
        EXPECT_TRUE(exists(prefs)) << c.state;
        EXPECT_EQ(sceneUnloads, c.sceneUnloads) << c.state;
        EXPECT_TRUE(g.gameStarted) << c.state << ": the lifecycle saves keep working";
        EXPECT_FALSE(g.settings_menu_on || g.statistics_on || g.about_on || g.moregames_menu_on) << c.state;
        EXPECT_EQ(g.menu_levels_tab, 4) << c.state;
        // The link came in capitals, and the code is kept in small letters.
        EXPECT_EQ(g.online_ids, "abcd") << c.state;
        EXPECT_EQ(g.online_unofficial_level, 1) << c.state;
        EXPECT_TRUE(g.run_online) << c.state << ": a cache hit leaves the link's flag as it was";
        EXPECT_EQ(g.fade_function, 2) << c.state;
        // abcd decodes to 1158, so the file to load is the cached one written by the constructor.
        EXPECT_EQ(g.loadlevel_a_file_path, cache(1158).dat) << c.state;
    }
}

// The hosts cover one that is too short, an empty one, two that do not decode and a text that is
// no link. The call still returns true for each of them, yet the race goes on and no alert
// appears.
TEST_F(LevelLinks, AHostThatIsNoLevelCodeChangesNothing)
{
    GameData& g = game();
    g.game_state = GameState::Race;
    for (const char* url : {"zandrel://abc", "zandrel://", "zandrel://abcl", "zandrel://ab..cd", "garbage"})
    {
        EXPECT_TRUE(handleOpenURL(*service, g, *ctx, url)) << url;
        EXPECT_EQ(g.game_state, GameState::Race) << url;
        EXPECT_FALSE(g.run_online) << url;
        EXPECT_TRUE(g.gameStarted) << url;
    }
    EXPECT_EQ(currentAlert(), nullptr);
}

// Before the start there is no screen to leave, so the code is stored in small letters with its
// flag, and no fade begins. The start-up opens it later.
TEST_F(LevelLinks, BeforeTheStartALinkIsOnlyRemembered)
{
    GameData& g = game();
    rememberLaunchLink(g, "zandrel://AaAaB");
    EXPECT_TRUE(g.run_online);
    EXPECT_EQ(g.run_online_id, 1);
    EXPECT_EQ(g.run_online_code, "aaaab");
    EXPECT_FALSE(g.fade_in);
}

// As the game ends, a link it took and has not opened yet is left for the
// next start: one only taken (before the start-up, or waiting behind the
// alert about unreadable progress), or one whose own level is still on its
// way, or here and still fading in. One whose level loaded, or whose fetch
// has ended, is spent and forgotten, whatever comes after it, the same
// level opened from the lists included.
TEST_F(LevelLinks, ALinkStillToOpenAsTheGameEndsIsLeftForTheNextStart)
{
    GameData& g = game();
    {
        // left() gives the link to hand to the next start, or an empty string for none. Text
        // without a valid code is not kept, and a kept link comes back in small letters.
        PendingLink pending(*service);
        EXPECT_EQ(pending.left(), "") << "no link taken";
        pending.take("zandrel://abc");
        EXPECT_EQ(pending.left(), "") << "no level link";
        pending.take("zandrel://ABCE");
        EXPECT_EQ(pending.left(), "zandrel://abce") << "taken, not opened yet";
    }

    enum class Via
    {
        HandedOver,    // heard from a later start while the game runs
        AtLaunch,      // given at launch, opened by the start-up
        BehindAlert,   // given at launch, the start-up first tells of unreadable progress
        AlertAnswered, // the player answers that alert
        FromTheLists,  // a level card: no link
    };
    struct Open
    {
        Via via;
        const char* code;
        // False stops the case in the middle of the fade, where the level has arrived but has not
        // been loaded, so its link still counts as unopened.
        bool loaded = true; // a level that came goes through the fade that loads it before the next open
    };
    using support::FakeReply;
    struct Case
    {
        const char* what;
        std::vector<Open> opens;
        std::map<std::string, FakeReply> replies; // by code; a code without one has no answer yet
        std::string left;
        // With together set, nothing is delivered between the opens, so a later open finds the
        // earlier request still busy and has to wait for it or replace what waits.
        bool together = false; // every open made before anything arrives
    };
    const FakeReply fetched = FakeReply::ok(package(levelFile("Coming")));
    const FakeReply failed = FakeReply::failure("connection reset");
    // Two rows to trace: when abcf is asked for first and a link to abce comes next, the link
    // waits. If abcf arrives, abce is requested, gets no answer and is left. If the lists ask for
    // abcg instead, that takes the waiting link's place and nothing is left.
    const Case cases[] = {
        {"found in the cache", {{Via::HandedOver, "abcd"}}, {}, ""},
        {"found in the cache, still fading in", {{Via::HandedOver, "abcd", false}}, {}, "zandrel://abcd"},
        {"fetched and loaded", {{Via::HandedOver, "abce"}}, {{"abce", fetched}}, ""},
        {"fetched, still fading in",
         {{Via::HandedOver, "abce", false}},
         {{"abce", fetched}},
         "zandrel://abce"},
        {"failed to arrive", {{Via::HandedOver, "abce"}}, {{"abce", failed}}, ""},
        {"not on the server", {{Via::HandedOver, "abce"}}, {{"abce", FakeReply::status(404)}}, ""},
        {"still on its way", {{Via::HandedOver, "abce"}}, {}, "zandrel://abce"},
        {"failed, then a level of the lists on its way",
         {{Via::HandedOver, "abce"}, {Via::FromTheLists, "abcf"}},
         {{"abce", failed}},
         ""},
        {"failed, then another link on its way",
         {{Via::HandedOver, "abce"}, {Via::HandedOver, "abcf"}},
         {{"abce", failed}},
         "zandrel://abcf"},
        {"waiting for a level of the lists on its way",
         {{Via::FromTheLists, "abcf"}, {Via::HandedOver, "abce"}},
         {},
         "zandrel://abce",
         true},
        {"waited for a level of the lists that came, then on its way",
         {{Via::FromTheLists, "abcf"}, {Via::HandedOver, "abce"}},
         {{"abcf", fetched}},
         "zandrel://abce",
         true},
        {"waiting for a level of the lists, its level then asked for from the lists too",
         {{Via::FromTheLists, "abcf"}, {Via::HandedOver, "abce"}, {Via::FromTheLists, "abce"}},
         {},
         "zandrel://abce",
         true},
        {"waiting for a level of the lists, then given up for another level",
         {{Via::FromTheLists, "abcf"}, {Via::HandedOver, "abce"}, {Via::FromTheLists, "abcg"}},
         {},
         "",
         true},
        {"the same link twice while its level comes",
         {{Via::HandedOver, "abce"}, {Via::HandedOver, "abce"}},
         {},
         "zandrel://abce",
         true},
        {"spent, then the same level from the lists, still fading in",
         {{Via::HandedOver, "abcd"}, {Via::FromTheLists, "abcd", false}},
         {},
         ""},
        {"failed, then the same level from the lists on its way",
         {{Via::HandedOver, "abce"}, {Via::FromTheLists, "abce"}},
         {{"abce", failed}},
         ""},
        {"at launch, still on its way", {{Via::AtLaunch, "abce"}}, {}, "zandrel://abce"},
        {"at launch, failed to arrive", {{Via::AtLaunch, "abce"}}, {{"abce", failed}}, ""},
        {"at launch, fetched and loaded", {{Via::AtLaunch, "abce"}}, {{"abce", fetched}}, ""},
        {"at launch, failed, then a level of the lists on its way",
         {{Via::AtLaunch, "abce"}, {Via::FromTheLists, "abcf"}},
         {{"abce", failed}},
         ""},
        {"at launch, behind the alert", {{Via::BehindAlert, "abce"}}, {{"abce", fetched}}, "zandrel://abce"},
        {"at launch, behind the alert, answered and loaded",
         {{Via::BehindAlert, "abce"}, {Via::AlertAnswered, "abce"}},
         {{"abce", fetched}},
         ""},
    };
    // Packages are requested by number and not by code: abcd is asked for as 1158.zip.
    const auto zip = [](const char* code)
    { return "http://levels.test/" + std::to_string(decodeLevelCode(code)) + ".zip"; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto transport = std::make_unique<support::FakeHttpTransport>();
        for (const auto& [code, reply] : c.replies)
            transport->replies[zip(code.c_str())] = reply;
        // Each case gets a service of its own, so no request or waiting link carries over. The
        // replies are filled in before the transport is handed away.
        stopService();
        startService(std::move(transport), "http://levels.test");
        // Built on this case's service and destroyed at the end of the round, before the next
        // round stops that service.
        PendingLink pending(*service);
        // An earlier case may have downloaded these levels. A copy in the cache would open at
        // once, and a case about a level still on its way would test nothing. abcd stays cached on
        // purpose.
        for (const char* code : {"abce", "abcf", "abcg"})
            removeCachedLevel(cache(decodeLevelCode(code)));
        // Alerts of earlier cases are dropped so that the answer given further down reaches the
        // alert of its own case.
        sys::AlertCenter::instance().clear();
        g.game_state = GameState::MainMenu;
        g.fade_in = false;
        g.run_online = false;
        g.run_online_code.clear();
        for (const Open& open : c.opens)
        {
            const std::string link = std::string("zandrel://") + open.code;
            if (open.via == Via::HandedOver)
            {
                // The link is taken before it is opened, so that PendingLink already knows it when
                // the opening reports back.
                pending.take(link);
                handleOpenURL(*service, g, *ctx, link);
            }
            else if (open.via == Via::AtLaunch || open.via == Via::BehindAlert)
            {
                pending.take(link);
                rememberLaunchLink(g, link);
                // A folder name makes the start-up show its alert before it opens the link. The
                // announced flag is reset too, or the alert would be held back after the first
                // case that showed it.
                g.unreadable_progress_folder = open.via == Via::BehindAlert ? "/somewhere" : "";
                g.unreadable_progress_announced = false;
                // Plays the part of the start-up: it opens the remembered link, or shows the alert
                // and leaves the link for the answer.
                loadGameState(g, ctx, SnapshotServices{});
            }
            else if (open.via == Via::AlertAnswered)
                ASSERT_TRUE(sys::AlertCenter::instance().answer(0));
            else
                openByCode(open.code, decodeLevelCode(open.code), false, false);
            // Several rounds, because one delivery can start the next request, as when a waiting
            // link gets its turn.
            for (int i = 0; i < 8 && !c.together; ++i)
                http->deliver();
            // fadeOut is where the level loads and its link is spent. An open marked as not loaded
            // skips it and keeps the link.
            if (open.loaded && g.fade_in && !c.together)
                g.fadeOut(); // the level is loaded as the fade turns
        }
        // For the cases made together this is the first delivery of all; for the others it finds
        // nothing new to bring.
        for (int i = 0; i < 8; ++i)
            http->deliver();
        if (c.opens.back().loaded && g.fade_in)
            g.fadeOut();
        EXPECT_EQ(pending.left(), c.left);
    }
    // The last case leaves the folder set, and the game data outlives the loop.
    g.unreadable_progress_folder.clear();
}

} // namespace
