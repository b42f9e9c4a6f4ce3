/*
 * Works out the rider's body, head and limb positions from the bike's position and angle, and
 * drags his two collision bodies along. poseRider is a chain: leanStep moves the lean offset, the
 * offset places an anchor near the seat, driver_pos eases toward it, and the head and limbs are
 * attached to driver_pos. driver_offset and driver_pos carry over between frames, so each pose
 * builds on the last.
 */
#include "game/RiderPose.h"

#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "state/GameData.h"

#include <algorithm>
#include <cmath>

namespace pose
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kLeanStep = double(0.0125f);
constexpr double kLeanMax = double(0.12f);
constexpr double kLeanMin = double(-0.2f);

point rotate(double t, double u, double v)
{
    return point{u * std::cos(t) - v * std::sin(t), u * std::sin(t) + v * std::cos(t)};
}

point add(point a, point b)
{
    return point{a.x + b.x, a.y + b.y};
}

point sub(point a, point b)
{
    return point{a.x - b.x, a.y - b.y};
}

double length(point a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}

double segmentAngle(point from, point to)
{
    // The quarter turn gives a segment along negative y the angle 0. A negative sum is no lower
    // than -pi/2, so one full turn is added: from (0, 0) to (-1, -1), -pi/4 becomes 7pi/4.
    double angle = std::atan2(to.y - from.y, to.x - from.x) + kPi / 2.0;
    if (angle < 0.0)
        angle += 2.0 * kPi * std::fabs(std::floor(angle / kPi));
    return angle;
}

void placeBody(b2Body* body, point at, float angle)
{
    if (body == nullptr)
        return;
    body->SetTransform(b2Vec2(float(at.x), float(at.y)), angle);
    // SetTransform keeps the old velocity, which would carry the body off the pose in the next
    // world step.
    if (body->GetType() != b2_staticBody)
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
}

} // namespace

point reach(point base, point end, double first, double second, double bendSign)
{
    const point d = sub(base, end);
    const double l = length(d);
    const double rest = first * first - second * second;
    double c;
    // Cosine rule for the angle at base: two 0.32 bones with ends 0.32 apart give c = 0.5, so 60
    // degrees. Nearly coincident ends would divide by about zero.
    if (l > 1e-9)
        c = (l * l + rest) / (2.0 * l * first);
    else
        c = rest > 0.0 ? 1.0 : (rest < 0.0 ? -1.0 : 0.0);
    const double alpha = std::acos(std::clamp(c, -1.0, 1.0));
    const double phi = std::atan2(d.y, d.x);
    // The joint lies from base toward end, turned by alpha: clockwise for a positive bendSign,
    // counterclockwise otherwise.
    const double gamma = bendSign > 0.0 ? (kPi / 2.0 - alpha) + phi : alpha + kPi / 2.0 + phi;
    return point{base.x - first * std::sin(gamma), base.y + first * std::cos(gamma)};
}

double leanStep(double oy, bool left, bool right)
{
    if (left)
        oy += kLeanStep;
    if (right)
        oy -= kLeanStep;
    // The 0.02 band is wider than one step, so the return never crosses zero: 0.03 goes to 0.0175
    // and stays there.
    if (std::fabs(oy) > 0.02 && !left && !right)
        oy += oy > 0.0 ? -kLeanStep : kLeanStep;
    return std::clamp(oy, kLeanMin, kLeanMax);
}

void poseRider(GameData& game)
{
    b2Body* frame = game.mainBody;
    if (frame == nullptr || game.player == nullptr)
        return;

    const double oy = leanStep(game.driver_offset.y, game.left_down, game.right_down);
    const double ox = oy >= 0.0 ? oy / 5.0 : -oy;
    game.driver_offset = point{ox, oy};
    // Both branches meet at -pi/5 when oy is 0; the limits 0.12 and -0.2 give about 0.03 and -0.83
    // radians.
    game.driver_angle = float(oy >= 0.0 ? 5.5 * oy - kPi / 5.0 : -kPi / 5.0 - std::fabs(oy));

    const double a = physics::bodyAngle(frame);
    double theta = a + double(game.driver_angle);
    const point p{game.player->pos_x, game.player->pos_y};
    const point anchor = add(p, rotate(a, 0.35 + ox, 0.2 + oy));
    const double f = game.ianimator != nullptr ? double(game.ianimator->getFrame()) : 0.0;

    // A reference, so the changes below persist as the next frame's starting point.
    point& body = game.driver_pos;
    if (game.controls_enabled || game.isFinished)
    {
        body = add(body, point{(anchor.x - body.x) / 2.1, (anchor.y - body.y) / 2.1});
        body = add(body, point{0.01 * std::sin(f / 10.0), 0.01 * std::sin(f / 20.0)});
        if (anchor.y < body.y)
        {
            const double d = 1.9 * (anchor.y - body.y);
            theta += d;
            // theta and the stored angle take the same correction, so the limbs placed from theta
            // agree with driver_angle.
            game.driver_angle = float(double(game.driver_angle) + d);
        }
    }
    else
    {
        body = add(body, point{0.001 * std::sin(f / 10.0), 0.001 * std::sin(f / 20.0)});
    }

    const point seat = add(p, rotate(a, 0.35, 0.2));
    const point fromSeat = sub(body, seat);
    // The bob adds up over frames and a full -0.2 lean puts the anchor 0.28 from the seat, so this
    // cap holds the body within kSeatReach.
    if (length(fromSeat) > kSeatReach)
    {
        const double phi = std::atan2(fromSeat.y, fromSeat.x);
        body = add(seat, point{kSeatReach * std::cos(phi), kSeatReach * std::sin(phi)});
    }

    game.head_pos = add(body, rotate(theta, 0.35, -0.01));
    game.head_angle = float(a);

    if (!game.isCrashed)
    {
        const point at = add(body, rotate(theta, 0.25, 0.05));
        placeBody(game.driverCollisionBody, at, game.head_angle);
        placeBody(game.driverPickupBody, at, game.head_angle);
    }

    game.armb = add(body, rotate(theta, 0.2, 0.05));
    game.arme = add(p, rotate(a, 0.32, -0.16));
    game.armm = reach(game.armb, game.arme, kUpperArm, kForearm, 1.0);
    game.driver_angle_arm_r_s1 = float(segmentAngle(game.armb, game.armm));
    game.driver_angle_arm_r_s2 = float(segmentAngle(game.armm, game.arme));

    game.legb = add(body, rotate(theta, -0.2, 0.03));
    game.lege = add(p, rotate(theta, -0.25, -0.05));
    game.legm = reach(game.legb, game.lege, kThigh, kShin, -1.0);
    game.driver_angle_leg_r_s1 = float(segmentAngle(game.legb, game.legm));
    game.driver_angle_leg_r_s2 = float(segmentAngle(game.legm, game.lege));
}

} // namespace pose
