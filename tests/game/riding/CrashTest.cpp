/*
 * Checks the moment a crashed bike comes apart. SetUp builds a whole bike with a posed rider; a
 * test then sets isCrashed and the character, calls breakUpBike, and looks at the wheels, the
 * rider's bodies and the sound log it leaves behind. The break-up works once per bike, so a second
 * character needs a freshly built one.
 */
#include "RidingFixture.h"

#include "game/Crash.h"
#include "game/Drive.h"
#include "game/RiderPose.h"
#include "state/Animations.h"

#include <cmath>

namespace
{

using ridingtest::RidingTest;

class CrashTest : public RidingTest
{
  protected:
    void SetUp() override
    {
        RidingTest::SetUp();
        game().ianimator = new Animations();
        buildBike();
        drive::updatePlayerRecord(game());
        game().controls_enabled = true;
        pose::poseRider(game());
    }

    // Counts the parts that exist, so a full ragdoll gives 10 and a missing limb lowers the
    // number.
    static int ragdollParts()
    {
        int n = 0;
        for (const b2Body* b :
             {game().ragdollBody, game().ragdollHead, game().ragdollArmR1, game().ragdollArmR2,
              game().ragdollArmL1, game().ragdollArmL2, game().ragdollLegR1, game().ragdollLegR2,
              game().ragdollLegL1, game().ragdollLegL2})
            n += b != nullptr;
        return n;
    }
};

TEST_F(CrashTest, BikeFallsApartOnceIntoLooseWheelsAndTheRagdoll)
{
    // Each wheel gets its own distinct motion, so the checks below can tell that it is carried
    // over into the loose wheel.
    game().frontWheelBody->SetLinearVelocity(b2Vec2(0.5f, -8.0f));
    game().backWheelBody->SetAngularVelocity(-30.0f);
    game().isCrashed = true;
    // Character 2 has no mascot, which is why kostrelBody must stay null; characters 0 and 1 are
    // covered by the next test.
    game().player_character = 2;
    ASSERT_TRUE(crash::breakUpBike(game(), *ctx, rig));

    EXPECT_EQ(game().driverCollisionBody, nullptr);
    EXPECT_EQ(game().driverPickupBody, nullptr);
    EXPECT_EQ(game().motor_front, nullptr);
    EXPECT_EQ(game().motor_back, nullptr);
    EXPECT_GT(world()->GetJointCount(), 0); // the ragdoll's own joints
    EXPECT_EQ(ragdollParts(), 10);
    EXPECT_EQ(game().kostrelBody, nullptr);
    EXPECT_TRUE(game().driverCreated);

    for (b2Body* wheel : {game().frontWheelBody, game().backWheelBody})
    {
        const b2Fixture* f = wheel->GetFixtureList();
        EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.25f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.8f);
        // In Box2D, fixtures that share a positive group index always collide, whatever their
        // masks say, so the two loose wheels can hit each other.
        EXPECT_EQ(f->GetFilterData().groupIndex, 1);
    }
    EXPECT_EQ(game().frontWheelBody->GetLinearVelocity(), b2Vec2(0.5f, -8.0f));
    EXPECT_FLOAT_EQ(game().backWheelBody->GetAngularVelocity(), -30.0f);
    EXPECT_STREQ(physics::bodyName(game().backWheelBody), "bike_back_wheel");

    ASSERT_EQ(game().replay_sfx_frames_count, 1);
    EXPECT_GE(game().replay_sfx[0].sfx_id, 29);
    EXPECT_LE(game().replay_sfx[0].sfx_id, 32);

    // Once only.
    const int bodies = world()->GetBodyCount();
    EXPECT_FALSE(crash::breakUpBike(game(), *ctx, rig));
    EXPECT_EQ(world()->GetBodyCount(), bodies);

    // The loose parts fall and step without trouble.
    for (int i = 0; i < 30; ++i)
        physics::stepWorld(world(), drive::kTimeStep, 20, 20);
    // A solver that blew up would leave NaN or infinity in the position.
    EXPECT_TRUE(std::isfinite(game().ragdollHead->GetPosition().x));
}

TEST_F(CrashTest, MascotRidersThrowTheMascotOff)
{
    for (int character : {0, 1})
    {
        TearDown();
        SetUp();
        game().player_character = character;
        game().isCrashed = true;
        crash::breakUpBike(game(), *ctx, rig);
        EXPECT_NE(game().kostrelBody, nullptr) << character;
    }
}

} // namespace
