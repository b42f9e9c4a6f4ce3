// The six riders of the chooser, each seated on a trial bike on the bar's
// stage. Every rider has a shape of their own (a quiff, a helmet with the
// cat behind, a beard and a bald head, a winter hat, a tall pointed hat, an
// afro with dark glasses) besides the suit colour. Modelled side-on facing
// +x around a point on the stage under the bike's middle, then moved there.
#include "tools/bundle/MenuScene.h"

#include <cmath>

namespace bundle
{

namespace
{

constexpr float kPi = 3.14159265358979f;
// The middle of the stage's top, where the chooser looks.
constexpr Vec3 kStagePoint{145, 34, -110};

enum class Headwear
{
    Quiff,
    Helmet,
    Beard,
    WinterHat,
    PointedHat,
    Afro,
};

struct MenuRider
{
    const char* marker;
    PaletteCell suit;
    PaletteCell bike;
    PaletteCell trim; // seat stripes, number plate, helmet stripe
    Headwear head;
    float bulk; // torso and arm thickness, 1 for the usual build
    bool belly;
    bool cat; // the cat rides along behind
};

const MenuRider kMenuRiders[6] = {
    {"YoungOrvaldSelected", CellBlue, CellRed, CellWhite, Headwear::Quiff, 0.85f, false, false},
    {"OrvaldOrvaldSelected", CellBrown, CellRed, CellYellow, Headwear::Helmet, 1.0f, false, true},
    {"RaruvurSelected", CellGreen, CellYellow, CellBlack, Headwear::Beard, 1.35f, false, false},
    {"RavedSelected", CellPurple, CellWhite, CellRed, Headwear::WinterHat, 1.1f, true, false},
    {"VuvedaviSelected", CellOrange, CellBlack, CellOrange, Headwear::PointedHat, 0.9f, false, false},
    {"ZuZuvuSelected", CellDarkBlue, CellSilver, CellBlue, Headwear::Afro, 1.0f, false, false},
};

// Where the bike's and the seated rider's parts are (side view, local).
constexpr Vec2 kRearAxle{-35, 18}, kFrontAxle{35, 18};
constexpr float kWheelRadius = 18;
constexpr Vec2 kHip{-11, 54}, kKnee{12, 46}, kAnkle{2, 24};
constexpr Vec2 kShoulder{2, 75}, kElbow{12, 68}, kHand{18, 66};
constexpr Vec2 kHead{8, 87};

void bar(MeshBuilder& b, Vec2 from, Vec2 to, float r, float z, float depth)
{
    b.prism(capsule(from, to, r), z - depth / 2, z + depth / 2);
}

std::vector<Vec2> around(Vec2 centre, float radius, float angle, Vec2 half)
{
    // A small rectangle on a circle, turned to face out of it.
    const float c = std::cos(angle), s = std::sin(angle);
    const Vec2 m{centre.x + radius * c, centre.y + radius * s};
    return {{m.x - half.x * c + half.y * s, m.y - half.x * s - half.y * c},
            {m.x + half.x * c + half.y * s, m.y + half.x * s - half.y * c},
            {m.x + half.x * c - half.y * s, m.y + half.x * s + half.y * c},
            {m.x - half.x * c - half.y * s, m.y - half.x * s + half.y * c}};
}

// A knobbly trial tyre, a rim, spokes and a hub.
void wheel(MeshBuilder& b, Vec2 axle, bool goldRim)
{
    const int segments = 16;
    for (int i = 0; i < segments; ++i)
    {
        const float a0 = 2 * kPi * float(i) / segments, a1 = 2 * kPi * float(i + 1) / segments;
        auto ring = [&](float r0, float r1)
        {
            return std::vector<Vec2>{{axle.x + r0 * std::cos(a0), axle.y + r0 * std::sin(a0)},
                                     {axle.x + r1 * std::cos(a0), axle.y + r1 * std::sin(a0)},
                                     {axle.x + r1 * std::cos(a1), axle.y + r1 * std::sin(a1)},
                                     {axle.x + r0 * std::cos(a1), axle.y + r0 * std::sin(a1)}};
        };
        b.setUv(paint(CellBlack));
        b.prism(ring(kWheelRadius * 0.72f, kWheelRadius - 1.5f), -4.5f, 4.5f);
        if (i % 2 == 0)
            b.prism(around(axle, kWheelRadius - 1.0f, a0 + kPi / segments, {1.5f, 1.1f}), -3.8f, 3.8f);
        b.setUv(goldRim ? paint(CellGold) : paint(CellSilver));
        b.prism(ring(kWheelRadius * 0.64f, kWheelRadius * 0.72f), -2.5f, 2.5f);
    }
    b.setUv(paint(CellGrey));
    for (int i = 0; i < 6; ++i)
    {
        const float a = kPi * float(i) / 3.0f + 0.2f;
        const Vec2 to{axle.x + kWheelRadius * 0.66f * std::cos(a),
                      axle.y + kWheelRadius * 0.66f * std::sin(a)};
        bar(b, axle, to, 0.45f, i % 2 ? 1.0f : -1.0f, 1.0f);
    }
    b.setUv(paint(CellSilver));
    b.cylinder({axle.x, axle.y, 0}, 3.2f, 8, 10, 2);
}

void bike(MeshBuilder& b, const MenuRider& r)
{
    const UvMap paintwork = paint(r.bike);
    // The frame's tubes, the swing arm and the engine under them.
    b.setUv(r.bike == CellBlack ? paint(CellGrey) : paint(CellBlack));
    bar(b, {-8, 28}, kRearAxle, 2.2f, 5, 2.5f);
    bar(b, {-8, 28}, kRearAxle, 2.2f, -5, 2.5f);
    b.setUv(paintwork);
    bar(b, {-6, 48}, {22, 56}, 2.2f, 0, 5);
    bar(b, {22, 56}, {8, 26}, 2.4f, 0, 5);
    bar(b, {-8, 28}, {-6, 48}, 2.0f, 0, 5);
    bar(b, {-6, 48}, {-30, 48}, 1.6f, 0, 8);
    b.setUv(paint(CellGrey));
    b.prism({{-6, 22}, {12, 22}, {16, 32}, {8, 40}, {-4, 38}}, -7, 7);
    b.setUv(paint(CellDarkBlue));
    for (int i = 0; i < 3; ++i)
        b.box({3.0f + 3.0f * float(i), 36, 0}, {1.2f, 6, 15});
    // The exhaust along the near side, ending in a silencer under the tail.
    b.setUv(paint(CellSilver));
    bar(b, {12, 30}, {-2, 22}, 1.6f, 8, 3);
    bar(b, {-2, 22}, {-16, 34}, 1.6f, 8, 3);
    bar(b, {-16, 37}, {-36, 44}, 2.6f, 8, 5);
    // Tank, seat and the plastic: tail and mudguards in the bike's colour.
    b.setUv(paintwork);
    b.prism({{-4, 50}, {4, 55}, {20, 57}, {22, 61}, {14, 63}, {2, 62}, {-6, 57}}, -7.5f, 7.5f);
    b.prism({{-56, 52}, {-40, 48}, {-22, 47}, {-22, 51}, {-40, 53}}, -5, 5);
    b.prism({{24, 40}, {34, 41}, {46, 40}, {52, 37}, {46, 43}, {34, 44}, {24, 43}}, -4.5f, 4.5f);
    b.setUv(paint(CellBlack));
    b.prism({{-36, 52}, {-6, 53}, {0, 57}, {-4, 59}, {-20, 56}, {-38, 55}}, -6, 6);
    b.setUv(paint(r.trim));
    b.prism({{-34, 55.2f}, {-6, 56.4f}, {-8, 57.6f}, {-34, 56.2f}}, -6.2f, 6.2f);
    // The fork, the number plate and the handlebar across the bike.
    b.setUv(paint(CellSilver));
    bar(b, {21, 60}, kFrontAxle, 1.8f, 6, 2.6f);
    bar(b, {21, 60}, kFrontAxle, 1.8f, -6, 2.6f);
    b.setUv(paintwork);
    bar(b, {20, 62}, {25, 44}, 2.6f, 6, 3.4f);
    bar(b, {20, 62}, {25, 44}, 2.6f, -6, 3.4f);
    b.box({21, 60, 0}, {6, 4, 16});
    b.setUv(paint(r.trim == CellBlack ? CellWhite : r.trim));
    b.prism(ellipse({26, 56}, 4.5f, 7, 12), -6, 6);
    b.setUv(paint(CellBlack));
    b.cylinder({18, 67, 0}, 1.3f, 34, 8, 2);
    b.box({19, 64.5f, 0}, {2.4f, 5, 3});
    b.cylinder({18, 67, 15}, 1.9f, 6, 8, 2);
    b.cylinder({18, 67, -15}, 1.9f, 6, 8, 2);
    // Foot pegs under the rider's boots.
    b.setUv(paint(CellSilver));
    b.box({1, 22, 0}, {4, 2, 26});
}

void face(MeshBuilder& b, bool nose)
{
    b.setUv(paint(CellSkin));
    b.ball({kHead.x, kHead.y, 0}, {8, 8.5f, 7.5f}, 10, 5);
    if (nose)
        b.box({kHead.x + 8, kHead.y - 1, 0}, {3, 3, 3});
    b.setUv(paint(CellBlack));
    for (float z : {3.2f, -3.2f})
        b.box({kHead.x + 6.4f, kHead.y + 1.5f, z}, {2, 2.2f, 1.6f});
}

void headwear(MeshBuilder& b, const MenuRider& r)
{
    const Vec2 h = kHead;
    switch (r.head)
    {
    case Headwear::Quiff:
        face(b, true);
        b.setUv(paint(CellDarkBrown));
        b.ball({h.x - 1.5f, h.y + 2.5f, 0}, {8, 7.5f, 8}, 10, 5);
        b.ball({h.x + 4, h.y + 7, 0}, {6, 3.5f, 5.5f}, 10, 5);
        b.box({h.x - 2, h.y - 3, 0}, {4, 6, 16.4f});
        break;
    case Headwear::Helmet:
        b.setUv(paint(r.bike));
        b.ball({h.x, h.y, 0}, {9.5f, 9.5f, 9}, 10, 5);
        b.box({h.x + 7, h.y - 5, 0}, {6, 4.5f, 10});
        b.box({h.x + 7, h.y + 7.5f, 0}, {9, 1.5f, 12});
        b.setUv(paint(CellBlack));
        b.box({h.x + 7, h.y + 1, 0}, {6, 5, 12.5f});
        b.setUv(paint(r.trim));
        b.box({h.x, h.y + 9.2f, 0}, {12, 1.2f, 3});
        break;
    case Headwear::Beard:
        face(b, true);
        b.setUv(paint(CellBlack));
        b.ball({h.x + 3.5f, h.y - 5.5f, 0}, {6.5f, 6.5f, 7}, 10, 5);
        b.box({h.x + 6.5f, h.y + 4, 0}, {3.5f, 1.6f, 9});
        b.box({h.x - 6, h.y + 1, 0}, {3, 5, 15.6f});
        break;
    case Headwear::WinterHat:
        face(b, true);
        b.setUv(paint(CellWhite));
        b.ball({h.x + 3.5f, h.y - 5.5f, 0}, {7, 7.5f, 7.5f}, 10, 5);
        b.cylinder({h.x, h.y + 5.5f, 0}, 8.8f, 3.5f, 14, 1);
        b.ball({h.x - 13, h.y + 17, 0}, {3, 3, 3}, 8, 4);
        b.setUv(paint(CellRed));
        b.prism({{h.x - 8, h.y + 7}, {h.x + 8, h.y + 7}, {h.x - 12, h.y + 17}}, -6.5f, 6.5f);
        break;
    case Headwear::PointedHat:
        face(b, false);
        b.setUv(paint(CellRed));
        b.ball({h.x + 8.5f, h.y - 1, 0}, {3, 3, 3}, 8, 4);
        b.setUv(paint(CellDarkGreen));
        b.prism({{h.x - 8, h.y + 4}, {h.x + 8, h.y + 4}, {h.x + 1, h.y + 30}}, -7, 7);
        b.setUv(paint(CellGreen));
        b.cylinder({h.x, h.y + 4.5f, 0}, 8.6f, 3, 14, 1);
        b.setUv(paint(CellGold));
        {
            std::vector<Vec2> star;
            for (int i = 0; i < 10; ++i)
            {
                const float a = kPi / 2 + kPi * float(i) / 5.0f, rr = i % 2 ? 1.8f : 4.2f;
                star.push_back({h.x + 1 + rr * std::cos(a), h.y + 31 + rr * std::sin(a)});
            }
            b.prism(star, -1.5f, 1.5f);
        }
        break;
    case Headwear::Afro:
        face(b, true);
        b.setUv(paint(CellDarkBrown));
        b.ball({h.x - 2, h.y + 4, 0}, {10.5f, 10, 11}, 10, 5);
        b.setUv(paint(CellBlack));
        b.box({h.x + 6.8f, h.y + 1.5f, 0}, {2.6f, 3, 15});
        b.box({h.x + 1, h.y + 2.5f, 0}, {11, 1, 16.2f});
        break;
    }
}

void driver(MeshBuilder& b, const MenuRider& r)
{
    const UvMap suit = paint(r.suit);
    const float k = r.bulk;
    // Legs: thigh and shin on each side, boots on the pegs.
    for (float z : {9.0f, -9.0f})
    {
        b.setUv(suit);
        bar(b, kHip, kKnee, 5.0f * std::sqrt(k), z, 7);
        bar(b, kKnee, kAnkle, 4.0f * std::sqrt(k), z, 6.5f);
        b.setUv(paint(CellBlack));
        b.prism({{-4, 19}, {10, 19}, {10, 23}, {6, 29}, {-3, 30}}, z - 3.8f, z + 3.8f);
    }
    // Torso, leaning to the bars, with a stripe across the chest.
    b.setUv(suit);
    bar(b, {kHip.x + 1, kHip.y + 2}, kShoulder, 8.0f * k, 0, 18 * std::sqrt(k));
    if (r.belly)
        b.ball({kHip.x + 8, kHip.y + 8, 0}, {10, 10, 10}, 10, 5);
    b.setUv(r.suit == CellDarkBlue ? paint(CellBlue) : paint(CellWhite));
    b.prism(capsule({kHip.x + 4, kHip.y + 9}, {kShoulder.x + 3, kShoulder.y - 5}, 1.6f * k),
            -9.3f * std::sqrt(k), 9.3f * std::sqrt(k));
    b.setUv(paint(CellSkin));
    bar(b, {kShoulder.x + 2, kShoulder.y}, {kHead.x - 1, kHead.y - 6}, 3.2f, 0, 6);
    // Arms out to the handlebar's grips, gloved.
    for (float z : {11.5f, -11.5f})
    {
        b.setUv(suit);
        bar(b, kShoulder, kElbow, 3.6f * k, z, 6 * std::sqrt(k));
        bar(b, kElbow, kHand, 3.0f * k, z + (z > 0 ? 2.0f : -2.0f), 5);
        b.setUv(paint(CellBlack));
        b.ball({kHand.x, kHand.y + 0.5f, z + (z > 0 ? 3.5f : -3.5f)}, {3, 3, 3}, 8, 4);
    }
    headwear(b, r);
    if (r.head == Headwear::Afro)
    {
        // A scarf blowing back from the neck.
        b.setUv(paint(CellBlue));
        bar(b, {kHead.x - 2, kHead.y - 9}, {kHead.x - 22, kHead.y - 5}, 2.4f, 0, 12);
        bar(b, {kHead.x - 22, kHead.y - 5}, {kHead.x - 30, kHead.y - 9}, 2.0f, 0, 10);
    }
    if (r.cat)
    {
        // The cat rides on the tail, ears up, tail curling.
        const Vec2 c{-40, 60};
        b.setUv(tone(3, 1));
        b.ball({c.x, c.y, 0}, {6.5f, 6, 5}, 10, 5);
        b.ball({c.x + 3, c.y + 8, 0}, {4.5f, 4.2f, 4.2f}, 10, 5);
        for (float z : {2.2f, -2.2f})
            b.prism({{c.x + 0.5f, c.y + 10.5f}, {c.x + 3.5f, c.y + 11.5f}, {c.x + 1, c.y + 15}}, z - 0.8f,
                    z + 0.8f);
        bar(b, {c.x - 5, c.y - 2}, {c.x - 10, c.y + 8}, 1.3f, 0, 2.5f);
        b.setUv(paint(CellBlack));
        b.box({c.x + 6.6f, c.y + 9, 0}, {1.2f, 1.4f, 4});
    }
}

} // namespace

void addMenuRiders(ModelFile& model, const std::string& characters, const std::string& wheels)
{
    for (const MenuRider& r : kMenuRiders)
    {
        const std::string marker = r.marker;
        MeshBuilder d;
        driver(d, r);
        d.translate(kStagePoint);
        model.node(marker + "-Driver", d, characters);
        MeshBuilder b;
        bike(b, r);
        b.translate(kStagePoint);
        model.node(marker + "-Bike", b, characters);
        MeshBuilder w;
        wheel(w, kRearAxle, r.bike == CellSilver);
        wheel(w, kFrontAxle, r.bike == CellSilver);
        w.translate(kStagePoint);
        model.node(marker + "-Wheels", w, wheels);
    }
}

} // namespace bundle
