// The game's start-up on Mesa's software GL: from a new GL surface and frame
// driver to the first drawn frame of the main menu, with the real bundle and
// a stored preferences file. The process's peak resident memory is reported
// beside it (kilobytes, as the kernel counts it): before the first start,
// after it, and after all of them.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "game/FrameDriver.h"
#include "game/FreshGameData.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/TempDataRoots.h"

namespace
{

using gametest::freshGameData;

double peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss);
}

void BM_StartupToMainMenu(benchmark::State& state)
{
    support::useTestEnvironment();
    support::TempDataRoots roots;
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    gametest::storeReturningPlayerPrefs();
    const double before = peakResidentKb();
    double firstStart = 0.0;
    int ticks = 0;
    for (auto _ : state)
    {
        support::GlContext gl(1024, 768);
        auto renderer = std::make_unique<OpenGLRenderer>(GameData::instance(), 0);
        renderer->resizeWithWidth(1024, 768, 0, 0);
        ticks = 0;
        while (!(renderer->startupComplete() && GameData::instance().game_state == GameState::MainMenu) &&
               ticks < 10)
        {
            renderer->update();
            renderer->render();
            ++ticks;
        }
        state.PauseTiming();
        if (firstStart == 0.0)
            firstStart = peakResidentKb(); // later starts add Mesa's per-context garbage
        defaultLoaderSteps().destroy();
        renderer.reset(); // before the game it drives goes
        freshGameData();
        state.ResumeTiming();
    }
    state.counters["ticks"] = ticks;
    state.counters["rss_before_kb"] = before;
    state.counters["peak_rss_first_start_kb"] = firstStart;
    state.counters["peak_rss_kb"] = peakResidentKb();
}
BENCHMARK(BM_StartupToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
