#include "world/LevelLoadingAssets.h"

#include "audio/SoundSystem.h"
#include "state/EngineContext.h"

LevelAssetSteps defaultLevelAssetSteps()
{
    LevelAssetSteps steps;
    // The scene and screen sets arrive with the asset loader; until then a
    // level loads without them.
    steps.loadLevelScene = [](EngineContext&, int32_t, int32_t) {};
    steps.unloadLevelScene = [](EngineContext&, int32_t) {};
    steps.loadTutorialScreens = [](EngineContext&) {};
    steps.unloadTutorialScreens = [](EngineContext&) {};
    steps.loadLevelCards = [](EngineContext&, bool) {};
    steps.loadLevelEditorAssets = [](EngineContext&) {};
    steps.loadMainMenuScene = [](EngineContext&, bool) {};
    steps.fillJitterTables = [](EngineContext&) {};
    steps.playMenuMusic = [](EngineContext& engine)
    {
        if (engine.sound)
            engine.sound->playMusic(engine.menuMusic, true, false);
    };
    return steps;
}

LevelAssetSteps& levelAssetSteps()
{
    static LevelAssetSteps steps = defaultLevelAssetSteps();
    return steps;
}
