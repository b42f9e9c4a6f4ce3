// Suspending and resuming a race of 1,000 moving crates: saveGameState (the
// snapshot's keys, the replay file, one write of the store) and
// loadGameState (the whole read, the level build of the test level, the
// restore). The read alone and the test level's build alone are measured
// too, so the restore's own share is the difference.

#include "../../tests/world/snapshot/SnapshotTestLevel.h"
#include "physics/Box2dAdapter.h"
#include "state/EngineContext.h"
#include "sys/SignedStore.h"
#include "world/Snapshot.h"
#include "world/SnapshotRecord.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

constexpr int32_t kCrates = 1000;

// A paused race of the test level with its crates in motion, in a folder of its own.
class PausedRace
{
  public:
    PausedRace()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-snapshot-XXXXXX").string();
        m_folder = mkdtemp(pattern.data()) ? pattern + "/" : std::string("/tmp/");
        GameData::resetForTests();
        GameData& g = GameData::instance();
        g.setStartValues();
        g.first_time_run = false;
        g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        EngineContext::create().documentsPath.assign(m_folder.c_str());
        m_store = std::make_unique<sys::SignedStore>(m_folder + "store.kv");
        m_store->setSecret("bench secret");
        g.prefs = m_store.get();
        g.player = new Player();
        g.player->pos_x = 0.8f;
        snapshottest::buildTestLevel(g, kCrates, true);
        for (int32_t i = 0; i < g.propCount; ++i)
            if (b2Body* b = g.elements[i]->bBody)
                b->SetAwake(true);
        for (int i = 0; i < 10; ++i)
        {
            physics::stepWorld(g.myWorld, 1.0f / 30.0f, 8, 3);
            g.addReplayFrame(i * 2);
        }
        g.game_state = GameState::Paused;
        services.loadLevel = [](const std::string&, bool, bool addDynamic)
        { return snapshottest::buildTestLevel(GameData::instance(), kCrates, addDynamic); };
    }

    ~PausedRace()
    {
        GameData& g = GameData::instance();
        g.clearElements();
        delete g.myWorld;
        g.myWorld = nullptr;
        g.prefs = nullptr;
        m_store.reset();
        EngineContext::destroy();
        GameData::resetForTests();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    sys::SignedStore& store() { return *m_store; }
    SnapshotServices services;

  private:
    std::string m_folder;
    std::unique_ptr<sys::SignedStore> m_store;
};

void BM_SaveGameState(benchmark::State& state)
{
    PausedRace race;
    GameData& g = GameData::instance();
    for (auto _ : state)
        saveGameState(g);
    state.counters["keys"] = double(race.store().keys().size());
}
BENCHMARK(BM_SaveGameState)->Unit(benchmark::kMillisecond);

void BM_LoadGameState(benchmark::State& state)
{
    PausedRace race;
    GameData& g = GameData::instance();
    saveGameState(g);
    for (auto _ : state)
    {
        state.PauseTiming();
        race.store().setInteger("saved", 1);
        state.ResumeTiming();
        loadGameState(g, EngineContext::instance(), race.services);
        benchmark::DoNotOptimize(g.game_state);
    }
}
BENCHMARK(BM_LoadGameState)->Unit(benchmark::kMillisecond);

// The snapshot's whole read with its checks, without the level and the restore.
void BM_ReadRaceSnapshot(benchmark::State& state)
{
    PausedRace race;
    GameData& g = GameData::instance();
    saveGameState(g);
    for (auto _ : state)
    {
        snapshot::Race r;
        benchmark::DoNotOptimize(snapshot::read(race.store(), r, true, true));
    }
}
BENCHMARK(BM_ReadRaceSnapshot)->Unit(benchmark::kMillisecond);

void BM_TestLevelBuildAlone(benchmark::State& state)
{
    PausedRace race;
    GameData& g = GameData::instance();
    for (auto _ : state)
        snapshottest::buildTestLevel(g, kCrates, true);
}
BENCHMARK(BM_TestLevelBuildAlone)->Unit(benchmark::kMillisecond);

} // namespace
