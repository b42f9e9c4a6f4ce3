#pragma once
// What a touch between two bodies means for the race, decided while the world
// steps: the bike exploding on a barrel or a bomb, the rider crashing, props
// and pickups touched, the ground under the wheels, a hard landing pushing
// the camera, and the ragdoll's puffs and knocks. The listener never changes
// the world (Box2D asserts on that inside a step): it sets GameData flags and
// queues element uids with addContact, and the race step applies them after
// the step. The only change it makes is disabling a smashed pumpkin's contact
// for the step, which Box2D allows.

#include "physics/Box2dAdapter.h"

class GameData;
struct EngineContext;

namespace contact
{

// Fixture tags the rules read (the level builder sets them).
enum Tag : int
{
    kBoundary = 1,
    kSolidProp = 2,
    kBarrel = 3,
    kCoin = 7,
    kJetPack = 9,
    kDynamicProp = 10,
    kBomb = 12,
    kPumpkin = 13,
    kBombkin = 14,
    kCrumbling = 15,
    kGoldenMascot = 16
};

// Approach speeds (m/s) above which a touch counts. Floats, so a speed of
// exactly the threshold does not pass it.
inline constexpr float kBombSpeed = 5.5f;     // reached
inline constexpr float kPumpkinSpeed = 2.15f; // passed
inline constexpr float kPropSpeed = 2.5f;     // passed
inline constexpr float kLandingSpeed = 3.2f;  // passed
inline constexpr float kPushCamCap = 15.0f;
inline constexpr float kRagdollHitSpeed = 5.0f;

// |n . (vB(p) - vA(p))| at the manifold's first point; 0 for a contact
// without points, whose manifold is taken as zero.
float approachSpeed(b2Contact* contact, b2WorldManifold& manifold);

} // namespace contact

class myContactListener : public b2ContactListener
{
  public:
    // Sounds go through ctx when there is one; without it the rules still
    // record their sound frames for the replay.
    explicit myContactListener(GameData& game, EngineContext* ctx = nullptr);

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    void setEngineContext(EngineContext* ctx) { ctx_ = ctx; }

  private:
    GameData& game_;
    EngineContext* ctx_;
};
