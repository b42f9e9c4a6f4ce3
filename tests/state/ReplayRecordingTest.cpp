// Recording a run: pose frames from the bike bodies and the rider pose, the
// moving props, the caps, and resetReplay turning a run into the ghost.

#include "state/Replay.h"

#include "ReplayTestBodies.h"
#include "physics/Box2dAdapter.h"
#include "state/GameData.h"
#include "support/GameStateTest.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{

constexpr float kPi = 3.14159265358979323846f;
// Degrees per radian. Box2D angles are in radians and the recorded poses in degrees, so the
// expected values below are multiplied by this.
constexpr float kDeg = 180.0f / kPi;

// Gives each test the game from the base fixture and a Box2D world of its own. The tests place
// bodies and set rider fields directly, then call addReplayFrame; the world is never stepped, so
// the bodies stay where they were put.
class ReplayRecording : public support::GameStateTest
{
  protected:
    b2Body* makeBody(float x, float y, float angle, b2BodyType type = b2_dynamicBody)
    {
        return makeReplayTestBody(world, x, y, angle, type);
    }

    // Adds an element to the game in call order, which is the order the recorder is checked
    // against. The uid is not set here, so tests read it back from g->elements.
    void addProp(int32_t type, bool dynamic, b2Body* body)
    {
        myElement* e = new myElement();
        e->type = type;
        e->dynamic = dynamic;
        e->bBody = body;
        g->addElement(e);
    }

    // The joints are chosen so that the segments' midpoints differ: upper arm (1, 2), lower arm
    // (3, 2), upper leg (0, 0) and lower leg (2, -1), all in the physics frame.
    void setRiderPose()
    {
        g->driver_pos = {1.0, 2.0};
        g->head_pos = {1.5, 2.5};
        g->driver_angle = 0.25f;
        g->head_angle = 0.5f;
        g->armb = {0.0, 0.0};
        g->armm = {2.0, 4.0};
        g->arme = {4.0, 0.0};
        g->legb = {-1.0, -1.0};
        g->legm = {1.0, 1.0};
        g->lege = {3.0, -3.0};
        g->driver_angle_arm_r_s1 = 0.1f;
        g->driver_angle_arm_r_s2 = 0.2f;
        g->driver_angle_leg_r_s1 = 0.3f;
        g->driver_angle_leg_r_s2 = 0.4f;
    }

    GameData* g = &game();
    // The world owns the bodies made from it and destroys them along with itself, so no test frees
    // a body.
    b2World world{b2Vec2(0.0f, -10.0f)};
};

TEST_F(ReplayRecording, PoseFrameTakesTheBikeAndRiderInTheScreenFrame)
{
    // All three angles lie within half a turn either way, so wrapping does not change them and the
    // expected values are plain conversions to degrees.
    g->mainBody = makeBody(3.0f, 4.0f, 0.5f);
    g->frontWheelBody = makeBody(5.0f, 3.0f, -2.0f);
    g->backWheelBody = makeBody(1.0f, 3.0f, 3.0f);
    setRiderPose();

    g->addReplayFrame(1);
    // Stops the test if nothing was recorded, since the checks below would otherwise read an
    // unused slot.
    ASSERT_EQ(g->replay_position_frames_count, 1);
    const replay_position_frame& f = g->replay_position[0];
    EXPECT_EQ(f.frame_time, 1);

    // Screen frame: x = -physics y, y = physics x; angles in degrees.
    EXPECT_FLOAT_EQ(f.bike_body_pos.x, -4.0f);
    EXPECT_FLOAT_EQ(f.bike_body_pos.y, 3.0f);
    EXPECT_FLOAT_EQ(f.bike_body_angle, 0.5f * kDeg);
    EXPECT_FLOAT_EQ(f.bike_fwheel_pos.x, -3.0f);
    EXPECT_FLOAT_EQ(f.bike_fwheel_pos.y, 5.0f);
    EXPECT_FLOAT_EQ(f.bike_fwheel_angle, -2.0f * kDeg);
    EXPECT_FLOAT_EQ(f.bike_bwheel_angle, 3.0f * kDeg);

    EXPECT_FLOAT_EQ(f.driver_body_pos.x, -2.0f);
    EXPECT_FLOAT_EQ(f.driver_body_pos.y, 1.0f);
    // The rider's body angle is relative to the bike, so the bike's 0.5 is added to 0.25, giving
    // about 43 degrees. The head angle is taken as it is.
    EXPECT_FLOAT_EQ(f.driver_body_angle, (0.5f + 0.25f) * kDeg);
    EXPECT_FLOAT_EQ(f.driver_head_pos.x, -2.5f);
    EXPECT_FLOAT_EQ(f.driver_head_angle, 0.5f * kDeg);

    // Both arms share the right arm's segments, taken at their midpoints.
    for (const ReplayVec2& upper : {f.driver_rarms1_pos, f.driver_larms1_pos})
    {
        EXPECT_FLOAT_EQ(upper.x, -2.0f);
        EXPECT_FLOAT_EQ(upper.y, 1.0f);
    }
    // The lower arm runs from (2, 4) to (4, 0), with its middle at (3, 2). Turned into the screen
    // frame that is (-2, 3).
    EXPECT_FLOAT_EQ(f.driver_larms2_pos.x, -2.0f);
    EXPECT_FLOAT_EQ(f.driver_larms2_pos.y, 3.0f);
    EXPECT_FLOAT_EQ(f.driver_rarms1_angle, 0.1f * kDeg);
    EXPECT_FLOAT_EQ(f.driver_larms2_angle, 0.2f * kDeg);

    // Legs add a quarter turn.
    EXPECT_FLOAT_EQ(f.driver_llegs1_pos.x, 0.0f);
    EXPECT_FLOAT_EQ(f.driver_llegs1_pos.y, 0.0f);
    // The lower leg's middle is (2, -1), which becomes (1, 2) on screen.
    EXPECT_FLOAT_EQ(f.driver_rlegs2_pos.x, 1.0f);
    EXPECT_FLOAT_EQ(f.driver_rlegs2_pos.y, 2.0f);
    // 0.3 plus a quarter turn is about 1.87 rad, or 107 degrees.
    EXPECT_FLOAT_EQ(f.driver_rlegs1_angle, (0.3f + kPi / 2) * kDeg);
    EXPECT_FLOAT_EQ(f.driver_llegs2_angle, (0.4f + kPi / 2) * kDeg);
}

