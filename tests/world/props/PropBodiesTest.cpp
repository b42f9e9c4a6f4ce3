/*
 * Checks how placed props and the level floor become Box2D bodies. Apart from the boundary and
 * outline tests, the tests build elements by hand, add them to the GameData singleton, call
 * props::addPropEdges over the element table and read the result back through each element's
 * bBody. Fields may still change after an element is added, but must be final before addPropEdges
 * reads them. Render positions are in hundredths of a metre and the physics frame is a quarter
 * turn away, so up is +x there. The world and the singleton are shared state, rebuilt around each
 * test.
 */
#include "world/PropBodies.h"
#include "state/GameData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

class PropBodiesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameData::resetForTests();
        // Gravity pulls along -x because physics x is the render frame's y: a prop at render (0,
        // 100) sits at physics x = 1.
        game().myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
    }
    void TearDown() override
    {
        // Deleting the b2World frees its bodies too, so the elements' bBody pointers are dead from
        // here on and must not be read before the reset below.
        delete game().myWorld;
        game().myWorld = nullptr;
        GameData::resetForTests();
    }

    static GameData& game() { return GameData::instance(); }

    // A placed prop with a square outline of half size h about its origin.
    static myElement* prop(int32_t type, float x = 0.0f, float y = 0.0f, float h = 0.5f)
    {
        auto* e = new myElement;
        e->type = type;
        e->name = "le_prop";
        e->translation = Vec3f{x, y, 0.0f};
        e->user_data = 2;
        // The outline is in metres while x and y are in render units, 100 to the metre: h = 0.5
        // makes a square 1 m wide. The corners run counter-clockwise.
        setOutline(*e, {{-h, -h}, {h, -h}, {h, h}, {-h, h}});
        return e;
    }

    static void setOutline(myElement& e, const std::vector<b2Vec2>& points)
    {
        props::setOutline(e, points.data(), static_cast<int32_t>(points.size()));
    }

    // Hands the same pointer back so that a test can go on changing the element in place before
    // addPropEdges builds its body.
    static myElement* add(myElement* e)
    {
        game().addElement(e);
        return e;
    }

    static int fixtureCount(const b2Body* body)
    {
        int n = 0;
        // Box2D chains a body's fixtures in a linked list, so they are counted by walking it; a
        // body without fixtures gives 0.
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            ++n;
        }
        return n;
    }
};

TEST_F(PropBodiesTest, BoundaryIsThreeBoxesOfTagOne)
{
    b2Body* edge = props::createWorldBoundary(game().myWorld);
    EXPECT_EQ(edge->GetType(), b2_staticBody);
    EXPECT_STREQ(physics::bodyName(edge), "edge");
    EXPECT_EQ(physics::bodyRecord(edge)->kind, physics::BodyKind::Edge);
    ASSERT_EQ(fixtureCount(edge), 3);
    for (b2Fixture* f = edge->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        EXPECT_EQ(physics::fixtureTag(f), 1);
        EXPECT_FLOAT_EQ(f->GetFriction(), 7.0f);
        EXPECT_FALSE(f->IsSensor());
    }
    // The floor's top face is the line x = 0 from y = -3000 to 1000.
    const b2Vec2 onTop(-0.001f, 0.0f), above(0.01f, 0.0f), pastEnd(-0.5f, 1001.0f);
    // A point may lie in any one of the three boxes, so the hits are gathered over all fixtures
    // before anything is judged. The first point is 1 mm under the face, the second 1 cm over it,
    // and the third is below floor level but 1 m past the end at y = 1000.
    bool topInside = false, aboveInside = false, pastEndInside = false;
    for (b2Fixture* f = edge->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        topInside = topInside || f->TestPoint(onTop);
        aboveInside = aboveInside || f->TestPoint(above);
        pastEndInside = pastEndInside || f->TestPoint(pastEnd);
    }
    EXPECT_TRUE(topInside);
    EXPECT_FALSE(aboveInside);
    EXPECT_FALSE(pastEndInside);
}

