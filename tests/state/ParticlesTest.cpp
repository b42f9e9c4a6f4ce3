/*
 * Checks how the game state's particle list ages, moves, fades, sheds and empties. The tests fill
 * it through GameData, advance it with updateParticles() and read the outcome back through the
 * getters or straight from g.particles. An update takes 1/30 off a life, so the lives are picked
 * to end on a known update. Removal closes the gap in the list, so index 0 can name a different
 * particle after an update.
 */
#include "state/Particles.h"

#include "state/GameData.h"
#include "support/GameStateTest.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{

class ParticlesTest : public support::GameStateTest
{
  protected:
    GameData& g = game();

    // The arguments come in the order the tests vary them, not in addParticle's order of life,
    // speed, growth and size. With the defaults a particle sits still at the origin with size 1.
    void add(int32_t type, float life, float size = 1.0f, float growth = 0.0f, float speed = 0.0f,
             Vec3f direction = Vec3f{})
    {
        g.addParticle(Vec3f{}, direction, life, speed, growth, size, 91, type);
    }

    // Updates until the list is empty; returns how many it took (0: never, within the bound).
    int updatesUntilGone(int bound)
    {
        for (int n = 1; n <= bound; ++n)
        {
            // Updating comes before the check, so the result is the number of the update that
            // emptied the list; a list that was already empty gives 1, not 0.
            g.updateParticles();
            if (g.particle_count == 0)
                return n;
        }
        return 0;
    }
};

TEST_F(ParticlesTest, AddedParticleStartsFullAndLivesItsLength)
{
    g.addParticle(Vec3f{1, 2, 3}, Vec3f{0, 1, 0}, 2.0f, 0.5f, 0.1f, 4.0f, 93, 3, "+1");
    g.addParticle(Vec3f{}, Vec3f{}, 1.0f, 0.0f, 0.0f, 1.0f, 92, 1, "ignored");
    g.addParticle(Vec3f{}, Vec3f{}, 1.0f, 0.0f, 0.0f, 1.0f, 92, 4);
    ASSERT_EQ(g.particle_count, 3);
    const Particle& text = g.particles[0];
    EXPECT_EQ(text.life, 2.0f);
    EXPECT_EQ(text.life_length, 2.0f);
    EXPECT_EQ(text.alpha, 1.0f);
    // The text particle's angle is held to a range, 0 up to but not including pi, while the type 4
    // particle below must have exactly pi.
    EXPECT_GE(text.angle, 0.0f);
    EXPECT_LT(text.angle, std::numbers::pi_v<float>);
    EXPECT_EQ(g.getParticleText(0), "+1");
    EXPECT_EQ(g.getParticleText(1), "") << "only text particles keep a text";
    EXPECT_EQ(g.getParticleAngle(2), std::numbers::pi_v<float>);
    EXPECT_EQ(g.getParticleTextureId(0), 93);
    EXPECT_EQ(g.getParticleType(1), 1);
    EXPECT_EQ(g.getParticleSize(0), 4.0f);
}

TEST_F(ParticlesTest, GettersOutOfRange)
{
    // With one particle held, index 1 is the first past the end and -1 lies before the start.
    add(1, 1.0f);
    for (int32_t index : {1, -1})
    {
        const Vec3f p = g.getParticlePosition(index);
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.z, 10000.0f);
        EXPECT_EQ(g.getParticleTextureId(index), 0);
        EXPECT_EQ(g.getParticleType(index), 0);
        EXPECT_EQ(g.getParticleAlpha(index), 0.0f);
        EXPECT_EQ(g.getParticleSize(index), 0.0f);
        EXPECT_EQ(g.getParticleAngle(index), 0.0f);
        EXPECT_EQ(g.getParticleText(index), "");
    }
}

TEST_F(ParticlesTest, GrowingPuffFadesAndDiesWithItsLife)
{
    // One update leaves a life of 0.05 - 0.0333 = 0.0167 and an alpha of about 0.333. Growth and
    // speed apply whole per update, not scaled by 1/30: size 1 + 0.5 = 1.5 and x = 1 * 2 = 2.
    add(1, 0.05f, 1.0f, 0.5f, 2.0f, Vec3f{1.0f, 0.0f, -1.0f});
    g.updateParticles();
    ASSERT_EQ(g.particle_count, 1) << "0.05 - 1/30 is still above 0";
    EXPECT_FLOAT_EQ(g.getParticleSize(0), 1.5f);
    EXPECT_FLOAT_EQ(g.getParticleAlpha(0), 1.0f - (1.0f / 30.0f) / 0.05f);
    EXPECT_FLOAT_EQ(g.getParticlePosition(0).x, 2.0f);
    EXPECT_FLOAT_EQ(g.getParticlePosition(0).z, -2.0f);
    g.updateParticles();
    EXPECT_EQ(g.particle_count, 0);

    add(1, 1.0f);
    // After 29 updates a life of 1/30 is left, so the alpha is still above 0 and the next update
    // must remove the particle.
    for (int i = 0; i < 29; ++i)
    {
        g.updateParticles();
        EXPECT_GT(g.getParticleAlpha(0), 0.0f);
    }
    EXPECT_EQ(updatesUntilGone(5), 1) << "a life of 1 ends on the 30th frame";
}

TEST_F(ParticlesTest, SwellingPuffGrowsThenShrinksFiveTimesAsFast)
{
    add(2, 1.0f, 1.0f, 0.1f);
    float previous = 1.0f;
    for (int update = 1; update <= 14; ++update)
    {
        g.updateParticles();
        EXPECT_FLOAT_EQ(g.getParticleSize(0), previous + 0.1f) << "update " << update;
        previous = g.getParticleSize(0);
    }
    // This update brings the life from 1.0 down to 0.5, half its length; the size drops from 2.4
    // to 1.9.
    g.updateParticles();
    EXPECT_FLOAT_EQ(g.getParticleSize(0), previous - 0.5f) << "the 15th update shrinks";
    // 2.4 at the peak, then 0.5 a frame: below zero after the 5th shrink,
    // removed by the update after.
    EXPECT_EQ(updatesUntilGone(10), 5);
}

