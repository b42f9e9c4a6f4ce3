// Physics bodies of a level's props and the world boundary. Each prop body
// carries its element's uid (and the uid as text, its name); each fixture a
// FixtureTag that the contact and race rules read. Main thread only, between
// steps.
#pragma once

#include "physics/Box2dAdapter.h"

#include <cstdint>

class GameData;
struct myElement;

namespace props
{

// The fixture tags the contact and race rules tell props apart by.
enum FixtureTag : int32_t
{
    kTagBoundary = 1,
    kTagSolid = 2,
    kTagBarrel = 3,
    kTagStartMarker = 4,
    kTagFinishMarker = 5,
    kTagCheckpoint = 6,
    kTagCoin = 7,
    kTagSign = 8,
    kTagJetpack = 9,
    kTagDynamic = 10,
    kTagDecoration = 11,
    kTagBomb = 12,
    kTagPumpkin = 13,
    kTagBombkin = 14,
    kTagCrumbling = 15,
    kTagGoldenMascot = 16
};

inline constexpr physics::BodyRecord kEdgeBody{physics::BodyKind::Edge, 0, "edge"};

// Element types the body rules name.
inline constexpr int32_t kTypeSign = 16;
inline constexpr int32_t kTypeBomb = 28;
inline constexpr int32_t kTypePumpkin = 56;
inline constexpr int32_t kTypeBombkin = 57;
inline constexpr int32_t kTypeBigPumpkin = 60;
inline constexpr int32_t kTypeBigTube = 61;
// Texture variants with a physical meaning.
inline constexpr int32_t kTextureCrumbling = 3;
inline constexpr int32_t kTextureDynamic = 4;

bool isDynamicKind(const myElement& e);
bool isCrumblingKind(const myElement& e);
bool isSensorKind(const myElement& e);

// The static "edge" body at the origin: the floor (top face at x = 0, from
// y = -3000 to 1000) and two end walls, each a box with friction 7 and tag 1.
b2Body* createWorldBoundary(b2World* world);

// The record a prop body of this element uid points to: kind Prop, the uid,
// and the uid in decimal as its name. One record per uid, kept for the run,
// so a body never outlives its record whoever destroys it.
const physics::BodyRecord* propBodyRecord(int32_t uid);

// The element's outline in its body's frame: each segment's start point,
// turned by the element's angle and mirrored in y when it is mirrored.
// Returns the number of points written, at most capacity.
int32_t propOutline(const myElement& e, b2Vec2* points, int32_t capacity);

// Stores the closed polygon of n points as the element's outline: n
// segments, each from one point to the next.
void setOutline(myElement& e, const b2Vec2* points, int32_t n);

// One body per placed prop of GameData's element table (removed elements,
// names without "le_" and, without includeDynamic, the dynamic kind are
// skipped), stored in the element's bBody; bodies start asleep. Bombs and big
// round pumpkins get one circle, every other prop the convex pieces of its
// outline. Returns the number of bodies made.
int32_t addPropEdges(GameData& g, bool includeDynamic);

// A fixed prop set loose (by a blast, or as a restored run had it): dynamic,
// its first piece at density 0.3, the loose props' skin, awake.
void tearLoose(b2Body* body);

} // namespace props
