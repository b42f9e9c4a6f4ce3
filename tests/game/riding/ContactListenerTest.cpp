/*
 * Checks what the contact listener writes into the game data when a ball touches a prop: crashes,
 * queued props, camera pushes, puffs and sounds. Typically a test places a tagged prop, puts a
 * ball on it, stores that ball in one of the game's body pointers to give it a role, and steps the
 * world once so that the listener runs inside the step. Table tests call TearDown and SetUp for
 * each case, since a crash or a queued prop would otherwise carry over into the next one. Up is
 * physics x.
 */
#include "RidingFixture.h"

#include "state/Animations.h"
#include "world/ContactListener.h"

#include <memory>
#include <vector>

namespace
{

using ridingtest::RidingTest;

// Bodies placed just touching in a world without gravity, so the first step's
// contact sees exactly the speeds given.
class ContactTest : public RidingTest
{
  protected:
    void SetUp() override
    {
        RidingTest::SetUp();
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        listener = std::make_unique<myContactListener>(game());
        world()->SetContactListener(listener.get());
        game().animator = new Animations();
        // The tests do not move this clock on, so 90 is the frame that later checks expect in
        // race_finished_frame and last_particle_frame1.
        game().animator->setFrame(90);
    }

    // A static box of the given tag whose top is the line x = 0; its body
    // points at a prop record with the uid (0: no user data).
    b2Body* addProp(int tag, int32_t uid, float halfHeight = 0.5f)
    {
        b2BodyDef def;
        if (uid != 0)
        {
            // The body stores only the record's address, so each record gets its own allocation
            // that stays put when the vector grows.
            records.push_back(std::make_unique<physics::BodyRecord>(physics::BodyKind::Prop, uid, nullptr));
            def.userData.pointer = physics::recordUserData(records.back().get());
        }
        b2Body* body = world()->CreateBody(&def);
        b2PolygonShape shape;
        // With the default half height of 0.5 the box spans x from -1 to 0 and y from -2 to 2.
        physics::setBox(shape, halfHeight, 2.0f, b2Vec2(-halfHeight, 0.0f), 0.0f);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.userData.pointer = physics::tagUserData(tag);
        body->CreateFixture(&fd);
        return body;
    }

    // A dynamic ball resting 1 mm into the top of a prop, moving down at speed.
    b2Body* addBall(float speed, bool sensor = false, float radius = 0.25f)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // For radius 0.25 the centre lies at 0.249, so the shapes already overlap and the first
        // step opens a contact even at speed 0.
        def.position.Set(radius - 0.001f, 0.0f);
        def.linearVelocity.Set(-speed, 0.0f);
        b2Body* body = world()->CreateBody(&def);
        b2CircleShape shape;
        shape.m_radius = radius;
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        fd.isSensor = sensor;
        body->CreateFixture(&fd);
        return body;
    }

    void step() { physics::stepWorld(world(), 1.0f / 30.0f, 15, 15); }

    std::vector<int32_t> queued() const
    {
        std::vector<int32_t> out;
        for (int i = 0; i < game().econtact_count; ++i)
            out.push_back(game().getContact(i).uid);
        return out;
    }

    // The world gets only a raw pointer, so the fixture must own the listener for as long as steps
    // run.
    std::unique_ptr<myContactListener> listener;
    std::vector<std::unique_ptr<physics::BodyRecord>> records;
};

TEST_F(ContactTest, WheelOnPropsFollowsTheSpeedThresholds)
{
    struct Case
    {
        int tag;
        float speed;
        bool crashed;
        bool queuedProp;
    };
    // The pairs bracket each limit: a bomb goes off somewhere between 5.0 and 5.5, a pumpkin is
    // queued between 2.15 and 2.2, a dynamic prop between 2.5 and 2.6. A barrel explodes even at
    // 0.1. An explosion crashes the bike and does not queue the prop.
    const Case cases[] = {
        {contact::kBomb, 5.0f, false, false},        {contact::kBomb, 5.5f, true, false},
        {contact::kPumpkin, 2.15f, false, false},    {contact::kPumpkin, 2.2f, false, true},
        {contact::kDynamicProp, 2.5f, false, false}, {contact::kDynamicProp, 2.6f, false, true},
        {contact::kBarrel, 0.1f, true, false},       {contact::kBomb, 50.0f, true, false},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        addProp(c.tag, 42);
        game().frontWheelBody = addBall(c.speed);
        step();
        EXPECT_EQ(game().isCrashed, c.crashed) << c.tag << " at " << c.speed;
        EXPECT_EQ(game().was_impact_explode, c.crashed) << c.tag << " at " << c.speed;
        EXPECT_EQ(queued(), c.queuedProp ? std::vector<int32_t>{42} : std::vector<int32_t>{})
            << c.tag << " at " << c.speed;
        if (c.crashed)
        {
            EXPECT_EQ(game().total_times_exploded, 1);
            EXPECT_EQ(game().race_finished_frame, 90);
            // Frame 90 at 30 frames a second gives 90 * 1000 / 30 = 3000.
            EXPECT_FLOAT_EQ(game().race_finished_time, 3000.0f);
            // A crash before the finish ends with the controls on; after the finish, from the same
            // SetUp, they end up off.
            EXPECT_TRUE(game().controls_enabled);
            EXPECT_FLOAT_EQ(game().le_cam_change_timer, 120.0f);
            EXPECT_NEAR(game().impact_position.x, 0.0, 0.01);
        }
    }
}