TEST_F(ReplayRecording, AnglesFollowTheWrappedRotationNotTheSweep)
{
    // A body made at 5.78 rad records as 5.78 - 2 pi.
    g->mainBody = makeBody(0.0f, 0.0f, 5.78f);
    // Box2D keeps the full 5.78 in the body's sweep, about 331 degrees. Read back from the
    // rotation's sine and cosine it is about -28.8 degrees, and that is the value a frame has to
    // hold.
    g->addReplayFrame(2);
    EXPECT_NEAR(g->replay_position[0].bike_body_angle, (5.78f - 2.0f * kPi) * kDeg, 1e-3f);
}

TEST_F(ReplayRecording, CrashedRiderKeepsTheSlotsRiderPosesAndNoBikeRecordsNoPoses)
{
    // Both slots are filled beforehand, as an earlier run would leave them, so a field the
    // recorder does not write can be told from one it does.
    replay_position_frame old{};
    old.driver_head_pos = {7.0f, 8.0f};
    old.bike_body_pos = {9.0f, 9.0f};
    g->replay_position[0] = old;
    g->replay_position[1] = old;

    g->mainBody = makeBody(1.0f, 2.0f, 0.0f);
    // After a crash the bike is still recorded but the rider is not. The rider pose set here would
    // put the head at x = -2.5, so the 7 found below is the slot's old value.
    g->isCrashed = true;
    setRiderPose();
    g->addReplayFrame(5);
    EXPECT_EQ(g->replay_position[0].frame_time, 5);
    EXPECT_FLOAT_EQ(g->replay_position[0].bike_body_pos.x, -2.0f);
    EXPECT_FLOAT_EQ(g->replay_position[0].driver_head_pos.x, 7.0f);

    // Without a bike the frame still takes a slot and gets its time, but the poses in it stay as
    // they were.
    g->mainBody = nullptr;
    g->addReplayFrame(7);
    ASSERT_EQ(g->replay_position_frames_count, 2);
    EXPECT_EQ(g->replay_position[1].frame_time, 7);
    EXPECT_FLOAT_EQ(g->replay_position[1].bike_body_pos.x, 9.0f);
}

