// Loading a built-in level of about 300 props into a race, warm (the level
// file and the models read once before): the whole load from the call to
// GameState::Race, theme scene included (the asset loader on Mesa's software
// GL, sound on OpenAL's null driver), and the steps that make it up, to show
// which dominates. Templates are the bundle's real models; the physics world
// is reused, stepped once between loads as the game does.

#include <benchmark/benchmark.h>

#include "assets/EngineSetup.h"
#include "assets/SceneLoader.h"
#include "assets/Zandrel.h"
#include "physics/Box2dAdapter.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "sys/DataFolders.h"
#include "sys/PropertyListXml.h"
#include "world/LevelChecksums.h"
#include "world/LevelElementSnapshot.h"
#include "world/LevelFile.h"
#include "world/LevelLoading.h"
#include "world/LevelPackage.h"
#include "world/PropBodies.h"
#include "world/PropCatalogue.h"
#include "world/RaceReset.h"
#include "xt/gles2/RenderDevice.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

namespace fs = std::filesystem;
constexpr int kWantedProps = 300;

struct Race
{
    GameData* g = nullptr;
    EngineContext* engine = nullptr;
    std::string level; // path of the chosen built-in level
    int props = 0;
};

// The built-in level whose element count lies nearest the wanted one.
std::string pickLevel(int& props)
{
    std::string best;
    int bestCount = -1;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(support::builtBundle() + "Levels", ec))
    {
        const auto dict = sys::readPropertyListFile(e.path().string(), kMaxLevelFileBytes);
        const sys::PlistValue* n = dict ? dict->find("elements_count") : nullptr;
        if (!n)
            continue;
        const int count = int(n->asInteger());
        if (bestCount < 0 || std::abs(count - kWantedProps) < std::abs(bestCount - kWantedProps))
        {
            best = e.path().string();
            bestCount = count;
        }
    }
    props = bestCount;
    return best;
}

Race& race()
{
    static Race r = []
    {
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
        setenv("EGL_PLATFORM", "surfaceless", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        static support::GlContext gl(64, 64);
        xt::RenderDevice::init();

        static const std::string documents = fs::temp_directory_path().string() + "/zandrel_bench_loading/";
        fs::create_directories(documents);
        sys::DataFolders folders;
        folders.bundle = support::builtBundle();
        folders.documents = documents;
        EngineContext& engine = createEngineContext(folders, EngineSetup{});
        engine.renderContext->init(*engine.resources, engine.resourcePath.c_str());
        Zandrel::instance()->init(engine.resourcePath, engine.documentsPath, false);

        GameData& g = GameData::instance();
        g.setStartValues();
        g.player_checkpoints = 0;
        g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        PropModelLoaders loaders = podModelLoaders(engine);
        loaders.addLeObject = [](int32_t type, const std::string& path)
        { Zandrel::instance()->addLeObject(type, FixedString<512>(path.c_str())); };
        loaders.loadStartFinish = [] { Zandrel::instance()->loadStartFinish(); };
        registerLeObjects(g, loaders);

        Race made;
        made.g = &g;
        made.engine = &engine;
        made.level = pickLevel(made.props);
        return made;
    }();
    return r;
}

// One frame of the race, as the game runs at least one between two loads:
// the step also takes the new bodies into the broad phase, which a world
// never stepped would otherwise search on every destroy.
void stepOnce(Race& r)
{
    physics::stepWorld(r.g->myWorld, 1.0f / 30.0f, 8, 3);
}

// What the level-load fade does before it loads: the previous scene goes.
void beforeLoad(Race& r)
{
    stepOnce(r);
    unloadLevelScene(*r.engine, r.g->level_theme);
}

bool ready(benchmark::State& state, Race& r)
{
    if (r.level.empty())
    {
        state.SkipWithError("the bundle holds no built-in level");
        return false;
    }
    state.SetLabel(fs::path(r.level).filename().string());
    state.counters["props"] = r.props;
    return true;
}

void BM_LoadLevel(benchmark::State& state)
{
    Race& r = race();
    if (!ready(state, r))
        return;
    if (loadLevel(*r.g, *r.engine, r.level, true, true) != 0) // warm
    {
        state.SkipWithError("the level does not load");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        beforeLoad(r);
        state.ResumeTiming();
        benchmark::DoNotOptimize(loadLevel(*r.g, *r.engine, r.level, true, true));
    }
    state.counters["bodies"] = r.g->myWorld->GetBodyCount();
}

void BM_LevelScene(benchmark::State& state)
{
    Race& r = race();
    if (!ready(state, r) || loadLevel(*r.g, *r.engine, r.level, true, true) != 0)
        return;
    for (auto _ : state)
    {
        state.PauseTiming();
        unloadLevelScene(*r.engine, r.g->level_theme);
        state.ResumeTiming();
        loadLevelScene(*r.engine, r.g->level_theme, r.g->player_character);
    }
}

void BM_ReadLevelFile(benchmark::State& state)
{
    Race& r = race();
    if (!ready(state, r))
        return;
    for (auto _ : state)
    {
        r.g->clearElements();
        benchmark::DoNotOptimize(loadLevelFile(*r.g, *r.engine, r.level));
    }
}

void BM_LevelFileHash(benchmark::State& state)
{
    Race& r = race();
    if (!ready(state, r))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(getLevelFileHash(r.level));
}

void BM_PropBodiesAndRig(benchmark::State& state)
{
    Race& r = race();
    if (!ready(state, r) || loadLevel(*r.g, *r.engine, r.level, true, true) != 0)
        return;
    for (auto _ : state)
    {
        state.PauseTiming();
        stepOnce(r);
        state.ResumeTiming();
        clearWorld(*r.g);
        r.g->edgeBody = props::createWorldBoundary(r.g->myWorld);
        benchmark::DoNotOptimize(props::addPropEdges(*r.g, true));
    }
}

void BM_Snapshot(benchmark::State& state)
{
    Race& r = race();
    if (!ready(state, r) || loadLevel(*r.g, *r.engine, r.level, true, true) != 0)
        return;
    for (auto _ : state)
        saveLevelState(*r.g);
}

void BM_ResetGame(benchmark::State& state)
{
    Race& r = race();
    if (!ready(state, r) || loadLevel(*r.g, *r.engine, r.level, true, true) != 0)
        return;
    r.g->last_checked_checkpoint = -1;
    for (auto _ : state)
    {
        state.PauseTiming();
        stepOnce(r);
        state.ResumeTiming();
        resetGame(*r.g, *r.engine);
    }
}

BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLevelFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFileHash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropBodiesAndRig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResetGame)->Unit(benchmark::kMillisecond);

} // namespace