TEST_F(ContactTest, SmashedPumpkinLetsTheBikeThroughThatStep)
{
    addProp(contact::kPumpkin, 7);
    // A speed of 3.0 is above the limit of about 2.2, so the pumpkin is smashed rather than landed
    // on.
    b2Body* wheel = game().frontWheelBody = addBall(3.0f);
    step();
    // No contact response: the ball keeps its speed.
    EXPECT_FLOAT_EQ(wheel->GetLinearVelocity().x, -3.0f);
}

TEST_F(ContactTest, RiderCollisionBoxSetsOffABombAtAnySpeedAndCrashesOnGround)
{
    addProp(contact::kBomb, 3);
    game().driverCollisionBody = addBall(0.0f);
    step();
    EXPECT_TRUE(game().isCrashed);
    EXPECT_EQ(game().total_times_exploded, 1);
    EXPECT_EQ(game().total_times_crashed, 0); // the second cause finds the crash already set

    TearDown();
    SetUp();
    addProp(contact::kBoundary, 0);
    game().driverCollisionBody = addBall(1.0f);
    // These flags start out true so that the checks below show the crash clearing them.
    game().acc_down = game().left_down = true;
    game().race_countdown = true;
    step();
    EXPECT_TRUE(game().isCrashed);
    EXPECT_EQ(game().total_times_crashed, 1);
    EXPECT_FALSE(game().acc_down || game().left_down || game().race_countdown);
    EXPECT_TRUE(game().controls_enabled);
}

TEST_F(ContactTest, CrashAfterTheFinishKeepsTheFinishTimeAndControls)
{
    addProp(contact::kBarrel, 0);
    game().frontWheelBody = addBall(1.0f);
    game().isFinished = true;
    // Differs from the clock's frame 90, so a crash that overwrote the finish would show up as 90
    // and 3000.
    game().race_finished_frame = 60;
    game().race_finished_time = 2000.0f;
    step();
    EXPECT_TRUE(game().isCrashed);
    EXPECT_EQ(game().race_finished_frame, 60);
    EXPECT_FLOAT_EQ(game().race_finished_time, 2000.0f);
    EXPECT_FALSE(game().controls_enabled);
}

TEST_F(ContactTest, PickupsQueueOnlyBeforeACrashAndCrumblingNotBySensor)
{
    struct Case
    {
        int tag;
        bool bySensor;
        bool crashed;
        bool queuedProp;
    };
    // The pickups count whether the sensor or the solid bike touches them, while crumbling ground
    // needs the solid bike. Once isCrashed is set, neither kind is queued.
    const Case cases[] = {
        {contact::kCoin, true, false, true},       {contact::kGoldenMascot, false, false, true},
        {contact::kJetPack, true, false, true},    {contact::kBombkin, true, false, true},
        {contact::kCoin, true, true, false},       {contact::kCrumbling, false, false, true},
        {contact::kCrumbling, true, false, false}, {contact::kCrumbling, false, true, false},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        addProp(c.tag, 11);
        b2Body* ball = addBall(0.5f, c.bySensor);
        (c.bySensor ? game().driverPickupBody : game().mainBody) = ball;
        game().isCrashed = c.crashed;
        step();
        EXPECT_EQ(queued(), c.queuedProp ? std::vector<int32_t>{11} : std::vector<int32_t>{})
            << c.tag << (c.bySensor ? " by sensor" : " by bike");
    }
    // Without user data nothing is queued.
    TearDown();
    SetUp();
    // With uid 0 the body gets no record, so there is no uid to queue.
    addProp(contact::kCoin, 0);
    game().mainBody = addBall(0.5f);
    step();
    EXPECT_TRUE(queued().empty());
}

