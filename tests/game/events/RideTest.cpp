// A short ride on the real rig and contact rules: the bike rolls across a
// checkpoint on flat ground, the wheel lives come from the contacts, and the
// race events see it as the race step would.

#include <box2d/box2d.h>
#include <memory>

#include "RaceFixture.h"
#include "game/CheckpointPassing.h"
#include "game/Drive.h"
#include "game/Flips.h"
#include "game/RiderPose.h"
#include "game/RidingStats.h"
#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/ScreenServices.h"
#include "world/BikeRig.h"
#include "world/ContactListener.h"
#include "world/PropBodies.h"
#include "xt/base/Mat4.h"

namespace
{

class RideTest : public RaceFixture
{
  protected:
    RideTest()
    {
        g.myWorld = &world;
        listener = std::make_unique<myContactListener>(g);
        world.SetContactListener(listener.get());
        g.edgeBody = props::createWorldBoundary(&world);
        BikeRig().createMotorbike(g, 0.65f, 0.0f, 0.0f);
        g.animator->setFrame(0);
    }
    ~RideTest() override
    {
        world.SetContactListener(nullptr);
        g.myWorld = nullptr;
        EngineContext::destroy();
    }

    void raceFrame()
    {
        updateWheelLives(g);
        countRidingStatistics(g);
        flips.trackFlips(g, sound);
        passing.checkCheckpoints(g, sound);
        drive::driveWheels(g, *engine);
        drive::prepareStep(g);
        drive::stepPhysics(g);
        drive::updatePlayerRecord(g);
        drive::applyLean(g);
        // Only the pose holds the rider's collision box on the seat; without
        // it the box drops onto the floor and the rider crashes.
        pose::poseRider(g);
        g.clearContacts();
        g.animator->incrementBy(1);
        g.game_frame_count += 1;
    }

    EngineContext* engine = &EngineContext::create();
    b2World world{b2Vec2(-10.0f, 0.0f)};
    std::unique_ptr<myContactListener> listener;
    FlipTracker flips;
    CheckpointPassing passing;
};

TEST_F(RideTest, RollingAcrossAGateRecordsItsSplitAndNoFlip)
{
    // Forward is physics -y, world +x: a gate just ahead of the front wheel
    // (full throttle soon lifts the bike into a wheelie and over).
    ASSERT_TRUE(g.addCheckpoint({1.2, 0.0}, 0.0f, 77, 11));
    checkpoint c = g.getCheckpoint(0);
    c.end_point = {1.2, 2.0};
    g.setCheckpoint(0, c);
    level_info info = g.getActualLevelInfo();
    info.checkpoint_times[0][0] = 100000;
    g.setActualLevelInfo(info);

    g.acc_down = true;
    int passedAt = -1;
    for (int k = 0; k < 300 && passedAt < 0; ++k)
    {
        raceFrame();
        if (g.getCheckpoint(0).checked)
            passedAt = g.animator->getFrame() - 1;
    }
    ASSERT_GT(passedAt, 0);
    const int32_t split = g.getCheckpointTimeFromQueue(0);
    EXPECT_GT(split, (passedAt - 1) * 1000 / 30);
    EXPECT_LE(split, passedAt * 1000 / 30);
    EXPECT_TRUE(g.getBubble(0).active);
    EXPECT_EQ(g.getBubble(0).c_g, 255); // far ahead of the stored best
    EXPECT_EQ(g.race_backflip_queued_count + g.race_frontflip_queued_count, 0);
    EXPECT_GT(g.total_distance_driven, 0);

    for (int k = 0; k < 60; ++k)
        raceFrame();
    EXPECT_FALSE(g.isCrashed); // two more seconds on the flat, still seated
}

// The pop-ups of a pickup, a split or a flip stand over the bike wherever the
// camera has it: the bike low on the left, high on the right, on a 16:9 and a
// 4:3 screen, and doubled on a high-density one.
class BubbleAboveBike : public RaceFixture
{
};

TEST_F(BubbleAboveBike, StandsOverTheBikeWhereverTheCameraHasIt)
{
    ASSERT_EQ(g.mainBody, nullptr); // no bike body: the bike at the world's origin
    struct Case
    {
        int32_t w, h;
        float worldX, worldY;
        bool retina;
    };
    for (const Case& c : {Case{1280, 720, -6.0f, -3.0f, false}, Case{1280, 720, 5.0f, 2.0f, false},
                          Case{1024, 768, -5.0f, -3.5f, false}, Case{1024, 768, 4.0f, 3.0f, true}})
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.worldX << ", " << c.worldY);
        g.touch_max_x = c.w;
        g.touch_max_y = c.h;
        g.iRetina = c.retina;
        // The camera 20 m before the origin; the bike stands at (worldX, worldY).
        const float eye[3] = {-c.worldX, -c.worldY, 20.0f}, at[3] = {-c.worldX, -c.worldY, 0.0f};
        const float up[3] = {0.0f, 1.0f, 0.0f};
        mat4Copy(g.m_unrotated_view, mat4LookAt(eye, at, up).data());
        mat4Copy(g.m_unrotated_plane_projection,
                 mat4Perspective(45.0f, float(c.w) / float(c.h), 1.0f, 550.0f, 1.0f, 1.0f).data());
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        const point bike = worldToTouch(origin);
        const float k = c.retina ? 2.0f : 1.0f;
        const Vec3f b = bubbleAboveBike(g, 1.7f);
        EXPECT_NEAR(b.x, k * bike.x, 0.5f);
        EXPECT_GT(b.y, k * bike.y + k * 20.0f) << "above the bike";
        EXPECT_LT(b.y, k * bike.y + k * 0.5f * float(c.h));
        EXPECT_EQ(b.z, 10.0f);
    }
}

} // namespace
