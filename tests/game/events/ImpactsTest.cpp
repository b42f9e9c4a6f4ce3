/*
 * Feeds ImpactSounds with impact flags set by hand and reads from the sound log what it played. A
 * test raises flags on the shared game state, calls frame() and checks the kinds, ids and volumes
 * that were logged. The delays in the game state carry over from one frame() to the next, so the
 * order of the frames is part of each test; clearing the log does not reset them.
 */
#include "game/Impacts.h"

#include "RaceFixture.h"

namespace
{

class ImpactsTest : public RaceFixture
{
  protected:
    void frame() { impacts.playImpacts(g, sound); }

    ImpactSounds impacts;
};

TEST_F(ImpactsTest, StrongImpactsSoundEveryTimeTheCrowdWaits)
{
    g.crowd_volume = 0.5f;
    g.was_impact_strong = 1;
    g.was_impact = true;
    frame();
    ASSERT_EQ(sound.played.size(), 2u);
    EXPECT_GE(sound.played[0].id, 17);
    EXPECT_LE(sound.played[0].id, 19);
    EXPECT_EQ(sound.played[1].kind, "crowd");
    EXPECT_FALSE(g.was_impact); // swallowed by the strong one
    // The log grows from 2 to 3 over this frame and the next and the crowd count stays at 1, so
    // the second strong impact sounds without a cheer.
    frame();
    g.was_impact_strong = 2;
    frame();
    ASSERT_EQ(sound.played.size(), 3u);
    EXPECT_GE(sound.played[2].id, 20);
    EXPECT_LE(sound.played[2].id, 22);
    EXPECT_EQ(sound.count("crowd"), 1);

    sound.played.clear();
    // With the delay cleared, a strong impact after a crash gives one sound, at 0.2, and the
    // newest replay sound frame must hold that same volume.
    g.was_impact_strong_delay = 0;
    g.isCrashed = true;
    g.was_impact_strong = 1;
    frame();
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_FLOAT_EQ(sound.played[0].volume, 0.2f);
    EXPECT_FLOAT_EQ(g.replay_sfx[g.replay_sfx_frames_count - 1].sfx_volume, 0.2f);
}

TEST_F(ImpactsTest, TyreHitWaitsForItsDelay)
{
    // The contact rules set the flag with a delay of 4 after a quiet stretch.
    int sounded = 0;
    for (int k = 0; k < 8; ++k)
    {
        // Refilled only at 0, so eight frames hold two delays of 4 and give two cues.
        if (g.was_impact_delay == 0)
            g.was_impact_delay = 4;
        g.was_impact = true;
        frame();
        sounded += sound.count("cue");
        // count() looks at the whole log, so a cue left in it would be added again in the next
        // round.
        sound.played.clear();
        if (k == 0)
        {
            EXPECT_EQ(sounded, 0);
        }
    }
    EXPECT_EQ(sounded, 2);
}

TEST_F(ImpactsTest, PainVoiceNeverRepeats)
{
    g.player_character = 2;
    // No id is negative, so the first voice passes the comparison.
    int previous = -1;
    for (int k = 0; k < 20; ++k)
    {
        g.was_impact_ragdoll = true;
        frame();
        ASSERT_EQ(sound.played.size(), 1u);
        EXPECT_LT(sound.played[0].id, 9);
        EXPECT_NE(sound.played[0].id, previous);
        previous = sound.played[0].id;
        sound.played.clear();
    }
    g.player_character = 5;
    g.was_impact_ragdoll = true;
    frame();
    // This character has no pain voice, yet the flag must still be used up.
    EXPECT_TRUE(sound.played.empty());
    EXPECT_FALSE(g.was_impact_ragdoll);
}

} // namespace
