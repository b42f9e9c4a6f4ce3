// Loading every cue and both voice sets from the built bundle, and how often
// the music streamer wakes per second of music. Both run OpenAL's null driver
// unless ALSOFT_DRIVERS says otherwise.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio/SoundCues.h"
#include "audio/SoundSystem.h"
#include "state/EngineContext.h"

namespace
{

// Set during static initialisation, before main runs a benchmark that makes a SoundSystem. The
// last argument 0 keeps a value the caller already set, and setenv returns 0 then too, so true
// does not prove the null driver is in use.
const bool g_nullDriver = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

std::string bundle()
{
    return ZANDREL_BUILT_BUNDLE "/";
}

void unloadAll(SoundSystem& sound)
{
    // Handles start at 1, so the upper bound is inclusive; 0 is what the counts below treat as not
    // loaded.
    for (uint32_t handle = 1; handle <= SoundSystem::kSoundCount; ++handle)
        sound.unloadSound(handle);
}

void BM_LoadCuesAndBothVoiceSets(benchmark::State& state)
{
    SoundSystem sound;
    EngineContext ctx;
    ctx.sound = &sound;
    ctx.resourcePath = bundle().c_str();
    int64_t loaded = 0;
    for (auto _ : state)
    {
        loadSfxTable(ctx);
        for (int32_t i = 0; i < kRiderVoiceCount; ++i)
            ctx.riderVoices[i] = sound.loadSound((bundle() + kRiderVoiceFiles[i]).c_str());
        for (int32_t i = 0; i < kSecondVoiceCount; ++i)
            ctx.secondVoices[i] = sound.loadSound((bundle() + kSecondVoiceFiles[i]).c_str());
        // Counting and unloading stay off the clock, and the unload makes the next iteration load
        // again.
        state.PauseTiming();
        for (uint32_t handle : ctx.sfx)
            loaded += handle != 0;
        for (uint32_t handle : ctx.riderVoices)
            loaded += handle != 0;
        for (uint32_t handle : ctx.secondVoices)
            loaded += handle != 0;
        unloadAll(sound);
        state.ResumeTiming();
    }
    // The total spans all iterations: 3 iterations with 40 non-zero handles each give 120 / 3 =
    // 40.
    state.counters["sounds_per_load"] = double(loaded) / double(state.iterations());
}
BENCHMARK(BM_LoadCuesAndBothVoiceSets)->Unit(benchmark::kMillisecond);

void BM_StreamerWakeupsPerSecondOfMusic(benchmark::State& state)
{
    SoundSystem sound;
    uint32_t track = sound.loadMusic((bundle() + kMenuMusicFile).c_str());
    double wakeups = 0.0, seconds = 0.0;
    for (auto _ : state)
    {
        sound.playMusic(track, true, true);
        // Read after playMusic, so wakeups counted before this point drop out of the difference.
        uint64_t before = sound.musicInfo().wakeups;
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // Measured, since a sleep can overrun its 5 seconds: 20 wakeups in 5.0 s give 4 per
        // second.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wakeups += double(sound.musicInfo().wakeups - before);
        sound.stopMusic(track, true);
    }
    state.counters["wakeups_per_second"] = seconds > 0.0 ? wakeups / seconds : 0.0;
}
// Wall time, because the benchmark thread sleeps and uses almost no CPU time.
BENCHMARK(BM_StreamerWakeupsPerSecondOfMusic)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
