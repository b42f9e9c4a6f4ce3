// The built-in levels with the bundle's own prop models: every prop gets its
// body, and nothing the rider must reach (the start, coins, pumpkins,
// checkpoints, jet-packs, the golden mascot) or that must move freely (the
// dynamic props) starts buried inside a solid prop.
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "world/BuiltinLevels.h"
#include "world/ElementTemplate.h"
#include "world/LevelFile.h"
#include "world/PropBodies.h"
#include "world/PropCatalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{

const std::set<int32_t> kMustBeFree = {11, 15, 17, 58, 59, 10, 28, 30, 31, 32, 55, 56, 57, 60};

class BuiltinLevelBodies : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameData::resetForTests();
        g = &GameData::instance();
        g->iRetina = true;
        engine = &EngineContext::create();
        engine->resourcePath.assign(support::builtBundle().c_str());
        g->myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        PropModelLoaders loaders;
        loaders.loadPodToElement = [this](const std::string& path)
        {
            std::unique_ptr<myElement> e(loadPodToElement(*engine, path.c_str()));
            return *e;
        };
        registerLeObjects(*g, loaders);
    }
    void TearDown() override
    {
        g->clearElements();
        delete g->myWorld;
        g->myWorld = nullptr;
        EngineContext::destroy();
        GameData::resetForTests();
    }

    void clearWorld()
    {
        g->clearElements();
        while (b2Body* body = g->myWorld->GetBodyList())
            g->myWorld->DestroyBody(body);
    }

    // Whether a screen-frame point in metres lies inside a solid fixture of
    // a body other than `own`.
    bool insideSolid(double x, double y, const b2Body* own) const
    {
        const b2Vec2 p(float(y), float(-x)); // the physics frame
        for (b2Body* body = g->myWorld->GetBodyList(); body; body = body->GetNext())
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
                if (body != own && !f->IsSensor() && f->TestPoint(p))
                    return true;
        return false;
    }

    GameData* g = nullptr;
    EngineContext* engine = nullptr;
};

TEST_F(BuiltinLevelBodies, PropsGetBodiesAndNothingToReachStartsBuried)
{
    for (const BuiltinLevel& level : builtinLevels())
    {
        SCOPED_TRACE(level.fileName);
        clearWorld();
        g->actual_luid = level.luid;
        g->player_checkpoints = 1; // every checkpoint kind
        ASSERT_EQ(loadLevelFile(*g, *engine, support::builtBundle() + "Levels/" + level.fileName),
                  kLevelFileLoaded);
        props::addPropEdges(*g, true);
        int32_t withOutline = 0;
        for (int32_t i = 0; i < g->propCount; ++i)
        {
            const myElement& e = *g->elements[i];
            if (e.edge_count > 0)
            {
                ++withOutline;
                EXPECT_NE(e.bBody, nullptr) << "type " << e.type;
            }
            if (kMustBeFree.count(e.type))
            {
                EXPECT_FALSE(insideSolid(0.01 * e.translation.x, 0.01 * e.translation.y, e.bBody))
                    << "type " << e.type << " at " << e.translation.x << ", " << e.translation.y;
            }
        }
        EXPECT_GT(withOutline, 0);
        // The bike's body and the bottom of its wheels.
        EXPECT_FALSE(insideSolid(g->level_start.x, g->level_start.y, nullptr));
        EXPECT_FALSE(insideSolid(g->level_start.x, g->level_start.y - 0.55, nullptr));
    }
}

} // namespace