TEST_F(ParticlesTest, TextFadesOutAndStillParticlesStay)
{
    add(3, 0.5f);
    // Its growth of 1 must have no effect, and its life of 0.1 would be used up after about 3
    // updates if this kind aged out.
    add(4, 0.1f, 1.0f, 1.0f);
    add(7, 0.1f);
    for (int i = 0; i < 14; ++i)
        g.updateParticles();
    EXPECT_EQ(g.getParticleType(0), 3);
    EXPECT_GT(g.getParticleAlpha(0), 0.0f);
    g.updateParticles();
    g.updateParticles();
    EXPECT_EQ(g.getParticleType(0), 4) << "gone once fully faded, after its 15 frames of life";
    for (int i = 0; i < 100; ++i)
        g.updateParticles();
    ASSERT_EQ(g.particle_count, 2) << "kinds 4 and unknown kinds stay until cleared";
    EXPECT_EQ(g.getParticleSize(0), 1.0f) << "kind 4 only moves";
    EXPECT_EQ(g.getParticleAngle(0), std::numbers::pi_v<float>);
}

TEST_F(ParticlesTest, DebrisSlowsDropsAndSpins)
{
    // Life 3 lasts about 90 updates. Starting at y = -5 gives the particle room to move before it
    // meets the limit at 0.
    g.addParticle(Vec3f{0.0f, -5.0f, 0.0f}, Vec3f{1.0f, 1.0f, 0.0f}, 3.0f, 1.0f, 0.0f, 1.0f, 91, 102);
    float speed = 1.0f;
    float y = -5.0f;
    for (int update = 1; update <= 89; ++update)
    {
        const float angle = g.getParticleAngle(0);
        g.updateParticles();
        ASSERT_EQ(g.particle_count, 1) << "update " << update;
        const Particle& p = g.particles[0];
        // The move uses the speed from before this update's damping, plus a drop that grows with
        // the time lived. The first update gives -5 + 1 + (1/30) / 3, about -3.989.
        y = std::min(y + speed + (p.life_length - p.life) / 3.0f, 0.0f);
        speed *= 0.95f;
        EXPECT_FLOAT_EQ(p.speed, speed);
        EXPECT_FLOAT_EQ(p.position.y, y);
        EXPECT_LE(p.position.y, 0.0f);
        // The turn uses the damped speed, 2 * 0.95 = 1.9 on the first update. From the 45th update
        // on the speed is below 0.1 and the angle must stay exactly as it was.
        if (speed > 0.1f)
            EXPECT_FLOAT_EQ(p.angle, angle + 2.0f * speed);
        else
            EXPECT_EQ(p.angle, angle) << "no turning at speed " << speed;
    }
    EXPECT_EQ(updatesUntilGone(3), 2) << "gone once its life is below 0";
}

TEST_F(ParticlesTest, CrowdsShedTheirOldest)
{
    for (int i = 0; i < 121; ++i)
        add(1, 2.0f);
    g.updateParticles();
    EXPECT_EQ(g.particle_count, 0) << "121 of equal life all go at once";

    for (int i = 0; i < 120; ++i)
        add(2, 2.0f);
    g.updateParticles();
    EXPECT_EQ(g.particle_count, 120) << "120 is not a crowd";

    g.clearParticles();
    // This makes 121 ordinary particles with the text one, whose life of 1.0 is the smallest. The
    // 41 debris particles are judged apart: theirs is the 1.5 of type 100, so index 120 then holds
    // type 101.
    add(3, 1.0f); // oldest
    for (int i = 0; i < 120; ++i)
        add(1, 2.0f);
    for (int i = 0; i < 41; ++i)
        add(100 + i % 6, i == 0 ? 1.5f : 3.0f);
    g.updateParticles();
    EXPECT_EQ(g.particle_count, 160) << "one ordinary and one debris particle shed, each from its own group";
    EXPECT_EQ(g.getParticleType(0), 1);
    EXPECT_EQ(g.getParticleType(119), 1);
    EXPECT_EQ(g.getParticleType(120), 101) << "the rest keep their order";
}

// The shed test weighs each particle's life after this frame's decrement
// against the smallest life before it, so lives within a frame of the
// smallest go too.
TEST_F(ParticlesTest, CrowdShedsLivesWithinAFrameOfTheSmallest)
{
    // The smallest life before the update is 1.0. The first two drop to 0.967 and 0.987 and go;
    // the third drops to 1.017 and stays, which leaves 121 - 2 = 119.
    add(1, 1.0f);
    add(1, 1.02f);
    add(1, 1.05f);
    for (int i = 0; i < 118; ++i)
        add(1, 2.0f);
    g.updateParticles();
    ASSERT_EQ(g.particle_count, 119);
    EXPECT_FLOAT_EQ(g.particles[0].life, 1.05f - 1.0f / 30.0f);
}

TEST_F(ParticlesTest, ClearingAlsoTakesTheBubblesDown)
{
    add(1, 1.0f);
    g.addBubble(Vec3f{}, 1, "a", "b", 255, 255, 255, 30);
    g.clearParticles();
    EXPECT_EQ(g.particle_count, 0);
    EXPECT_TRUE(g.particles.empty());
    EXPECT_FALSE(g.getBubble(0).active);
}

} // namespace
