// The asset loader over the built bundle on Mesa's software GL: the loader's
// init (the whole resident set: atlases, rider, mascots, icons, music, cues)
// and one theme scene load, each with the peak resident memory of the process
// after it. Sound runs on OpenAL's null driver. "context_MB" is what the
// process held with only the GL context, the sound device and the render
// layer set up: Mesa's software rasteriser and its shader compiler, not the
// loader's assets (it also keeps every texture in system memory).

#include <sys/resource.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "assets/EngineSetup.h"
#include "assets/SceneLoader.h"
#include "assets/Zandrel.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "sys/DataFolders.h"
#include "world/PropCatalogue.h"
#include "xt/base/Log.h"
#include "xt/gles2/RenderDevice.h"

namespace
{

// The test environment's drivers, unless the caller chose others.
std::unique_ptr<support::GlContext> headlessContext()
{
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    auto gl = std::make_unique<support::GlContext>(64, 64);
    xt::RenderDevice::init();
    return gl;
}

EngineContext& buildBlock()
{
    sys::DataFolders folders;
    folders.bundle = support::builtBundle();
    EngineContext& ctx = createEngineContext(folders, EngineSetup{});
    ctx.renderContext->init(*ctx.resources, ctx.resourcePath.c_str());
    return ctx;
}

double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_LoaderInit(benchmark::State& state)
{
    auto gl = headlessContext();
    for (auto _ : state)
    {
        state.PauseTiming();
        EngineContext& ctx = buildBlock();
        state.ResumeTiming();
        Zandrel::instance()->init(ctx.resourcePath, ctx.documentsPath, false);
        state.PauseTiming();
        delete Zandrel::instance();
        xt::RenderDevice::init();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
    xt::RenderDevice::releaseAll();
}
BENCHMARK(BM_LoaderInit)->Unit(benchmark::kMillisecond)->Iterations(5);

// One start as the game makes it: init, then the first theme scene.
void BM_InitAndFirstScene(benchmark::State& state)
{
    auto gl = headlessContext();
    for (auto _ : state)
    {
        state.PauseTiming();
        EngineContext& ctx = buildBlock();
        state.counters["context_MB"] = residentMegabytes();
        state.ResumeTiming();
        Zandrel::instance()->init(ctx.resourcePath, ctx.documentsPath, false);
        loadLevelScene(ctx, 0, 0);
        state.PauseTiming();
        state.counters["peak_MB"] = peakResidentMegabytes();
        delete Zandrel::instance();
        xt::RenderDevice::init();
        state.ResumeTiming();
    }
    xt::RenderDevice::releaseAll();
}
BENCHMARK(BM_InitAndFirstScene)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadLevelScene(benchmark::State& state)
{
    auto gl = headlessContext();
    EngineContext& ctx = buildBlock();
    state.counters["context_MB"] = residentMegabytes();
    Zandrel::instance()->init(ctx.resourcePath, ctx.documentsPath, false);
    const int32_t theme = int32_t(state.range(0));
    for (auto _ : state)
    {
        loadLevelScene(ctx, theme, 1);
        state.PauseTiming();
        unloadLevelScene(ctx, theme);
        state.ResumeTiming();
    }
    loadLevelScene(ctx, theme, 1);
    state.counters["peak_MB"] = peakResidentMegabytes();
    delete Zandrel::instance();
}
BENCHMARK(BM_LoadLevelScene)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

namespace
{

// The rest of the second frame's loading: the 49 catalogue rows' models, the
// markers and the six debris pieces.
void BM_RegisterPropModels(benchmark::State& state)
{
    auto gl = headlessContext();
    EngineContext& ctx = buildBlock();
    Zandrel& loader = *Zandrel::instance();
    loader.init(ctx.resourcePath, ctx.documentsPath, false);
    PropModelLoaders loaders;
    loaders.loadPodToElement = [](const std::string&) { return myElement(); };
    loaders.addLeObject = [&](int32_t type, const std::string& path)
    { loader.addLeObject(type, path.c_str()); };
    loaders.loadStartFinish = [&] { loader.loadStartFinish(); };
    for (auto _ : state)
    {
        GameData::resetForTests();
        registerLeObjects(GameData::instance(), loaders);
        for (int32_t i = 0; i < 6; ++i)
            loader.addParticleObject(i, i < 3 ? "Constant/le_pumpkin_piece_01.pod"
                                              : "Constant/le_ice_piece_01.pod");
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
    GameData::resetForTests();
    delete Zandrel::instance();
}
BENCHMARK(BM_RegisterPropModels)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
