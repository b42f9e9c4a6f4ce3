// Any bytes as a level file loaded into a race, as a downloaded level is:
// the bundle's prop models as templates, every body and the rig built, a few
// frames stepped, a restart at a checkpoint, and the race left again. The
// world must end empty with no handle left behind, and nothing may trip
// Box2D's assertions whatever the file places where.

#include "physics/Box2dAdapter.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/LevelEditing.h"
#include "world/LevelLoading.h"
#include "world/LevelPackage.h"
#include "world/PhysicsDebugView.h"
#include "world/PropCatalogue.h"
#include "world/RaceReset.h"

#include <box2d/box2d.h>

#include <unistd.h>

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

struct Setup
{
    GameData* g = nullptr;
    EngineContext* engine = nullptr;
    std::string path;
};

Setup& setup()
{
    static Setup s = []
    {
        Setup made;
        GameData& g = GameData::instance();
        g.setStartValues();
        EngineContext& engine = EngineContext::create();
        engine.resourcePath.assign(ZANDREL_BUILT_BUNDLE "/");
        char folder[] = "/tmp/zandrel_fuzz_level_load_XXXXXX";
        const char* made_folder = mkdtemp(folder);
        assert(made_folder);
        engine.documentsPath.assign((std::string(made_folder) + "/").c_str());
        g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        registerLeObjects(g, podModelLoaders(engine));
        made.g = &g;
        made.engine = &engine;
        made.path = std::string(made_folder) + "/downloaded.dat";
        return made;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t(1) << 20))
        return 0;
    Setup& s = setup();
    GameData& g = *s.g;
    if (FILE* f = std::fopen(s.path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // Vary the rules that depend on the game's state with the input itself.
    g.player_checkpoints = int32_t(size % 3);
    g.actual_luid = 1 + int32_t(size % 500);
    g.le_can_edit = false;

    const int32_t r = loadLevel(g, *s.engine, s.path, true, (size & 1) != 0);
    assert(r == 0 || r == -1 || r == -2);
    if (r == 0)
    {
        assert(g.game_state == 5 && g.mainBody);
        for (int frame = 0; frame < 3; ++frame)
            physics::stepWorld(g.myWorld, 1.0f / 30.0f, 8, 3);
        g.last_checked_checkpoint =
            g.checkpoint_count > 0 ? int32_t(size % uint32_t(g.checkpoint_count)) : -1;
        resetGame(g, *s.engine);
        physics::stepWorld(g.myWorld, 1.0f / 30.0f, 8, 3);
    }
    leaveRaceToMenu(g, *s.engine);
    assert(g.myWorld->GetBodyCount() == 0);
    assert(!g.edgeBody && !g.mainBody && !g.motor_front && !g.kostrelBody);
    return 0;
}
