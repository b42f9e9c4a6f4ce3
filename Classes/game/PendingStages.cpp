// Until their subjects fill them in, these keep the frame's order whole. The
// engine block steps build only what the start-up itself touches: the render
// layer and the sound system; the asset loader's own build replaces them.
#include "game/PendingStages.h"

#include "audio/SoundSystem.h"
#include "game/FrameDriver.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/Snapshot.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/resources/ResourceManager.h"

// Returns three captureless callables, so the steps can be copied and run long after this function
// has returned. createEngineContext and destroy are a pair: what the first allocates with new, the
// second deletes.
LoaderSteps defaultLoaderSteps()
{
    LoaderSteps s;
    // The written return type matters: without it the lambda would deduce a plain EngineContext
    // and hand back a copy instead of the shared instance.
    s.createEngineContext = [](GameData&) -> EngineContext&
    {
        EngineContext& ctx = EngineContext::create();
        ctx.renderContext = new RenderContext();
        ctx.sound = new SoundSystem();
        return ctx;
    };
    // Ignores both arguments and reports success, so a caller that tests the result goes on with
    // the start-up.
    s.init = [](EngineContext&, bool) { return true; };
    s.destroy = []()
    {
        // With no instance there is nothing to delete, and the two calls after this block still
        // run. The context owns all three pointers, including resources, which createEngineContext
        // above does not set; deleting a null pointer does nothing.
        if (EngineContext* ctx = EngineContext::instance())
        {
            delete ctx->renderContext;
            delete ctx->sound;
            delete ctx->resources;
            // The pointers are nulled before the context itself goes, so that nothing run by
            // EngineContext::destroy can reach a deleted object through them.
            ctx->renderContext = nullptr;
            ctx->sound = nullptr;
            ctx->resources = nullptr;
        }
        EngineContext::destroy();
        xt::RenderDevice::releaseAll();
    };
    return s;
}

void installContactListener(GameData&) {}
void download_featured_level_code(GameData&) {}
void initOverlayMetrics(GameData&) {}
void resetSceneRenderer(GameData&) {}
void createLevelTextFields(GameData&) {}

// Both lambdas hold g and ctx by reference, so the returned services must not be called once
// either object is gone.
SnapshotServices snapshotServices(GameData& g, EngineContext& ctx)
{
    SnapshotServices s;
    s.loadLevel = [&g, &ctx](const std::string& path, bool initPosition, bool addDynamic)
    { return loadLevel(g, ctx, path, initPosition, addDynamic); };
    s.processLevelFileError = [&g, &ctx](int32_t code) { processLevelFileError(g, ctx, code); };
    return s;
}

void drawScenePass(GameData&, EngineContext&, const float*, const float*, int32_t, const float*) {}
void drawOverlayPass(GameData&, EngineContext&) {}

void handlePressInput(GameData&, const GamePadSnapshot&) {}
void handleDragInput(GameData&, const GamePadSnapshot&) {}
void handleReleaseInput(GameData&, const GamePadSnapshot&) {}

void updateControlRects(GameData&, EngineContext&, const FrameLocals&) {}
void skipCountdownAndHoldPowerSave(GameData&, EngineContext&, const FrameLocals&, const GamePadSnapshot&) {}
void readRaceControls(GameData&, EngineContext&, const FrameLocals&, const GamePadSnapshot&) {}
void keepFinishedThrottle(GameData&, EngineContext&) {}
void updatePushCamTimer(GameData&) {}
void updateCameraChangeTimer(GameData&) {}
void updateWheelContactLives(GameData&) {}
void trackFlips(GameData&, EngineContext&) {}
void updateCamera(GameData&, EngineContext&, const FrameLocals&) {}
void updateScreenCorners(GameData&, EngineContext&) {}
void checkCheckpoints(GameData&, EngineContext&) {}
void releaseRagdollArms(GameData&) {}
void raceStep(GameData&, EngineContext&, const FrameLocals&) {}
void rebuildStaticShadowVolumes(GameData&, EngineContext&) {}

int32_t loadLevel(GameData&, EngineContext&, const std::string&, bool, bool)
{
    return 0;
}
int32_t editLevel(GameData&, EngineContext&, int32_t)
{
    return 0;
}
void processLevelFileError(GameData&, EngineContext&, int32_t) {}
void resetGame(GameData&, EngineContext&) {}
void leaveRaceToMenu(GameData&, EngineContext&) {}

void unloadLevelCards(EngineContext&, bool) {}
void unloadLevelScene(EngineContext&, int32_t) {}

// Counts the downloaded levels whose "difficulty" equals tab: with three entries of difficulty 1,
// 2 and 1, tab 1 gives 2 and tab 3 gives 0.
int32_t getDownloadedLevelsCount(const GameData& g, int32_t tab)
{
    int32_t n = 0;
    // The second bound keeps the index inside the array when the stored count is larger than the
    // capacity; the entries beyond it are not counted.
    for (int32_t i = 0; i < g.downloaded_levels_count && i < kDownloadedLevelCapacity; ++i)
    {
        const sys::PlistValue* d = g.downloaded_levels[i].find("difficulty");
        // An entry without the key is counted under no tab, rather than being taken as difficulty
        // 0.
        if (d && d->asInteger() == tab)
            ++n;
    }
    return n;
}
void showUploadWaitAlert(GameData&, const char*) {}
void uploadLevel(GameData&, int32_t, int32_t) {}
void postOverallScore(GameData&) {}
void postLevelTime(GameData&, int32_t) {}
void syncAchievements(GameData&) {}
