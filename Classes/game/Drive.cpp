/*
 * Turns the rider's controls into torques, motor settings and lean impulses on the bike's bodies.
 * wheelCommand decides between throttle, brake and coast without side effects, and driveWheels
 * carries the decision out and may start a skid sound. leanImpulse likewise just computes, while
 * applyLean picks the held directions and applies the result. The skid pause is shared: playSkid
 * sets it and countDownBrakeDelay, which runs earlier in the step, wears it down.
 */
#include "game/Drive.h"

#include "audio/SoundCues.h"
#include "physics/Box2dAdapter.h"
#include "state/EngineContext.h"
#include "state/GameData.h"

#include <cmath>
#include <cstdlib>

namespace drive
{

namespace
{

constexpr SfxId kSkidGroundFirst = 23; // two ground skids
constexpr SfxId kSkidRampFirst = 25;   // four ramp skids

// An enabled motor would pull the wheel toward its own set speed and fight the throttle torque or
// free rolling.
void motorsOff(GameData& game)
{
    if (game.motor_back != nullptr)
        physics::enableMotor(game.motor_back, false);
    if (game.motor_front != nullptr)
        physics::enableMotor(game.motor_front, false);
}

void brakeMotor(b2WheelJoint* joint, float speed, float torque)
{
    physics::enableMotor(joint, true);
    physics::setMotorSpeed(joint, speed);
    physics::setMaxMotorTorque(joint, torque);
}

void playSkid(GameData& game, EngineContext& ctx, float backAngularVelocity)
{
    if (std::fabs(backAngularVelocity) <= 20.0f || game.was_brake_delay > 0 || game.inAir)
        return;
    // Surfaces other than 1 and 2 leave the cue at -1, so neither a sound nor a pause starts.
    // Surface 1 gives cues 23 or 24, surface 2 gives 25 to 28.
    SfxId cue = -1;
    if (game.actual_surface == 1)
        cue = kSkidGroundFirst + std::rand() % 2;
    else if (game.actual_surface == 2)
        cue = kSkidRampFirst + std::rand() % 4;
    if (cue < 0)
        return;
    playSfx(ctx, cue, 0, game.sfx_volume);
    game.addSfxReplayFrame(game.game_frame_count, cue, 1.0f, false);
    // A held brake would otherwise start a new skid on every frame.
    game.was_brake_delay = kSkidPause;
}

} // namespace

WheelCommand wheelCommand(const GameData& game, float backAngularVelocity, float frontLinearSpeed)
{
    WheelCommand cmd;
    // Throttle wins over the brake when both are held. With fuel below zero it is ignored, and a
    // held brake then takes effect.
    if (game.acc_down && game.nitro_fuel_amount >= 0.0f)
    {
        cmd.mode = WheelCommand::Throttle;
        const bool grounded = !game.inAir && game.back_wheel_down_life != 0;
        // Drive torque is negative: -2.35 on the ground, -0.1175 in the air. Past -40 rad/s it
        // grows with the spin, so -57 rad/s on the ground multiplies it by 1.5 to -3.525.
        float torque = -(grounded ? kMotorTorque : kMotorTorque * kAirTorqueShare);
        if (backAngularVelocity < -40.0f)
            torque *= std::fabs(backAngularVelocity) / 38.0f;
        cmd.backTorque = torque;
        // A small push on the front wheel when it alone touches the ground and the bike has almost
        // stopped there.
        if (game.front_wheel_down_life != 0 && game.back_wheel_down_life == 0 && frontLinearSpeed < 0.5f)
            cmd.frontTorque = -0.25f;
        return cmd;
    }
    if (game.brake_down)
    {
        cmd.mode = WheelCommand::Brake;
        // This tests for spin opposite in sign to the throttle torque. Above 2 rad/s the motor
        // gets a higher target speed but a lower torque limit.
        const bool rollingForward = backAngularVelocity > 2.0f;
        cmd.motorSpeed = rollingForward ? 13.5f : 3.8f;
        cmd.maxTorque = rollingForward ? 1.0f : 1.65f;
        cmd.frontMotor = !game.inAir;
    }
    return cmd;
}

void spinTorqueInAir(GameData& game)
{
    b2Body* wheel = game.backWheelBody;
    if (wheel == nullptr || !(game.inAir || game.back_wheel_down_life == 0))
        return;
    // The torque is positive, so it works against a wheel the throttle has spun up in the negative
    // direction.
    if (std::fabs(wheel->GetAngularVelocity()) > 20.0f)
        physics::applyTorque(wheel, 0.5f);
}

// Runs before driveWheels in the step, so a skid on frame N sets 4 and the next can start on frame
// N + 4 at the earliest.
void countDownBrakeDelay(GameData& game)
{
    if (game.was_brake_delay > 0)
        --game.was_brake_delay;
}

void driveWheels(GameData& game, EngineContext& ctx)
{
    // Both speeds are read before anything is applied, and a missing wheel counts as standing
    // still.
    const float w = game.backWheelBody != nullptr ? game.backWheelBody->GetAngularVelocity() : 0.0f;
    const float frontSpeed =
        game.frontWheelBody != nullptr ? game.frontWheelBody->GetLinearVelocity().Length() : 0.0f;
    const WheelCommand cmd = wheelCommand(game, w, frontSpeed);
    switch (cmd.mode)
    {
    case WheelCommand::Throttle:
        motorsOff(game);
        if (game.backWheelBody != nullptr)
            physics::applyTorque(game.backWheelBody, cmd.backTorque);
        if (cmd.frontTorque != 0.0f && game.frontWheelBody != nullptr)
            physics::applyTorque(game.frontWheelBody, cmd.frontTorque);
        break;
    case WheelCommand::Brake:
        if (game.motor_back != nullptr)
            brakeMotor(game.motor_back, cmd.motorSpeed, cmd.maxTorque);
        if (cmd.frontMotor && game.motor_front != nullptr)
            brakeMotor(game.motor_front, cmd.motorSpeed, cmd.maxTorque);
        playSkid(game, ctx, w);
        break;
    case WheelCommand::Coast:
        motorsOff(game);
        break;
    }
}

// The result is the product of a base f, a spin factor k and a speed factor m, positive for left
// and negative for right. Leaning left at rest gives 1.91 x 0.1 x 1.4 = 0.2674.
double leanImpulse(const GameData& game, bool left, bool right, bool towardsLeft, double angularVelocity,
                   double horizontalSpeed)
{
    if (towardsLeft ? !left : !right)
        return 0.0;
    const double pi = M_PI;
    const double theta = game.player != nullptr ? game.player->angle : 0.0;
    // Whole half turns are removed and the sign is kept, so 4.0 rad becomes about 0.858.
    const double folded = theta - std::trunc(theta / pi) * pi;
    double f = 1.91;
    // The push nearly vanishes when the bike stands on one wheel and is tipped far over: beyond 90
    // degrees for left on the front wheel, about 108 for right on the back wheel. Both tests look
    // at the directions held, not at the one being computed.
    if (left && game.front_wheel_down_life != 0 && game.back_wheel_down_life == 0 &&
        std::fabs(folded) > pi / 2.0)
        f = 0.1;
    if (right && game.front_wheel_down_life == 0 && game.back_wheel_down_life != 0 &&
        std::fabs(folded) > 1.88495564)
        f = 0.1;
    // Slow bikes lean harder. Fuel below zero replaces either factor with 1.0.
    double m = std::fabs(horizontalSpeed) < 0.75 ? 1.4 : 0.75;
    if (game.nitro_fuel_amount < 0.0f)
        m = 1.0;
    const double w = angularVelocity;
    double k;
    // The push fades as the frame already turns that way: for left, 0.1 below 0.2 rad/s, 0.02 up
    // to 2.5 and 0.01 beyond.
    if (towardsLeft)
        k = w < 0.2 ? 0.1 : (w <= 2.5 ? 0.02 : 0.01);
    else
        k = w > -0.2 ? -0.1 : (w >= -2.5 ? -0.02 : -0.01);
    return f * k * m;
}

void applyLean(GameData& game)
{
    b2Body* frame = game.mainBody;
    if (game.accelerometer_on != 0 || frame == nullptr)
        return;
    bool left = game.left_down;
    bool right = game.right_down;
    double share = 1.0;
    if (game.slider_on)
    {
        // The slider leaves the flags alone and sets the force: its sign picks
        // the direction and its size the share of the push.
        left = game.lean_force > 0.0f;
        right = game.lean_force < 0.0f;
        // A lean_force of -50 means right with half the push; sizes above 100 count as 100, and 0
        // leans neither way.
        share = std::fmin(std::fabs(double(game.lean_force)) / 100.0, 1.0);
    }
    const double w = frame->GetAngularVelocity();
    // Physics y is the world's horizontal axis. Both speeds are read before the first impulse, so
    // with both directions held the second is computed from the same motion.
    const double vy = frame->GetLinearVelocity().y;
    if (left)
        physics::applyAngularImpulse(frame, float(share * leanImpulse(game, left, right, true, w, vy)));
    if (right)
        physics::applyAngularImpulse(frame, float(share * leanImpulse(game, left, right, false, w, vy)));
}

} // namespace drive
