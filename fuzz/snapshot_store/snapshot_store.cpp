// The snapshot restore on stored values it did not write: a paused race or
// an editor is saved into an in-memory signed store, then the input rewrites
// any of its keys (signed, so they pass the check) with integers, floats,
// bools or counts of its choosing, and the next start restores it onto the
// test level. Nothing may crash, read past a table or hand Box2D a bad value.

#include "../../tests/world/snapshot/SnapshotTestLevel.h"
#include "state/EngineContext.h"
#include "sys/SignedStore.h"
#include "world/Snapshot.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

const std::string& documents()
{
    static const std::string folder = []
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zandrel-fuzz-snapshot-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()) ? pattern + "/" : "/tmp/");
    }();
    return folder;
}

void startGame()
{
    GameData::resetForTests();
    GameData& g = GameData::instance();
    g.setStartValues();
    g.first_time_run = false;
    g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
    EngineContext::create().documentsPath.assign(documents().c_str());
}

void stopGame()
{
    GameData& g = GameData::instance();
    g.clearElements();
    delete g.myWorld;
    g.myWorld = nullptr;
    g.prefs = nullptr;
    EngineContext::destroy();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    sys::SignedStore store{std::string()};
    store.setSecret("fuzz secret");

    startGame();
    GameData& g = GameData::instance();
    g.prefs = &store;
    g.player_character = data[1] % 3;
    g.player = new Player();
    snapshottest::buildTestLevel(g, 6, true);
    if (data[0] & 1)
    {
        g.isCrashed = true;
        BikeRig().createDriver(g, true);
        if (g.player_character < 2)
            BikeRig().createKostrel(g, true);
        g.driverCreated = (data[0] & 2) != 0;
    }
    g.game_state = data[0] & 4 ? 10 : 6;
    saveGameState(g);
    stopGame();

    // Each 7-byte record: a key (by index), a kind, a 32-bit value.
    const std::vector<std::string> keys = store.keys();
    for (size_t at = 2; at + 7 <= size && !keys.empty(); at += 7)
    {
        const std::string& key = keys[(size_t(data[at]) | size_t(data[at + 1]) << 8) % keys.size()];
        uint32_t bits;
        std::memcpy(&bits, data + at + 3, 4);
        switch (data[at + 2] % 4)
        {
        case 0:
            store.setInteger(key, int32_t(bits));
            break;
        case 1:
        {
            float f;
            std::memcpy(&f, &bits, 4);
            store.setFloat(key, f);
            break;
        }
        case 2:
            store.setBool(key, bits & 1);
            break;
        default:
            store.setInteger(key, int32_t(bits % 8192) - 16); // counts near the tables' sizes
            break;
        }
    }

    startGame();
    GameData& r = GameData::instance();
    r.prefs = &store;
    r.player_character = data[1] % 3;
    SnapshotServices services;
    services.loadLevel = [](const std::string&, bool, bool addDynamic)
    { return snapshottest::buildTestLevel(GameData::instance(), 6, addDynamic); };
    loadGameState(r, EngineContext::instance(), services);
    for (int i = 0; i < 3; ++i)
        physics::stepWorld(r.myWorld, 1.0f / 30.0f, 8, 3);
    stopGame();
    GameData::resetForTests();
    return 0;
}
