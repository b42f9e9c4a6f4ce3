// Loading every sprite atlas of the bundle (file, decode, alpha scan,
// upload, entries) against stb_image decoding the same PNG pages alone from
// memory: decoding should be nearly all of the cost.

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "xt/base/FileSystem.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/resources/ResourceManager.h"

namespace
{

// The atlas names under "20/", sorted.
std::vector<std::string> bundleAtlases()
{
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(support::builtBundle() + "20"))
        if (f.path().extension() == ".atlas")
            names.push_back("20/" + f.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

void BM_LoadEveryAtlas(benchmark::State& state)
{
    support::GlContext gl;
    xt::RenderDevice::init();
    xt::ResourceManager manager(&xt::IOSFileSystem::instance(), support::builtBundle().c_str());
    const std::vector<std::string> atlases = bundleAtlases();
    for (auto _ : state)
    {
        for (const std::string& name : atlases)
            manager.loadAtlas(name.c_str(), {});
        glFinish(); // the uploads are done, not only queued
        for (const std::string& name : atlases)
            manager.removeResource(name.c_str());
    }
    state.counters["atlases"] = double(atlases.size());
    xt::RenderDevice::releaseAll();
}
BENCHMARK(BM_LoadEveryAtlas)->Unit(benchmark::kMillisecond);

void BM_DecodeEveryPageWithStbImage(benchmark::State& state)
{
    std::vector<std::vector<unsigned char>> files;
    for (const std::string& name : bundleAtlases())
    {
        std::ifstream in(support::builtBundle() + name + ".png", std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : state)
        for (const auto& file : files)
        {
            int w = 0, h = 0, channels = 0;
            stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 0);
            benchmark::DoNotOptimize(pixels);
            stbi_image_free(pixels);
        }
    state.counters["atlases"] = double(files.size());
}
BENCHMARK(BM_DecodeEveryPageWithStbImage)->Unit(benchmark::kMillisecond);

} // namespace
