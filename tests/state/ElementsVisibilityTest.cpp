#include "state/Elements.h"

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/GameStateTest.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{

// The visibility pass around a reference point: the rider with a bike, the
// editor camera without one.
class ElementsVisibilityTest : public support::GameStateTest
{
  protected:
    GameData& g = game();
    b2World world{b2Vec2(0.0f, 0.0f)};

    b2Body* body(float x, float y)
    {
        b2BodyDef def;
        def.position.Set(x, y);
        return world.CreateBody(&def);
    }

    void giveBike(float rx, float ry)
    {
        g.mainBody = body(0.0f, 0.0f);
        g.driver_pos = point{rx, ry};
    }

    // An element at (x, y) metres: on a body when asked, else by translation.
    myElement* place(float x, float y, float radiusUnits, bool onBody)
    {
        myElement* e = new myElement;
        e->type = 1;
        e->bs_radius = radiusUnits;
        if (onBody)
            e->bBody = body(x, y);
        else
            e->translation = Vec3f{x * 100.0f, y * 100.0f, 0.0f};
        g.addElement(e);
        return e;
    }
};

// Offsets from the reference point at which an element is seen or not.
TEST_F(ElementsVisibilityTest, WindowsAroundTheRider)
{
    struct Case
    {
        float dx, dy, radius;
        bool iPad, visible, shadow;
    };
    const Case cases[] = {
        {0.0f, -23.0f, 200.0f, false, true, true}, // the sphere reaches into the window: 23 - 2 < 22
        {0.0f, -22.0f, 0.0f, false, false, false}, // the limit itself is outside
        {0.0f, -21.99f, 0.0f, false, true, true},
        {0.0f, 4.0f, 0.0f, false, false, false}, // above the rider the window is short
        {0.0f, 3.99f, 0.0f, false, true, true},
        {-18.0f, 0.0f, 0.0f, false, false, true}, // behind: drawn to 18, shadows to 20
        {-17.99f, 0.0f, 0.0f, false, true, true},
        {-20.0f, 0.0f, 0.0f, false, false, false},
        {4.0f, 0.0f, 0.0f, false, false, true}, // ahead on a phone: drawn to 4, shadows to 16
        {3.99f, 0.0f, 0.0f, false, true, true},
        {5.99f, 0.0f, 0.0f, true, true, true}, // ahead on a tablet: 6
        {6.0f, 0.0f, 0.0f, true, false, true},
        {16.0f, 0.0f, 0.0f, true, false, false},
        {15.99f, 0.0f, 0.0f, true, false, true},
        {7.0f, 0.0f, 200.0f, true, true, true}, // 7 - 2 < 6
    };
    EngineContext::create().shadowsOn = 1;
    const float rx = 5.0f;
    const float ry = -3.0f;
    giveBike(rx, ry);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset (" << c.dx << ", " << c.dy << ") radius " << c.radius);
        g.clearElements();
        g.iPad = c.iPad;
        place(rx + 100.0f, 0.0f, 0.0f, true); // far away, so the flags of another index stay apart
        myElement* e = place(rx + c.dx, ry + c.dy, c.radius, true);
        g.updateVisibleElements();
        EXPECT_EQ(e->visible, c.visible);
        ASSERT_EQ(EngineContext::instance()->visibleFlags.count, 2u);
        EXPECT_EQ(EngineContext::instance()->visibleFlags.data[1] != 0, c.shadow);
        EXPECT_EQ(EngineContext::instance()->visibleFlags.data[0], 0);
    }
}

