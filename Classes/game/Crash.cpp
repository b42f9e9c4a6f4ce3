/*
 * Turns a flagged crash into loose parts in one pass. breakUpBike clears away the rider's contact
 * bodies and the wheel joints, swaps the wheels for free bodies, has the rig create the ragdoll,
 * and plays and records a sound. It ends by setting driverCreated, the same flag it tests on
 * entry, which is what keeps it from running twice.
 */
#include "game/Crash.h"

#include "audio/SoundCues.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/BikeRig.h"

#include <cstdlib>

namespace crash
{

namespace
{

constexpr SfxId kFallApartFirst = 29; // four cues

// The handle is taken by reference so that the one in GameData becomes null and cannot point at a
// freed body.
void destroyBody(b2World* world, b2Body*& body)
{
    if (body != nullptr)
        world->DestroyBody(body);
    body = nullptr;
}

void destroyJoint(b2World* world, b2WheelJoint*& joint)
{
    if (joint != nullptr)
        world->DestroyJoint(joint);
    joint = nullptr;
}

// The wheel comes off: a fresh round body of the same speed and spin.
void looseWheel(b2World* world, b2Body*& wheel, const physics::BodyRecord& record)
{
    if (wheel == nullptr)
        return;
    // The motion must be read first, because DestroyBody frees the wheel.
    const b2Vec2 position = wheel->GetPosition();
    const b2Vec2 velocity = wheel->GetLinearVelocity();
    const float spin = wheel->GetAngularVelocity();
    world->DestroyBody(wheel);

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.userData.pointer = physics::recordUserData(&record);
    wheel = world->CreateBody(&def);

    b2CircleShape circle;
    circle.m_radius = kLooseWheelRadius;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.friction = 10.0f;
    fd.restitution = 0.8f;
    fd.density = 0.73f;
    fd.filter.categoryBits = 0x0001;
    fd.filter.maskBits = 0xFFFF;
    // Box2D lets fixtures with the same positive group collide whatever their masks say, so the
    // two loose wheels can hit each other.
    fd.filter.groupIndex = 1;
    fd.userData.pointer = physics::recordUserData(&record);
    wheel->CreateFixture(&fd);
    wheel->SetLinearVelocity(velocity);
    wheel->SetAngularVelocity(spin);
}

} // namespace

bool breakUpBike(GameData& game, EngineContext& ctx, BikeRig& rig)
{
    if (!game.isCrashed || game.driverCreated || game.myWorld == nullptr)
        return false;
    b2World* world = game.myWorld;
    destroyBody(world, game.driverCollisionBody);
    destroyBody(world, game.driverPickupBody);
    // Joints go before the wheels: Box2D destroys a body's joints along with it, which would leave
    // these handles pointing at freed memory.
    destroyJoint(world, game.motor_front);
    destroyJoint(world, game.motor_back);
    looseWheel(world, game.frontWheelBody, rig::kFrontWheel);
    looseWheel(world, game.backWheelBody, rig::kBackWheel);
    if (game.mainBody != nullptr)
    {
        rig.createDriver(game, true);
        if (game.player_character == 0 || game.player_character == 1)
            rig.createKostrel(game, true);
    }
    game.driverCreated = true;

    // Picks one of cues 29 to 32; the same cue goes into the replay.
    const SfxId cue = kFallApartFirst + std::rand() % 4;
    playSfx(ctx, cue, 0, game.sfx_volume);
    game.addSfxReplayFrame(game.game_frame_count, cue, 1.0f, false);
    return true;
}

} // namespace crash
