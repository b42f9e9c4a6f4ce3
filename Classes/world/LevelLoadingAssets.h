// What level loading, the editor and the race teardown ask of the asset
// loader and the sound system: the theme scene, the screens' asset sets and
// the menu music. One process-wide table of steps, so a test can count the
// calls or run the world code without a GL context. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

struct EngineContext;

struct LevelAssetSteps
{
    std::function<void(EngineContext&, int32_t theme, int32_t rider)> loadLevelScene;
    std::function<void(EngineContext&, int32_t theme)> unloadLevelScene;
    std::function<void(EngineContext&)> loadTutorialScreens;
    std::function<void(EngineContext&)> unloadTutorialScreens;
    std::function<void(EngineContext&, bool lowRes)> loadLevelCards;
    std::function<void(EngineContext&)> loadLevelEditorAssets;
    std::function<void(EngineContext&, bool lowRes)> loadMainMenuScene;
    std::function<void(EngineContext&)> fillJitterTables;
    // The menu track, restarted from where it stopped.
    std::function<void(EngineContext&)> playMenuMusic;
};

// The steps in use: the asset loader's own unless replaced. Without a
// resource manager in the engine block they load nothing.
LevelAssetSteps& levelAssetSteps();
// The asset loader's steps, as the game runs them.
LevelAssetSteps defaultLevelAssetSteps();
