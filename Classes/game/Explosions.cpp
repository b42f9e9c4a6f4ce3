/*
 * Blows up or crumbles props and the bike, and spreads the effect to bodies nearby.
 * explodeTimedElements and explodeBike start it: they call boom for the sound, addBurst for the
 * particles and blast for the pushes. A blast from a prop can light the fuse of a bombkin, which
 * then goes off through its own removal timer in a later step, so chains run over many frames.
 * Particles and prop removals are also written to the replay. All of this destroys or changes
 * bodies, so it must run between world steps.
 */
#include "game/Explosions.h"

#include "game/RidingStats.h"
#include "physics/Box2dAdapter.h"
#include "state/GameData.h"
#include "state/Random.h"
#include "world/PropBodies.h"

#include <cmath>
#include <cstdlib>

namespace
{

// The element a prop body names, or null.
myElement* bodyElement(const GameData& gd, const b2Body* body)
{
    // Bodies without a record and those of another kind, such as the bike's, give null.
    const physics::BodyRecord* record = physics::bodyRecord(body);
    if (!record || record->kind != physics::BodyKind::Prop)
        return nullptr;
    return gd.getElementById(record->elementUid);
}

void push(b2Body* body, float cx, float cy, float d)
{
    // Physics x points up, so shifting the source by -2 in x puts it underneath. A body exactly at
    // the centre gets atan2(0, 2) = 0 and goes straight up with the full 130 N.
    const b2Vec2 p = body->GetPosition();
    // From a point 2 m below the centre, so the blast throws upward.
    const float theta = std::atan2(p.y - cy, p.x - (cx - 2.0f));
    const float f = blastForce(d);
    physics::applyForce(body, b2Vec2(f * std::cos(theta), f * std::sin(theta)), p);
    // The first draw sets the size of the spin, the second only its direction.
    const float r = rand_FloatRange(0.25f, 0.6f);
    const float s = rand_FloatRange(-1.0f, 1.0f);
    physics::applyAngularImpulse(body, s >= 0.0f ? r : -r);
}

bool canTearLoose(const GameData& gd, b2Body* body)
{
    const myElement* e = bodyElement(gd, body);
    if (!e)
        return false;
    // These types stay fixed whatever fixtures they have. For the others, a single fixture with
    // one of the four tags below is enough.
    switch (e->type)
    {
    case 24:
    case 8:
    case 14:
    case 11:
    case 58:
    case 15:
    case 29:
    case 17:
    case 16:
    case 25:
        return false;
    default:
        break;
    }
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    {
        const int tag = physics::fixtureTag(f);
        if (tag == props::kTagSolid || tag == props::kTagBarrel || tag == props::kTagCheckpoint ||
            tag == props::kTagBomb)
            return true;
    }
    return false;
}

void boom(GameData& gd, RaceSound& sound)
{
    // One of cues 9 to 12.
    playRaceCue(gd, sound, 9 + std::rand() % 4, 2.0f);
    sound.crowd(gd.crowd_volume);
    sound.crowd(gd.crowd_volume);
}

// An even spread around zero, so a minus sign before a call merely mirrors the draw.
float pm(float a)
{
    return rand_FloatRange(-a, a);
}

} // namespace

float blastForce(float d)
{
    // Written as a negation so that a NaN distance also gives no force. At 2 m the result is 2 x
    // 0.25 x 130 = 65 N.
    if (!(d < kBlastRadius))
        return 0.0f;
    return (kBlastRadius - d) * 0.25f * kBlastForceAtCentre;
}

void removeElementWithBody(GameData& gd, int32_t uid)
{
    myElement* e = gd.getElementById(uid);
    // The handle is nulled together with the body. An element that has no body is still marked and
    // recorded.
    if (e && e->bBody && gd.myWorld)
    {
        gd.myWorld->DestroyBody(e->bBody);
        e->bBody = nullptr;
    }
    gd.markElementRemovedById(uid);
    gd.addPickupReplayFrame(gd.game_frame_count, uid);
}

