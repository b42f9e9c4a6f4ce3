// The game's frame at 1280 x 720 on Mesa's software rasteriser, uncapped: the
// first level ridden for 900 frames by the scripted rider (throttle, leans,
// the brake, a restart from the start line before the finish) after the
// first-run start-up, which is not timed; it fails if a timed frame is not
// one of the race under way. Reports the mean and 95th percentile of the
// whole frame and of its update and render halves (the render waits for the
// rasteriser to finish, as the present would), in milliseconds, and the
// process's peak resident memory in megabytes (also as it stood with the GL
// context made, before the game started, which is what Mesa alone takes, and
// once the race was reached), with the mean draw calls and triangles of a
// frame (3D and overlay together) to say what was drawn, and the mean CPU
// time of a frame over all the process's threads (the rasteriser's too),
// which a busy machine disturbs far less than the wall clock. Run once more
// with LP_PERF=no_shade, the CPU time left is what the frame costs outside
// the fill.
#include <sys/resource.h>
#include <time.h>

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/FreshGameData.h"
#include "platform/GamepadState.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/ScriptedRide.h"
#include "support/TempDataRoots.h"
#include "ui/levels/LevelSelect.h"

namespace
{

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kFrames = 900;

// The ride of scripts/side-by-side: throttle, a lean each way under throttle,
// the brake, then one frame of the restart from the start line (a player's
// Backspace) every 220 frames. The shared ride's 300-frame cycle reaches the
// finish, and the level-complete screen is not a ridden frame.
constexpr support::ScriptStep kStartLineCycle[] = {
    {120, support::padBit(kPadA)},
    {160, support::padBit(kPadA) | support::padBit(kPadRight)},
    {200, support::padBit(kPadA) | support::padBit(kPadLeft)},
    {210, support::padBit(kPadX)},
    {219, 0},
    {220, support::padBit(kPadY)},
};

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

// CPU time of every thread of the process (the rasteriser's too), which a
// busy machine disturbs less than the wall clock.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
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
    double beforeStart = 0.0;
    double afterStart = 0.0;
    double drawCalls = 0.0;
    double triangles = 0.0;
    double frameCpu = 0.0;
    int32_t firstUnridden = -1; // the first timed frame that was not a frame of the race under way
    const auto countDraws = [&](int32_t frame)
    {
        const EngineContext* ctx = EngineContext::instance();
        drawCalls += double(ctx->frameStats[1] + ctx->frameStats[3]) / kFrames;
        triangles += double(ctx->frameStats[0] + ctx->frameStats[2]) / kFrames;
        const GameData& g = GameData::instance();
        if (firstUnridden < 0 && (g.game_state != GameState::Race || g.isFinished))
            firstUnridden = frame;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        support::GlContext gl(kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT); // the rasteriser's threads start on the first drawing
        glFinish();
        beforeStart = peakResidentMb();
        support::ScriptedRide ride(kWidth, kHeight);
        ride.useCycle(kStartLineCycle);
        if (!ride.reachRace())
        {
            state.SkipWithError("the start-up did not reach the race");
            break;
        }
        afterStart = peakResidentMb();
        state.ResumeTiming();
        const double cpuStart = processCpuMs();
        ride.ride(kFrames, countDraws);
        frameCpu = (processCpuMs() - cpuStart) / kFrames;
        state.PauseTiming();
        timings = ride.timings();
        ride.shutDown();
        gametest::freshGameData();
        state.ResumeTiming();
        if (firstUnridden >= 0)
        {
            const std::string why = "timed frame " + std::to_string(firstUnridden) + " was not a ridden one";
            state.SkipWithError(why.c_str());
            break;
        }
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
    state.counters["peak_rss_gl_only_mb"] = beforeStart;
    state.counters["peak_rss_at_race_mb"] = afterStart;
    state.counters["draw_calls"] = drawCalls;
    state.counters["triangles"] = triangles;
    state.counters["frame_cpu_ms"] = frameCpu;
}
BENCHMARK(BM_RideFirstLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

// The overlay pass alone, timed from a finished 3D pass to its own finished
// drawing: the riding HUD over 300 frames of the first level, then the
// level select reached from that race as the level-list button leaves it
// (fade 1), over 300 frames of the Easy row moving slowly to the left
// across unlocked, locked and hidden cards. Reports the mean and 95th
// percentile of both overlays and of the whole level-select frame, and the
// mean CPU time of both overlays over all the process's threads, and the
// mean time the game takes to build each overlay (the screens' own work,
// up to the pass's last flush, before the rasteriser finishes).
void BM_LevelSelectOverlay(benchmark::State& state)
{
    support::useTestEnvironment();
    support::TempDataRoots roots;
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    gametest::freshGameData();

    constexpr int32_t kSceneFrames = 300;
    std::vector<double> hud, levels, levelFrames, hudCpu, levelsCpu, hudBuild, levelsBuild;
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
        std::vector<double>* into = &hud;
        std::vector<double>* intoCpu = &hudCpu;
        std::vector<double>* intoBuild = &hudBuild;
        ScreenSteps& steps = ride.renderer().screenSteps();
        const auto overlay = steps.drawOverlay;
        steps.drawOverlay = [&](GameData& g, EngineContext& ctx)
        {
            glFinish();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = processCpuMs();
            overlay(g, ctx);
            intoBuild->push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            ctx.renderContext->flush();
            glFinish();
            into->push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            intoCpu->push_back(processCpuMs() - cpuStart);
        };
        state.ResumeTiming();
        ride.ride(kSceneFrames);
        state.PauseTiming();

        GameData& g = GameData::instance();
        g.fadeIn(1);
        if (!ride.reach(GameState::LevelSelect, 60))
        {
            state.SkipWithError("the race did not leave for the level select");
            break;
        }
        into = &levels;
        intoCpu = &levelsCpu;
        intoBuild = &levelsBuild;
        state.ResumeTiming();
        for (int32_t i = 0; i < kSceneFrames; ++i)
        {
            g.easy_level_offset = -2.0f * float(i);
            const support::FrameTiming t = ride.frame();
            levelFrames.push_back(t.updateMs + t.renderMs);
        }
        state.PauseTiming();
        ride.shutDown();
        gametest::freshGameData();
        state.ResumeTiming();
    }
    const Spread h = spread(hud), l = spread(levels), f = spread(levelFrames);
    state.counters["hud_overlay_cpu_ms"] = spread(hudCpu).mean;
    state.counters["levels_overlay_cpu_ms"] = spread(levelsCpu).mean;
    state.counters["hud_overlay_build_ms"] = spread(hudBuild).mean;
    state.counters["levels_overlay_build_ms"] = spread(levelsBuild).mean;
    state.counters["hud_overlay_mean_ms"] = h.mean;
    state.counters["hud_overlay_p95_ms"] = h.p95;
    state.counters["levels_overlay_mean_ms"] = l.mean;
    state.counters["levels_overlay_p95_ms"] = l.p95;
    state.counters["levels_frame_mean_ms"] = f.mean;
    state.counters["levels_frame_p95_ms"] = f.p95;
}
BENCHMARK(BM_LevelSelectOverlay)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
