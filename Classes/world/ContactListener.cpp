/*
 * Turns the contacts Box2D reports during a step into crashes, queued props, camera pushes,
 * particles and sounds for one race. Both callbacks wrap the contact in a Touch, compare its tags
 * and bodies with those held in GameData, and write the outcome back there. The isCrashed flag
 * steers the flow: while it is clear the bike rules can explode or crash the rider, and the first
 * crash sets it and shuts them off. The ragdoll rules need isCrashed and driverCreated together,
 * and a crash clears driverCreated, so they wait until it is set again.
 */
#include "world/ContactListener.h"

#include "audio/SoundCues.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Random.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace contact
{

// Gives two results: the speed, and through manifold the place of the touch, which callers read as
// points[0] for puffs and crash positions.
float approachSpeed(b2Contact* contact, b2WorldManifold& manifold)
{
    // b2Vec2's own constructor leaves it unset, so every field by hand.
    manifold.normal.SetZero();
    for (int i = 0; i < b2_maxManifoldPoints; ++i)
    {
        manifold.points[i].SetZero();
        manifold.separations[i] = 0.0f;
    }
    // Sensor contacts carry no points in Box2D, so a pickup comes back with speed 0 and a point at
    // the origin.
    if (contact->GetManifold()->pointCount <= 0)
        return 0.0f;
    contact->GetWorldManifold(&manifold);
    const b2Vec2 p = manifold.points[0];
    auto pointVelocity = [&p](const b2Body* b)
    {
        const b2Vec2 c = b->GetWorldCenter();
        const b2Vec2 v = b->GetLinearVelocity();
        const float w = b->GetAngularVelocity();
        // Velocity of the body at p: the linear part plus spin times the arm from the centre of
        // mass. With w = 2 and p 0.5 above the centre, the spin adds (-1, 0).
        return b2Vec2(v.x - w * (p.y - c.y), v.y + w * (p.x - c.x));
    };
    const b2Vec2 rel =
        pointVelocity(contact->GetFixtureB()->GetBody()) - pointVelocity(contact->GetFixtureA()->GetBody());
    // The absolute value makes the order of the two fixtures irrelevant, and also means that
    // bodies moving apart count like bodies closing in.
    return std::fabs(b2Dot(manifold.normal, rel));
}

} // namespace contact

namespace
{

// One contact as the rules see it: its two bodies and tags.
struct Touch
{
    b2Contact* contact;
    b2Fixture* fa;
    b2Fixture* fb;
    int ta;
    int tb;

