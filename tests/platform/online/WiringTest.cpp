// The wiring at start-up: every seam the online parts serve reaches them
// while the wiring lives, and none of them once it is gone, so a screen's
// button can never call into a service that has been torn down.

#include "OnlineFixture.h"

#include "platform/Wiring.h"
#include "platform/online/FeaturedLevel.h"
#include "platform/online/LevelUpload.h"
#include "platform/online/Sharing.h"
#include "support/FakeHttpTransport.h"
#include "support/TempDataRoots.h"
#include "sys/Alert.h"
#include "ui/menu/TitleHooks.h"
#include "world/OnlineLevelServices.h"
#include "world/OnlineShareHook.h"

namespace
{

using namespace online_test;

class Wiring : public OnlineTest
{
  protected:
    Wiring()
    {
        auto t = std::make_unique<support::FakeHttpTransport>();
        fake = t.get();
        startService(std::move(t), "http://levels.test", "http://upload.test");
    }

    // How many transfers went to a URL ending in name.
    int32_t requestsFor(const std::string& name) const
    {
        int32_t n = 0;
        for (const auto& s : fake->started)
            n += s.request.url.size() >= name.size() &&
                 s.request.url.compare(s.request.url.size() - name.size(), name.size(), name) == 0;
        return n;
    }

    support::FakeHttpTransport* fake = nullptr;
};

TEST_F(Wiring, EverySeamReachesItsServiceWhileWiredAndNothingAfter)
{
    GameData& g = game();
    // The services that lean on the level service go before it does.
    {
        LevelUploader uploader(g, *service);
        LevelSharing sharing(g,
                             [] {
                                 return SharingSettings{"https://zandrel.test", "https://post.test/?t=%s"};
                             });
        FeaturedLevel featured(*service);
        {
            g.twitter_supported = false;
            // The fixture has wired the level service itself.
            ServiceWiring wiring({nullptr, &uploader, &sharing, &featured, true});
            EXPECT_TRUE(g.twitter_supported) << "the screens learn at once whether a post can be offered";

            download_featured_level_code(g);
            EXPECT_EQ(requestsFor("featured.txt"), 1);
            EXPECT_EQ(g.featured_name, "DOWNLOADING..");

            g.moregames_menu_on = false;
            ASSERT_TRUE(titleHooks().openMoreGames);
            titleHooks().openMoreGames(g, *ctx);
            EXPECT_TRUE(g.moregames_menu_on);
            EXPECT_EQ(requestsFor("featured.txt"), 2) << "the more-games panel asks for today's level";
            ASSERT_TRUE(titleHooks().showAchievements && titleHooks().showLeaderboards &&
                        titleHooks().reloadTopLists);
            titleHooks().showAchievements(g);
            EXPECT_TRUE(g.achievements_on);

            ASSERT_TRUE(onlineShareHooks().showUploadWait && onlineShareHooks().uploadLevel);
            onlineShareHooks().showUploadWait(g, "Sharing Level\nPlease Wait...");
            ASSERT_NE(sys::AlertCenter::instance().current(), nullptr);
            EXPECT_EQ(sys::AlertCenter::instance().current()->title, "Sharing Level\nPlease Wait...");
            ASSERT_TRUE(onlineShareHooks().sendShareEmail && onlineShareHooks().sendShareTweet);

            support::TempDataRoots::writeFile(ctx->documentsPath.c_str(), "downloaded/8001/8001.dat",
                                              levelFile("Wired"));
            g.fade_function = 0;
            openOnlineLevel(g, *ctx, 8001, false);
            EXPECT_EQ(g.fade_function, 2) << "the level lists open through the service";
        }

        // Gone with the wiring: each call does nothing; what it did not serve,
        // the fixture's wiring of the level service, stays.
        const OnlineShareHooks& share = onlineShareHooks();
        EXPECT_FALSE(share.showUploadWait || share.uploadLevel || share.sendShareEmail ||
                     share.sendShareTweet || share.canTweetStatus);
        const TitleHooks& title = titleHooks();
        EXPECT_FALSE(title.openMoreGames || title.showAchievements || title.showLeaderboards ||
                     title.reloadTopLists);
        g.featured_name = "before";
        download_featured_level_code(g);
        EXPECT_EQ(g.featured_name, "before");
        EXPECT_EQ(requestsFor("featured.txt"), 2);
        EXPECT_TRUE(onlineLevelServices().openLevel);
    }
    stopService();
    g.fade_in = false;
    openOnlineLevel(g, *ctx, 8001, false);
    EXPECT_FALSE(g.fade_in) << "an unwired service opens nothing";
}

} // namespace