TEST_F(PropBodiesTest, BodySitsAtTheQuarterTurnedPlaceAndCarriesItsUid)
{
    // Render (250, 100) turns into physics (1.0, -2.5): physics x is y / 100 and physics y is -x /
    // 100.
    myElement* e = add(prop(41, 250.0f, 100.0f));
    EXPECT_EQ(props::addPropEdges(game(), true), 1);
    b2Body* body = e->bBody;
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, -2.5f);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_FALSE(body->IsAwake());
    const physics::BodyRecord* record = physics::bodyRecord(body);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, physics::BodyKind::Prop);
    EXPECT_EQ(record->elementUid, e->uid);
    EXPECT_EQ(std::string(record->name), std::to_string(e->uid));
    // One record per uid for the run, so rebuilt bodies share it.
    EXPECT_EQ(props::propBodyRecord(e->uid), record);
}

TEST_F(PropBodiesTest, DynamicPropsAreLeftOutUnlessAsked)
{
    add(prop(30));
    add(prop(28));
    add(prop(30));
    // With the flag off the dynamic types 30 and 28 are passed over and not counted. They still
    // have no body afterwards, so the second call, with the flag on, can pick up all three.
    EXPECT_EQ(props::addPropEdges(game(), false), 0);
    for (int32_t i = 0; i < game().propCount; ++i)
    {
        EXPECT_EQ(game().getElement(i)->bBody, nullptr);
    }
    EXPECT_EQ(props::addPropEdges(game(), true), 3);
    for (int32_t i = 0; i < game().propCount; ++i)
    {
        const b2Body* body = game().getElement(i)->bBody;
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), b2_dynamicBody);
        // Bodies start asleep, so a loose prop stays put until something wakes it; a test that
        // needs motion must call SetAwake itself.
        EXPECT_FALSE(body->IsAwake());
    }
}

