#pragma once
// The race step's stages that move the bike: the wheel motors, the in-air
// spin, the fixed physics step, the jet-pack, the player record and the lean.
// Each stage reads and writes GameData and the rig it points at; none keeps
// state of its own. Main thread only, never inside a world step.

#include <cstdint>

class GameData;
struct EngineContext;

namespace drive
{

// The one time step the race is tuned for, stored as this float.
inline constexpr float kTimeStep = 0.0333333351f;
inline constexpr int kIterations = 15;
inline constexpr int kCrashedIterations = 20; // the ragdoll's many joints

// Torque of the throttle on the ground, and the share of it in the air.
inline constexpr float kMotorTorque = 2.35f;
inline constexpr float kAirTorqueShare = 0.05f;

// A skid sound keeps the next one off for this many frames.
inline constexpr int32_t kSkidPause = 4;

// What the motors and the back wheel are told in one frame.
struct WheelCommand
{
    enum Mode : uint8_t
    {
        Coast,
        Throttle,
        Brake
    };
    Mode mode = Coast;
    float backTorque = 0.0f;  // Throttle: on the back wheel
    float frontTorque = 0.0f; // Throttle: the nudge, 0 without
    float motorSpeed = 0.0f;  // Brake
    float maxTorque = 0.0f;   // Brake
    bool frontMotor = false;  // Brake: the front motor joins in
};

// The decision of driveWheels for the flags in game and the wheels' current
// speeds, without touching anything.
WheelCommand wheelCommand(const GameData& game, float backAngularVelocity, float frontLinearSpeed);

// Stage 7: the fixed +0.5 torque on a back wheel spinning above 20 rad/s in
// the air.
void spinTorqueInAir(GameData& game);
// Stage 8.
void countDownBrakeDelay(GameData& game);
// Stage 9: throttle, brake or coast, with the skid sound on a hard brake.
void driveWheels(GameData& game, EngineContext& ctx);
// Stage 10: the previous position, and the impact flags cleared for the step.
void prepareStep(GameData& game);
// Stage 11: one fixed step while the race runs and the free camera is off.
void stepPhysics(GameData& game);
// Stage 14: thrust and flame while the jet-pack burns.
void burnNitro(GameData& game);
// Stage 18: position, distance driven, angle and speed of the player.
void updatePlayerRecord(GameData& game);

// The impulse of one lean direction (towardsLeft: leaning back,
// counter-clockwise in the physics frame) with left and right the directions
// held, for the frame's angular velocity and horizontal speed; 0 when that
// direction is not held.
double leanImpulse(const GameData& game, bool left, bool right, bool towardsLeft, double angularVelocity,
                   double horizontalSpeed);
// Stage 19.
void applyLean(GameData& game);

} // namespace drive