TEST_F(ContactTest, HardLandingPushesTheCameraOnceAndMarksTheImpact)
{
    struct Case
    {
        int tag;
        float speed;
        bool alreadyPushed;
        float timer;
        int strong;
        int surface;
    };
    // The timer is 1.1 times the speed, capped at 15: 3.3 gives 3.63, and 20 would give 22 but
    // stops at 15. At 3.2 there is no push, yet the surface is still noted. A push already running
    // keeps its timer of 1.0, although the hit is still marked as strong.
    const Case cases[] = {
        {contact::kBoundary, 3.3f, false, 3.63f, 1, 1},   {contact::kSolidProp, 20.0f, false, 15.0f, 2, 2},
        {contact::kBoundary, 3.2f, false, 0.0f, 0, 1},    {contact::kBoundary, 5.0f, true, 1.0f, 1, 1},
        {contact::kDynamicProp, 5.0f, false, 0.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        addProp(c.tag, 0);
        game().backWheelBody = addBall(c.speed);
        game().push_cam = c.alreadyPushed;
        game().push_cam_timer = c.alreadyPushed ? 1.0f : 0.0f;
        step();
        EXPECT_NEAR(game().push_cam_timer, c.timer, 1e-5f) << c.tag << " at " << c.speed;
        EXPECT_EQ(game().push_cam, c.alreadyPushed || c.timer > 0.0f) << c.speed;
        if (!c.alreadyPushed)
        {
            EXPECT_EQ(game().push_cam_timer_full, game().push_cam_timer);
        }
        EXPECT_EQ(game().was_impact_strong, c.strong) << c.tag << " at " << c.speed;
        EXPECT_EQ(game().actual_surface, c.surface) << c.tag;
    }
}

TEST_F(ContactTest, WheelsOnTheGroundKeepTheirLivesAndPuffWhenSpinning)
{
    addProp(contact::kBoundary, 0);
    b2Body* wheel = game().backWheelBody = addBall(2.0f);
    wheel->SetAngularVelocity(5.0f);
    step();
    EXPECT_EQ(game().back_wheel_down_life, 3);
    EXPECT_EQ(game().front_wheel_down_life, 0);
    EXPECT_TRUE(game().was_impact);
    EXPECT_EQ(game().was_impact_delay, 4);
    EXPECT_EQ(game().particle_count, 1);
    EXPECT_EQ(game().last_particle_frame1, 90);
    // The next step on the same clock frame makes no puff.
    wheel->SetLinearVelocity(b2Vec2(-2.0f, 0.0f));
    // The wheel was sent down again first, so a missing puff comes from the unchanged clock and
    // not from a wheel that has stopped pressing.
    step();
    EXPECT_EQ(game().particle_count, 1);

    // A slow wheel presses without a puff.
    TearDown();
    SetUp();
    addProp(contact::kBoundary, 0);
    game().frontWheelBody = addBall(2.0f);
    // A spin of 1.5 lies below the puff limit, while the 5.0 used above lies over it.
    game().frontWheelBody->SetAngularVelocity(1.5f);
    step();
    EXPECT_EQ(game().front_wheel_down_life, 3);
    EXPECT_EQ(game().particle_count, 0);
}

TEST_F(ContactTest, RagdollKnocksPuffSoundAndFlagHardHits)
{
    struct Case
    {
        bool head;
        float speed;
        int puffs;
        int sounds;
        bool hard;
    };
    const Case cases[] = {
        {false, 0.3f, 1, 0, false},
        {false, 1.0f, 1, 1, false},
        {false, 5.1f, 1, 1, true},
        {true, 5.1f, 0, 0, true}, // the head knocks but makes no puff
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        addProp(contact::kBoundary, 0);
        (c.head ? game().ragdollHead : game().ragdollLegL1) = addBall(c.speed);
        // The listener is tested on its own here, so the state that a broken-up bike would leave
        // is set by hand.
        game().isCrashed = true;
        game().driverCreated = true;
        step();
        EXPECT_EQ(game().particle_count, c.puffs) << c.speed;
        // A failed count ends the test here, before entry 0 is read.
        ASSERT_EQ(game().replay_sfx_frames_count, c.sounds) << c.speed;
        if (c.sounds == 1)
        {
            EXPECT_GE(game().replay_sfx[0].sfx_id, 33);
            EXPECT_LE(game().replay_sfx[0].sfx_id, 35);
            // The volume is the same at 1.0 and at 5.1, so a harder knock is not louder.
            EXPECT_FLOAT_EQ(game().replay_sfx[0].sfx_volume, 0.2f);
        }
        EXPECT_EQ(game().was_impact_ragdoll, c.hard) << c.speed;
    }
}

TEST_F(ContactTest, SensorOverlapHasSpeedZero)
{
    addProp(contact::kCoin, 5);
    b2Body* sensor = game().driverPickupBody = addBall(30.0f, true);
    struct Probe : b2ContactListener
    {
        // Starts at -1 so that a contact that never began cannot pass for the expected 0.
        float speed = -1.0f;
        void BeginContact(b2Contact* c) override
        {
            b2WorldManifold wm;
            speed = contact::approachSpeed(c, wm);
            // Box2D computes no manifold points for a sensor, so the normal and points must come
            // back as zeros instead of leftover values, even with the ball moving at 30.
            EXPECT_EQ(wm.normal.x, 0.0f);
            EXPECT_EQ(wm.points[0].y, 0.0f);
        }
    } probe;
    world()->SetContactListener(&probe);
    step();
    EXPECT_EQ(probe.speed, 0.0f);
    EXPECT_TRUE(sensor->GetFixtureList()->IsSensor());
}

} // namespace
