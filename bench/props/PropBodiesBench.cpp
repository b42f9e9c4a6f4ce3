// Building the bodies of a level of 1,000 props drawn from the catalogue of
// the generated bundle: every outline through the convex decomposition
// (bombs and big pumpkins as circles), the dynamic props included, into a
// fresh world each time.

#include <benchmark/benchmark.h>

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/PropBodies.h"
#include "world/PropCatalogue.h"

#include <random>
#include <vector>

namespace
{

// The catalogue registered from the bundle's models, and 1,000 props placed
// from it in turn along a level, as the level reader places them: the
// template's outline turned into the physics frame, each point (x, y) to
// (-y, -x); every third one mirrored, all at random angles.
struct PlacedLevel
{
    PlacedLevel()
    {
        GameData& g = GameData::instance();
        g.iRetina = true;
        EngineContext::create().resourcePath.assign(ZANDREL_BUILT_BUNDLE "/");
        registerLeObjects(g, podModelLoaders(*EngineContext::instance()));

        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> along(-200000.0f, 100000.0f);
        std::uniform_real_distribution<float> up(0.0f, 2000.0f);
        std::uniform_real_distribution<float> turn(0.0f, 360.0f);
        for (int i = 0; i < 1000; ++i)
        {
            const le_object& entry = g.le_objects[i % g.le_objects_count];
            auto* e = new myElement(entry.element);
            e->type = entry.uid;
            e->user_data = entry.user_data;
            std::vector<b2Vec2> outline;
            for (int32_t k = 0; k < entry.element.edge_count; ++k)
            {
                outline.emplace_back(-entry.element.getEdge(4 * k + 1), -entry.element.getEdge(4 * k));
            }
            props::setOutline(*e, outline.data(), static_cast<int32_t>(outline.size()));
            e->translation = Vec3f{up(rng), along(rng), entry.element.translation.z};
            e->angle = turn(rng);
            e->mirrored = i % 3 == 0;
            g.addElement(e);
            points += static_cast<int>(outline.size());
        }
    }
    int points = 0;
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
    state.counters["outline_points"] = level.points;
}
BENCHMARK(BM_AddPropEdges)->Unit(benchmark::kMillisecond);

} // namespace
