#include "platform/Wiring.h"

#include "game/FrameDriver.h"
#include "platform/online/FeaturedLevel.h"
#include "platform/online/LevelUpload.h"
#include "platform/online/MenuServices.h"
#include "platform/online/OnlineLevels.h"
#include "platform/online/Sharing.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LeaderboardPosting.h"
#include "ui/UiScreens.h"
#include "ui/menu/TitleHooks.h"
#include "world/OnlineLevelServices.h"
#include "world/OnlineShareHook.h"

// Every seam, by the layer that declares it, and what fills it:
//
//   world  onlineLevelServices()  openLevel, requestFeaturedLevel: the online
//                                 level service and the featured level (here)
//   world  onlineShareHooks()     upload and its wait dialog, mail, post,
//                                 canTweetStatus: the uploader and the sharing (here)
//   world  levelAssetSteps()      the asset loader's and the sound system's
//                                 steps: defaultLevelAssetSteps() (world sees them)
//   world  SnapshotServices       the level loader, for one start-up or finish:
//                                 snapshotServices() of the frame driver
//   world  PropModelLoaders       the prop models, at the start-up: the frame
//                                 driver's catalogueLoaders()
//   game   LoaderSteps            the asset loader's start-up and teardown:
//                                 defaultLoaderSteps(), the renderer's own
//   game   ScreenSteps            the overlay and the input handlers: the
//                                 screens' uiScreenSteps() (wireScreens, here)
//   ui     titleHooks()           the title screen's more-games, achievements,
//                                 leaderboards and top lists (here)
//   ui     userLevelsHooks()      the level-code field: the shell's text field,
//                                 its own default (sys sits below the screens)
//   platform shellHooks()         glFinish and the editor's name field: the
//                                 application controller's own defaults

namespace
{

void wireTitle(FeaturedLevel* featured)
{
    TitleHooks& hooks = titleHooks();
    hooks.openMoreGames = [featured](GameData& g, EngineContext&)
    {
        if (featured)
            featured->request(g);
        g.moregames_menu_on = true;
    };
    hooks.showAchievements = [](GameData& g) { g.achievements_on = true; };
    hooks.showLeaderboards = [](GameData& g)
    {
        g.leaderboard_checkpoints =
            g.player_checkpoints >= 0 && g.player_checkpoints <= 2 ? g.player_checkpoints : 0;
        loadGlobalTopLeaderboard(g);
        g.gc_leaderboards_on = true;
    };
    hooks.reloadTopLists = [](GameData& g)
    {
        loadFriendsLeaderboard(g);
        loadGlobalTopLeaderboard(g);
    };
}

} // namespace

ServiceWiring::ServiceWiring(const OnlineParts& parts) : m_parts(parts)
{
    if (OnlineLevelService* levels = parts.levels)
        onlineLevelServices().openLevel = [levels](GameData& g, EngineContext& ctx, int32_t id, bool edit)
        { levels->openOnlineLevel(g, ctx, id, edit); };
    if (FeaturedLevel* featured = parts.featured)
        onlineLevelServices().requestFeaturedLevel = [featured](GameData& g) { featured->request(g); };

    OnlineShareHooks& share = onlineShareHooks();
    if (LevelUploader* uploader = parts.uploader)
    {
        share.showUploadWait = [uploader](GameData&, const std::string& title) { uploader->showWait(title); };
        share.uploadLevel = [uploader](GameData&, int32_t fileNumber, int32_t slot)
        {
            // The frame update and the screens start uploads with the game's
            // one engine block at hand; the shell reaches it here.
            if (EngineContext* ctx = EngineContext::instance())
                uploader->uploadLevel(*ctx, fileNumber, slot);
        };
    }
    if (LevelSharing* sharing = parts.sharing)
    {
        share.sendShareEmail = [sharing](GameData&, const std::string& code, bool someoneElses)
        { sharing->sendLevelShareEmail(code, someoneElses); };
        share.sendShareTweet = [sharing](GameData&, const std::string& code, bool someoneElses)
        { sharing->sendLevelShareTweet(code, someoneElses); };
        share.canTweetStatus = [sharing](GameData&) { sharing->canTweetStatus(); };
        // The screens learn at once whether a post can be offered.
        sharing->canTweetStatus();
    }

    if (parts.titleButtons)
        wireTitle(parts.featured);
}

ServiceWiring::~ServiceWiring()
{
    if (m_parts.levels)
        onlineLevelServices().openLevel = nullptr;
    if (m_parts.featured)
        onlineLevelServices().requestFeaturedLevel = nullptr;
    OnlineShareHooks& share = onlineShareHooks();
    if (m_parts.uploader)
    {
        share.showUploadWait = nullptr;
        share.uploadLevel = nullptr;
    }
    if (m_parts.sharing)
    {
        share.sendShareEmail = nullptr;
        share.sendShareTweet = nullptr;
        share.canTweetStatus = nullptr;
    }
    if (m_parts.titleButtons)
        titleHooks() = TitleHooks{};
}

void wireScreens(OpenGLRenderer& renderer)
{
    renderer.screenSteps() = uiScreenSteps();
}
