// The six riders: torso, head with helmet, upper and lower arms with gloves,
// thighs and shins with boots, each around the origin the rig places it at.
// Lengths follow the riding pose (upper arm and forearm 32, thigh 41, shin
// 38 render units); the riders differ in build, helmet and suit.
#include "tools/bundle/RiderModels.h"

#include <algorithm>

#include <string>

namespace bundle
{

namespace
{

enum class Helmet
{
    OpenFace,  // a half shell over goggles and a bare face
    Motocross, // chin bar, peak and goggles
    Horned,    // an iron pot with horns over a big beard
    Pompom,    // a soft red cap with a fur band over a white beard
    Pointed,   // a tall pointed cap with a bell, and a long nose
    Aero,      // a long racing shell with a mirrored visor
};

struct Look
{
    RiderFileNames files;
    Helmet helmet;
    float build; // widths of torso and limbs; 1 is an average rider
    bool belly;
    Tone suit; // jacket and sleeves
    Tone trousers;
    Tone trim;   // shoulder, knee and cuff pieces
    Tone shell;  // the helmet
    Tone stripe; // the helmet's stripe or band
    Tone hair;   // beard, or the goggles' strap
    Tone boots;
    Tone gloves;
};

constexpr Tone kSkin{2, 1};
constexpr Tone kDark{14, 15};
constexpr Tone kVisor{13, 9};
constexpr Tone kGold{5, 2};
constexpr Tone kBelt{13, 1};

const Look kLooks[kRiderLooks] = {
    {.files = {"driver_youngorvald.pod", "bike_american.pod", "Rider-YoungOrvald.png",
               "Store-Selector-Character-YoungOrvald", "Minimap-Character-YoungOrvald"},
     .helmet = Helmet::OpenFace,
     .build = 0.9f,
     .belly = false,
     .suit = {6, 9},
     .trousers = {11, 10},
     .trim = {10, 9},
     .shell = {0, 15},
     .stripe = {5, 0},
     .hair = {12, 1},
     .boots = {11, 1},
     .gloves = {11, 1}},
    {.files = {"driver_orvald.pod", "bike_red.pod", "Rider-Zandrel.png", "Store-Selector-Character-Zandrel",
               "Minimap-Character-Zandrel"},
     .helmet = Helmet::Motocross,
     .build = 1.0f,
     .belly = false,
     .suit = {10, 1},
     .trousers = {12, 1},
     .trim = {9, 15},
     .shell = {5, 0},
     .stripe = {0, 15},
     .hair = {14, 15},
     .boots = {14, 15},
     .gloves = {13, 15}},
    {.files = {"driver_raruvur.pod", "bike_yellow.pod", "Rider-Raruvur.png",
               "Store-Selector-Character-Raruvur", "Minimap-Character-Raruvur"},
     .helmet = Helmet::Horned,
     .build = 1.3f,
     .belly = true,
     .suit = {7, 5},
     .trousers = {11, 1},
     .trim = {11, 5},
     .shell = {9, 15},
     .stripe = {12, 15},
     .hair = {8, 0},
     .boots = {13, 1},
     .gloves = {11, 1}},
    {.files = {"driver_raved.pod", "bike_white.pod", "Rider-Raved.png", "Store-Selector-Character-Raved",
               "Minimap-Character-Raved"},
     .helmet = Helmet::Pompom,
     .build = 1.2f,
     .belly = true,
     .suit = {7, 12},
     .trousers = {9, 12},
     .trim = {0, 15},
     .shell = {5, 0},
     .stripe = {0, 15},
     .hair = {0, 15},
     .boots = {14, 15},
     .gloves = {14, 15}},
    {.files = {"driver_vuvedavi.pod", "bike_black.pod", "Rider-Vuvedavi.png",
               "Store-Selector-Character-Vuvedavi", "Minimap-Character-Vuvedavi"},
     .helmet = Helmet::Pointed,
     .build = 0.85f,
     .belly = false,
     .suit = {6, 1},
     .trousers = {10, 5},
     .trim = {7, 5},
     .shell = {7, 5},
     .stripe = {5, 1},
     .hair = {14, 15},
     .boots = {10, 5},
     .gloves = {7, 5}},
    {.files = {"driver_zuzuvu.pod", "bike_cool.pod", "Rider-ZuZuvu.png", "Store-Selector-Character-ZuZuvu",
               "Minimap-Character-ZuZuvu"},
     .helmet = Helmet::Aero,
     .build = 0.85f,
     .belly = false,
     .suit = {11, 10},
     .trousers = {12, 10},
     .trim = {3, 8},
     .shell = {3, 15},
     .stripe = {11, 10},
     .hair = {14, 15},
     .boots = {0, 15},
     .gloves = {0, 15}},
};

const Look& look(int rider)
{
    return kLooks[rider >= 0 && rider < kRiderLooks ? rider : 1];
}

// Hips at (-3, -20), shoulders at (-5, 20), the head 35 up the spine.
// The torso's main shape casts the rider's shadow; the pieces laid over
// it (shoulders, belly, trousers, belt, neck) are drawn without one.
struct Shaped
{
    MeshBuilder main;
    MeshBuilder over;
};

Shaped torso(const Look& k)
{
    const float w = k.build;
    Shaped t{MeshBuilder(tone(k.suit)), MeshBuilder(tone(k.suit))};
    t.main.ball({-2, 2, 0}, {10.5f * w, 21, 12 * w}, 8, 5);
    MeshBuilder& b = t.over;
    b.ball({-5, 16, 0}, {8.5f * w, 7, 16.5f * w}, 8, 4);
    if (k.belly)
        b.ball({4, -6, 0}, {11 * w, 13, 12.5f * w}, 8, 4);
    b.setUv(tone(k.trousers));
    b.ball({-3, -15, 0}, {10.5f * w, 8, 12.5f * w}, 8, 4);
    b.setUv(tone(kBelt));
    b.ball({-2.5f, -9, 0}, {(k.belly ? 13.5f : 11) * w, 2.5f, 13 * w}, 8, 3);
    b.setUv(tone(k.helmet == Helmet::Pompom ? k.trim : k.suit));
    b.tube({-4, 17, 0}, {-1.5f, 33, 0}, 5, 4.5f, 6);
    return t;
}

// The visor or goggles: a bevelled plate across the front of the helmet.
void plate(MeshBuilder& b, Tone colour, const std::vector<Vec2>& outline, float halfWidth)
{
    b.setUv(tone(colour));
    b.slab(outline, -halfWidth, halfWidth, 1.5f);
}

void face(MeshBuilder& b)
{
    b.setUv(tone(kSkin));
    b.ball({3, 4, 0}, {10, 10.5f, 9.5f}, 8, 4);
}

// Around the head's origin, upright with the bike; the head's centre sits
// 10 units above the origin, as the ragdoll's head box does.
Shaped head(const Look& k)
{
    Shaped h{MeshBuilder(tone(k.shell)), MeshBuilder(tone(k.shell))};
    MeshBuilder& shell = h.main;
    MeshBuilder& b = h.over;
    switch (k.helmet)
    {
    case Helmet::OpenFace:
        shell.ball({-1, 14, 0}, {13, 11, 12.5f}, 10, 5);
        b.setUv(tone(k.stripe));
        b.ball({-1, 14, 0}, {3.5f, 11.6f, 13.1f}, 8, 6);
        b.setUv(tone(k.hair));
        b.ball({-6, 5, 0}, {7, 8, 9.5f}, 6, 4);
        face(b);
        plate(b, kDark, {{8, 7}, {13.8f, 7.5f}, {14, 11.5f}, {8, 12}}, 9.5f);
        b.setUv(tone(kGold));
        b.ball({1, 10, 0}, {12.2f, 1.6f, 11.4f}, 8, 3);
        break;
    case Helmet::Motocross:
        shell.ball({0, 11, 0}, {13.5f, 14, 12.5f}, 10, 5);
        b.setUv(tone(k.hair));
        b.ball({0, 12, 0}, {13.9f, 2.2f, 12.9f}, 8, 3);
        b.setUv(tone(k.stripe));
        b.slab({{5, -4}, {15, -2}, {19.5f, 3}, {17, 7}, {8, 5}}, -7.5f, 7.5f, 2);
        b.slab({{-2, 21}, {19, 22}, {24, 26}, {20, 27.5f}, {2, 26}}, -9.5f, 9.5f, 1.5f);
        plate(b, kDark, {{8, 7}, {16.5f, 8}, {17, 15.5f}, {8, 15.5f}}, 10.5f);
        plate(b, kGold, {{12, 8.5f}, {17.4f, 9}, {17.7f, 14.5f}, {12, 14.5f}}, 8);
        break;
    case Helmet::Horned:
        shell.ball({0, 13, 0}, {13.5f, 11.5f, 13}, 10, 5);
        b.setUv(tone(k.stripe));
        b.ball({0, 8.5f, 0}, {14.5f, 2.5f, 14}, 8, 3);
        face(b);
        b.setUv(tone(k.hair));
        b.ball({6, -4, 0}, {10.5f, 10, 10.5f}, 6, 4);
        b.ball({9, -11, 0}, {7, 7, 8}, 6, 4);
        plate(b, k.stripe, {{12, 1}, {15.5f, 1}, {15.5f, 10}, {12, 10}}, 1.5f);
        b.setUv(tone({1, 2}));
        for (float side : {-1.0f, 1.0f})
        {
            b.tube({-2, 18, 9 * side}, {-6, 29, 15 * side}, 3.8f, 2, 6);
            b.tube({-6, 29, 15 * side}, {-3, 37, 16 * side}, 2, 0.5f, 6);
        }
        break;
    case Helmet::Pompom:
        shell.ball({0, 13, 0}, {13, 12, 12.5f}, 10, 5);
        b.tube({0, 20, 0}, {-11, 30, 0}, 8, 3, 8);
        face(b);
        b.setUv(tone(k.stripe));
        b.tube({0, 4, 0}, {0, 9, 0}, 13.8f, 13.8f, 10);
        b.ball({-12, 31, 0}, {5, 5, 5}, 6, 4);
        b.ball({6, -5, 0}, {10.5f, 11, 10.5f}, 10, 5);
        b.ball({10, -12, 0}, {6, 6, 7}, 6, 3);
        plate(b, kVisor, {{9, 8}, {14.5f, 8}, {14.5f, 11.5f}, {9, 11.5f}}, 9);
        b.setUv(tone({4, 0}));
        b.ball({13.5f, 5, 0}, {2.6f, 2.6f, 2.6f}, 6, 3);
        break;
    case Helmet::Pointed:
        shell.ball({0, 12, 0}, {13, 12, 12.5f}, 10, 5);
        b.tube({-1, 19, 0}, {-10, 42, 0}, 9, 1.5f, 8);
        b.setUv(tone(k.stripe));
        b.ball({-3, 25, 0}, {8.2f, 2.2f, 8.2f}, 8, 3);
        b.ball({-1, 9, 0}, {13.6f, 2.5f, 13}, 8, 3);
        face(b);
        b.setUv(tone(kGold));
        b.ball({-10.5f, 43, 0}, {3, 3, 3}, 6, 3);
        b.setUv(tone(kSkin));
        b.tube({11, 6, 0}, {20, 3, 0}, 2.8f, 1.6f, 6);
        plate(b, kDark, {{8, 8}, {13.5f, 8.5f}, {13.5f, 12.5f}, {8, 12.5f}}, 9.5f);
        break;
    case Helmet::Aero:
        shell.ball({-1, 11, 0}, {15, 13, 12.5f}, 10, 5);
        b.tube({-9, 15, 0}, {-19, 11, 0}, 7, 2, 8);
        b.setUv(tone(k.stripe));
        b.ball({-1, 16.5f, 0}, {15.2f, 2.2f, 12.8f}, 8, 3);
        b.slab({{-4, 22}, {6, 23}, {4, 25.5f}, {-5, 25}}, -3, 3, 1);
        plate(b, kDark, {{5, 5}, {15, 7}, {16.5f, 12}, {14, 14.5f}, {4, 14.5f}}, 9.5f);
        plate(b, kGold, {{8, 11.5f}, {15.8f, 11}, {16.7f, 12.5f}, {8, 13}}, 9.8f);
        break;
    }
    return h;
}

// The shoulder at -16 on x, the elbow at +16.
MeshBuilder upperArm(const Look& k)
{
    const float w = k.build;
    MeshBuilder b(tone(k.suit));
    b.tube({-16, 0, 0}, {16, 0, 0}, 5.5f * w, 4.5f * w, 6);
    b.ball({16, 0, 0}, {4.6f * w, 4.6f * w, 4.6f * w}, 6, 3);
    b.setUv(tone(k.trim));
    b.ball({-13, 0, 0}, {7 * w, 6.5f * w, 6.5f * w}, 6, 4);
    return b;
}

// The elbow at -16, the glove on the handlebar at +16.
MeshBuilder forearm(const Look& k)
{
    const float w = k.build;
    MeshBuilder b(tone(k.suit));
    b.tube({-16, 0, 0}, {9, 0, 0}, 4.5f * w, 4 * w, 6);
    b.setUv(tone(k.gloves));
    b.tube({7, 0, 0}, {12.5f, 0, 0}, 4.4f * w, 5.2f * w, 6);
    b.ball({16, 0, 0}, {5.5f, 4.6f, 4.8f}, 6, 4);
    return b;
}

// The hip at +20.5 on y, the knee at -20.5.
MeshBuilder thigh(const Look& k)
{
    const float w = k.build;
    MeshBuilder b(tone(k.trousers));
    b.tube({0, 20.5f, 0}, {0, -20.5f, 0}, 7 * w, 5.5f * w, 6);
    b.ball({0, 17, 0}, {7.5f * w, 7.5f * w, 7.5f * w}, 6, 4);
    b.setUv(tone(k.trim));
    b.ball({1.5f, -20, 0}, {6.2f * w, 6.5f, 6.2f * w}, 6, 4);
    return b;
}

// The knee at +19 on y, the foot on the peg at -19, its toe forward (+x).
MeshBuilder shin(const Look& k)
{
    const float w = k.build;
    MeshBuilder b(tone(k.trousers));
    b.tube({0, 19, 0}, {0, -6, 0}, 5.5f * w, 4.8f * w, 6);
    b.setUv(tone(k.boots));
    b.tube({0, -2, 0}, {0, -19, 0}, 5.6f * w, 5.4f * w, 6);
    const float toe = k.helmet == Helmet::Pointed ? 17.0f : 12.0f;
    b.slab({{-6, -16}, {4, -16}, {toe - 3, -19}, {toe, -22}, {toe - 1, -25}, {-6.5f, -25}}, -5.5f * w,
           5.5f * w, 1.5f);
    return b;
}

} // namespace

const RiderFileNames& riderFiles(int rider)
{
    return look(rider).files;
}

std::vector<RiderPart> driverParts(int rider)
{
    const Look& k = look(rider);
    std::vector<RiderPart> parts;
    Shaped body = torso(k), helmet = head(k);
    parts.push_back({"driver_body", body.main});
    parts.push_back({"driver_body_over", body.over});
    parts.push_back({"driver_head_01", helmet.main});
    parts.push_back({"driver_head_01_over", helmet.over});
    for (const char* side : {"right", "left"})
    {
        parts.push_back({std::string("driver_arm_") + side + "_s1", upperArm(k)});
        parts.push_back({std::string("driver_arm_") + side + "_s2", forearm(k)});
    }
    for (const char* side : {"right", "left"})
    {
        parts.push_back({std::string("driver_leg_") + side + "_s1", thigh(k)});
        parts.push_back({std::string("driver_leg_") + side + "_s2", shin(k)});
    }
    return parts;
}

std::vector<RiderPart> casterHulls(const std::vector<RiderPart>& parts,
                                   const std::vector<std::string>& casting)
{
    std::vector<RiderPart> casters;
    for (const RiderPart& part : parts)
        if (std::find(casting.begin(), casting.end(), part.node) != casting.end())
        {
            MeshBuilder hull(UvMap::cell({0.5f, 0.5f}));
            hull.hull(part.mesh);
            casters.push_back({part.node + "_caster", hull, part.wheel});
        }
    return casters;
}

std::vector<RiderPart> driverCasters(int rider)
{
    // The torso and helmet are single balls already; the limbs are tubes
    // with balls at their joints.
    return casterHulls(driverParts(rider),
                       {"driver_arm_right_s1", "driver_arm_right_s2", "driver_arm_left_s1",
                        "driver_arm_left_s2", "driver_leg_right_s1", "driver_leg_right_s2",
                        "driver_leg_left_s1", "driver_leg_left_s2"});
}

Tone suitTone(int rider)
{
    return look(rider).suit;
}

} // namespace bundle
