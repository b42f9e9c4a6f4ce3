// A built-in level from the built bundle loaded as the game loads it: the
// asset loader's own scene steps on Mesa, the bundle's prop models as the
// catalogue's templates, then out to the menus again.

#include "tests/assets/LoaderFixture.h"

#include "assets/Zandrel.h"
#include "render/ModelImport.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/TempDataRoots.h"
#include "world/LevelLoading.h"
#include "world/LevelTable.h"
#include "world/PhysicsDebugView.h"
#include "world/PropCatalogue.h"
#include "world/RaceReset.h"

#include <box2d/box2d.h>

namespace
{

// Runs level loading with the real asset loader in place of the recording steps, so models are
// truly loaded and freed. The fixture owns the physics world, while the game data is the shared
// instance and is reset before and after each test.
class LevelScene : public support::LoaderTest
{
  protected:
    void SetUp() override
    {
        support::LoaderTest::SetUp();
        start();
        ctx().documentsPath.assign(roots.documents().c_str());
        GameData::resetForTests();
        g = &GameData::instance();
        g->setStartValues();
        g->myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        PropModelLoaders loaders = podModelLoaders(ctx());
        // These two loaders are replaced so that the models go through the asset loader's own
        // methods. Registration has to come before the first loadLevel, which builds its elements
        // from the templates.
        loaders.addLeObject = [](int32_t type, const std::string& path)
        { Zandrel::instance()->addLeObject(type, FixedString<512>(path.c_str())); };
        loaders.loadStartFinish = [] { Zandrel::instance()->loadStartFinish(); };
        registerLeObjects(*g, loaders);
    }
    void TearDown() override
    {
        // The debug view has to let go of the world while it still exists, so this comes before
        // the delete.
        physicsDebugView().detach(*g->myWorld);
        delete g->myWorld;
        g->myWorld = nullptr;
        g->clearElements();
        GameData::resetForTests();
        support::LoaderTest::TearDown();
    }

    support::TempDataRoots roots;
    GameData* g = nullptr;
};

TEST_F(LevelScene, BuiltinLevelRacesInItsSceneAndLeavesForTheMenus)
{
    g->actual_luid = 1;
    g->menu_levels_tab = 0;
    const std::string path = getFullLevelPath(ctx(), 0, 1);
    ASSERT_EQ(loadLevel(*g, ctx(), path, true, true), 0);

    EXPECT_EQ(g->game_state, GameState::Race);
    EXPECT_GT(ctx().themeModel->nodeCount(), 0);
    EXPECT_GT(ctx().elementsModel->nodeCount(), 0);
    ASSERT_NE(g->mainBody, nullptr);
    // More than the boundary and the five rig bodies means that at least one element got a body.
    EXPECT_GT(g->myWorld->GetBodyCount(), 1 + 5);
    EXPECT_EQ(g->propCountSaved, g->propCount);

    leaveRaceToMenu(*g, ctx());
    EXPECT_EQ(g->game_state, GameState::LevelSelect);
    // Leaving empties the world but keeps the world object, which TearDown still needs to detach
    // and delete.
    EXPECT_EQ(g->myWorld->GetBodyCount(), 0);
    EXPECT_EQ(ctx().themeModel->nodeCount(), 0);
}

} // namespace
