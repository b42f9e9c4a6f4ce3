// The rider seated on the bike at rest, as the race poses them before the
// start: the same two-bone arms and legs between the seat, the handlebar and
// the footpegs, the torso leaning forward a fifth of a half turn.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/bundle/RiderModels.h"

namespace bundle
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

struct Point
{
    double x, y;
};

Point plus(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}

Point turned(double t, double u, double v)
{
    return {u * std::cos(t) - v * std::sin(t), u * std::sin(t) + v * std::cos(t)};
}

Point midpoint(Point a, Point b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

double direction(Point from, Point to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

// The elbow or knee of a two-bone limb from its root to its end (physics
// frame), the elbow bending down and the knee forward, as the race's
// rider pose does.
Point joint(Point root, Point end, double first, double second, bool kneeLike)
{
    const double l = std::hypot(root.x - end.x, root.y - end.y);
    const double c = std::clamp((l * l + first * first - second * second) / (2 * l * first), -1.0, 1.0);
    const double alpha = std::acos(c), phi = direction(end, root);
    const double g = kneeLike ? alpha + kPi / 2 + phi : (kPi / 2 - alpha) + phi;
    return {root.x - first * std::sin(g), root.y + first * std::cos(g)};
}

} // namespace

// The rider seated on a level bike at rest, every part where the race puts
// it: physics points (x up, forward along -y) turned into render units.
std::vector<PlacedPart> ridingPose(const std::vector<RiderPart>& driver, const std::vector<RiderPart>& bike)
{
    const double lean = -kPi / 5;
    const Point seat = turned(0, 0.35, 0.2);
    const Point head = plus(seat, turned(lean, 0.35, -0.01));
    const Point shoulder = plus(seat, turned(lean, 0.2, 0.05)), hand = turned(0, 0.32, -0.16);
    const Point elbow = joint(shoulder, hand, 0.32, 0.32, false);
    const Point hip = plus(seat, turned(lean, -0.2, 0.03)), foot = turned(lean, -0.25, -0.05);
    const Point knee = joint(hip, foot, 0.41, 0.38, true);
    auto at = [](const MeshBuilder& m, Point p, float z, double angle) {
        return PlacedPart{&m, float(-100 * p.y), float(100 * p.x), z, float(angle)};
    };
    const double quarter = kPi / 2;
    std::vector<PlacedPart> out;
    // The driver's parts by the bone their names ask for; the right side
    // toward the viewer, the left behind.
    for (const RiderPart& part : driver)
    {
        const std::string& n = part.node;
        const bool right = n.find("_right_") != std::string::npos, upper = n.find("_s1") != std::string::npos;
        const float side = right ? 1.0f : -1.0f;
        if (n.rfind("driver_head", 0) == 0)
            out.push_back(at(part.mesh, head, 0, 0));
        else if (n.rfind("driver_arm_", 0) == 0 && upper)
            out.push_back(
                at(part.mesh, midpoint(shoulder, elbow), 22 * side, direction(shoulder, elbow) + quarter));
        else if (n.rfind("driver_arm_", 0) == 0)
            out.push_back(at(part.mesh, midpoint(elbow, hand), 22 * side, direction(elbow, hand) + quarter));
        else if (n.rfind("driver_leg_", 0) == 0 && upper)
            out.push_back(at(part.mesh, midpoint(hip, knee), 12 * side, direction(hip, knee) + 2 * quarter));
        else if (n.rfind("driver_leg_", 0) == 0)
            out.push_back(
                at(part.mesh, midpoint(knee, foot), 14 * side, direction(knee, foot) + 2 * quarter));
        else
            out.push_back(at(part.mesh, seat, 0, lean));
    }
    // The bike's parts by the placement their names ask for.
    const Point front = {-0.359808, -0.53}, back = {-0.359808, 0.55};
    for (const RiderPart& part : bike)
    {
        auto named = [&part](const char* prefix) { return part.node.rfind(prefix, 0) == 0; };
        if (named("bike_front_wheel"))
            out.push_back(at(part.mesh, front, 0, 0));
        else if (named("bike_back_wheel"))
            out.push_back(at(part.mesh, back, 0, 0));
        else if (named("bike_susp_front"))
            out.push_back({&part.mesh, float(-100 * front.y - 11), float(100 * front.x + 23), 0, 0});
        else if (named("bike_susp_back"))
            out.push_back({&part.mesh, float(-100 * back.y + 30), float(100 * back.x + 10), 0, 0});
        else
            out.push_back({&part.mesh, -5, 0, 0, 0});
    }
    return out;
}

SeatedRider seatedRider(int rider, Vec3 at)
{
    const std::vector<RiderPart> driver = driverParts(rider), bike = bikeParts(rider);
    SeatedRider out;
    const std::vector<PlacedPart> placed = ridingPose(driver, bike);
    for (size_t i = 0; i < placed.size(); ++i)
    {
        const PlacedPart& p = placed[i];
        const bool isDriver = i < driver.size();
        MeshBuilder& into = isDriver ? out.driver : bike[i - driver.size()].wheel ? out.wheels : out.bike;
        into.append(*p.mesh, p.angle, {at.x + p.x, at.y + p.y, at.z + p.z});
    }
    return out;
}

} // namespace bundle