    explicit Touch(b2Contact* c)
        : contact(c), fa(c->GetFixtureA()), fb(c->GetFixtureB()), ta(physics::fixtureTag(fa)),
          tb(physics::fixtureTag(fb))
    {
    }
    bool has(int tag) const { return ta == tag || tb == tag; }
    bool hasAny(std::initializer_list<int> tags) const
    {
        return std::any_of(tags.begin(), tags.end(), [this](int t) { return has(t); });
    }
    bool involves(const b2Body* body) const
    {
        // Bodies that do not exist yet are null in GameData and match nothing, so callers can list
        // them without checking.
        return body != nullptr && (fa->GetBody() == body || fb->GetBody() == body);
    }
    bool involvesAny(std::initializer_list<const b2Body*> bodies) const
    {
        return std::any_of(bodies.begin(), bodies.end(), [this](const b2Body* b) { return involves(b); });
    }
    // The element uid of the prop whose fixture carries the tag; 0 without.
    int32_t uidOf(int tag) const
    {
        // Falls through to fb without testing its tag, so callers check has(tag) first. If both
        // fixtures carry the tag, fa wins.
        const b2Fixture* f = ta == tag ? fa : fb;
        const physics::BodyRecord* record = physics::bodyRecord(f->GetBody());
        return record != nullptr && record->kind == physics::BodyKind::Prop ? record->elementUid : 0;
    }
};

// The fixed part of a dust puff; its size is drawn between sizeLow and sizeHigh for each one.
struct PuffRow
{
    Vec3f direction;
    float life;
    float sizeLow, sizeHigh;
};

constexpr PuffRow kRagdollPuff{{-0.1f, -0.1f, -0.06997f}, 0.5f, 0.01f, 0.05f};
constexpr PuffRow kBackWheelPuff{{-0.1f, -0.1f, -0.05f}, 0.8f, 0.02f, 0.1f};
constexpr PuffRow kFrontWheelPuff{{-0.1f, -0.1f, -0.06997f}, 0.5f, 0.01f, 0.05f};

constexpr SfxId kImpactFirst = 33; // 33, 34, 35

int32_t clockFrame(const GameData& game)
{
    return game.animator != nullptr ? game.animator->getFrame() : 0;
}

void queueProp(GameData& game, const Touch& touch, int tag)
{
    // A uid of 0 means the body has no record or is not a prop, and nothing is queued for it.
    const int32_t uid = touch.uidOf(tag);
    if (uid != 0)
        game.addContact(uid);
}

void puff(GameData& game, const b2Vec2& p, const PuffRow& row)
{
    // World particles use swapped and negated axes: the physics point (2, 3) becomes (-3, -2, 0).
    const Vec3f pos{-p.y, -p.x, 0.0f};
    const float speed = rand_FloatRange(0.01f, 0.15f);
    const float size = rand_FloatRange(row.sizeLow, row.sizeHigh);
    game.addParticle(pos, row.direction, row.life, speed, 0.002f, size, 91, 1);
    // Records the speed and size already drawn, so the replay holds the same puff and not a new
    // random one.
    game.addParticleReplayFrame(game.game_frame_count, pos, row.direction, row.life, speed, 0.002f, size, 91,
                                1);
}

// Steps 1 to 6, shared by both crashes.
void enterCrash(GameData& game)
{
    // A crash after the finish must not overwrite the finishing time.
    if (!game.isFinished)
    {
        game.race_finished_frame = clockFrame(game);
        // Frames at 30 per second turned into milliseconds: frame 45 gives 1500.
        game.race_finished_time = float(game.race_finished_frame) / 30.0f * 1000.0f;
    }
    game.isCrashed = true;
}

void crashAftermath(GameData& game)
{
    game.le_cam_change_duration = 120.0f;
    game.le_cam_change_timer = game.le_cam_change_duration;
    // After the finish the controls stay as they were.
    if (!game.isFinished)
        game.controls_enabled = true;
    // Closes the ragdoll rules at the end of BeginContact until the flag is set again.
    game.driverCreated = false;
    game.race_countdown = false;
    // Drops held inputs, so that nothing pressed at the moment of the crash stays down.
    game.acc_down = false;
    game.brake_down = false;
    game.left_down = false;
    game.right_down = false;
}

void engineDown(GameData& game, EngineContext* ctx)
{
    if (ctx == nullptr)
        return;
    stopEngineIdle(*ctx);
    releaseEngineThrottle(*ctx, true, game.sfx_volume);
}

point toPoint(const b2Vec2& p)
{
    return point{double(p.x), double(p.y)};
}

// Runs at most once per crash, since its caller requires isCrashed to be clear and enterCrash sets
// it.
void explosionCrash(GameData& game, EngineContext* ctx, const b2Vec2& p)
{
    enterCrash(game);
    ++game.total_times_exploded;
    crashAftermath(game);
    engineDown(game, ctx);
    game.impact_position = toPoint(p);
    game.was_impact_explode = true;
}

void riderCrash(GameData& game, EngineContext* ctx, const b2Vec2& p)
{
    enterCrash(game);
    ++game.total_times_crashed;
    crashAftermath(game);
    game.impact_position = toPoint(p);
    engineDown(game, ctx);
    if (ctx != nullptr)
    {
        playCrowdReaction(*ctx, game.crowd_volume);
        playCrowdReaction(*ctx, game.crowd_volume);
    }
}

bool involvesBikePart(const GameData& g, const Touch& t)
{
    return t.involvesAny({g.backWheelBody, g.frontWheelBody, g.driverCollisionBody, g.mainBody});
}

bool involvesLimb(const GameData& g, const Touch& t)
{
    return t.involvesAny({g.ragdollArmR1, g.ragdollArmR2, g.ragdollArmL1, g.ragdollArmL2, g.ragdollLegR1,
                          g.ragdollLegR2, g.ragdollLegL1, g.ragdollLegL2});
}

void wheelTouch(GameData& game, const Touch& touch, b2Body* wheel, int32_t& life, int32_t& lastPuff,
                const PuffRow& row)
{
    if (!touch.involves(wheel))
        return;
    // Renewed on every solve that involves this wheel, whatever it touches and even when the
    // impulse is tiny.
    life = 3;
    const b2Manifold* m = touch.contact->GetManifold();
    if (m->pointCount <= 0)
        return;
    // The solver stores its impulse in the manifold, so this is read after solving; a new contact
    // in BeginContact would still show 0.
    const float impulse = m->points[0].normalImpulse;
    if (impulse > 0.25f)
    {
        game.was_impact = true;
        // Restarts the delay only once it has run out, so a wheel that stays pressed down does not
        // keep extending it.
        if (game.was_impact_delay <= 0)
            game.was_impact_delay = 4;
    }
    const int32_t frame = clockFrame(game);
    // Leaves at least one frame between puffs: after one at frame 100, 101 is skipped and 102
    // passes. The absolute difference also lets puffs resume when the clock goes back to a lower
    // frame.
    if (impulse > 0.05f && std::abs(lastPuff - frame) > 1 && std::fabs(wheel->GetAngularVelocity()) > 1.5f)
    {
        b2WorldManifold wm;
        touch.contact->GetWorldManifold(&wm);
        puff(game, wm.points[0], row);
        lastPuff = frame;
    }
}

} // namespace