TEST_F(PropBodiesTest, KindRulesPickTypeTagAndSensor)
{
    struct Case
    {
        const char* what;
        int32_t type;
        bool canChangeTexture;
        int32_t texture;
        int32_t userData;
        // From this field on the columns are expected results; the four before it are inputs
        // copied into the element.
        b2BodyType bodyType;
        int tag;
        bool sensor;
        float friction;
        float density;
    };
    // Type 41 appears with three textures to show what the texture alone changes: 0 keeps it
    // static with tag 2, 4 makes it dynamic with tag 10, friction 0.35 and density 0.5, and 3
    // leaves it static but tags it 15. The remaining rows show where the type or
    // can_change_texture overrides that, such as type 16 staying a static sensor under texture 4.
    const Case cases[] = {
        {"solid box", 41, true, 0, 2, b2_staticBody, 2, false, 7.0f, 0.0f},
        {"box with the dynamic texture", 41, true, 4, 2, b2_dynamicBody, 10, false, 0.35f, 0.5f},
        {"sign with the dynamic texture stays static", 16, true, 4, 8, b2_staticBody, 8, true, 7.0f, 0.0f},
        {"crumbling box", 41, true, 3, 2, b2_staticBody, 15, false, 7.0f, 0.0f},
        {"crumbling texture needs a changeable texture", 29, false, 3, 2, b2_staticBody, 2, false, 7.0f,
         0.0f},
        {"crumbling sheep stays dynamic", 30, true, 3, 10, b2_dynamicBody, 10, false, 0.35f, 0.5f},
        {"barrel", 10, false, 0, 3, b2_staticBody, 3, false, 7.0f, 0.0f},
        {"coin", 15, false, 0, 7, b2_staticBody, 7, true, 7.0f, 0.0f},
        {"checkpoint", 58, false, 0, 6, b2_staticBody, 6, true, 7.0f, 0.0f},
        {"golden mascot", 59, false, 0, 16, b2_staticBody, 16, true, 7.0f, 0.0f},
        {"pumpkin keeps its own tag", 56, false, 0, 13, b2_dynamicBody, 13, false, 0.35f, 0.5f},
        {"bombkin keeps its own tag", 57, false, 0, 14, b2_dynamicBody, 14, false, 0.35f, 0.5f},
        {"tube is light", 61, false, 0, 10, b2_dynamicBody, 10, false, 0.35f, 0.1f},
        {"no catalogue tag reads as solid", 1, true, 0, 0, b2_staticBody, 2, false, 7.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every row gets a fresh world and an empty element table, so no body from an earlier row
        // can be counted or touched. The state left by the last row is cleared by the fixture's
        // own TearDown.
        TearDown();
        SetUp();
        myElement* e = prop(c.type);
        e->can_change_texture = c.canChangeTexture;
        e->texture_id = c.texture;
        e->user_data = c.userData;
        add(e);
        props::addPropEdges(game(), true);
        ASSERT_NE(e->bBody, nullptr);
        EXPECT_EQ(e->bBody->GetType(), c.bodyType);
        ASSERT_EQ(fixtureCount(e->bBody), 1);
        const b2Fixture* f = e->bBody->GetFixtureList();
        EXPECT_EQ(physics::fixtureTag(f), c.tag);
        EXPECT_EQ(f->IsSensor(), c.sensor);
        // Box2D does not let two fixtures with the same negative group index collide; sensors
        // share group -1, while solid props stay in the neutral group 0.
        EXPECT_EQ(f->GetFilterData().groupIndex, c.sensor ? -1 : 0);
        EXPECT_FLOAT_EQ(f->GetFriction(), c.friction);
        EXPECT_FLOAT_EQ(f->GetDensity(), c.density);
    }
}

TEST_F(PropBodiesTest, BombsAndBigPumpkinsAreCircles)
{
    myElement* bomb = add(prop(28));
    // The circle's size comes from bs_radius and not from the square outline that prop() set. The
    // divisor depends on the type: 40 gives 0.2 m for the bomb (by 200), and 175 gives 1.0 m for
    // the pumpkin (by 175).
    bomb->bs_radius = 40.0f;
    myElement* pumpkin = add(prop(60));
    pumpkin->bs_radius = 175.0f;
    props::addPropEdges(game(), true);

    struct Expect
    {
        myElement* e;
        float radius;
        int tag;
        float density;
        float angularDamping;
    };
    for (const Expect& x : {Expect{bomb, 0.2f, 12, 1.0f, 2.0f}, Expect{pumpkin, 1.0f, 10, 0.25f, 0.75f}})
    {
        ASSERT_EQ(fixtureCount(x.e->bBody), 1);
        const b2Fixture* f = x.e->bBody->GetFixtureList();
        ASSERT_EQ(f->GetType(), b2Shape::e_circle);
        EXPECT_NEAR(f->GetShape()->m_radius, x.radius, 1e-6f);
        EXPECT_EQ(physics::fixtureTag(f), x.tag);
        EXPECT_FLOAT_EQ(f->GetDensity(), x.density);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.25f);
        EXPECT_FLOAT_EQ(x.e->bBody->GetAngularDamping(), x.angularDamping);
        // Building the body also writes the resolved tag back into the element: both started with
        // user_data 2 from prop() and end with 12 and 10.
        EXPECT_EQ(x.e->user_data, x.tag);
    }
}

TEST_F(PropBodiesTest, OutlineIsTurnedByTheAngleAndMirroredInY)
{
    myElement e;
    setOutline(e, {{1.0f, 0.5f}, {2.0f, 0.25f}, {1.5f, 1.0f}});
    b2Vec2 points[3];

    e.mirrored = true;
    ASSERT_EQ(props::propOutline(e, points, 3), 3);
    EXPECT_EQ(points[0], b2Vec2(1.0f, -0.5f));
    EXPECT_EQ(points[1], b2Vec2(2.0f, -0.25f));

    e.mirrored = false;
    // The angle is in degrees. A turn by 90 maps (x, y) to (-y, x), so (1, 0.5) becomes (-0.5, 1).
    // The comparison needs a tolerance because the cosine of 90 degrees does not come out as
    // exactly 0 in floats.
    e.angle = 90.0f;
    props::propOutline(e, points, 3);
    EXPECT_NEAR(points[0].x, -0.5f, 1e-6f);
    EXPECT_NEAR(points[0].y, 1.0f, 1e-6f);

    // A mirrored turned element mirrors after the turn.
    e.mirrored = true;
    // The order shows in the signs: turning first gives (-0.5, 1) and then mirroring gives (-0.5,
    // -1), while mirroring first would end at (0.5, 1).
    props::propOutline(e, points, 3);
    EXPECT_NEAR(points[0].x, -0.5f, 1e-6f);
    EXPECT_NEAR(points[0].y, -1.0f, 1e-6f);
}

