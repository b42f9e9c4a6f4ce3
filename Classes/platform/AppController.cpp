#include "platform/AppController.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <functional>
#include <utility>

#include "audio/SoundCues.h"
#include "audio/SoundSystem.h"
#include "game/TextFields.h"
#include "platform/DisplayLink.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LeaderboardPosting.h"
#include "state/Preferences.h"
#include "sys/VideoRecorder.h"
#include "world/LevelLoadingAssets.h"
#include "world/OnlineShareHook.h"
#include "world/RaceReset.h"
#include "world/Snapshot.h"

namespace
{

// The references only: the bodies stay with the world.
void forgetRigReferences(GameData& g)
{
    g.frontWheelBody = g.backWheelBody = nullptr;
    g.driverCollisionBody = g.driverPickupBody = nullptr;
    g.mainBody = nullptr;
    g.motor_front = g.motor_back = nullptr;
    g.edgeBody = nullptr;
}

void quietEngine(GameData& g, EngineContext* ctx)
{
    if (!ctx)
        return;
    stopEngineIdle(*ctx);
    releaseEngineThrottle(*ctx, false, g.sfx_volume);
}

void leaveRaceEditorFields(GameData& g)
{
    g.camera_mode = false;
    g.le_move_down = false;
    g.le_selected_element = -1;
    g.element_selected_timer = 0;
}

} // namespace

MusicResume musicToResume(const GameData& g, const EngineContext& ctx)
{
    switch (g.game_state)
    {
    case GameState::MainMenu:
    case GameState::LevelSelect:
        return {ctx.menuMusic, true, false};
    case GameState::Race:
    case GameState::Paused:
    case GameState::LevelEditor:
    case GameState::EditorMenu:
        // A theme out of range (from a damaged file) has no track.
        if (g.level_theme < 0 || g.level_theme >= EngineContext::kThemeCount)
            return {};
        return {ctx.themeMusic[g.level_theme], true, true};
    default:
        return {};
    }
}

void resumeMusicForState(const GameData& g, EngineContext* ctx)
{
    if (!ctx || !ctx->sound)
        return;
    const MusicResume m = musicToResume(g, *ctx);
    if (m.track == 0)
        return;
    ctx->sound->playMusic(m.track, m.restart, m.rewind);
    ctx->sound->setMusicVolume(g.music_volume);
}

ShellHooks& shellHooks()
{
    static ShellHooks hooks;
    return hooks;
}

AppController::AppController(GameData& g, DisplayLink& link) : g(g), link(link)
{
    // The delegate of the text fields, those made later included.
    sys::ShellTextFields& fields = sys::shellTextFields();
    fields.applicationDelegate = this;
    for (sys::TextField* f : {fields.levelNameField.get(), fields.levelCodeDownloadField.get()})
        if (f)
            f->setDelegate(this);
}

AppController::~AppController()
{
    sys::ShellTextFields& fields = sys::shellTextFields();
    if (fields.applicationDelegate == this)
        fields.applicationDelegate = nullptr;
    for (sys::TextField* f : {fields.levelNameField.get(), fields.levelCodeDownloadField.get()})
        if (f && f->getDelegate() == this)
            f->setDelegate(nullptr);
}

void AppController::applicationWillResignActive()
{
    SoundSystem::beginInterruption();
    g.shutting_down = true;
    link.stopAnimation();
    save_app_state();
    if (const ShellHooks& hooks = shellHooks(); hooks.finishGL)
        hooks.finishGL();
    else
        glFinish();
}

void AppController::applicationDidEnterBackground()
{
    g.shutting_down = true;
}

void AppController::applicationWillEnterForeground()
{
    g.shutting_down = false;
    link.startAnimation();
}

void AppController::applicationDidBecomeActive()
{
    EngineContext* ctx = EngineContext::instance();
    SoundSystem::endInterruption();
    g.shutting_down = false;
    // The share settings may have changed while the game was away.
    canTweetStatus(g);
    // The top lists are read again.
    if (g.gc_available)
    {
        loadFriendsLeaderboard(g);
        loadGlobalTopLeaderboard(g);
    }
    if (ctx)
        ctx->buildShadowCasters = 1;
    link.startAnimation();
    resumeMusicForState(g, ctx);
}

void AppController::applicationWillTerminate()
{
    g.shutting_down = true;
    save_app_state();
    forgetRigReferences(g);
}

void AppController::save_app_state()
{
    EngineContext* ctx = EngineContext::instance();
    if (g.video_sharing_enabled)
    {
        sys::VideoRecorder& video = sys::videoRecorder();
        if (video.isRecordingSupported() && video.isRecording())
            video.pauseRecording();
    }
    link.stopAnimation();

    if (g.game_state == GameState::Race && !g.le_can_edit)
    {
        leaveRaceEditorFields(g);
        g.game_state = GameState::Paused;
        quietEngine(g, ctx);
    }
    else if ((g.game_state == GameState::Race || g.game_state == GameState::Paused) && g.le_can_edit && ctx)
    {
        // The test ride ends: the rig is taken down with the world's bodies
        // (not merely forgotten), the level goes back to its edited form and
        // the editor's assets are loaded; the editor menu follows below.
        // With the display gone nothing draws them.
        std::function<void(EngineContext&)> loadAssets;
        if (displayGone)
            loadAssets = std::exchange(levelAssetSteps().loadLevelEditorAssets, [](EngineContext&) {});
        returnToLevelEditor(g, *ctx);
        if (displayGone)
            levelAssetSteps().loadLevelEditorAssets = std::move(loadAssets);
        g.game_frame_count = 0;
        g.nitro_fuel_amount = 0.0f;
        leaveRaceEditorFields(g);
        g.le_sharing_menu_on = false;
        g.resetReplay();
    }
    if (g.game_state == GameState::LevelEditor)
    {
        g.game_state = GameState::EditorMenu;
        if (g.animator)
            g.animator->initAnimations();
        // With the display gone there is no window to put the field on.
        const ShellHooks& hooks = shellHooks();
        if (!displayGone && hooks.showLevelNameField)
            hooks.showLevelNameField(g);
        else if (!displayGone)
            showLevelNameField(g);
        quietEngine(g, ctx);
    }

    // Until the start-up has read what the last game left (its progress and
    // its suspended race or editor) and brought it back or set it aside, a
    // save would write this start's empty state over it unread.
    if (!g.gameStarted)
        return;
    saveUserPrefs(g);
    saveGameState(g);
}

void AppController::launched()
{
    becomeActive();
}

void AppController::resign()
{
    if (!active)
        return;
    active = false;
    applicationWillResignActive();
}

void AppController::becomeActive()
{
    if (active)
        return;
    active = true;
    applicationDidBecomeActive();
}

void AppController::enterBackground()
{
    if (background)
        return;
    background = true;
    applicationDidEnterBackground();
}

void AppController::enterForeground()
{
    if (!background)
        return;
    background = false;
    applicationWillEnterForeground();
}

void AppController::handleWindowEvent(uint8_t event)
{
    if (terminated)
        return;
    switch (event)
    {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        resign();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        enterForeground();
        becomeActive();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        resign();
        enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        enterForeground();
        break;
    default:
        break;
    }
}

void AppController::terminate(bool withoutDisplay)
{
    if (terminated)
        return;
    terminated = true;
    displayGone = withoutDisplay;
    applicationWillTerminate();
}
