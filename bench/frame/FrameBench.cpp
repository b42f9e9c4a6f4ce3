// The game's frame at 1280 x 720 on Mesa's software rasteriser, uncapped: the
// first level ridden for 900 frames by the scripted rider (throttle, leans,
// brakes, retries) after the first-run start-up, which is not timed. Reports
// the mean and 95th percentile of the whole frame and of its update and
// render halves (the render waits for the rasteriser to finish, as the
// present would), in milliseconds, and the process's peak resident memory
// in megabytes.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/FreshGameData.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/ScriptedRide.h"
#include "support/TempDataRoots.h"

namespace
{

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kFrames = 900;

struct Spread
{
    double mean = 0.0;
    double p95 = 0.0;
};

Spread spread(std::vector<double> ms)
{
    Spread s;
    if (ms.empty())
        return s;
    for (double v : ms)
        s.mean += v;
    s.mean /= double(ms.size());
    std::sort(ms.begin(), ms.end());
    s.p95 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
    return s;
}

double peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_RideFirstLevel(benchmark::State& state)
{
    support::useTestEnvironment();
    support::TempDataRoots roots;
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    gametest::freshGameData();

    std::vector<support::FrameTiming> timings;
    for (auto _ : state)
    {
        state.PauseTiming();
        support::GlContext gl(kWidth, kHeight);
        support::ScriptedRide ride(kWidth, kHeight);
        if (!ride.reachRace())
        {
            state.SkipWithError("the start-up did not reach the race");
            break;
        }
        state.ResumeTiming();
        ride.ride(kFrames);
        state.PauseTiming();
        timings = ride.timings();
        ride.shutDown();
        gametest::freshGameData();
        state.ResumeTiming();
    }

    std::vector<double> update, render, frame;
    for (const support::FrameTiming& t : timings)
    {
        update.push_back(t.updateMs);
        render.push_back(t.renderMs);
        frame.push_back(t.updateMs + t.renderMs);
    }
    const Spread u = spread(update), r = spread(render), f = spread(frame);
    state.counters["frame_mean_ms"] = f.mean;
    state.counters["frame_p95_ms"] = f.p95;
    state.counters["update_mean_ms"] = u.mean;
    state.counters["update_p95_ms"] = u.p95;
    state.counters["render_mean_ms"] = r.mean;
    state.counters["render_p95_ms"] = r.p95;
    state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_RideFirstLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