myContactListener::myContactListener(GameData& game, EngineContext* ctx) : game_(game), ctx_(ctx) {}

// The order of the blocks matters: an explosion in B1 sets isCrashed, so the same touch collects
// nothing in B2.
void myContactListener::BeginContact(b2Contact* c)
{
    using namespace contact;
    GameData& g = game_;
    const Touch t(c);
    b2WorldManifold wm;
    wm.points[0].SetZero();

    // B1: explosions and props hit by the bike.
    if (!g.isCrashed && involvesBikePart(g, t) && t.hasAny({kDynamicProp, kPumpkin, kBarrel, kBomb}))
    {
        const float v = approachSpeed(c, wm);
        // With the rider's body in the touch the threshold is 0, so a bomb goes off at any speed.
        const float threshold = t.involves(g.driverCollisionBody) ? 0.0f : kBombSpeed;
        if (t.has(kPumpkin))
        {
            if (v > kPumpkinSpeed)
            {
                queueProp(g, t, kPumpkin);
                // Box2D enables a contact again at its next update, so this lets the bike through
                // for the current step only.
                c->SetEnabled(false);
            }
        }
        else if (t.has(kDynamicProp))
        {
            if (v > kPropSpeed)
                queueProp(g, t, kDynamicProp);
        }
        else if (!t.has(kBomb) || v >= threshold)
        {
            // A barrel gets here at any speed, a bomb only at its threshold or above. Pumpkins and
            // dynamic props were taken by the branches before.
            explosionCrash(g, ctx_, wm.points[0]);
        }
    }

    // B2: pickups, the ground under the wheels and hard landings.
    const bool pickupSensor = t.involves(g.driverPickupBody);
    if (involvesBikePart(g, t) || pickupSensor)
    {
        for (int tag : {kCoin, kGoldenMascot, kJetPack, kBombkin})
        {
            if (t.has(tag) && !g.isCrashed)
                queueProp(g, t, tag);
        }
        // Crumbling ground needs the bike itself; the pickup body reaching it is not enough.
        if (t.has(kCrumbling) && !g.isCrashed && !pickupSensor)
            queueProp(g, t, kCrumbling);
        if (t.has(kBoundary))
            g.actual_surface = 1;
        // Tested second, so a solid prop overrides the boundary when a touch has both tags.
        if (t.has(kSolidProp))
            g.actual_surface = 2;
        if (t.involvesAny({g.backWheelBody, g.frontWheelBody}))
        {
            const float v = approachSpeed(c, wm);
            const bool ground = t.has(kBoundary) || t.has(kSolidProp);
            // A push already under way is left to finish, so a second landing does not restart it.
            if (v > kLandingSpeed && !g.push_cam && ground)
            {
                // A landing at 4 m/s gives 4.4; from about 13.6 m/s the cap of 15 holds.
                g.push_cam_timer = std::min(v * 1.1f, kPushCamCap);
                g.push_cam_timer_full = g.push_cam_timer;
                g.push_cam = true;
            }
            // Kept apart from the camera test, so a hard landing is still noted while a push is
            // running.
            if (v > kLandingSpeed)
            {
                if (t.has(kSolidProp))
                    g.was_impact_strong = 2;
                else if (t.has(kBoundary))
                    g.was_impact_strong = 1;
            }
        }
    }

    if (!g.isCrashed || !g.driverCreated)
        return;

    // B3: the ragdoll's puffs and knocks (not the head).
    const bool limb = involvesLimb(g, t);
    if (limb || t.involvesAny({g.kostrelBody, g.ragdollBody, g.mainBody}))
    {
        const float v = approachSpeed(c, wm);
        // The small minimum keeps a ragdoll part that is barely moving against the ground from
        // making dust.
        if ((t.has(kBoundary) || t.has(kSolidProp)) && v > 0.01f)
            puff(g, wm.points[0], kRagdollPuff);
        if (v > 0.4f)
        {
            const float factor = 0.2f;
            const float r = rand_FloatRange(0.0f, 1.0f);
            // Picks one of three sounds with about equal chance: 0.2 gives 35, 0.5 gives 34 and
            // 0.9 gives 33.
            const SfxId cue = r <= 0.33f ? kImpactFirst + 2 : (r <= 0.66f ? kImpactFirst + 1 : kImpactFirst);
            if (ctx_ != nullptr)
                playSfx(*ctx_, cue, 0, factor * g.sfx_volume);
            // Stores the bare factor of 0.2, without the current sfx_volume that scales the live
            // sound.
            g.addSfxReplayFrame(g.game_frame_count, cue, factor, false);
        }
    }

    // B4: a hard knock of the rider's body.
    if (limb || t.involvesAny({g.ragdollBody, g.ragdollHead}))
    {
        // Measures the speed again because the head reaches this test without passing through B3.
        if (t.hasAny({kBoundary, kSolidProp, kBarrel, kBomb}) && approachSpeed(c, wm) > kRagdollHitSpeed)
            g.was_impact_ragdoll = true;
    }
}

// Box2D calls this after solving, on each step a solid contact lasts, so the crash rule relies on
// isCrashed to fire once.
void myContactListener::PostSolve(b2Contact* c, const b2ContactImpulse*)
{
    using namespace contact;
    GameData& g = game_;
    const Touch t(c);

    // P1: the rider's body hits something.
    if (!g.isCrashed && t.involves(g.driverCollisionBody) &&
        t.hasAny({kBoundary, kSolidProp, kDynamicProp, kBomb, kPumpkin, kBombkin, kCrumbling}))
    {
        b2WorldManifold wm;
        // Called only to fill wm with the crash position; the speed is ignored, as the rider
        // crashes at any speed.
        approachSpeed(c, wm);
        riderCrash(g, ctx_, wm.points[0]);
    }

    // P2, P3: the wheels on the ground.
    wheelTouch(g, t, g.backWheelBody, g.back_wheel_down_life, g.last_particle_frame1, kBackWheelPuff);
    wheelTouch(g, t, g.frontWheelBody, g.front_wheel_down_life, g.last_particle_frame2, kFrontWheelPuff);
}