TEST_F(PropBodiesTest, ElementsThatAreNoPlacedPropsGetNoBody)
{
    myElement* removed = add(prop(41));
    removed->removed = true;
    myElement* scenery = add(prop(41));
    // Same type and outline as the placed prop, so the name is the one thing that marks this
    // element as scenery.
    scenery->name = "theme_rock";
    myElement* placed = add(prop(41));
    EXPECT_EQ(props::addPropEdges(game(), true), 1);
    EXPECT_EQ(removed->bBody, nullptr);
    EXPECT_EQ(scenery->bBody, nullptr);
    EXPECT_NE(placed->bBody, nullptr);
}

TEST_F(PropBodiesTest, BadOutlinesAndPlacesNeverReachBox2d)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two outcomes are told apart below: a position or angle that is not finite yields no body at
    // all, while a bad outline or radius yields a body with no fixtures.
    myElement* lost = add(prop(41, nan, 0.0f));
    myElement* turned = add(prop(41));
    turned->angle = std::numeric_limits<float>::infinity();
    myElement* shortOutline = add(prop(41));
    shortOutline->edge_count = 1000; // more segments than the outline holds
    myElement* twoSegments = add(prop(41));
    // Two points close into two segments, one short of the triangle that a polygon needs at least.
    setOutline(*twoSegments, {{0, 0}, {1, 0}});
    myElement* nanOutline = add(prop(20));
    nanOutline->setEdge(1, nan);
    myElement* noRadius = add(prop(28));
    noRadius->bs_radius = nan;
    myElement* hugeBomb = add(prop(28));
    // Even after scaling, the radius is about 5e27 m, and its square overflows a float when Box2D
    // works out the circle's area.
    hugeBomb->bs_radius = 1e30f;
    // The area of 4e24 still fits a float, but rotational inertia grows with the fourth power of
    // the size, to around 1e48, and the float range ends near 3.4e38.
    myElement* hugeOutline = add(prop(20, 0.0f, 0.0f, 1e12f)); // mass beyond a float
    // Large but finite: divided by 100 the coordinates are still valid floats, so this prop must
    // get its body.
    myElement* farAway = add(prop(20, 1e37f, -1e37f));

    props::addPropEdges(game(), true);
    EXPECT_EQ(lost->bBody, nullptr);
    EXPECT_EQ(turned->bBody, nullptr);
    ASSERT_NE(shortOutline->bBody, nullptr);
    EXPECT_EQ(fixtureCount(shortOutline->bBody), 1); // the four segments it holds
    EXPECT_EQ(fixtureCount(twoSegments->bBody), 0);
    EXPECT_EQ(fixtureCount(nanOutline->bBody), 0);
    EXPECT_EQ(fixtureCount(noRadius->bBody), 0);
    EXPECT_EQ(fixtureCount(hugeBomb->bBody), 0);
    EXPECT_EQ(fixtureCount(hugeOutline->bBody), 0);
    EXPECT_NE(farAway->bBody, nullptr);
    // The world still steps with what was built.
    physics::stepWorld(game().myWorld, 1.0f / 30.0f, 8, 3);
}

TEST_F(PropBodiesTest, PiecesBox2dWouldWeldAwayAreLoggedOncePerElement)
{
    myElement* e = add(prop(41));
    // A square with two spikes on 2 mm bases: each spike is a valid piece
    // that Box2D's welding would collapse below three points.
    setOutline(*e, {{0, 0},
                    {1, 0},
                    {1, 1},
                    {0.751f, 1.0f},
                    {0.75f, 1.01f},
                    {0.749f, 1.0f},
                    {0.251f, 1.0f},
                    {0.25f, 1.01f},
                    {0.249f, 1.0f},
                    {0, 1}});
    testing::internal::CaptureStdout();
    props::addPropEdges(game(), true);
    // The capture ends before the first assertion, so a failure message is not swallowed by it.
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(e->bBody, nullptr);
    EXPECT_GE(fixtureCount(e->bBody), 1); // the square still collides
    EXPECT_EQ(out, "[INFO] addPropEdges: 2 collision pieces of element 1 (le_prop) are too small to collide "
                   "and were left out.\n");
}