int32_t blast(GameData& gd, float cx, float cy, bool tearLoose, int32_t limit)
{
    if (!gd.myWorld)
        return 0;
    int32_t hit = 0;
    for (b2Body* b = gd.myWorld->GetBodyList(); b; b = b->GetNext())
    {
        const b2Vec2 p = b->GetPosition();
        const float d = std::hypot(p.x - cx, p.y - cy);
        if (!(d < kBlastRadius))
            continue;
        if (!tearLoose)
        {
            const myElement* e = bodyElement(gd, b);
            // The bombkin is not exploded here; its timer is set to kFuseSeconds and
            // explodeTimedElements deals with it once that has run out.
            if (e && e->type == props::kTypeBombkin)
                gd.setElementRemovedTimerById(e->uid, kFuseSeconds);
            // Box2D ignores forces on bodies that are not dynamic.
            if (b->GetType() == b2_dynamicBody)
                push(b, cx, cy, d);
            continue;
        }
        // Bodies come in the world's list order, not by distance, so past the limit even a closer
        // prop may be left standing.
        if (hit >= limit)
            break;
        if (!canTearLoose(gd, b))
            continue;
        // Not null here, since canTearLoose has already refused bodies without an element.
        myElement* e = bodyElement(gd, b);
        // These three types skip the tearing, but they are still flagged, pushed and counted.
        if (e->type != props::kTypeBomb && e->type != props::kTypePumpkin && e->type != props::kTypeBombkin)
            props::tearLoose(b);
        ++hit;
        e->dynamic = true;
        e->exploded = true;
        push(b, cx, cy, d);
    }
    return hit;
}

void addBurst(GameData& gd, Burst burst, int32_t count, float x, float y, bool bigFlash, bool icePieces)
{
    // Particle axes differ from worldPoint's in the sign of the second one: physics (2, 3) becomes
    // (-3, -2), so height counts downward from zero.
    const float px = -y, py = -x;
    for (int32_t k = 0; k < count; ++k)
    {
        Vec3f pos, dir;
        float life = 0, speed = 0, growth = 0, size = 0;
        int32_t texture = 92, type = 1;
        // The random draws run in the order written. Reordering them changes which value each
        // property gets from the same seed.
        switch (burst)
        {
        case Burst::Flash:
            pos.x = px + pm(0.1f), pos.y = py - pm(0.1f);
            dir.x = pm(0.5f), dir.y = rand_FloatRange(-0.5f, 0.0f), dir.z = 0.06997f;
            life = 0.3f, speed = rand_FloatRange(0.01f, 0.15f), growth = 0.2f;
            size = bigFlash ? rand_FloatRange(0.16f, 0.175f) : rand_FloatRange(0.12f, 0.135f);
            break;
        case Burst::Fire:
            // The height offset is uneven: from py - 0.4 to py + 0.8.
            pos.x = px + pm(0.8f), pos.y = py - rand_FloatRange(-0.8f, 0.4f);
            dir.x = pm(0.5f), dir.y = rand_FloatRange(-0.5f, 0.0f), dir.z = 0.1f;
            life = 0.6f, speed = rand_FloatRange(0.03f, 0.35f), growth = 0.02f;
            size = rand_FloatRange(0.04f, 0.75f);
            break;
        case Burst::Smoke:
            pos.x = px + pm(0.4f), pos.y = py - pm(0.4f);
            dir.x = pm(0.5f), dir.y = rand_FloatRange(-0.5f, 0.0f), dir.z = -0.1f;
            life = 1.1f, speed = rand_FloatRange(0.01f, 0.15f), growth = 0.05f;
            size = rand_FloatRange(0.04f, 0.55f), texture = 93;
            break;
        case Burst::Sparks:
            pos.x = px + pm(0.4f), pos.y = py - pm(0.4f);
            dir.x = pm(0.5f), dir.y = rand_FloatRange(-0.5f, 0.0f), dir.z = 0.1f;
            life = 0.8f, speed = rand_FloatRange(0.5f, 3.55f), growth = 0.001f;
            size = rand_FloatRange(0.005f, 0.015f), type = 2;
            break;
        case Burst::Piece1:
        case Burst::Piece2:
        case Burst::Piece3:
        {
            // n is 0 to 2 and indexes the tables below, so the three Piece values must stay
            // consecutive in the enum. Piece2 has n = 1 and gets type 101, or 104 for ice.
            const int32_t n = int32_t(burst) - int32_t(Burst::Piece1);
            static constexpr float kLow[3] = {-0.8f, -0.65f, -0.5f};
            static constexpr float kHigh[3] = {0.2f, 0.15f, 0.1f};
            static constexpr float kLife[3] = {5.0f, 4.0f, 3.0f};
            static constexpr float kSpeedLow[3] = {0.5f, 0.4f, 0.3f};
            static constexpr float kSpeedHigh[3] = {0.7f, 0.45f, 0.35f};
            pos.x = px + pm(0.1f), pos.y = py - pm(0.1f);
            dir.x = pm(0.5f), dir.y = rand_FloatRange(kLow[n], kHigh[n]), dir.z = pm(0.25f);
            life = kLife[n], speed = rand_FloatRange(kSpeedLow[n], kSpeedHigh[n]), growth = 0.02f;
            size = rand_FloatRange(0.04f, 0.75f), texture = 0, type = (icePieces ? 103 : 100) + n;
            break;
        }
        }
        gd.addParticle(pos, dir, life, speed, growth, size, texture, type);
        // The replay stores the drawn values themselves, so playback need not draw them again.
        gd.addParticleReplayFrame(gd.game_frame_count, pos, dir, life, speed, growth, size, texture, type);
    }
}

