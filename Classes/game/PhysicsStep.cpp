/*
 * Carries the bike through one physics step: it notes the old position and clears the contact
 * flags, steps the Box2D world, burns nitro and copies the body's new state into the player
 * record. prepareStep has to come before stepPhysics, and updatePlayerRecord after it, since the
 * distance driven is the gap between the noted and the new position. All state passes through
 * GameData, and missing bodies or a missing player are skipped.
 */
#include "game/Drive.h"

#include "physics/Box2dAdapter.h"
#include "state/GameData.h"
#include "state/Random.h"

#include <cmath>

namespace drive
{

namespace
{

constexpr float kThrust = 5.0f;
constexpr float kLift = 2.5f;
// A divisor, not a factor: the back wheel gets 5 / 1.1, about 4.55, on top of the frame's full 5.
constexpr float kWheelThrustShare = 1.1f;

// Each pair holds the bounds of one random draw in addFlame.
struct FlameParticle
{
    float speedLow, speedHigh;
    float growthLow, growthHigh;
    float sizeLow, sizeHigh;
};

constexpr FlameParticle kFlames[2] = {
    {0.01f, 0.15f, 0.001f, 0.004f, 0.025f, 0.055f},
    {0.01f, 0.015f, 0.01f, 0.02f, 0.015f, 0.025f},
};

// Turns the fixed offset (-0.65, -0.05) by the player's angle, so the flame stays at the same spot
// on the bike however it leans.
void addFlame(GameData& game, const FlameParticle& p)
{
    const Player& player = *game.player;
    const float t = player.angle;
    const float ox = 0.05f * std::sin(t) - 0.65f * std::cos(t);
    const float oy = -0.05f * std::cos(t) - 0.65f * std::sin(t);
    Vec3f pos;
    // Drawing swaps and negates the physics axes: a body at (2, 3) is drawn around (-3, -2).
    pos.x = ox - player.pos_y + rand_FloatRange(-0.25f, 0.25f);
    pos.y = oy - player.pos_x + rand_FloatRange(-0.25f, 0.25f);
    const float speed = rand_FloatRange(p.speedLow, p.speedHigh);
    const float growth = rand_FloatRange(p.growthLow, p.growthHigh);
    const float size = rand_FloatRange(p.sizeLow, p.sizeHigh);
    const Vec3f dir{-0.2f, -0.1f, 0.06997f};
    game.addParticle(pos, dir, 0.5f, speed, growth, size, 92, 1);
    // The replay stores the values already drawn, so that it shows this very flame and not a new
    // random one.
    game.addParticleReplayFrame(game.game_frame_count, pos, dir, 0.5f, speed, growth, size, 92, 1);
}

} // namespace

void prepareStep(GameData& game)
{
    if (game.mainBody != nullptr && game.player != nullptr)
    {
        const b2Vec2 p = game.mainBody->GetPosition();
        game.player->prev_pos_x = p.x;
        game.player->prev_pos_y = p.y;
    }
    game.was_impact = false;
    game.was_impact_strong = 0;
    game.was_impact_ragdoll = false;
    game.was_impact_explode = false;
    game.was_coin_pickup = false;
    game.was_nitro_pickup = false;
    game.was_destructible_pickup = false;
}

void stepPhysics(GameData& game)
{
    if (game.myWorld == nullptr || !(game.controls_enabled || game.race_finished) || game.camera_mode)
        return;
    // A crashed bike has its own iteration count, and one number serves for both iteration
    // arguments.
    const int n = game.isCrashed ? kCrashedIterations : kIterations;
    physics::stepWorld(game.myWorld, kTimeStep, n, n);
    game.myWorld->ClearForces();
}

void burnNitro(GameData& game)
{
    // Negative fuel means burning. A pickup adds -60 and each driven frame gives back 1, so one
    // pickup lasts 60 frames.
    if (!(game.nitro_fuel_amount < 0.0f) || game.isCrashed)
        return;
    b2Body* frame = game.mainBody;
    if (frame == nullptr || game.isFinished)
        return;
    // With the controls off no fuel is spent and no force applied, but the flames below are still
    // drawn.
    if (game.controls_enabled)
    {
        game.nitro_fuel_amount += 1.0f;
        // A quarter turn back from the body's angle: at angle 0 the thrust is (0, -5).
        const float a = physics::bodyAngle(frame) - float(M_PI / 2.0);
        const b2Vec2 thrust(kThrust * std::cos(a), kThrust * std::sin(a));
        physics::applyForce(frame, thrust, frame->GetPosition());
        physics::applyForce(frame, b2Vec2(kLift, 0.0f), frame->GetPosition());
        if (game.backWheelBody != nullptr)
        {
            const b2Vec2 wheelThrust(thrust.x / kWheelThrustShare, thrust.y / kWheelThrustShare);
            physics::applyForce(game.backWheelBody, wheelThrust, game.backWheelBody->GetPosition());
        }
    }
    if (game.player != nullptr)
    {
        for (const FlameParticle& p : kFlames)
            addFlame(game, p);
    }
}

void updatePlayerRecord(GameData& game)
{
    b2Body* frame = game.mainBody;
    if (frame == nullptr || game.player == nullptr)
        return;
    Player& player = *game.player;
    const b2Vec2 p = frame->GetPosition();
    player.pos_x = p.x;
    player.pos_y = p.y;
    // Distance counts in hundredths, rounded down at each call: a move of 0.057 adds 5, and the
    // rest is dropped, not carried over.
    if (!game.isCrashed && !game.isFinished)
    {
        const float dx = player.pos_x - player.prev_pos_x;
        const float dy = player.pos_y - player.prev_pos_y;
        game.total_distance_driven =
            int32_t(double(game.total_distance_driven) + std::floor(std::sqrt(dx * dx + dy * dy) * 100.0f));
    }
    player.angle = -physics::bodyAngle(frame);
    player.speed = frame->GetLinearVelocity().Length();
}

} // namespace drive
