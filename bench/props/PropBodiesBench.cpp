// Building the bodies of a level of 1,000 props drawn from the catalogue:
// every outline through the convex decomposition (bombs and big pumpkins as
// circles), the dynamic props included, into a fresh world each time.

#include <benchmark/benchmark.h>

#include "state/GameData.h"
#include "world/PropBodies.h"
#include "world/PropCatalogue.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

using Outline = std::vector<b2Vec2>;

Outline box(float w, float h)
{
    return {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
}

Outline roundish(int corners, float r, float wobble, std::mt19937& rng)
{
    std::uniform_real_distribution<float> jitter(1.0f - wobble, 1.0f + wobble);
    Outline out;
    for (int i = 0; i < corners; ++i)
    {
        const float a = 2.0f * b2_pi * static_cast<float>(i) / static_cast<float>(corners);
        const float k = r * jitter(rng);
        out.emplace_back(k * std::cos(a), k * std::sin(a));
    }
    return out;
}

// Outlines of the sizes and kinds the prop models have, in metres, chosen by
// the model's name: boxes and planks, ramps and triangles, the concave corner,
// and irregular round animals, pumpkins and furniture.
Outline outlineFor(const std::string& path, std::mt19937& rng)
{
    auto has = [&](const char* part) { return path.find(part) != std::string::npos; };
    if (has("plank"))
        return box(1.5f, 0.1f);
    if (has("box") || has("pillar") || has("backwall") || has("sign") || has("checkpoint"))
        return box(0.5f, 0.5f);
    if (has("ramp"))
        return {{-1.0f, -0.5f}, {1.0f, -0.5f}, {1.0f, 0.0f}, {-1.0f, 0.45f}};
    if (has("triangle"))
        return {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}};
    if (has("corner"))
        return {{0, 0}, {1, 0}, {1, 0.3f}, {0.3f, 0.3f}, {0.3f, 1}, {0, 1}};
    if (has("tavern"))
        return {{-3, -2}, {3, -2}, {3, 1}, {1.5f, 2.5f}, {0, 3}, {-1.5f, 2.5f}, {-3, 1}};
    if (has("moose") || has("sheep") || has("stool") || has("kostrel"))
        return roundish(14, 0.6f, 0.25f, rng);
    return roundish(16, 0.4f, 0.05f, rng); // pumpkins, bombs, barrels, coins, tubes
}

struct PlacedLevel
{
    PlacedLevel()
    {
        GameData& g = GameData::instance();
        std::mt19937 rng(1234);
        PropModelLoaders loaders;
        loaders.loadPodToElement = [&rng](const std::string& path)
        {
            myElement e;
            e.name = "le_prop";
            e.bs_radius = 60.0f;
            const Outline outline = outlineFor(path, rng);
            props::setOutline(e, outline.data(), static_cast<int32_t>(outline.size()));
            return e;
        };
        registerLeObjects(g, loaders);

        std::uniform_real_distribution<float> along(-200000.0f, 100000.0f);
        std::uniform_real_distribution<float> up(0.0f, 2000.0f);
        std::uniform_real_distribution<float> turn(0.0f, 360.0f);
        for (int i = 0; i < 1000; ++i)
        {
            const le_object& entry = g.le_objects[i % g.le_objects_count];
            auto* e = new myElement(entry.element);
            e->type = entry.uid;
            e->user_data = entry.user_data;
            e->translation = Vec3f{up(rng), along(rng), 0.0f};
            e->angle = turn(rng);
            e->mirrored = i % 3 == 0;
            g.addElement(e);
        }
    }
};

void BM_AddPropEdges(benchmark::State& state)
{
    static PlacedLevel level;
    GameData& g = GameData::instance();
    for (auto _ : state)
    {
        state.PauseTiming();
        g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        state.ResumeTiming();

        g.edgeBody = props::createWorldBoundary(g.myWorld);
        benchmark::DoNotOptimize(props::addPropEdges(g, true));

        state.PauseTiming();
        delete g.myWorld;
        g.myWorld = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AddPropEdges)->Unit(benchmark::kMillisecond);

} // namespace
