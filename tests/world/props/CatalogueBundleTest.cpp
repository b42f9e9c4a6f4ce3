// The real bundle: every catalogue template's outline, on either model
// variant, becomes fixtures that cover it, and a level holding one of every
// kind gets a colliding body for each.
#include "DecompositionFixture.h"
#include "support/BuiltBundle.h"
#include "support/GameStateTest.h"

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/ConvexDecomposition.h"
#include "world/PropBodies.h"
#include "world/PropCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

class CatalogueBundleTest : public support::GameStateTest
{
  protected:
    void SetUp() override
    {
        createEngine().resourcePath.assign(support::builtBundle().c_str());
        game().myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
    }
    void TearDown() override
    {
        delete game().myWorld;
        game().myWorld = nullptr;
    }

    // The outline as a placed element holds it: the level reader turns each
    // template point (x, y) into (-y, -x).
    static std::vector<b2Vec2> placedOutline(const myElement& t)
    {
        std::vector<b2Vec2> points;
        const int32_t n = std::min<int32_t>(t.edge_count, static_cast<int32_t>(t.edge.size() / 4));
        for (int32_t k = 0; k < n; ++k)
        {
            points.emplace_back(-t.getEdge(4 * k + 1), -t.getEdge(4 * k));
        }
        return points;
    }

    static double area(const std::vector<b2Vec2>& points) { return std::fabs(proptest::outlineArea(points)); }

    static double fixtureArea(b2Body* body)
    {
        double a = 0.0;
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            a += proptest::shapeArea(*static_cast<const b2PolygonShape*>(f->GetShape()));
        }
        return a;
    }
};

TEST_F(CatalogueBundleTest, EveryTemplateOutlineBecomesFixturesThatCoverIt)
{
    const PropModelLoaders loaders = podModelLoaders(*EngineContext::instance());
    for (const PropCatalogueRow& row : propCatalogueRows())
    {
        for (const bool highDensity : {true, false})
        {
            const std::string path = propModelPath(row, highDensity, false);
            SCOPED_TRACE(path);
            const myElement t = loaders.loadPodToElement(path);
            const std::vector<b2Vec2> outline = placedOutline(t);
            ASSERT_GE(outline.size(), 3u);

            b2BodyDef def;
            def.type = b2_dynamicBody;
            b2Body* body = game().myWorld->CreateBody(&def);
            b2FixtureDef prototype;
            prototype.density = 0.5f;
            const convex::DecomposeResult result = convex::DecomposeToFixtures(
                convex::b2Polygon(outline.data(), static_cast<int32_t>(outline.size())), body, prototype);
            EXPECT_GE(result.fixtures, 1);
            EXPECT_EQ(result.collapsed, 0);
            // Where a concave arc meets a straight side, the end triangle of
            // the fan has a corner under 2 degrees and is dropped; the
            // corners lose their two 4 cm thin tips that way (9 % of their
            // area), everything else far less.
            const double expected = area(outline);
            EXPECT_GT(fixtureArea(body), 0.9 * expected);
            EXPECT_LT(fixtureArea(body), 1.001 * expected);
        }
    }
}

TEST_F(CatalogueBundleTest, ALevelOfEveryKindGetsACollidingBodyForEach)
{
    game().iRetina = true;
    registerLeObjects(game(), podModelLoaders(*EngineContext::instance()));
    ASSERT_EQ(game().le_objects_count, 49);
    for (int32_t i = 0; i < game().le_objects_count; ++i)
    {
        const le_object& entry = game().le_objects[i];
        auto* e = new myElement(entry.element);
        e->type = entry.uid;
        e->user_data = entry.user_data;
        const std::vector<b2Vec2> outline = placedOutline(entry.element);
        props::setOutline(*e, outline.data(), static_cast<int32_t>(outline.size()));
        e->translation = Vec3f{100.0f, 500.0f * static_cast<float>(i), entry.element.translation.z};
        game().addElement(e);
    }
    EXPECT_EQ(props::addPropEdges(game(), true), 49);
    for (int32_t i = 0; i < game().propCount; ++i)
    {
        const myElement* e = game().getElement(i);
        SCOPED_TRACE(e->name);
        ASSERT_NE(e->bBody, nullptr);
        EXPECT_NE(e->bBody->GetFixtureList(), nullptr);
    }
}

} // namespace
