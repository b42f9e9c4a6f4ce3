/*
 * Runs the pickup rules on real prop bodies and checks what a touch does to counters, sounds,
 * bubbles, particles and the props themselves. A test makes props with prop(), passes their uids
 * to touch(), which fills the contact list and runs processPickups once, and then reads the game
 * state. Counters, fuel and the sound log add up over several touch() calls within a test, so
 * later expectations include the earlier pickups.
 */
#include "game/Pickups.h"

#include "PropWorld.h"

namespace
{

constexpr int32_t kCoin = 15;
constexpr int32_t kJetpack = 17;

class PickupsTest : public PropWorldFixture
{
  protected:
    // coinPercent() reads index 0, so the coin achievement has to be the first one entered.
    PickupsTest() { g.addAchievement(kCoinAchievement, false, false, 0.0f); }
    float coinPercent() const { return g.achievements[0].percent; }
    // Stands for one race step: the old contacts go, the uids are entered in the given order with
    // duplicates kept, and the rules run once. The contacts stay in the list until the next call.
    void touch(std::initializer_list<int32_t> uids)
    {
        g.clearContacts();
        for (int32_t uid : uids)
            g.addContact(uid);
        rules.processPickups(g, sound);
    }

    PickupRules rules;
};

TEST_F(PickupsTest, TwoCoinsInOneStepBothCountOnce)
{
    g.race_all_coins_count = 5;
    const int32_t a = prop(kCoin, 0.0f, 1.0f).uid;
    const int32_t b = prop(kCoin, 0.0f, 2.0f).uid;
    const int bodies = bodyCount();
    touch({a, b, a, b}); // touched by several bike parts
    EXPECT_EQ(g.race_coins_queued_count, 2);
    EXPECT_EQ(g.race_coins_count, 0);
    EXPECT_EQ(g.total_coins_collected, 2);
    EXPECT_EQ(sound.count("cue"), 2);
    EXPECT_EQ(sound.played[0].id, 13);
    // Each coin loses its single body within the step, so the count falls by 2 although four
    // contacts were entered.
    EXPECT_EQ(bodyCount(), bodies - 2);
    EXPECT_TRUE(g.getElementById(a)->removed);
    EXPECT_TRUE(g.getElementById(b)->removed);
    EXPECT_EQ(g.replay_pickup_frames_count, 2);
    const bubble shown = g.getBubble(0);
    EXPECT_EQ(shown.type, 1);
    EXPECT_EQ(shown.line1, "2/5");
    EXPECT_EQ(shown.line2, "COINS");
    EXPECT_EQ(shown.c_b, 36);

    // A checkpoint's commit keeps them; before it a restart would return them.
    EXPECT_EQ(g.removed_coins_queue_count, 2);
}

TEST_F(PickupsTest, ExtraCheckpointModeCommitsAtOnce)
{
    g.player_checkpoints = 1;
    touch({prop(kCoin, 0.0f, 1.0f).uid, prop(props::kTypePumpkin, 0.0f, 2.0f, true).uid});
    // With player_checkpoints at 1 the coin goes straight to race_coins_count, not to the queued
    // count as in the test above, and nothing is put in the queue of removed coins.
    EXPECT_EQ(g.race_coins_count, 1);
    EXPECT_EQ(g.race_pumpkins_count, 1);
    EXPECT_EQ(g.race_coins_queued_count + g.race_pumpkins_queued_count, 0);
    EXPECT_EQ(g.removed_coins_queue_count, 0);
    EXPECT_EQ(g.total_pumpkins_collected, 1);
    // Four, two and one pumpkin pieces.
    EXPECT_EQ(g.particle_count, 7);
    EXPECT_EQ(g.particles.back().type, 102);
}

TEST_F(PickupsTest, CoinAchievementAndStatisticsOutsideEditorLevels)
{
    // 4999 of 5000 coins is 99.98 percent. From 5000 on the result is held at 100, so 7000 does
    // not give 140.
    EXPECT_NEAR(coinAchievementPercent(4999), 99.98f, 1e-3f);
    EXPECT_EQ(coinAchievementPercent(5000), 100.0f);
    EXPECT_EQ(coinAchievementPercent(7000), 100.0f);

    // Two coins short of the goal: the first touch makes 4999 and must not unlock yet, the second
    // makes 5000 and does.
    g.total_coins_collected = 4998;
    touch({prop(kCoin, 0.0f, 1.0f).uid});
    EXPECT_NEAR(coinPercent(), 99.98f, 1e-3f);
    EXPECT_FALSE(g.achievements[0].unlocked);
    touch({prop(kCoin, 0.0f, 2.0f).uid});
    EXPECT_EQ(coinPercent(), 100.0f);
    EXPECT_TRUE(g.achievements[0].unlocked);

    // Editor and downloaded levels report progress but keep the statistic.
    g.le_can_edit = true;
    touch({prop(kCoin, 0.0f, 3.0f).uid});
    g.le_can_edit = false;
    g.online_unofficial_level = 1;
    touch({prop(kCoin, 0.0f, 4.0f).uid});
    // The total is still the 5000 reached before the two flags were set, while the queue holds the
    // four coins touched in this test.
    EXPECT_EQ(g.total_coins_collected, 5000);
    EXPECT_EQ(g.race_coins_queued_count, 4);
}

TEST_F(PickupsTest, SecondJetpackWhileBurningSaysNothing)
{
    g.player_character = 0;
    touch({prop(kJetpack, 0.0f, 1.0f).uid});
    // Fuel is counted downwards: one jetpack gives -60 and the second adds another -60, so pickups
    // stack even when the voice stays silent.
    EXPECT_EQ(g.nitro_fuel_amount, -60.0f);
    EXPECT_EQ(g.getHudMessage(), "NITRO PICKED UP!");
    ASSERT_EQ(sound.count("voice"), 1);
    // The pickup cue is logged first, so the voice is the second entry.
    const PlayedSound voice = sound.played[1];
    EXPECT_GE(voice.id, 29);
    EXPECT_LE(voice.id, 31);
    EXPECT_FLOAT_EQ(voice.volume, 3.0f);
    touch({prop(kJetpack, 0.0f, 2.0f).uid});
    EXPECT_EQ(g.nitro_fuel_amount, -120.0f);
    EXPECT_EQ(sound.count("voice"), 1);
    EXPECT_EQ(sound.count("cue"), 2);
}

TEST_F(PickupsTest, GoldenMascotFuseAndAnimals)
{
    g.initGoldenKostrels();
    g.actual_luid = goldenKostrelLevels[0];
    const int32_t mascot = prop(59, 0.0f, 1.0f).uid;
    myElement& bombkin = prop(props::kTypeBombkin, 0.0f, 2.0f, true);
    const int32_t sheep = prop(30, 0.0f, 3.0f).uid;
    const int32_t moose = prop(32, 0.0f, 4.0f).uid;
    const int32_t sign = prop(16, 0.0f, 5.0f).uid;
    touch({mascot, bombkin.uid, sheep, moose, sign});
    EXPECT_TRUE(g.getElementById(mascot)->removed);
    EXPECT_TRUE(g.isGoldenKostrelUnlocked(g.actual_luid));
    // A coin would have been queued here, to be given back on a restart.
    EXPECT_EQ(g.removed_coins_queue_count, 0); // the mascot stays collected for good
    EXPECT_EQ(g.getBubble(0).line1, "GOLDEN");
    EXPECT_EQ(g.particle_count, 40);
    // Touching the bombkin only lights its fuse: it is marked with a timer of 2 and is still there
    // after this step.
    EXPECT_TRUE(bombkin.to_remove);
    EXPECT_EQ(bombkin.remove_timer, 2.0f);
    EXPECT_FALSE(bombkin.removed);
    // Five contacts give three sounds, in contact order: the mascot's cue, then one of two for the
    // sheep and one of two for the moose. The bombkin and the sign are silent.
    ASSERT_EQ(sound.played.size(), 3u);
    EXPECT_EQ(sound.played[0].id, 13);
    EXPECT_TRUE(sound.played[1].id == 66 || sound.played[1].id == 67);
    EXPECT_TRUE(sound.played[2].id == 68 || sound.played[2].id == 69);
    EXPECT_FALSE(g.getElementById(sign)->removed);
}

TEST_F(PickupsTest, IceSoundsOnlyWhenItsTimerStarts)
{
    myElement& ice = prop(1, 0.0f, 1.0f);
    ice.can_change_texture = true;
    ice.texture_id = props::kTextureCrumbling;
    touch({ice.uid});
    touch({ice.uid});
    // The second touch finds the timer already set, so it neither adds to the 0.5 nor plays the
    // cue again.
    EXPECT_EQ(ice.remove_timer, 0.5f);
    ASSERT_EQ(sound.count("cue"), 1);
    EXPECT_FLOAT_EQ(sound.played[0].volume, 2.0f);
}

} // namespace
