/*
 * Checks how the controls become forces on the bike: wheel motors and torques, skid sounds, the
 * jet pack, leaning, and the distance and angle kept in the player record. Table tests call the
 * pure calculations with chosen inputs, while the others build a bike or loose boxes and look at
 * what a call or a step did to the bodies. In a frame, driveWheels comes first, then prepareStep,
 * stepPhysics and updatePlayerRecord, because the distance is measured between prepareStep and
 * updatePlayerRecord. Forward is physics -y and up is x, so forward speeds and wheel spins are
 * negative.
 */
#include "RidingFixture.h"

#include "game/Drive.h"

#include <cmath>

namespace
{

using drive::WheelCommand;
using ridingtest::RidingTest;

class DriveTest : public RidingTest
{
};

TEST_F(DriveTest, WheelCommandFollowsThrottleBrakeAndCoastTables)
{
    struct Case
    {
        const char* name;
        bool acc, brake, inAir;
        int backLife, frontLife;
        float nitro, w, frontSpeed;
        WheelCommand::Mode mode;
        float backTorque, frontTorque, speed, maxTorque;
        bool frontMotor;
    };
    // Braking switches from 3.8 at torque 1.65 to 13.5 at torque 1.0 once the spin passes 2.
    // Throttle torque doubles from -2.35 to -4.7 somewhere between spins of -40 and -76, and falls
    // to a twentieth, -0.1175, in the air or with the back wheel up. The front wheel gets its
    // nudge of -0.25 only while it is down, the back one is up and its speed is under 0.5. Nitro
    // below zero means fuel is left: it turns throttle into coasting and lets the brake win when
    // both are held.
    const Case cases[] = {
        {"brake at 2", false, true, false, 3, 3, 0, 2.0f, 1, WheelCommand::Brake, 0, 0, 3.8f, 1.65f, true},
        {"brake at 2.01", false, true, false, 3, 3, 0, 2.01f, 1, WheelCommand::Brake, 0, 0, 13.5f, 1.0f,
         true},
        {"brake in air", false, true, true, 0, 0, 0, -5, 1, WheelCommand::Brake, 0, 0, 3.8f, 1.65f, false},
        {"throttle at -40", true, false, false, 3, 3, 0, -40, 1, WheelCommand::Throttle, -2.35f, 0, 0, 0,
         false},
        {"throttle at -76", true, false, false, 3, 3, 0, -76, 1, WheelCommand::Throttle, -4.7f, 0, 0, 0,
         false},
        {"throttle in air", true, false, true, 3, 3, 0, 0, 1, WheelCommand::Throttle, -0.1175f, 0, 0, 0,
         false},
        {"back wheel up", true, false, false, 0, 0, 0, 0, 1, WheelCommand::Throttle, -0.1175f, 0, 0, 0,
         false},
        {"nudge", true, false, false, 0, 3, 0, 0, 0.4f, WheelCommand::Throttle, -0.1175f, -0.25f, 0, 0,
         false},
        {"no nudge fast", true, false, false, 0, 3, 0, 0, 0.5f, WheelCommand::Throttle, -0.1175f, 0, 0, 0,
         false},
        {"both held", true, true, false, 3, 3, 0, 0, 1, WheelCommand::Throttle, -2.35f, 0, 0, 0, false},
        {"both with jet", true, true, false, 3, 3, -30, 0, 1, WheelCommand::Brake, 0, 0, 3.8f, 1.65f, true},
        {"acc with jet", true, false, false, 3, 3, -30, 0, 1, WheelCommand::Coast, 0, 0, 0, 0, false},
        {"nothing", false, false, false, 3, 3, 0, 0, 1, WheelCommand::Coast, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        // Each case sets all six inputs, so nothing is left over from the case before and no
        // rebuild is needed.
        game().acc_down = c.acc;
        game().brake_down = c.brake;
        game().inAir = c.inAir;
        game().back_wheel_down_life = c.backLife;
        game().front_wheel_down_life = c.frontLife;
        game().nitro_fuel_amount = c.nitro;
        const WheelCommand cmd = drive::wheelCommand(game(), c.w, c.frontSpeed);
        EXPECT_EQ(cmd.mode, c.mode) << c.name;
        EXPECT_FLOAT_EQ(cmd.backTorque, c.backTorque) << c.name;
        EXPECT_FLOAT_EQ(cmd.frontTorque, c.frontTorque) << c.name;
        EXPECT_FLOAT_EQ(cmd.motorSpeed, c.speed) << c.name;
        EXPECT_FLOAT_EQ(cmd.maxTorque, c.maxTorque) << c.name;
        EXPECT_EQ(cmd.frontMotor, c.frontMotor) << c.name;
    }
}

TEST_F(DriveTest, BrakeSetsBothMotorsAndCoastingFreesThem)
{
    buildBike();
    game().brake_down = true;
    // The wheels are still at rest, so this takes the slow braking row of the table, 3.8 at 1.65.
    drive::driveWheels(game(), *ctx);
    for (b2WheelJoint* m : {game().motor_back, game().motor_front})
    {
        EXPECT_TRUE(m->IsMotorEnabled());
        EXPECT_FLOAT_EQ(m->GetMotorSpeed(), 3.8f);
        EXPECT_FLOAT_EQ(m->GetMaxMotorTorque(), 1.65f);
    }
    game().brake_down = false;
    drive::driveWheels(game(), *ctx);
    EXPECT_FALSE(game().motor_back->IsMotorEnabled());
    EXPECT_FALSE(game().motor_front->IsMotorEnabled());

    // Without joints (the bike broke up) nothing is touched.
    game().motor_back = nullptr;
    game().motor_front = nullptr;
    game().brake_down = true;
    // Passes if the call returns without following the null joints.
    drive::driveWheels(game(), *ctx);
}

TEST_F(DriveTest, ThrottleSpinsTheBackWheelForwardAndTheBikeRollsAlong)
{
    buildBike();
    // With the controls off, stepPhysics would leave the world standing still and the bike would
    // never move.
    game().controls_enabled = true;
    game().acc_down = true;
    for (int i = 0; i < 60; ++i)
    {
        // Keeps the back wheel counted as down; at 0 the torque would be only -0.1175 instead of
        // -2.35.
        game().back_wheel_down_life = 3;
        drive::driveWheels(game(), *ctx);
        drive::prepareStep(game());
        drive::stepPhysics(game());
        drive::updatePlayerRecord(game());
    }
    // Forward is physics -y.
    EXPECT_LT(game().backWheelBody->GetAngularVelocity(), -1.0f);
    EXPECT_LT(game().player->pos_y, -0.5f);
    // The distance is counted in centimetres, so this matches the half metre checked above.
    EXPECT_GT(game().total_distance_driven, 50);
    EXPECT_GT(game().player->speed, 0.5f);
}

TEST_F(DriveTest, SkidSoundNeedsSpeedGroundAndThenPausesFourFrames)
{
    buildBike();
    game().brake_down = true;
    struct Case
    {
        float w;
        int surface;
        bool inAir;
        int sounds;
    };
    // The limit applies to the spin in either direction: 20.0 is still silent, and -20.5 skids.
    // Surface 1 plays cue 23 or 24, surface 2 one of 25 to 28, and surface 0 nothing.
    const Case cases[] = {{20.0f, 1, false, 0},
                          {-20.5f, 1, false, 1},
                          {25.0f, 2, false, 1},
                          {25.0f, 0, false, 0},
                          {25.0f, 1, true, 0}};
    for (const Case& c : cases)
    {
        game().replay_sfx_frames_count = 0;
        // A delay left by the previous case would silence this one.
        game().was_brake_delay = 0;
        game().actual_surface = c.surface;
        game().inAir = c.inAir;
        game().backWheelBody->SetAngularVelocity(c.w);
        drive::driveWheels(game(), *ctx);
        ASSERT_EQ(game().replay_sfx_frames_count, c.sounds) << c.w << " on " << c.surface;
        if (c.sounds == 1)
        {
            const int cue = game().replay_sfx[0].sfx_id;
            EXPECT_TRUE(c.surface == 1 ? (cue == 23 || cue == 24) : (cue >= 25 && cue <= 28)) << cue;
            EXPECT_FLOAT_EQ(game().replay_sfx[0].sfx_volume, 1.0f);
        }
    }
    // Held on: the next skid comes after four frames of the countdown.
    game().replay_sfx_frames_count = 0;
    game().was_brake_delay = 0;
    game().actual_surface = 1;
    game().inAir = false;
    int sounds = 0;
    for (int frame = 0; frame < 10; ++frame)
    {
        // The countdown runs ahead of the wheels, so after the sound in frame 0 the frames 1 to 3
        // stay silent and frame 4 skids again.
        drive::countDownBrakeDelay(game());
        game().backWheelBody->SetAngularVelocity(25.0f);
        drive::driveWheels(game(), *ctx);
        sounds = game().replay_sfx_frames_count;
    }
    EXPECT_EQ(sounds, 3); // frames 0, 4 and 8
}

TEST_F(DriveTest, WorldStandsStillDuringCountdownAndFreeCamera)
{
    buildBike();
    const b2Vec2 start = game().mainBody->GetPosition();
    drive::stepPhysics(game()); // countdown: controls off
    game().controls_enabled = true;
    game().camera_mode = true;
    drive::stepPhysics(game());
    // Height is the value to compare because gravity alone changes it within one step. The
    // equality is exact since no step may have run at all.
    EXPECT_EQ(game().mainBody->GetPosition().x, start.x);
    game().camera_mode = false;
    drive::stepPhysics(game());
    EXPECT_NE(game().mainBody->GetPosition().x, start.x);
    // After the finish the world keeps moving with the controls off.
    game().controls_enabled = false;
    game().race_finished = true;
    const float before = game().mainBody->GetPosition().x;
    drive::stepPhysics(game());
    EXPECT_NE(game().mainBody->GetPosition().x, before);
}

// Loose bodies in a world without gravity, so one step shows what was applied.
class LooseBodiesTest : public RidingTest
{
  protected:
    void SetUp() override
    {
        RidingTest::SetUp();
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        // The boxes stand 3 m apart and are 1 m wide, so they never touch and each shows only the
        // forces applied to it.
        game().mainBody = looseBox(0.0f);
        game().backWheelBody = looseBox(3.0f);
    }
    b2Body* looseBox(float y)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(5.0f, y);
        b2Body* body = world()->CreateBody(&def);
        b2PolygonShape shape;
        physics::setBox(shape, 0.5f, 0.5f);
        body->CreateFixture(&shape, 1.0f);
        return body;
    }
    void step() { physics::stepWorld(world(), drive::kTimeStep, 15, 15); }
};

// The torque is +0.5 at both -30 and 30, so it slows a wheel spinning forward and speeds up one
// spinning backward. At exactly 20 there is none.
TEST_F(LooseBodiesTest, SpinTorqueInAirAlwaysPushesPositive)
{
    game().inAir = true;
    for (float w : {-30.0f, 30.0f, 20.0f})
    {
        b2Body* wheel = game().backWheelBody;
        wheel->SetAngularVelocity(w);
        drive::spinTorqueInAir(game());
        step();
        const float gained = wheel->GetAngularVelocity() - w;
        if (w == 20.0f)
            EXPECT_EQ(gained, 0.0f);
        else
            EXPECT_NEAR(gained, 0.5f / wheel->GetInertia() * drive::kTimeStep, 1e-4f) << w;
    }
}

TEST_F(LooseBodiesTest, JetPackPushesForwardAndLiftsWhileFuelLastsAndFlames)
{
    game().controls_enabled = true;
    game().nitro_fuel_amount = -2.0f;
    drive::updatePlayerRecord(game());
    drive::burnNitro(game());
    // Fuel is stored as a negative number and counts up towards zero, one unit per call.
    EXPECT_FLOAT_EQ(game().nitro_fuel_amount, -1.0f);
    EXPECT_EQ(game().particle_count, 2);
    EXPECT_EQ(game().replay_particle_frames_count, 2);
    step();
    // Forward (-y) thrust of 5 and lift of 2.5 on the frame, 5 / 1.1 forward
    // on the back wheel.
    const b2Vec2 frame = game().mainBody->GetLinearVelocity();
    // The speed gained in one step from a force of 1. Both boxes have the same size and density,
    // so it holds for the back wheel too.
    const float perFrame = drive::kTimeStep / game().mainBody->GetMass();
    EXPECT_NEAR(frame.x, 2.5f * perFrame, 1e-4f);
    EXPECT_NEAR(frame.y, -5.0f * perFrame, 1e-4f);
    EXPECT_NEAR(game().backWheelBody->GetLinearVelocity().y, -5.0f / 1.1f * perFrame, 1e-4f);
    EXPECT_NEAR(game().mainBody->GetAngularVelocity(), 0.0f, 1e-5f); // at the origin

    // Crashed: nothing at all; finished: neither thrust nor flame.
    game().isCrashed = true;
    drive::burnNitro(game());
    EXPECT_FLOAT_EQ(game().nitro_fuel_amount, -1.0f);
    game().isCrashed = false;
    game().isFinished = true;
    drive::burnNitro(game());
    EXPECT_EQ(game().particle_count, 2);
    step();
    // This one step would show forces from both calls above, the crashed one and the finished one;
    // the speed is still that of the first burn.
    EXPECT_NEAR(game().mainBody->GetLinearVelocity().x, 2.5f * perFrame, 1e-5f);

    // Controls off (countdown): the flame burns, the fuel and forces stay.
    game().isFinished = false;
    game().controls_enabled = false;
    drive::burnNitro(game());
    EXPECT_FLOAT_EQ(game().nitro_fuel_amount, -1.0f);
    // Two more flames on top of the first two, although no fuel was used.
    EXPECT_EQ(game().particle_count, 4);
}

TEST_F(DriveTest, DistanceCountsWholeCentimetresOnlyWhileRacing)
{
    buildBike();
    const b2Vec2 p = game().mainBody->GetPosition();
    struct Case
    {
        float move;
        bool crashed;
        int added;
    };
    // Fractions of a centimetre are dropped: 0.0099 m is 0.99 cm and adds 0, and 0.0251 m is 2.51
    // cm and adds 2. A full metre adds nothing after a crash.
    const Case cases[] = {{0.0099f, false, 0}, {0.0251f, false, 2}, {1.0f, true, 0}};
    for (const Case& c : cases)
    {
        game().total_distance_driven = 10;
        game().mainBody->SetTransform(p, 0.0f);
        // Marks the place the distance is measured from, so it must come after the reset to p and
        // before the move.
        drive::prepareStep(game());
        game().mainBody->SetTransform(b2Vec2(p.x, p.y - c.move), 0.0f);
        game().isCrashed = c.crashed;
        drive::updatePlayerRecord(game());
        EXPECT_EQ(game().total_distance_driven, 10 + c.added) << c.move;
    }
    game().mainBody->SetTransform(p, 0.5f);
    drive::updatePlayerRecord(game());
    // The record holds the body's angle with its sign turned round.
    EXPECT_FLOAT_EQ(game().player->angle, -0.5f);
}

TEST_F(DriveTest, LeanImpulseFollowsStrengthSpinAndSpeedTables)
{
    struct Case
    {
        bool left, right, towardsLeft;
        int frontLife, backLife;
        float angle, nitro;
        double w, vy, impulse;
    };
    // The impulse is written as strength times spin factor times speed factor. Strength is 1.91,
    // or 0.1 when only one wheel is down and the bike has turned too far. The spin factor is 0.1
    // at rest, 0.02 at 0.2 or 2.5 and 0.01 at 2.6, with its sign giving the direction. The speed
    // factor is 1.4 at vy 0, 0.75 at vy 1 and 1.0 with the jet pack. The limits are pi / 2 = 1.571
    // on the front wheel and 0.6 pi = 1.885 on the back, so 1.85 is still strong and 1.9 weak.
    const Case cases[] = {
        {true, false, true, 3, 3, 0, 0, 0.0, 0.0, 1.91 * 0.1 * 1.4},
        {true, false, true, 3, 3, 0, 0, 0.2, 1.0, 1.91 * 0.02 * 0.75},
        {true, false, true, 3, 3, 0, 0, 2.6, 1.0, 1.91 * 0.01 * 0.75},
        {false, true, false, 3, 3, 0, 0, 0.0, 0.0, 1.91 * -0.1 * 1.4},
        {false, true, false, 3, 3, 0, 0, -2.5, 0.0, 1.91 * -0.02 * 1.4},
        {false, true, false, 3, 3, 0, 0, -2.6, 0.0, 1.91 * -0.01 * 1.4},
        {false, true, false, 3, 3, 0, -5, 0.0, 0.0, 1.91 * -0.1 * 1.0},
        // Only the front wheel down and turned past a quarter turn.
        {true, false, true, 3, 0, 1.6f, 0, 0.0, 0.0, 0.1 * 0.1 * 1.4},
        // The weak strength also weakens the other direction held with it.
        {true, true, false, 3, 0, 1.6f, 0, 0.0, 0.0, 0.1 * -0.1 * 1.4},
        // Only the back wheel down, past 0.6 pi; folded by whole half turns.
        {false, true, false, 0, 3, 1.9f, 0, 0.0, 0.0, 0.1 * -0.1 * 1.4},
        {false, true, false, 0, 3, 1.85f, 0, 0.0, 0.0, 1.91 * -0.1 * 1.4},
        {false, true, false, 0, 3, float(M_PI) + 1.9f, 0, 0.0, 0.0, 0.1 * -0.1 * 1.4},
        {false, false, true, 3, 3, 0, 0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        game().front_wheel_down_life = c.frontLife;
        game().back_wheel_down_life = c.backLife;
        game().player->angle = c.angle;
        game().nitro_fuel_amount = c.nitro;
        EXPECT_DOUBLE_EQ(drive::leanImpulse(game(), c.left, c.right, c.towardsLeft, c.w, c.vy), c.impulse)
            << c.angle << " w " << c.w;
    }
}

TEST_F(DriveTest, LeanTurnsTheFrameUnlessTiltIsOnAndFollowsTheSlider)
{
    buildBike();
    // Angular impulses act about the centre of mass.
    const b2Body* frame = game().mainBody;
    const b2Vec2 c = frame->GetLocalCenter();
    // Box2D reports inertia about the body's origin, so the parallel axis term is taken off to get
    // it about the centre of mass.
    const float inertia = frame->GetInertia() - frame->GetMass() * b2Dot(c, c);
    game().left_down = true;
    drive::applyLean(game());
    // 0.2674 is the first row of the lean table, 1.91 * 0.1 * 1.4, for a bike at rest.
    EXPECT_NEAR(game().mainBody->GetAngularVelocity(), 0.2674f / inertia, 1e-4f);

    // Stops the frame again, both to start the next check from zero and because an existing spin
    // would shrink the impulse.
    game().mainBody->SetAngularVelocity(0.0f);
    game().accelerometer_on = 1;
    drive::applyLean(game());
    EXPECT_EQ(game().mainBody->GetAngularVelocity(), 0.0f);

    // The slider: half the force forward, whatever the flags say.
    game().accelerometer_on = 0;
    game().slider_on = true;
    // left_down is still set, yet the frame must turn the other way: -50 gives half the impulse
    // with a negative sign.
    game().lean_force = -50.0f;
    drive::applyLean(game());
    EXPECT_NEAR(game().mainBody->GetAngularVelocity(), -0.5f * 0.2674f / inertia, 1e-4f);
}

} // namespace
