// The physics bodies that stand for the player in a race: the bike frame on
// two sprung wheels, the riding rider's collision and pickup bodies, the
// ten-part ragdoll thrown off at a crash, and the mascot. Every handle lives
// in GameData (mainBody, motor_front, ragdollHead, kostrelBody, ...); these
// operations build the bodies in the given state's myWorld and fill its handles.
// Main thread only, never during a step or inside a contact callback.
#pragma once

#include "physics/Box2dAdapter.h"

class GameData;

namespace rig
{

// Body records of the rig: every rig body and each of its fixtures points to
// one of these. They live for the whole run, so nothing ever frees them.
inline constexpr physics::BodyRecord kBikeBody{physics::BodyKind::Rig, 0, "bike_body"};
inline constexpr physics::BodyRecord kFrontWheel{physics::BodyKind::Rig, 0, "bike_front_wheel"};
inline constexpr physics::BodyRecord kBackWheel{physics::BodyKind::Rig, 0, "bike_back_wheel"};
inline constexpr physics::BodyRecord kDriverCollision{physics::BodyKind::Rig, 0, "driver_collision_body"};
inline constexpr physics::BodyRecord kDriverPickup{physics::BodyKind::Rig, 0, "driver_pickup_body"};
inline constexpr physics::BodyRecord kRagdollBody{physics::BodyKind::Rig, 0, "ragdoll_body"};
inline constexpr physics::BodyRecord kRagdollHead{physics::BodyKind::Rig, 0, "ragdoll_head"};
inline constexpr physics::BodyRecord kRagdollArmR1{physics::BodyKind::Rig, 0, "ragdoll_armr1"};
inline constexpr physics::BodyRecord kRagdollArmR2{physics::BodyKind::Rig, 0, "ragdoll_armr2"};
inline constexpr physics::BodyRecord kRagdollArmL1{physics::BodyKind::Rig, 0, "ragdoll_arml1"};
inline constexpr physics::BodyRecord kRagdollArmL2{physics::BodyKind::Rig, 0, "ragdoll_arml2"};
inline constexpr physics::BodyRecord kRagdollLegR1{physics::BodyKind::Rig, 0, "ragdoll_legr1"};
inline constexpr physics::BodyRecord kRagdollLegR2{physics::BodyKind::Rig, 0, "ragdoll_legr2"};
inline constexpr physics::BodyRecord kRagdollLegL1{physics::BodyKind::Rig, 0, "ragdoll_legl1"};
inline constexpr physics::BodyRecord kRagdollLegL2{physics::BodyKind::Rig, 0, "ragdoll_legl2"};
inline constexpr physics::BodyRecord kKostrelBody{physics::BodyKind::Rig, 0, "kostrel_body"};

// Both wheel joints: 5 Hz, damping ratio 0.7, worked out every step.
inline constexpr physics::WheelSpring kSuspension{5.0f, 0.7f};

// Wheel radii, also used for the free wheels that replace them at a crash.
inline constexpr float kFrontWheelRadius = 0.25f;
inline constexpr float kBackWheelRadius = 0.23f;

} // namespace rig

class BikeRig
{
  public:
    // Destroys the riding rig (wheels, rider contact bodies, frame) where
    // present and builds a new one at (x, y) turned by angle. The ragdoll and
    // the mascot are left alone. Always true.
    bool createMotorbike(GameData& g, float x, float y, float angle);

    // Builds the ragdoll from the rider pose in g and, with push, throws
    // it away from impact_position. Needs mainBody. Always true.
    bool createDriver(GameData& g, bool push);

    // The ragdoll from an explicit pose. bikePosition is accepted and not used.
    // Each limb (right arm, left arm, right leg, left leg) gives its upper and
    // lower centres, the middle joint and the two angles. Always true.
    bool createDriver(GameData& g, bool push, b2Vec2 bikePosition, b2Vec2 riderPosition, float riderAngle,
                      b2Vec2 headPosition, float headAngle, b2Vec2 armRUpperCentre, b2Vec2 armRLowerCentre,
                      b2Vec2 armRJoint, float armRUpperAngle, float armRLowerAngle, b2Vec2 armLUpperCentre,
                      b2Vec2 armLLowerCentre, b2Vec2 armLJoint, float armLUpperAngle, float armLLowerAngle,
                      b2Vec2 legRUpperCentre, b2Vec2 legRLowerCentre, b2Vec2 legRJoint, float legRUpperAngle,
                      float legRLowerAngle, b2Vec2 legLUpperCentre, b2Vec2 legLLowerCentre, b2Vec2 legLJoint,
                      float legLUpperAngle, float legLLowerAngle);

    // The mascot behind the rider, thrown with push. Needs mainBody.
    void createKostrel(GameData& g, bool push);

    // The torso's starting angle: never negative, so the ragdoll starts the
    // way the rider was drawn.
    static float torsoAngle(float riderAngle);
};
