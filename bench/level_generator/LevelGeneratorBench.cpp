// The built-in level generator: laying out and formatting all 158 levels in
// memory, and the whole run that writes the files.
#include "tools/levels/LevelGenerator.h"
#include "tools/levels/LevelParameters.h"
#include "tools/levels/TrackBuilder.h"
#include "world/BuiltinLevels.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace
{

// Times level generation at three points: planning each level's props, producing each level's text
// in memory, and writing the files into a temporary folder. Results go to DoNotOptimize or into a
// byte count, so the compiler cannot drop the work.
void BM_PlanAllLevels(benchmark::State& state)
{
    for (auto _ : state)
        for (const levelgen::LevelParameters& level : levelgen::levelParameters())
            benchmark::DoNotOptimize(levelgen::planLevel(level).props.size());
}
BENCHMARK(BM_PlanAllLevels)->Unit(benchmark::kMillisecond);

void BM_FormatAllLevels(benchmark::State& state)
{
    const auto levels = levelgen::levelParameters();
    const auto entries = builtinLevels();
    size_t bytes = 0;
    // Parameters and built-in entries are paired by index, so entries needs at least as many items
    // as levels.
    for (auto _ : state)
        for (size_t k = 0; k < levels.size(); ++k)
            bytes += levelgen::builtinLevelText(levels[k], entries[k]).size();
    // bytes already sums over the iterations, so it is not multiplied by their number.
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_FormatAllLevels)->Unit(benchmark::kMillisecond);

void BM_WriteAllLevelFiles(benchmark::State& state)
{
    // The process id keeps the folders of runs side by side apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zandrel_levels_bench_" + std::to_string(::getpid()));
    for (auto _ : state)
        benchmark::DoNotOptimize(levelgen::writeBuiltinLevels(folder));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteAllLevelFiles)->Unit(benchmark::kMillisecond);

} // namespace
