#include "world/LevelLoadingAssets.h"

#include "assets/SceneLoader.h"
#include "assets/ScreenAssets.h"
#include "audio/SoundSystem.h"
#include "state/EngineContext.h"

namespace
{

// Without a resource manager the asset loader was never set up (a world
// without drawing, as in tools and tests): there is nothing to load into.
bool loaderRuns(const EngineContext& engine)
{
    return engine.resources != nullptr;
}

// The loader's step f, run only while the loader runs.
template <typename... Args>
std::function<void(EngineContext&, Args...)> whileLoaderRuns(void (*f)(EngineContext&, Args...))
{
    return [f](EngineContext& e, Args... args)
    {
        if (loaderRuns(e))
            f(e, args...);
    };
}

} // namespace

LevelAssetSteps defaultLevelAssetSteps()
{
    LevelAssetSteps steps;
    steps.loadLevelScene = whileLoaderRuns(&::loadLevelScene);
    steps.unloadLevelScene = whileLoaderRuns(&::unloadLevelScene);
    steps.loadTutorialScreens = whileLoaderRuns(&::loadTutorialScreens);
    steps.unloadTutorialScreens = whileLoaderRuns(&::unloadTutorialScreens);
    steps.loadLevelCards = whileLoaderRuns(&::loadLevelCards);
    steps.loadLevelEditorAssets = whileLoaderRuns(&::loadLevelEditorAssets);
    steps.loadMainMenuScene = whileLoaderRuns(&::loadMainMenuScene);
    steps.fillJitterTables = [](EngineContext& e) { ::fillJitterTables(e); };
    steps.playMenuMusic = [](EngineContext& e)
    {
        if (e.sound)
            e.sound->playMusic(e.menuMusic, true, false);
    };
    return steps;
}

LevelAssetSteps& levelAssetSteps()
{
    static LevelAssetSteps steps = defaultLevelAssetSteps();
    return steps;
}
