// Writing and reading a level of 4,000 elements (3,998 props and the two
// markers), the largest a level can hold, through a real file.

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/LevelFile.h"
#include "world/LevelPackage.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{

// Measures saving, loading and packaging one level at full size. A single BigLevel, built on first
// use and shared by the three benchmarks, sets up the global game data and an engine context whose
// documents path is a temporary folder. Each benchmark refills the elements before its loop. The
// read and pack benchmarks also save the level first, so either can run alone.
constexpr int32_t kTypes[] = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 9, 50, 51, 10, 28, 56, 15, 17, 16, 25};

struct BigLevel
{
    BigLevel()
    {
        GameData::resetForTests();
        g = &GameData::instance();
        engine = &EngineContext::create();
        folder = std::filesystem::temp_directory_path() / ("zandrel-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        engine->documentsPath.assign((folder.string() + "/").c_str());
        for (int32_t t : kTypes)
        {
            le_object& o = g->le_objects[g->le_objects_count++];
            o.uid = t;
            o.user_data = 2;
            o.element.name = "le_bench";
            // Four edges at four floats each make the 16 values.
            o.element.initEdge(16);
            o.element.edge_count = 4;
        }
        g->le_start = new myElement;
        g->le_start->name = "le_start";
        g->le_finish = new myElement;
        g->le_finish->name = "le_finish";
        g->save_slots[0] = save_slot_info::empty();
        // Matches the number in the file name that path() returns.
        g->save_slots[0].save_file_id = 1;
        g->actual_les = 0;
        g->levelName = "Four thousand";
        fill();
    }
    ~BigLevel()
    {
        g->clearElements();
        EngineContext::destroy();
        std::filesystem::remove_all(folder);
    }

    void fill()
    {
        g->clearElements();
        auto add = [this](int32_t type, float x, float y)
        {
            auto* e = new myElement;
            e->name = "le_bench";
            e->type = type;
            e->translation = {x, y, -60.0f};
            e->angle = 0.37f * x;
            e->texture_id = int32_t(x) % 5;
            g->addElement(e);
        };
        add(7, 0, 0);
        add(8, 400000, 120);
        // The two markers above bring the total to 4,000. Types repeat every 20 props and heights
        // every 17: for i = 24 the type is kTypes[4] = 44, x = 2406, y = 33.5 * 7 = 234.5 and
        // texture_id = 2406 % 5 = 1.
        for (int32_t i = 0; i < 3998; ++i)
            add(kTypes[i % std::size(kTypes)], 100.25f * float(i), 33.5f * float(i % 17));
    }

    std::string path() const { return folder.string() + "/level_save_1.dat"; }

    GameData* g;
    EngineContext* engine;
    std::filesystem::path folder;
};

BigLevel& level()
{
    static BigLevel l;
    return l;
}

void BM_WriteLevel4000(benchmark::State& state)
{
    BigLevel& l = level();
    // Starts from the same elements even if the read benchmark ran before and replaced them.
    l.fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(saveLevel(*l.g, *l.engine, false, false));
    state.counters["file_bytes"] = double(std::filesystem::file_size(l.path()));
}
BENCHMARK(BM_WriteLevel4000)->Unit(benchmark::kMillisecond);

void BM_ReadLevel4000(benchmark::State& state)
{
    BigLevel& l = level();
    l.fill();
    saveLevel(*l.g, *l.engine, false, false);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Dropping the previous load's elements happens with the clock paused, so only the reading
        // is timed.
        l.g->clearElements();
        state.ResumeTiming();
        benchmark::DoNotOptimize(loadLevelFile(*l.g, *l.engine, l.path()));
    }
    state.counters["elements"] = double(l.g->propCount);
}
BENCHMARK(BM_ReadLevel4000)->Unit(benchmark::kMillisecond);

void BM_PackLevel4000(benchmark::State& state)
{
    BigLevel& l = level();
    l.fill();
    saveLevel(*l.g, *l.engine, false, false);
    const std::string zip = l.folder.string() + "/level_save_1.zip";
    for (auto _ : state)
        benchmark::DoNotOptimize(writeLevelPackage(l.path(), zip, "level_save_1.dat", "q7kz3v9mx4tb6w"));
    state.counters["package_bytes"] = double(std::filesystem::file_size(zip));
}
BENCHMARK(BM_PackLevel4000)->Unit(benchmark::kMillisecond);

} // namespace
