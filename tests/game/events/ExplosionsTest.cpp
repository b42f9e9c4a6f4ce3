/*
 * Checks the strength and reach of blasts, the timers that lead to them, and the bike's own
 * explosion. A touch starts a prop's timer through the pickup rules, runRemovalTimers() counts it
 * down, and explodeTimedElements() sets off a bomb whose time has run out. raceFrame() chains
 * these in race order, while other tests set a timer by hand and call one stage alone. Everything
 * is read back from the shared g, the bodies and the recorded sounds.
 */
#include "game/Explosions.h"

#include "PropWorld.h"
#include "game/Pickups.h"

namespace
{

class ExplosionsTest : public PropWorldFixture
{
  protected:
    // One race frame's stages 13, 15 and 16; returns whether uid is gone.
    bool raceFrame(int32_t uid)
    {
        pickups.processPickups(g, sound);
        // Contacts are dropped once the pickup rules have seen them, so one touch lasts for one
        // frame.
        g.clearContacts();
        explodeTimedElements(g, sound);
        runRemovalTimers(g);
        g.game_frame_count += 1;
        // The element's record outlives its removal, so it can still be looked up. It is the body
        // that is gone.
        return g.getElementById(uid)->removed;
    }

    PickupRules pickups;
};

TEST_F(ExplosionsTest, BlastForceFallsToNothingAtFourMetres)
{
    EXPECT_FLOAT_EQ(blastForce(0.0f), 130.0f);
    // The force falls in a straight line from 130 to 0 over 4 m: 130 * (1 - 3.9 / 4) = 3.25.
    // Beyond 4 m it is held at 0 and doesn't turn into a pull.
    EXPECT_NEAR(blastForce(3.9f), 3.25f, 1e-4f);
    EXPECT_EQ(blastForce(4.0f), 0.0f);
    EXPECT_EQ(blastForce(5.0f), 0.0f);
}

TEST_F(ExplosionsTest, BlastPushesDynamicBodiesInRangeOnly)
{
    myElement& near = prop(1, 3.9f, 0.0f, true);
    myElement& rim = prop(1, 0.0f, 4.0f, true);
    myElement& ramp = prop(1, 1.0f, 0.0f, false);
    blast(g, 0.0f, 0.0f, false, 0);
    // 3.25 N on 1 kg for one step of 1/30 s, along +x (away from 2 m below).
    const b2Vec2 v0 = near.bBody->GetLinearVelocity();
    // The blast applies a force, not an impulse, so no speed shows until the world has been
    // stepped.
    EXPECT_EQ(v0.x, 0.0f);
    world.Step(1.0f / 30.0f, 8, 3);
    EXPECT_NEAR(near.bBody->GetLinearVelocity().x, 3.25f / 30.0f, 1e-4f);
    EXPECT_NEAR(near.bBody->GetLinearVelocity().y, 0.0f, 1e-5f);
    EXPECT_NE(near.bBody->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(rim.bBody->GetLinearVelocity().Length(), 0.0f);
    EXPECT_EQ(rim.bBody->GetAngularVelocity(), 0.0f);
    // Without the bike flag a fixed prop stays fixed, even at 1 m. Compare the next test.
    EXPECT_EQ(ramp.bBody->GetType(), b2_staticBody);
}

TEST_F(ExplosionsTest, BikeBlastTearsAtMostTwentyFivePropsLoose)
{
    // Two props that must not count towards the limit: a checkpoint pole, which stays fixed, and a
    // crate that is already loose.
    myElement& pole = prop(11, 0.5f, 0.0f, false, props::kTagCheckpoint);
    myElement& crate = prop(1, 0.0f, 0.5f, true, props::kTagDynamic);
    for (int k = 0; k < 30; ++k)
        prop(1, 0.1f * float(k % 6), 0.1f * float(k / 6) - 1.0f);
    // The 30 props form a 6 by 5 grid at most about 1.1 m away, all well within reach, so it is
    // the limit that spares five.
    const int32_t hit = blast(g, 0.0f, 0.0f, true, kBikeBlastPropLimit);
    EXPECT_EQ(hit, 25);
    int loose = 0;
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        const myElement* e = g.getElement(i);
        // The crate has the same type as the grid props but was dynamic from the start, so it
        // would upset the comparison of torn with exploded.
        if (e->type != 1 || e == &crate)
            continue;
        const bool torn = e->bBody->GetType() == b2_dynamicBody;
        EXPECT_EQ(torn, e->exploded);
        EXPECT_EQ(torn, e->dynamic);
        loose += torn;
    }
    EXPECT_EQ(loose, 25);
    EXPECT_EQ(pole.bBody->GetType(), b2_staticBody);
    EXPECT_FALSE(pole.exploded);
    EXPECT_FALSE(crate.exploded);
}

TEST_F(ExplosionsTest, FusesAndCrumblingIceGoOnTheirFrame)
{
    struct Case
    {
        int32_t type;
        bool ice;
        int frames;
        bool explodes;
    };
    const Case cases[] = {
        {props::kTypeBombkin, false, 61, true},
        {1, true, 16, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frames);
        sound.played.clear();
        g.controls_enabled = true;
        // The cases stand at x 610 and 160, far outside each other's reach.
        myElement& e = prop(c.type, 10.0f * float(c.frames), 0.0f, c.type == props::kTypeBombkin);
        e.can_change_texture = c.ice;
        e.texture_id = c.ice ? props::kTextureCrumbling : 0;
        const int bodies = bodyCount();
        const int32_t uid = e.uid;
        const int32_t touched = g.game_frame_count;
        g.addContact(uid);
        int32_t goneAt = -1;
        // If the prop stays for all 100 frames, goneAt remains -1 and the check of the frame count
        // fails.
        for (int k = 0; k < 100 && goneAt < 0; ++k)
            if (raceFrame(uid))
                goneAt = g.game_frame_count - 1;
        EXPECT_EQ(goneAt - touched, c.frames);
        EXPECT_EQ(bodyCount(), bodies - 1);
        EXPECT_EQ(e.bBody, nullptr);
        EXPECT_EQ(sound.count("crowd"), c.explodes ? 2 : 0);
        // The removal is recorded for the replay as well, with the prop's uid in the newest entry.
        EXPECT_EQ(g.replay_pickup[g.replay_pickup_frames_count - 1].prop_id, uid);
        if (!c.explodes)
        {
            ASSERT_EQ(sound.count("cue"), 1); // the ice sound came with the touch
            EXPECT_GE(sound.played[0].id, 70);
            EXPECT_LE(sound.played[0].id, 73);
        }
    }
}

TEST_F(ExplosionsTest, TimersStandStillWhileTheRaceIsHeld)
{
    myElement& e = prop(props::kTypeBombkin, 0.0f, 0.0f, true);
    g.setElementRemovedTimerById(e.uid, kFuseSeconds);
    // Controls off before the finish means that the race is held. After the finish the timers run
    // on without controls, unless the camera mode is active.
    g.controls_enabled = false;
    runRemovalTimers(g);
    EXPECT_EQ(e.remove_timer, kFuseSeconds);
    g.race_finished = true;
    g.camera_mode = true;
    runRemovalTimers(g);
    EXPECT_EQ(e.remove_timer, kFuseSeconds);
    g.camera_mode = false;
    runRemovalTimers(g);
    EXPECT_LT(e.remove_timer, kFuseSeconds);
}

TEST_F(ExplosionsTest, ExplosionLightsBombkinsInRange)
{
    myElement& bomb = prop(props::kTypeBomb, 0.0f, 0.0f, true, props::kTagBomb);
    myElement& close = prop(props::kTypeBombkin, 0.0f, 3.0f, true);
    myElement& early = prop(props::kTypeBombkin, 0.0f, -3.0f, true);
    myElement& far = prop(props::kTypeBombkin, 0.0f, 5.0f, true);
    // This fuse is already burning, and a blast nearby must not reset it to the full time.
    g.setElementRemovedTimerById(early.uid, 0.5f);
    // A timer of zero makes the bomb due at the very next call.
    g.setElementRemovedTimerById(bomb.uid, 0.0f);
    explodeTimedElements(g, sound);
    EXPECT_TRUE(bomb.removed);
    EXPECT_TRUE(close.to_remove);
    EXPECT_EQ(close.remove_timer, kFuseSeconds);
    EXPECT_EQ(early.remove_timer, 0.5f);
    EXPECT_FALSE(far.to_remove);
    ASSERT_GE(sound.played.size(), 1u);
    EXPECT_GE(sound.played[0].id, 9);
    EXPECT_LE(sound.played[0].id, 12);
    // Flash, fire, smoke and sparks: 1 + 2 + 3 + 4.
    EXPECT_EQ(g.particle_count, 10);
    // Each of the ten particles also gets its own entry in the replay.
    EXPECT_EQ(g.replay_particle_frames_count, 10);
}

TEST_F(ExplosionsTest, BikeExplosionOnlyWhenFlagged)
{
    myElement& ramp = prop(1, 2.0f, 0.0f);
    // Without the impact flag the call does nothing, so the same ramp can serve for the second
    // half.
    explodeBike(g, sound);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(ramp.bBody->GetType(), b2_staticBody);
    g.was_impact_explode = true;
    explodeBike(g, sound);
    // The ramp was fixed, so this explosion uses the blast that tears props loose.
    EXPECT_EQ(ramp.bBody->GetType(), b2_dynamicBody);
    EXPECT_EQ(sound.count("crowd"), 2);
    // Flash, fire, smoke and sparks: 1 + 3 + 3 + 8.
    EXPECT_EQ(g.particle_count, 15);
}

} // namespace
