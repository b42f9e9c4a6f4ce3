// Tokenizing and parsing the game's 14 effect files, no GL: the part of
// loading an effect that is ours rather than the driver's.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "xt/fx/EffectParser.h"

namespace
{

// Times the effect parser on its own. readEffectFiles() loads the sources as name and text pairs
// before the timed loop, so disk access stays out of the figures. The loop then parses them from
// memory, and the byte and file counts turn the time into throughput.
struct EffectFile
{
    std::string name;
    std::string text;
};

std::vector<EffectFile> readEffectFiles()
{
    std::vector<EffectFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(ZANDREL_EFFECTS_DIR))
    {
        if (entry.path().extension() != ".xtfx")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back({"Effects/" + entry.path().filename().string(), text.str()});
    }
    // Directory iteration has no fixed order, so sorting keeps the parse order the same from run
    // to run.
    std::sort(files.begin(), files.end(),
              [](const EffectFile& a, const EffectFile& b) { return a.name < b.name; });
    return files;
}

void ParseAllEffectFiles(benchmark::State& state)
{
    const std::vector<EffectFile> files = readEffectFiles();
    if (files.size() != 14)
    {
        state.SkipWithError("expected the 14 effect files");
        return;
    }
    int64_t bytes = 0;
    for (const EffectFile& f : files)
        bytes += int64_t(f.text.size());
    for (auto _ : state)
    {
        for (const EffectFile& f : files)
        {
            // Each file gets a new parser object, and the effect reference is dropped at the end
            // of the body, so both costs are timed.
            xt::EffectParser parser;
            xt::RefPtr<xt::Effect> effect = parser.parse(f.name.c_str(), f.text.c_str());
            benchmark::DoNotOptimize(effect.get());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["files"] = double(files.size());
}
BENCHMARK(ParseAllEffectFiles)->Unit(benchmark::kMicrosecond);

} // namespace