void addPieces(GameData& gd, int32_t a, int32_t b, int32_t c, float x, float y, bool ice)
{
    addBurst(gd, Burst::Piece1, a, x, y, false, ice);
    addBurst(gd, Burst::Piece2, b, x, y, false, ice);
    addBurst(gd, Burst::Piece3, c, x, y, false, ice);
}

void explodeTimedElements(GameData& gd, RaceSound& sound)
{
    for (int32_t i = 0; i < gd.propCount; ++i)
    {
        myElement* e = gd.getElement(i);
        // Waits until a prop is marked for removal and its timer has reached zero.
        if (!e || e->removed || !e->to_remove || e->remove_timer > 0.0f)
            continue;
        b2Vec2 at(0.0f, 0.0f);
        // The position is copied now because removal destroys the body; a prop without one uses
        // the origin.
        if (e->bBody)
            at = e->bBody->GetPosition();
        const int32_t uid = e->uid;
        // Crumbling props break into 6, 3 and 2 ice pieces with no explosion sound and no blast.
        if (e->type != props::kTypeSign && e->can_change_texture && e->texture_id == props::kTextureCrumbling)
        {
            addPieces(gd, 6, 3, 2, at.x, at.y, true);
            removeElementWithBody(gd, uid);
            continue;
        }
        boom(gd, sound);
        addBurst(gd, Burst::Flash, 1, at.x, at.y);
        addBurst(gd, Burst::Fire, 2, at.x, at.y);
        addBurst(gd, Burst::Smoke, 3, at.x, at.y);
        addBurst(gd, Burst::Sparks, 4, at.x, at.y);
        if (e->type == props::kTypeBombkin)
            addPieces(gd, 6, 3, 2, at.x, at.y, false);
        // The prop leaves the world before the blast, so the walk over the bodies cannot find it
        // again. The limit of 0 has no effect without tearLoose.
        removeElementWithBody(gd, uid);
        blast(gd, at.x, at.y, false, 0);
    }
}

// Comes after explodeTimedElements in the step, so a timer that runs out here takes effect in the
// next one.
void runRemovalTimers(GameData& gd)
{
    if ((gd.controls_enabled || gd.race_finished) && !gd.camera_mode)
        gd.updateElementsRemoveTimer();
}

void explodeBike(GameData& gd, RaceSound& sound)
{
    // The flag is read but not cleared here.
    if (!gd.was_impact_explode)
        return;
    b2Vec2 at(0.0f, 0.0f);
    if (gd.mainBody)
        at = gd.mainBody->GetPosition();
    boom(gd, sound);
    addBurst(gd, Burst::Flash, 1, at.x, at.y, true);
    addBurst(gd, Burst::Fire, 3, at.x, at.y);
    addBurst(gd, Burst::Smoke, 3, at.x, at.y);
    addBurst(gd, Burst::Sparks, 8, at.x, at.y);
    // With tearLoose on, the blast hits props alone, so the bike's own parts and the ragdoll get
    // no push from it.
    blast(gd, at.x, at.y, true, kBikeBlastPropLimit);
}