TEST_F(ElementsVisibilityTest, WindowsWithoutABikeAndInTheEditor)
{
    struct Case
    {
        GameState gameState;
        int32_t camType;
        bool iPad;
        float dx, dy;
        bool visible;
    };
    const Case cases[] = {
        {GameState::LevelSelect, 0, false, 9.9f, 0.0f, true}, // phone: 10 across, 16 up and down
        {GameState::LevelSelect, 0, false, 10.1f, 0.0f, false},
        {GameState::LevelSelect, 0, false, 0.0f, -15.9f, true},
        {GameState::LevelSelect, 0, false, 0.0f, 16.1f, false},
        {GameState::LevelSelect, 0, true, 14.9f, 29.9f, true}, // tablet: 15 and 30
        {GameState::LevelSelect, 0, true, 15.1f, 0.0f, false},
        {GameState::LevelSelect, 0, true, 0.0f, -30.1f, false},
        {GameState::LevelEditor, 1, false, -14.9f, 9.9f, true}, // editor: 15 and 10
        {GameState::EditorMenu, 1, false, 15.1f, 0.0f, false},
        {GameState::UploadRequest, 3, false, 0.0f, 10.1f, false},
        {GameState::LevelEditor, 2, true, 24.9f, -19.9f, true}, // the far editor camera: 25 and 20
        {GameState::LevelEditor, 2, true, -25.1f, 0.0f, false},
        {GameState::EditorMenu, 2, false, 0.0f, 20.1f, false},
    };
    g.le_cam_pos = point{10.0, 5.0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "state " << c.gameState << " offset (" << c.dx << ", " << c.dy << ")");
        g.clearElements();
        g.game_state = c.gameState;
        g.le_cam_type = c.camType;
        g.iPad = c.iPad;
        myElement* e = place(10.0f + c.dx, 5.0f + c.dy, 0.0f, false);
        g.updateVisibleElements();
        EXPECT_EQ(e->visible, c.visible);
    }
}

TEST_F(ElementsVisibilityTest, ReferencePointsAndElementPositions)
{
    giveBike(0.0f, 0.0f);
    g.game_state = GameState::Race;
    // A body-less element is placed by its translation.
    myElement* byTranslation = place(3.0f, 0.0f, 0.0f, false);
    // A crashed rider's torso becomes the reference.
    g.isCrashed = true;
    g.driverCreated = true;
    g.ragdollBody = body(50.0f, 0.0f);
    myElement* nearTorso = place(49.0f, 0.0f, 0.0f, true);
    g.updateVisibleElements();
    EXPECT_FALSE(byTranslation->visible);
    EXPECT_TRUE(nearTorso->visible);

    // Without a bike a racing dynamic element is placed by its body, turned
    // into the screen frame: (-100 y, 100 x) render units.
    g.mainBody = nullptr;
    g.le_cam_pos = point{-2.0, 30.0};
    myElement* crate = place(0.0f, 0.0f, 0.0f, false);
    crate->dynamic = true;
    crate->bBody = body(30.0f, 2.0f);
    g.updateVisibleElements();
    EXPECT_TRUE(crate->visible);
    g.game_state = GameState::LevelEditor;
    g.updateVisibleElements();
    EXPECT_FALSE(crate->visible) << "outside a race it is placed by its translation";
}

TEST_F(ElementsVisibilityTest, ReplayViewingFollowsTheRecordedBike)
{
    // Pose frames hold screen-frame metres; the reference turns them back
    // into the physics frame, (y, -x).
    for (int32_t k = 0; k < 2; ++k)
    {
        replay_position_frame& frame = g.replay_ghost_position[k];
        frame.frame_time = 100 * k;
        frame.bike_body_pos.x = -4.0f;
        frame.bike_body_pos.y = 40.0f;
    }
    g.replay_ghost_position_frames_count = 2;
    g.game_state = GameState::ReplayViewing;
    g.game_frame_count = 10;
    g.le_cam_pos = point{-4.0, 40.0};
    myElement* atBike = place(40.0f, 4.0f, 0.0f, false);
    myElement* atCamera = place(-4.0f, 40.0f, 0.0f, false);
    g.updateVisibleElements();
    EXPECT_TRUE(atBike->visible);
    EXPECT_FALSE(atCamera->visible);
}

TEST_F(ElementsVisibilityTest, RemovedElementsAreLeftAlone)
{
    EngineContext& engine = EngineContext::create();
    engine.shadowsOn = 1;
    giveBike(0.0f, 0.0f);
    myElement* e = place(0.0f, 0.0f, 0.0f, true);
    g.markElementRemovedById(e->uid);
    e->visible = true; // as a stale flag would be
    g.updateVisibleElements();
    EXPECT_TRUE(e->visible);
    EXPECT_EQ(engine.visibleFlags.count, 1u);

    engine.shadowsOn = 0;
    place(0.0f, 0.0f, 0.0f, true);
    g.updateVisibleElements();
    EXPECT_EQ(engine.visibleFlags.count, 1u) << "with shadows off the flags are not kept";
}

} // namespace
