/*
 * Checks how the rider is posed on the bike: the lean offset, the joints of arms and legs, and the
 * bodies that follow him. The first tests call the lean and limb functions with plain numbers. The
 * fixture tests build a bike and call poseRider once a frame, after stepping the animator where
 * sway or lean should move. The world is not stepped, so changes in the rider's place come from
 * the pose code or from the test itself.
 */
#include "RidingFixture.h"

#include "game/Drive.h"
#include "game/RiderPose.h"
#include "state/Animations.h"

#include <cmath>

namespace
{

using ridingtest::RidingTest;

double distance(point a, point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(LeanOffset, SlidesByStepsClampsAndSpringsBackToNearZero)
{
    double oy = 0.0;
    int frames = 0;
    // The limit is a float constant widened to double, and double(0.12f) is not equal to 0.12, so
    // the test compares with the same widened value. The frame cap ends the loop if the limit is
    // not reached.
    while (oy < double(0.12f) && frames < 20)
    {
        oy = pose::leanStep(oy, true, false);
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_DOUBLE_EQ(oy, double(0.12f));

    double right = 0.0;
    for (frames = 0; right > double(-0.2f) && frames < 30; ++frames)
        right = pose::leanStep(right, false, true);
    // Leaning right goes further than leaning left, 0.2 against 0.12, and takes 16 frames instead
    // of 10. A step of 0.0125 fits both: 0.2 needs 16 of them, and 0.12 needs 9.6, with the tenth
    // clamped.
    EXPECT_EQ(frames, 16);

    // Both held: it stays put, without springing back.
    EXPECT_DOUBLE_EQ(pose::leanStep(0.1, true, true), 0.1);
    // Released: back by a step a frame, stopping just above 0.
    for (int i = 0; i < 20; ++i)
        oy = pose::leanStep(oy, false, false);
    EXPECT_GT(oy, 0.0);
    EXPECT_LE(oy, 0.02);
}

TEST(LimbReach, BonesKeepTheirLengthsAndAStretchedLimbStaysFinite)
{
    struct Case
    {
        point base, end;
        double first, second, bend;
        bool reachable;
    };
    // A limb reaches its end when the distance lies between the difference and the sum of its
    // bones. The first case is 0.41 apart with a sum of 0.64; the last is 0.01 apart, below the
    // difference of 0.03.
    const Case cases[] = {
        {{0, 0}, {0.4, 0.1}, 0.32, 0.32, 1.0, true},    {{1, 1}, {1.3, 0.6}, 0.41, 0.38, -1.0, true},
        {{0, 0}, {5.0, 0.0}, 0.32, 0.32, 1.0, false},   // far past both bones
        {{0, 0}, {0.0, 0.0}, 0.41, 0.38, -1.0, false},  // no length at all
        {{0, 0}, {0.01, 0.0}, 0.41, 0.38, -1.0, false}, // below their difference
    };
    for (const Case& c : cases)
    {
        const point mid = pose::reach(c.base, c.end, c.first, c.second, c.bend);
        ASSERT_TRUE(std::isfinite(mid.x) && std::isfinite(mid.y)) << c.end.x;
        // The first bone keeps its length even when the end is out of reach. The second is checked
        // only for reachable ends, since otherwise it cannot both keep its length and touch the
        // end.
        EXPECT_NEAR(distance(mid, c.base), c.first, 1e-9) << c.end.x;
        if (c.reachable)
        {
            EXPECT_NEAR(distance(mid, c.end), c.second, 1e-9) << c.end.x;
        }
    }
    // Elbow and knee bend to opposite sides of the same line.
    const point elbow = pose::reach({0, 0}, {0.5, 0}, 0.32, 0.32, 1.0);
    // Only the sign of the bend differs from the call above, and it picks the side. The two y
    // values then have opposite signs, so their product is negative.
    const point knee = pose::reach({0, 0}, {0.5, 0}, 0.32, 0.32, -1.0);
    EXPECT_LT(elbow.y * knee.y, 0.0);
}

class RiderPoseTest : public RidingTest
{
  protected:
    void SetUp() override
    {
        RidingTest::SetUp();
        // The bike has to exist first, because the player record and seat() both depend on its
        // bodies.
        buildBike();
        game().ianimator = new Animations();
        drive::updatePlayerRecord(game());
    }

    point seat() const
    {
        // The seat is a fixed point in the bike's own frame, so it moves and turns with the main
        // body.
        const b2Vec2 s = game().mainBody->GetWorldPoint(b2Vec2(0.35f, 0.2f));
        return point{s.x, s.y};
    }
};

TEST_F(RiderPoseTest, LeanTenFramesSetsTheRiderAngleAndFollowsTheSeat)
{
    game().controls_enabled = true;
    game().left_down = true;
    // Ten frames are just enough for the left lean to reach its limit of 0.12. The forward offset
    // is a fifth of that, 0.024.
    for (int i = 0; i < 10; ++i)
    {
        game().ianimator->incrementBy(1);
        pose::poseRider(game());
    }
    EXPECT_DOUBLE_EQ(game().driver_offset.y, double(0.12f));
    EXPECT_DOUBLE_EQ(game().driver_offset.x, double(0.12f) / 5.0);
    EXPECT_NEAR(game().driver_angle, 0.0317, 1e-4);
    EXPECT_LE(distance(game().driver_pos, seat()), pose::kSeatReach + 1e-9);
    // The contact bodies follow the drawn rider, standing still.
    const b2Vec2 at = game().driverCollisionBody->GetPosition();
    EXPECT_LT(distance(point{at.x, at.y}, game().driver_pos), 0.26);
    EXPECT_EQ(game().driverPickupBody->GetPosition(), at);
    EXPECT_EQ(game().driverCollisionBody->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    // Hand on the handlebar, bones at their lengths.
    EXPECT_NEAR(distance(game().armm, game().armb), pose::kUpperArm, 1e-9);
}

TEST_F(RiderPoseTest, CountdownSwaysOnlyAndAFarRiderIsPulledToTheSeat)
{
    game().driver_pos = seat();
    const point start = game().driver_pos;
    for (int i = 0; i < 30; ++i)
    {
        game().ianimator->incrementBy(1);
        pose::poseRider(game());
    }
    // The rider has to move a little, but by less than 4 cm, so both bounds are needed: standing
    // still would fail the second.
    EXPECT_LT(distance(game().driver_pos, start), 0.04);
    EXPECT_GT(distance(game().driver_pos, start), 0.0);

    // Thrown far off (a respawn far away): one frame brings him to the seat's reach.
    game().driver_pos = point{100.0, -50.0};
    pose::poseRider(game());
    // He ends on the edge of the reach, not at the seat itself: the pull goes only as far as the
    // limit requires.
    EXPECT_NEAR(distance(game().driver_pos, seat()), pose::kSeatReach, 1e-6);
    for (double v : {game().armm.x, game().armm.y, game().legm.x, game().legm.y,
                     double(game().driver_angle_arm_r_s1), double(game().driver_angle_leg_r_s2)})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(game().driver_angle_arm_r_s1, 0.0f);
    EXPECT_GE(game().driver_angle_leg_r_s1, 0.0f);
}

TEST_F(RiderPoseTest, CrashedRiderLeavesTheBodiesAlone)
{
    game().isCrashed = true;
    const b2Vec2 before = game().driverCollisionBody->GetPosition();
    // The rider is moved well away on purpose. If the pose code still placed the bodies after a
    // crash, the collision body would leave its old position.
    game().driver_pos = point{3.0, 3.0};
    pose::poseRider(game());
    EXPECT_EQ(game().driverCollisionBody->GetPosition(), before);
}

} // namespace