TEST_F(ReplayRecording, MovingPropsAreRecordedInElementOrderInThePhysicsFrame)
{
    b2Body* crate = makeBody(2.0f, 1.0f, 1.0f);
    b2Body* ground = makeBody(0.0f, 0.0f, 0.0f, b2_staticBody);
    b2Body* barrel = makeBody(-3.0f, 6.0f, -0.5f);
    b2Body* gone = makeBody(8.0f, 8.0f, 0.0f);
    addProp(20, true, crate);
    addProp(21, false, ground);
    addProp(22, true, barrel);
    addProp(23, true, gone);
    // Of the four elements two must be left out: the one that is not dynamic and this removed one.
    g->elements[3]->removed = true;

    g->addReplayFrame(3);
    ASSERT_EQ(g->replay_dynamic_frames_count, 2);
    const replay_dynamic_frame& a = g->replay_dynamic[0];
    const replay_dynamic_frame& b = g->replay_dynamic[1];
    EXPECT_EQ(a.frame_time, 3);
    EXPECT_EQ(a.prop_id, g->elements[0]->uid);
    // Props keep the physics frame: no swapped axes and angles in radians, unlike the bike and
    // rider poses.
    EXPECT_FLOAT_EQ(a.position.x, 2.0f);
    EXPECT_FLOAT_EQ(a.position.y, 1.0f);
    EXPECT_FLOAT_EQ(a.angle, 1.0f);
    EXPECT_EQ(b.prop_id, g->elements[2]->uid);
    EXPECT_FLOAT_EQ(b.angle, -0.5f);

    // The moving-prop table fills up while the poses go on.
    g->replay_dynamic_frames_count = ReplayTables::kDynamicCapacity - 1;
    // One slot is free and two props are moving. The first takes it and the second is dropped,
    // while the pose frame is added as usual.
    g->addReplayFrame(5);
    EXPECT_EQ(g->replay_dynamic_frames_count, ReplayTables::kDynamicCapacity);
    EXPECT_EQ(g->replay_dynamic[ReplayTables::kDynamicCapacity - 1].prop_id, g->elements[0]->uid);
    EXPECT_EQ(g->replay_position_frames_count, 2);
}

TEST_F(ReplayRecording, FullPoseTableRecordsNeitherPoseNorProps)
{
    // The prop table is empty here, so it is the full pose table alone that stops the prop from
    // being recorded.
    addProp(20, true, makeBody(2.0f, 1.0f, 0.0f));
    g->mainBody = makeBody(1.0f, 1.0f, 0.0f);
    g->replay_position_frames_count = ReplayTables::kPositionCapacity;
    g->addReplayFrame(9);
    EXPECT_EQ(g->replay_position_frames_count, ReplayTables::kPositionCapacity);
    EXPECT_EQ(g->replay_dynamic_frames_count, 0);
}

TEST_F(ReplayRecording, ResetTurnsTheRunIntoTheGhostOnlyWhenAsked)
{
    g->mainBody = makeBody(0.0f, 0.0f, 0.0f);
    for (int32_t t = 1; t <= 250; ++t)
    {
        // The first run moves along physics x, which leaves the screen x at 0. The second moves
        // along physics y, giving a screen x of -t, so a ghost with x = -250 can only come from
        // the second run.
        g->mainBody->SetTransform(b2Vec2(static_cast<float>(t), 0.0f), 0.0f);
        g->addReplayFrame(t);
    }
    g->addSfxReplayFrame(3, 1, 1.0f, false);
    g->addPickupReplayFrame(3, 1);
    g->addControlsReplayFrame(3, true, false, false, false, false);
    g->addParticleReplayFrame(3, {}, {}, 1, 1, 1, 1, 1, 1);
    // These two counts are set by hand, with no records behind them, to see which ones a reset
    // clears. The bubble count is expected to survive both resets.
    g->replay_dynamic_frames_count = 4;
    g->replay_bubbles_frames_count = 6;

    // Without the flag the old ghost stays.
    g->replay_ghost_position_frames_count = 2;
    // The ghost count of 2 stays, but the run itself is cleared all the same.
    g->resetReplay();
    EXPECT_EQ(g->replay_ghost_position_frames_count, 2);
    EXPECT_EQ(g->replay_position_frames_count, 0);

    for (int32_t t = 1; t <= 250; ++t)
    {
        g->mainBody->SetTransform(b2Vec2(0.0f, static_cast<float>(t)), 0.0f);
        g->addReplayFrame(t);
    }
    g->addSfxReplayFrame(3, 1, 1.0f, false);
    // The flag has to be set before the reset, because the reset is what copies the run to the
    // ghost before clearing it.
    g->save_ghost_replay = true;
    g->resetReplay();
    EXPECT_EQ(g->replay_ghost_position_frames_count, 250);
    EXPECT_EQ(g->replay_ghost_position[249].frame_time, 250);
    EXPECT_FLOAT_EQ(g->replay_ghost_position[249].bike_body_pos.x, -250.0f);
    EXPECT_EQ(g->replay_position_frames_count, 0);
    EXPECT_EQ(g->replay_sfx_frames_count, 0);
    EXPECT_EQ(g->replay_dynamic_frames_count, 0);
    EXPECT_EQ(g->replay_pickup_frames_count, 0);
    EXPECT_EQ(g->replay_controls_frames_count, 0);
    EXPECT_EQ(g->replay_particle_frames_count, 0);
    EXPECT_EQ(g->replay_bubbles_frames_count, 6);

    // The new ghost plays back what was recorded.
    EXPECT_TRUE(g->isGhostForFrame(200));
    // Argument 99 asks for frame 100, recorded with the bike at y = 100 and so at x = -100 on
    // screen.
    EXPECT_FLOAT_EQ(g->getReplayFrame(99).bike_body_pos.x, -100.0f);
}

} // namespace
