// The snapshot's services for the start-up, and the upload's stages, which the
// platform shell fills in through its hooks.
#include "game/FrameStages.h"

#include "game/FrameDriver.h"
#include "game/TextFields.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/LevelLoading.h"
#include "world/LevelTable.h"
#include "world/OnlineShareHook.h"
#include "world/Snapshot.h"

// The lambdas capture the game and the engine block by reference, so the returned services must
// not outlive either of them.
SnapshotServices snapshotServices(GameData& g, EngineContext& ctx)
{
    SnapshotServices s;
    s.loadLevel = [&g, &ctx](const std::string& path, bool initPosition, bool addDynamic)
    { return loadLevel(g, ctx, path, initPosition, addDynamic); };
    s.processLevelFileError = [&g, &ctx](int32_t code) { processLevelFileError(g, ctx, code); };
    s.getFullLevelPath = [&ctx](int32_t difficulty, int32_t number)
    { return getFullLevelPath(ctx, difficulty, number); };
    s.getLocalLevelName = [](int32_t difficulty, int32_t slot)
    { return getLocalLevelName(difficulty, slot); };
    // The name passed in is ignored; the field is opened from the game data alone.
    s.showEditorTextFields = [&g](const std::string&) { showLevelNameField(g); };
    return s;
}

void showUploadWaitAlert(GameData& g, const char* title)
{
    if (const auto& show = onlineShareHooks().showUploadWait)
        show(g, title);
}
// Gives no sign when no hook is installed, so a caller such as requestUpload cannot tell from the
// call whether an upload began.
void uploadLevel(GameData& g, int32_t fileId, int32_t slot)
{
    if (const auto& upload = onlineShareHooks().uploadLevel)
        upload(g, fileId, slot);
}
