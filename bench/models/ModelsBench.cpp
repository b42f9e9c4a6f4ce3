// Reading every POD model of the bundle, and importing each for drawing
// (geometry upload included) on Mesa's software GL.
#include "render/ModelImport.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "xt/resources/PodScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

struct BundleFile
{
    std::string path;
    std::vector<uint8_t> bytes;
};

const std::vector<BundleFile>& bundleModels()
{
    static const std::vector<BundleFile> files = []
    {
        std::vector<BundleFile> out;
        for (const auto& f : std::filesystem::recursive_directory_iterator(support::builtBundle()))
            if (f.path().extension() == ".pod")
            {
                std::ifstream in(f.path(), std::ios::binary);
                // The inner braces build the byte vector from a pair of stream iterators, the
                // empty one marking the end of the file.
                out.push_back({f.path().string(), {std::istreambuf_iterator<char>(in), {}}});
            }
        return out;
    }();
    return files;
}

double totalBytes()
{
    double total = 0;
    for (const BundleFile& f : bundleModels())
        total += double(f.bytes.size());
    return total;
}

void BM_ReadEveryModel(benchmark::State& state)
{
    for (auto _ : state)
        for (const BundleFile& f : bundleModels())
        {
            // Declared inside the loop, so building and destroying the scene count towards each
            // file's time.
            PodScene scene;
            benchmark::DoNotOptimize(scene.readFromMemory(f.bytes.data(), f.bytes.size(), f.path.c_str()));
        }
    state.counters["files"] = double(bundleModels().size());
    state.counters["bytes"] = totalBytes();
    state.SetBytesProcessed(int64_t(state.iterations() * totalBytes()));
}
BENCHMARK(BM_ReadEveryModel)->Unit(benchmark::kMillisecond);

void BM_ReadAndImportEveryModel(benchmark::State& state)
{
    // The import uploads geometry, so the context must exist before the first model and outlive
    // the last.
    support::GlContext gl;
    for (auto _ : state)
        for (const BundleFile& f : bundleModels())
        {
            RenderModel model;
            loadPodModel(nullptr, f.path.c_str(), &model);
            benchmark::DoNotOptimize(model.nodeCount());
        }
    state.counters["files"] = double(bundleModels().size());
    state.counters["bytes"] = totalBytes();
    state.SetBytesProcessed(int64_t(state.iterations() * totalBytes()));
}
BENCHMARK(BM_ReadAndImportEveryModel)->Unit(benchmark::kMillisecond);

} // namespace
