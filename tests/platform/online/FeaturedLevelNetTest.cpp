// The featured level from the real level service on loopback: the badge for
// a code the player has not opened, the panel's card opening the level, and
// a service that has none.

#include <optional>

#include "NetHelpers.h"
#include "OnlineFixture.h"
#include "assets/SpriteSlots.h"
#include "game/FrameDriver.h"
#include "platform/online/FeaturedLevel.h"
#include "state/LevelCode.h"
#include "support/CapturedLog.h"
#include "support/LoopbackServer.h"
#include "support/TempDataRoots.h"
#include "ui/InputDispatch.h"
#include "ui/menu/MenuPanels.h"
#include "world/OnlineLevelServices.h"
#include "xt/gles2/Texture.h"

namespace
{

using namespace online_test;
using support::TempDataRoots;

// Runs the featured-level download end to end: a loopback server offers featured.txt from the
// test's resources folder, a curl transport fetches it, and the tests read the outcome from the
// game state. serve() has to come first, as it writes the file and builds the service and wiring
// that the downloads and the card tap go through. Between the request and deliverAll the tests can
// look at the state of a download still under way.
class FeaturedNet : public OnlineTest
{
  protected:
    // No text: the service has no featured.txt.
    void serve(const std::optional<std::string>& featured)
    {
        if (featured)
            TempDataRoots::writeFile(roots.resources(), "featured.txt", *featured);
        server = std::make_unique<support::LoopbackServer>(roots.resources(), std::vector<std::string>{});
        startService(sys::makeCurlTransport(), server->url());
        // Built on *service, so startService has to run before it.
        featuredLevel = std::make_unique<FeaturedLevel>(*service);
        featuredWiring = std::make_unique<ServiceWiring>(OnlineParts{.featured = featuredLevel.get()});
    }
    // The wiring was given a raw pointer to featuredLevel, which in turn refers to the base
    // fixture's service, so they go in this order and before the base destructor runs.
    ~FeaturedNet() override
    {
        featuredWiring.reset();
        featuredLevel.reset();
    }

    // The placeholder name is there as soon as the request is made, before deliverAll brings the
    // reply. A failed assertion here leaves only this helper, not the test that called it.
    void fetch()
    {
        download_featured_level_code(game());
        EXPECT_EQ(game().featured_name, "DOWNLOADING..");
        ASSERT_TRUE(deliverAll(*http, [this] { return service->downloading(); }));
    }

    std::unique_ptr<support::LoopbackServer> server;
    std::unique_ptr<FeaturedLevel> featuredLevel;
    std::unique_ptr<ServiceWiring> featuredWiring;
};

TEST_F(FeaturedNet, TheBadgeShowsForANewCodeAndNotForTheLastOneUsed)
{
    serve("featured: AB3D, Canyon Run\n");
    GameData& g = game();
    g.lastFeaturedLevelCode = "zzzz";
    fetch();
    EXPECT_EQ(g.featured_ids, "AB3D");
    EXPECT_EQ(g.featured_name, "Canyon Run");
    EXPECT_TRUE(g.new_featured_level_ready);

    // Differs from the served AB3D only in case and still counts as the same code. The flag is
    // lowered by hand because the first fetch raised it.
    g.lastFeaturedLevelCode = "ab3d";
    g.new_featured_level_ready = false;
    fetch();
    EXPECT_FALSE(g.new_featured_level_ready);
}

TEST_F(FeaturedNet, AServiceWithoutOneSaysSoOnceWithoutAWarning)
{
    serve(std::nullopt);
    support::CapturedLog log;
    fetch();
    // The second fetch meets the same 404, yet the log line below is counted once over both.
    fetch();
    EXPECT_EQ(game().featured_name, kFeaturedFailed);
    EXPECT_EQ(log.count("[WARN]"), 0u) << log.text();
    EXPECT_EQ(log.count("[INFO] The level service offers no featured level (/featured.txt: status 404)\n"),
              1u)
        << log.text();
}

TEST_F(FeaturedNet, TheCardOpensTheFeaturedLevel)
{
    const std::string code = "ab3d";
    const int32_t id = decodeLevelCode(code);
    TempDataRoots::writeFile(roots.resources(), std::to_string(id) + ".zip",
                             package(levelFile("Canyon Run", "maker")));
    serve("featured: AB3D, Canyon Run");
    GameData& g = game();
    g.screen_max_x = 1024;
    g.screen_max_y = 768;
    g.touch_max_x = 1024;
    g.touch_max_y = 768;
    TextureEntry card;
    card.width = 200;
    card.height = 150;
    ctx->uiSprites[sprites::slot("kostrel-more-games.png")] = &card;
    GamePadSnapshot pad{};
    // Card width 300 at this size: its area runs from x 317 and y 307 down.
    auto tapCard = [&]
    {
        // The tap at 400, 250 lies inside the card: right of 317 and under 307.
        ScreenInput in{g, *ctx, pad, 1024, 768, 1, 400, 250};
        moreGamesRelease(in);
    };

    g.moregames_menu_on = true;
    download_featured_level_code(g);
    tapCard(); // still downloading: nothing but the click
    EXPECT_TRUE(g.moregames_menu_on);
    ASSERT_TRUE(deliverAll(*http, [this] { return service->downloading(); }));
    ASSERT_TRUE(g.new_featured_level_ready);

    tapCard();
    EXPECT_FALSE(g.moregames_menu_on);
    EXPECT_EQ(g.online_id, id);
    // The reply spelled the code AB3D; the opened level and the last code used hold it in lower
    // case.
    EXPECT_EQ(g.online_ids, code);
    EXPECT_EQ(g.menu_levels_tab, 4);
    EXPECT_EQ(g.lastFeaturedLevelCode, code);
    EXPECT_FALSE(g.new_featured_level_ready);
    ASSERT_TRUE(deliverAll(*http, [this] { return service->downloading(); }));
    EXPECT_EQ(g.fade_function, 2);
    EXPECT_EQ(g.actual_level_name, "Canyon Run");
    EXPECT_FALSE(g.run_online) << "a completed download clears the card's flag";

    // Again, now from the cache.
    g.moregames_menu_on = true;
    // Reset so that the 2 below can only come from this tap; no deliverAll follows, as the cache
    // hit finishes within the tap itself.
    g.fade_function = 0;
    tapCard();
    EXPECT_EQ(g.fade_function, 2);
    EXPECT_TRUE(g.run_online) << "a cache hit leaves the flag the card set";
    // The slot points at the local card, so it is emptied before that goes out of scope.
    ctx->uiSprites[sprites::slot("kostrel-more-games.png")] = nullptr;
}

} // namespace