// Loose props rest on the thicker skin, so a level full of resting crates costs
// nothing once they settle; the thin skin kept them awake for good. Fixed props
// keep the thin skin, and one set loose by a blast takes the thick one.
TEST_F(PropBodiesTest, RestingLooseCratesFallAsleepOnTheirThickerSkin)
{
    // Without the floor the crates would fall for the whole run and could not come to rest.
    props::createWorldBoundary(game().myWorld);
    // The floor's top face is x = 0 in the physics frame, the render frame's
    // y = 0. Forty crates on the floor, five stacked on a crate, five on a
    // fixed block, each dropped from 2 cm.
    std::vector<myElement*> crates;
    std::vector<myElement*> blocks;
    for (int i = 0; i < 40; ++i)
    {
        // Half sizes cycle through 0.2, 0.25, 0.3 and 0.35 m. The spacing of 1.5 m is wider than
        // the largest crate, 0.7 m, so neighbours on the floor do not touch.
        const float h = 0.2f + 0.05f * float(i % 4);
        crates.push_back(add(prop(30, 150.0f * float(i), 100.0f * h + 2.0f, h)));
        if (i % 8 == 0)
        {
            crates.push_back(add(prop(30, 150.0f * float(i), 200.0f * h + 5.0f, 0.9f * h)));
        }
    }
    for (int i = 0; i < 5; ++i)
    {
        const float x = -300.0f - 200.0f * float(i);
        // The block's centre is 0.3 m up with half size 0.3, so it stands on the floor with its
        // top at 0.6 m. The crate's underside starts at 0.85 - 0.23 = 0.62 m, 2 cm above that.
        blocks.push_back(add(prop(41, x, 30.0f, 0.3f)));
        crates.push_back(add(prop(30, x, 85.0f, 0.23f)));
    }
    ASSERT_EQ(crates.size(), 50u);
    ASSERT_EQ(props::addPropEdges(game(), true), 55);

    for (const myElement* block : blocks)
    {
        ASSERT_EQ(block->bBody->GetType(), b2_staticBody);
        EXPECT_FLOAT_EQ(block->bBody->GetFixtureList()->GetShape()->m_radius, physics::kPolygonRadius);
    }
    for (const myElement* crate : crates)
    {
        ASSERT_EQ(crate->bBody->GetType(), b2_dynamicBody);
        EXPECT_FLOAT_EQ(crate->bBody->GetFixtureList()->GetShape()->m_radius,
                        physics::kLoosePropPolygonRadius);
        // Bodies are built asleep; without waking them the count of awake crates at the end would
        // be 0 without proving anything.
        crate->bBody->SetAwake(true);
    }

    int awake = 0;
    // 150 steps of 1/30 s make 5 s. Box2D puts a body to sleep after half a second of near
    // stillness, so this leaves time to fall, settle and doze off.
    for (int step = 0; step < 150; ++step)
    {
        physics::stepWorld(game().myWorld, 1.0f / 30.0f, 15, 15);
    }
    for (const myElement* crate : crates)
    {
        awake += crate->bBody->IsAwake();
        // Each came to rest where it was dropped, upright.
        EXPECT_NEAR(crate->bBody->GetAngle(), 0.0f, 0.01f);
    }
    EXPECT_EQ(awake, 0);

    b2Body* torn = blocks.front()->bBody;
    // The body is changed in place: the same pointer turns from static to dynamic, wakes, and its
    // existing fixture takes the new density and skin.
    props::tearLoose(torn);
    EXPECT_EQ(torn->GetType(), b2_dynamicBody);
    EXPECT_TRUE(torn->IsAwake());
    EXPECT_FLOAT_EQ(torn->GetFixtureList()->GetDensity(), 0.3f);
    EXPECT_FLOAT_EQ(torn->GetFixtureList()->GetShape()->m_radius, physics::kLoosePropPolygonRadius);
    // A static body has mass 0 in Box2D, so a positive mass shows that it was worked out again
    // after the change of type.
    EXPECT_GT(torn->GetMass(), 0.0f);
}

} // namespace
