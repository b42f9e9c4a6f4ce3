// The six bikes: a frame with tank, seat, engine, exhaust, steering head and
// handlebar; spoked or cast wheels with tyres; a telescopic fork with the
// front mudguard; a swingarm with shock, chain and (on some) the rear
// mudguard. The fork and swingarm are placed at their wheels, so they follow
// the suspension.
//
// The frame's own frame of reference: +x forward, +y up, 100 units a metre,
// its origin 5 units behind the bike body's. At rest the front hub is at
// (58, -36) and the back hub at (-50, -36); the rider's hands hold the bar at
// (21, 32), the feet stand on the pegs at (-5.5, -23) and the hips sit over
// (-29, 20).
#include "tools/bundle/RiderModels.h"

#include <cmath>

namespace bundle
{

namespace
{

constexpr float kPi = 3.14159265358979f;

enum class Style
{
    Cruiser, // long and low: teardrop tank, twin cylinders, high bars, deep mudguards, backrest
    Trial,   // light and tall: small tank, high exhaust, number plate, knobbly tyres
    Enduro,  // big tank with shrouds, headlight, luggage rack, knobbly tyres
    Tourer,  // front fairing with a tall screen, leg shields, cast wheels
    Street,  // naked: round lamp, twin upswept silencers, gold cast wheels
    Racer,   // full fairing, tail cowl, low screen, disc wheels
};

struct BikeLook
{
    Style style;
    Tone paint;
    Tone accent;
    Tone frame;
    Tone seat;
    Tone rim;
};

constexpr Tone kChrome{3, 15};
constexpr Tone kSteel{7, 15};
constexpr Tone kEngine{10, 15};
constexpr Tone kRubber{14, 15};
constexpr Tone kGlass{1, 8};
constexpr Tone kLamp{0, 2};

const BikeLook kBikes[kRiderLooks] = {
    {Style::Cruiser, {6, 0}, {0, 15}, {6, 0}, {12, 1}, kChrome},
    {Style::Trial, {5, 0}, {0, 15}, {12, 15}, {13, 15}, kChrome},
    {Style::Enduro, {4, 2}, {13, 15}, {12, 15}, {13, 15}, kSteel},
    {Style::Tourer, {0, 15}, {5, 0}, {9, 15}, {12, 1}, kChrome},
    {Style::Street, {13, 15}, {6, 2}, {13, 15}, {12, 15}, {6, 2}},
    {Style::Racer, {4, 15}, {11, 10}, {9, 15}, {13, 10}, {12, 10}},
};

const BikeLook& bike(int rider)
{
    return kBikes[rider >= 0 && rider < kRiderLooks ? rider : 1];
}

bool knobbly(Style s)
{
    return s == Style::Trial || s == Style::Enduro;
}

// Closed pieces around an arc of the circle (centre, radius) from angle a0
// to a1 (degrees), thick across the radius and wide along z.
void arc(MeshBuilder& b, Vec2 c, float radius, float thick, float a0, float a1, float halfWidth, int pieces)
{
    for (int i = 0; i < pieces; ++i)
    {
        const float t0 = (a0 + (a1 - a0) * float(i) / float(pieces)) * kPi / 180;
        const float t1 = (a0 + (a1 - a0) * float(i + 1) / float(pieces)) * kPi / 180;
        const float r0 = radius, r1 = radius + thick;
        b.prism({{c.x + r0 * std::cos(t0), c.y + r0 * std::sin(t0)},
                 {c.x + r1 * std::cos(t0), c.y + r1 * std::sin(t0)},
                 {c.x + r1 * std::cos(t1), c.y + r1 * std::sin(t1)},
                 {c.x + r0 * std::cos(t1), c.y + r0 * std::sin(t1)}},
                -halfWidth, halfWidth);
    }
}

float tyreThickness(const BikeLook& k)
{
    return k.style == Style::Cruiser ? 5.0f : 4.2f;
}

// The tyre alone: what the wheel's shadow is cast from.
MeshBuilder tyre(const BikeLook& k, float radius)
{
    MeshBuilder b(tone(kRubber));
    b.torus({0, 0, 0}, radius - tyreThickness(k), tyreThickness(k), 1.3f, 16, 5);
    return b;
}

// Knobs or a white wall on the tyre, the rim, spokes or cast arms, the hub
// and the front brake disc, turning with the tyre; drawn without a shadow
// of their own.
MeshBuilder hub(const BikeLook& k, float radius, bool front)
{
    MeshBuilder b(tone(kRubber));
    const float tyre = tyreThickness(k);
    if (knobbly(k.style))
        for (int i = 0; i < 12; ++i)
        {
            const float a = 2 * kPi * float(i) / 12, c = std::cos(a), s = std::sin(a);
            const float r0 = radius - 1.5f, r1 = radius + 1.4f, t = 2.2f;
            b.prism({{r0 * c - t * s, r0 * s + t * c},
                     {r0 * c + t * s, r0 * s - t * c},
                     {r1 * c + t * s, r1 * s - t * c},
                     {r1 * c - t * s, r1 * s + t * c}},
                    -4.5f, 4.5f);
        }
    if (k.style == Style::Cruiser)
    {
        b.setUv(tone({0, 15}));
        b.torus({0, 0, 0}, radius - tyre, tyre * 0.55f, 2.45f, 16, 3);
    }
    b.setUv(tone(k.rim));
    const float rim = radius - 2 * tyre;
    b.torus({0, 0, 0}, rim, 1.4f, 2.2f, 12, 3);
    switch (k.style)
    {
    case Style::Cruiser:
    case Style::Trial:
    case Style::Enduro:
    {
        // Laced spokes, every other one to the far flange of the hub.
        b.setUv(tone(kChrome));
        const int spokes = k.style == Style::Cruiser ? 12 : 10;
        for (int i = 0; i < spokes; ++i)
        {
            const float a = 2 * kPi * float(i) / float(spokes), side = i % 2 ? 3.0f : -3.0f;
            const float skew = 2 * kPi / float(spokes) * 1.5f * (i % 2 ? 1 : -1);
            b.tube({3.5f * std::cos(a + skew), 3.5f * std::sin(a + skew), side},
                   {(rim - 0.5f) * std::cos(a), (rim - 0.5f) * std::sin(a), 0}, 0.6f, 0.6f, 3);
        }
        break;
    }
    case Style::Tourer:
    case Style::Street:
        for (int i = 0; i < 5; ++i)
        {
            const float a = 2 * kPi * float(i) / 5, c = std::cos(a), s = std::sin(a);
            const float r0 = 4, r1 = rim - 0.5f, w0 = 2.8f, w1 = 1.6f;
            b.slab({{r0 * c - w0 * s, r0 * s + w0 * c},
                    {r0 * c + w0 * s, r0 * s - w0 * c},
                    {r1 * c + w1 * s, r1 * s - w1 * c},
                    {r1 * c - w1 * s, r1 * s + w1 * c}},
                   -2, 2, 0.8f);
        }
        break;
    case Style::Racer:
        b.cylinder({0, 0, 0}, rim - 0.5f, 2.5f, 12, 2);
        b.setUv(tone(kChrome));
        b.torus({0, 0, 0}, rim * 0.55f, 1, 1.8f, 10, 3);
        break;
    }
    b.setUv(tone(kSteel));
    b.cylinder({0, 0, 0}, 4.5f, 11, 6, 2);
    if (front)
    {
        b.setUv(tone(kChrome));
        b.cylinder({0, 0, 5.2f}, radius * 0.42f, 1.2f, 10, 2);
    }
    return b;
}

// Placed 11 back and 23 up from the front hub, along the steering axis,
// which leans back 30 degrees: the hub is at (11, -23) here.
MeshBuilder fork(const BikeLook& k)
{
    const Vec2 hub{11, -23}, up{-0.5f, 0.866f};
    auto along = [&](float t, float z) { return Vec3{hub.x + up.x * t, hub.y + up.y * t, z}; };
    MeshBuilder b(tone(k.style == Style::Racer || k.style == Style::Street ? kRubber : kSteel));
    const float lower = k.style == Style::Cruiser ? 3.4f : 3.2f;
    for (float z : {-8.0f, 8.0f})
    {
        b.tube(along(-3, z), along(28, z), lower, lower, 8);
        b.setUv(tone(kChrome));
        b.tube(along(27, z), along(54, z), 2.3f, 2.3f, 6);
        b.setUv(tone(k.style == Style::Racer || k.style == Style::Street ? kRubber : kSteel));
    }
    b.setUv(tone(kChrome));
    b.tube({hub.x, hub.y, -9.5f}, {hub.x, hub.y, 9.5f}, 1.4f, 1.4f, 6);
    // The front mudguard hugs the tyre on road bikes and stands off it on
    // the dirt bikes.
    b.setUv(tone(k.style == Style::Street ? k.accent : k.paint));
    const float r = 25;
    switch (k.style)
    {
    case Style::Cruiser:
        arc(b, hub, r + 2, 2.2f, 5, 165, 7, 10);
        break;
    case Style::Trial:
    case Style::Enduro:
        arc(b, {hub.x - 2, hub.y + 4}, r + 3, 2, 40, 150, 6, 6);
        break;
    default:
        arc(b, hub, r + 2, 2, 25, 135, 6, 6);
        break;
    }
    return b;
}

// Placed 30 forward and 10 up from the back hub: the hub is at (-30, -10)
// here, the pivot near the origin.
MeshBuilder swingarm(const BikeLook& k)
{
    const Vec2 hub{-30, -10};
    MeshBuilder b(tone(k.frame));
    for (float z : {-8.5f, 6.0f})
        b.slab({{hub.x - 2, hub.y - 3}, {hub.x, hub.y + 3}, {3, 3}, {4, -3}}, z, z + 2.5f, 0.8f);
    b.setUv(tone(kChrome));
    b.tube({hub.x, hub.y, -10}, {hub.x, hub.y, 10}, 1.4f, 1.4f, 6);
    b.tube({-16, -6, 0}, {-8, 22, 0}, 1.8f, 1.8f, 6);
    b.setUv(tone(k.style == Style::Cruiser || k.style == Style::Tourer ? kChrome : k.accent));
    b.tube({-14, 1, 0}, {-9.5f, 17, 0}, 3.2f, 3.2f, 8);
    b.setUv(tone(kRubber));
    b.slab({{hub.x - 1, hub.y - 5}, {hub.x - 1, hub.y + 5}, {2, 4}, {2, -4}}, 9, 10, 0.3f);
    if (k.style == Style::Cruiser || k.style == Style::Tourer)
    {
        b.setUv(tone(k.paint));
        arc(b, hub, 27.5f, 2.2f, 20, 165, 7, 10);
    }
    return b;
}

void engine(MeshBuilder& b, const BikeLook& k)
{
    b.setUv(tone(k.style == Style::Cruiser || k.style == Style::Tourer ? kChrome : kEngine));
    b.slab({{-18, -28}, {20, -28}, {25, -19}, {20, -7}, {-12, -7}, {-19, -16}}, -8, 8, 2);
    b.setUv(tone(kSteel));
    b.cylinder({-2, -18, 8.5f}, 6, 2, 8, 2);
}

// Finned cylinders: one leaning forward, or a V of two on the cruiser.
void cylinders(MeshBuilder& b, const BikeLook& k)
{
    auto cylinderAt = [&](Vec2 base, float lean)
    {
        const Vec2 d{std::sin(lean), std::cos(lean)};
        b.setUv(tone(k.style == Style::Cruiser ? kChrome : kEngine));
        b.tube({base.x, base.y, 0}, {base.x + d.x * 16, base.y + d.y * 16, 0}, 6, 5.5f, 8);
        b.setUv(tone(kSteel));
        for (int f = 1; f <= 2; ++f)
        {
            const float t = 5.0f * float(f);
            b.tube({base.x + d.x * t, base.y + d.y * t, 0},
                   {base.x + d.x * (t + 1.2f), base.y + d.y * (t + 1.2f), 0}, 8, 8, 8);
        }
    };
    if (k.style == Style::Cruiser)
    {
        cylinderAt({2, -9}, -0.45f);
        cylinderAt({8, -9}, 0.45f);
    }
    else if (k.style != Style::Racer)
        cylinderAt({8, -9}, 0.35f);
}

void exhaust(MeshBuilder& b, const BikeLook& k)
{
    b.setUv(tone(k.style == Style::Street || k.style == Style::Racer ? kSteel : kChrome));
    switch (k.style)
    {
    case Style::Trial:
    case Style::Enduro:
        // Up along the right side under the seat.
        b.tube({16, -6, 6}, {-2, 2, 11}, 2.4f, 2.4f, 6);
        b.tube({-2, 2, 11}, {-22, 6, 11}, 2.4f, 2.8f, 6);
        b.setUv(tone(kSteel));
        b.tube({-20, 6, 11}, {-52, 12, 11}, 4.8f, 4, 8);
        break;
    case Style::Street:
        for (float z : {8.0f, 12.0f})
        {
            b.tube({14, -8, 6}, {8, -27, z}, 2.2f, 2.2f, 6);
            b.tube({8, -27, z}, {-24, -20, z}, 2.2f, 2.2f, 6);
            b.tube({-24, -20, z}, {-58, 4, z}, 4, 3.2f, 8);
        }
        break;
    default:
        for (float z : k.style == Style::Cruiser ? std::vector<float>{7.0f, 11.0f} : std::vector<float>{9.0f})
        {
            b.tube({14, -10, 6}, {10, -29, z}, 2.3f, 2.3f, 6);
            b.tube({10, -29, z}, {-28, -27, z}, 2.3f, 2.3f, 6);
            b.tube({-28, -27, z}, {-66, -18, z}, 4.2f, 3.6f, 8);
        }
        break;
    }
}

// Steering head on the fork's axis, the risers, the bar with its grips at
// the hands and the footpegs under the feet.
void controls(MeshBuilder& b, const BikeLook& k)
{
    b.setUv(tone(k.frame));
    b.tube({31, 10, 0}, {23.5f, 24.5f, 0}, 4.2f, 4.2f, 8);
    b.setUv(tone(kChrome));
    if (k.style == Style::Cruiser)
        for (float z : {-1.0f, 1.0f})
        {
            // Pulled-back bars, rising off the clamp and sweeping back to the grips.
            b.tube({24, 25, 4 * z}, {27, 36, 10 * z}, 1.9f, 1.9f, 6);
            b.tube({27, 36, 10 * z}, {21, 32, 17 * z}, 1.9f, 1.9f, 6);
        }
    else if (k.style == Style::Racer)
        for (float z : {-9.0f, 9.0f})
            b.tube({24, 23, z}, {21, 32, z * 1.6f}, 1.6f, 1.6f, 6);
    else
    {
        b.tube({23.5f, 24, 0}, {21.5f, 31, 0}, 2, 2, 6);
        b.tube({21, 32, -19}, {21, 32, 19}, 1.6f, 1.6f, 8);
    }
    b.setUv(tone(kRubber));
    for (float side : {-1.0f, 1.0f})
        b.tube({21, 32, 16.5f * side}, {21, 32, 24.5f * side}, 2.3f, 2.3f, 6);
    b.setUv(tone(kSteel));
    b.tube({-5.5f, -26, -17}, {-5.5f, -26, 17}, 1.6f, 1.6f, 6);
}

void frameTubes(MeshBuilder& b, const BikeLook& k)
{
    b.setUv(tone(k.frame));
    for (float z : {-4.5f, 4.5f})
    {
        b.tube({27, 14, z * 0.5f}, {22, -20, z}, 2.6f, 2.6f, 6);
        b.tube({-17, -24, z}, {-18, 6, z}, 2.6f, 2.6f, 6);
        b.tube({-18, 6, z}, {-56, 12, z}, 2, 2, 6);
    }
    b.tube({26, 21, 0}, {-18, 7, 0}, 3.2f, 3.2f, 6);
}

// Cylinders, exhaust, frame tubes, bars and pegs: drawn with the frame,
// too thin to cast a shadow of their own.
MeshBuilder frameDetails(const BikeLook& k)
{
    MeshBuilder b(tone(k.frame));
    cylinders(b, k);
    exhaust(b, k);
    if (k.style != Style::Racer)
        frameTubes(b, k);
    controls(b, k);
    return b;
}

// Engine block, tank, panels and fairings in the bike's paint cast the
// frame's shadow (`solid`); seat, trims, lamps and chrome are laid over them
// without one (`over`).
void bodyShapes(const BikeLook& k, MeshBuilder& solid, MeshBuilder& over)
{
    engine(solid, k);
    MeshBuilder* b = &solid;
    const Tone paint = k.paint, seat = k.seat;
    auto paintUv = [&](Tone t)
    {
        b = t == paint ? &solid : &over;
        b->setUv(tone(t));
    };
    paintUv(paint);
    switch (k.style)
    {
    case Style::Cruiser:
        paintUv(paint);
        b->ball({12, 15, 0}, {19, 8.5f, 10}, 10, 5);
        paintUv(k.accent);
        b->ball({12, 15, 0}, {15, 3, 10.6f}, 8, 3);
        paintUv(seat);
        b->slab({{-48, 8}, {-6, 8}, {-2, 12}, {-14, 15}, {-36, 14}, {-48, 13}}, -10, 10, 3);
        b->slab({{-66, 8}, {-48, 8}, {-48, 16}, {-64, 16}}, -8, 8, 2.5f);
        paintUv(kChrome);
        b->tube({-64, 9, 0}, {-70, 46, 0}, 1.8f, 1.8f, 6);
        b->ball({36, 21, 0}, {5, 6.5f, 6.5f}, 10, 6);
        paintUv(kLamp);
        b->ball({40, 21, 0}, {2, 5, 5}, 10, 5);
        paintUv(seat);
        b->slab({{-74, 30}, {-67, 30}, {-66, 48}, {-73, 48}}, -8, 8, 2);
        break;
    case Style::Trial:
        paintUv(paint);
        b->slab({{-2, 10}, {8, 21}, {26, 22}, {30, 14}, {24, 6}, {0, 4}}, -10, 10, 3);
        b->slab({{-44, -2}, {-12, -2}, {-6, 9}, {-48, 11}}, -9, 9, 2);
        b->slab({{-46, 10}, {-58, 12}, {-84, 21}, {-85, 17}, {-60, 8}, {-46, 6}}, -5.5f, 5.5f, 1.5f);
        paintUv(k.accent);
        b->slab({{31, 14}, {37, 12}, {41, 30}, {34, 32}}, -9, 9, 1.5f);
        paintUv(seat);
        b->slab({{-62, 10}, {-4, 9}, {2, 14}, {-6, 16}, {-40, 15}, {-62, 15}}, -9, 9, 3);
        break;
    case Style::Enduro:
        paintUv(paint);
        b->ball({11, 14, 0}, {18, 10, 12}, 10, 5);
        b->slab({{14, 0}, {30, 4}, {30, 16}, {16, 14}}, -13, 13, 3);
        b->slab({{-44, -2}, {-12, -2}, {-6, 9}, {-48, 11}}, -9, 9, 2);
        paintUv(k.accent);
        b->ball({11, 14, 0}, {18.4f, 2.5f, 12.3f}, 8, 3);
        paintUv(kLamp);
        b->ball({37, 22, 0}, {2.5f, 5, 5}, 10, 5);
        paintUv(paint);
        b->slab({{31, 14}, {37, 13}, {40, 32}, {33, 32}}, -8, 8, 2);
        paintUv(seat);
        b->slab({{-60, 10}, {-4, 9}, {2, 14}, {-6, 17}, {-40, 16}, {-60, 15}}, -10, 10, 3);
        paintUv(kSteel);
        for (float z : {-7.0f, 7.0f})
            b->tube({-60, 18, z}, {-84, 18, z}, 1.4f, 1.4f, 6);
        b->tube({-84, 18, -7}, {-84, 18, 7}, 1.4f, 1.4f, 6);
        break;
    case Style::Tourer:
        paintUv(paint);
        b->slab({{26, 2}, {42, 0}, {50, 14}, {47, 30}, {38, 40}, {27, 34}, {22, 16}}, -14, 14, 4);
        b->slab({{18, -24}, {34, -14}, {30, 4}, {20, 2}}, -12, 12, 3);
        b->slab({{-52, -4}, {-10, -6}, {-4, 10}, {-56, 12}}, -10, 10, 3);
        b->slab({{-2, 8}, {8, 18}, {24, 20}, {26, 10}}, -11, 11, 3);
        paintUv(k.accent);
        b->slab({{40, 20}, {48, 18}, {47, 24}, {40, 26}}, -14.5f, 14.5f, 1);
        b->slab({{-56, 12}, {-52, -4}, {-46, -4}, {-50, 12}}, -10.5f, 10.5f, 1);
        paintUv(kGlass);
        b->slab({{38, 40}, {47, 30}, {48, 44}, {36, 56}, {33, 52}}, -10, 10, 1);
        paintUv(kLamp);
        b->ball({47.5f, 21, 0}, {2, 4, 6}, 10, 5);
        paintUv(seat);
        b->slab({{-62, 10}, {-4, 9}, {2, 14}, {-6, 16}, {-40, 15}, {-62, 17}}, -11, 11, 3);
        break;
    case Style::Street:
        paintUv(paint);
        b->slab({{-4, 8}, {6, 22}, {22, 24}, {30, 14}, {22, 4}, {0, 2}}, -12, 12, 3.5f);
        b->slab({{-46, 4}, {-20, 2}, {-8, 10}, {-56, 16}, {-66, 22}, {-64, 16}}, -8, 8, 2);
        paintUv(k.accent);
        b->slab({{6, 20}, {22, 22}, {24, 19}, {8, 17}}, -12.5f, 12.5f, 1);
        paintUv(kChrome);
        b->ball({37, 20, 0}, {6, 7, 7}, 10, 6);
        paintUv(kLamp);
        b->ball({42, 20, 0}, {1.5f, 5.5f, 5.5f}, 10, 5);
        paintUv(paint);
        b->slab({{34, 28}, {40, 27}, {43, 35}, {37, 37}}, -8, 8, 1.5f);
        paintUv(seat);
        b->slab({{-48, 10}, {-4, 8}, {2, 13}, {-8, 16}, {-40, 15}, {-48, 14}}, -9, 9, 3);
        break;
    case Style::Racer:
        paintUv(paint);
        b->slab({{-22, -28}, {28, -31}, {46, -14}, {48, 14}, {42, 30}, {24, 26}, {6, 8}, {-18, 2}}, -11, 11,
                4);
        b->slab({{-2, 8}, {8, 22}, {24, 24}, {28, 12}, {14, 2}}, -11, 11, 3.5f);
        b->slab({{-20, 4}, {-50, 14}, {-72, 26}, {-62, 28}, {-32, 22}, {-16, 14}}, -8, 8, 2.5f);
        paintUv(k.accent);
        b->slab({{-20, -20}, {30, -22}, {40, -12}, {-16, -10}}, -11.5f, 11.5f, 1);
        b->slab({{-60, 24}, {-68, 26}, {-64, 28}, {-56, 27}}, -8.5f, 8.5f, 0.6f);
        paintUv(kGlass);
        b->slab({{36, 30}, {44, 24}, {42, 36}, {32, 38}}, -8, 8, 1);
        paintUv(kLamp);
        b->ball({47, 8, 0}, {1.5f, 4, 6}, 10, 5);
        paintUv(seat);
        b->slab({{-46, 10}, {-4, 8}, {2, 13}, {-6, 15}, {-40, 15}, {-46, 14}}, -9, 9, 3);
        paintUv(kSteel);
        b->tube({-30, 8, 0}, {-66, 18, 0}, 3, 2.4f, 10);
        break;
    }
}

} // namespace

std::vector<RiderPart> bikeParts(int rider)
{
    const BikeLook& k = bike(rider);
    std::vector<RiderPart> parts;
    MeshBuilder solid(tone(k.paint)), over = frameDetails(k);
    bodyShapes(k, solid, over);
    parts.push_back({"bike_body", solid});
    parts.push_back({"bike_body_over", over});
    parts.push_back({"bike_front_wheel", tyre(k, 25), true});
    parts.push_back({"bike_front_wheel_hub", hub(k, 25, true), true});
    parts.push_back({"bike_back_wheel", tyre(k, 23), true});
    parts.push_back({"bike_back_wheel_hub", hub(k, 23, false), true});
    parts.push_back({"bike_susp_front", fork(k)});
    parts.push_back({"bike_susp_back", swingarm(k)});
    return parts;
}

std::vector<RiderPart> bikeCasters(int rider)
{
    // The tyres keep casting themselves: a hull would fill the ring and
    // shadow the ground seen between the spokes.
    return casterHulls(bikeParts(rider), {"bike_body"});
}

Tone paintTone(int rider)
{
    return bike(rider).paint;
}

} // namespace bundle
