// A level link reaching the running game: what it leaves, by screen, and
// what it opens.

#include "OnlineFixture.h"

#include <box2d/box2d.h>

#include <optional>

#include "platform/online/LevelLinks.h"
#include "state/LevelCode.h"
#include "support/FakeHttpTransport.h"
#include "support/TempDataRoots.h"
#include "world/LevelLoadingAssets.h"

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
        g.fade_in = false;
        sceneUnloads = 0;
        const std::string prefs = std::string(ctx->documentsPath.c_str()) + "user_prefs.dat";
        std::filesystem::remove(prefs);

        EXPECT_TRUE(handleOpenURL(*service, g, *ctx, "zandrel://ABCD"));
        EXPECT_EQ(g.game_state, c.leftTo) << c.state;
        EXPECT_TRUE(exists(prefs)) << c.state;
        EXPECT_EQ(sceneUnloads, c.sceneUnloads) << c.state;
        EXPECT_TRUE(g.gameStarted) << c.state << ": the lifecycle saves keep working";
        EXPECT_FALSE(g.settings_menu_on || g.statistics_on || g.about_on || g.moregames_menu_on) << c.state;
        EXPECT_EQ(g.menu_levels_tab, 4) << c.state;
        EXPECT_EQ(g.online_ids, "abcd") << c.state;
        EXPECT_EQ(g.online_unofficial_level, 1) << c.state;
        EXPECT_FALSE(g.run_online) << c.state
                                   << ": a cache hit clears the link's flag, so a later failure stays put";
        EXPECT_EQ(g.fade_function, 2) << c.state;
        EXPECT_EQ(g.loadlevel_a_file_path, cache(1158).dat) << c.state;
    }
}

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
// next start: one only remembered before the start-up was complete, or one
// whose level is still on its way. One whose level opened, or whose fetch
// has ended, is spent.
TEST_F(LevelLinks, ALinkStillToOpenAsTheGameEndsIsLeftForTheNextStart)
{
    GameData& g = game();
    EXPECT_EQ(linkLeftPending(g, true, service->downloading()), "") << "no link taken";
    rememberLaunchLink(g, "zandrel://ABCE");
    EXPECT_EQ(linkLeftPending(g, false, service->downloading()), "zandrel://abce");

    auto transport = std::make_unique<support::FakeHttpTransport>();
    support::FakeHttpTransport& net = *transport;
    stopService();
    startService(std::move(transport), "http://levels.test");
    const int32_t id = decodeLevelCode("abce");
    const std::string url = "http://levels.test/" + std::to_string(id) + ".zip";
    struct Case
    {
        const char* what;
        std::string link;
        std::optional<support::FakeReply> reply; // none: the server has not answered yet
        bool left;
    };
    const Case cases[] = {
        {"found in the cache", "zandrel://abcd", std::nullopt, false},
        {"fetched and opened", "zandrel://abce", support::FakeReply::ok(package(levelFile("Coming"))), false},
        {"failed to arrive", "zandrel://abce", support::FakeReply::failure("connection reset"), false},
        {"not on the server", "zandrel://abce", support::FakeReply::status(404), false},
        {"still on its way", "zandrel://abce", std::nullopt, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        removeCachedLevel(cache(id));
        sys::AlertCenter::instance().clear();
        g.game_state = GameState::MainMenu;
        net.replies.clear();
        if (c.reply)
            net.replies[url] = *c.reply;
        handleOpenURL(*service, g, *ctx, c.link);
        for (int i = 0; i < 8; ++i)
            http->deliver();
        EXPECT_EQ(linkLeftPending(g, true, service->downloading()), c.left ? c.link : "");
    }
}

} // namespace
