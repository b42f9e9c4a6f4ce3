// Riders, bikes, mascots and the 3D icons (bundle root). Every part is
// modelled around its own origin with identity node matrices: the rig
// places the parts.
#include "tools/bundle/ModelSets.h"

#include "tools/bundle/ModelFile.h"

#include <cmath>

namespace bundle
{

namespace
{

const std::string kPalette = "Elements-Palette.png";
const std::string kWheel = "Bike-Wheel.png";
constexpr float kPi = 3.14159265358979f;

struct Rider
{
    const char* driver;
    const char* bike;
    const char* texture; // the rider atlas's entry
    PaletteCell suit;
    PaletteCell frame;
};

const Rider kRiders[6] = {
    {"driver_youngorvald.pod", "bike_american.pod", "Rider-YoungOrvald.png", CellBlue, CellRed},
    {"driver_orvald.pod", "bike_red.pod", "Rider-Zandrel.png", CellBrown, CellRed},
    {"driver_raruvur.pod", "bike_yellow.pod", "Rider-Raruvur.png", CellGreen, CellYellow},
    {"driver_raved.pod", "bike_white.pod", "Rider-Raved.png", CellPurple, CellWhite},
    {"driver_vuvedavi.pod", "bike_black.pod", "Rider-Vuvedavi.png", CellOrange, CellBlack},
    {"driver_zuzuvu.pod", "bike_cool.pod", "Rider-ZuZuvu.png", CellDarkBlue, CellSilver},
};

// A band between two radii around the z axis, as closed segments.
void band(MeshBuilder& b, float inner, float outer, float depth, int segments)
{
    for (int i = 0; i < segments; ++i)
    {
        const float a0 = 2 * kPi * float(i) / float(segments), a1 = 2 * kPi * float(i + 1) / float(segments);
        b.prism({{inner * std::cos(a0), inner * std::sin(a0)},
                 {outer * std::cos(a0), outer * std::sin(a0)},
                 {outer * std::cos(a1), outer * std::sin(a1)},
                 {inner * std::cos(a1), inner * std::sin(a1)}},
                -depth / 2, depth / 2);
    }
}

// A wheel a player knows: a dark tyre, a silver rim, six spokes and a hub.
void wheelMesh(MeshBuilder& b, float radius)
{
    b.setUv(paint(CellBlack));
    band(b, radius * 0.78f, radius, 10, 24);
    b.setUv(paint(CellSilver));
    band(b, radius * 0.68f, radius * 0.78f, 6, 24);
    for (int i = 0; i < 6; ++i)
    {
        const float a = kPi * float(i) / 3.0f, c = std::cos(a), sn = std::sin(a), t = 1.2f;
        const float r0 = radius * 0.12f, r1 = radius * 0.7f;
        b.prism({{r0 * c + t * sn, r0 * sn - t * c},
                 {r1 * c + t * sn, r1 * sn - t * c},
                 {r1 * c - t * sn, r1 * sn + t * c},
                 {r0 * c - t * sn, r0 * sn + t * c}},
                -1.5f, 1.5f);
    }
    b.setUv(paint(CellGrey));
    b.cylinder({0, 0, 0}, radius * 0.16f, 8, 12, 2);
}

void writeDriver(const BundlePaths& paths, const Rider& r)
{
    ModelFile m;
    MeshBuilder body(paint(r.suit));
    body.box({0, 0, 0}, {20, 46, 20});
    m.node("driver_body", body, r.texture);
    // A round helmet in the bike's colour with a dark visor over the face.
    MeshBuilder head(paint(r.frame));
    head.ball({0, 12, 0}, {13, 14, 13}, 14, 8);
    head.setUv(paint(CellBlack));
    head.box({8, 10, 0}, {8, 8, 18});
    head.setUv(paint(CellSkin));
    head.box({0, -4, 0}, {10, 8, 10});
    m.node("driver_head_01", head, r.texture);
    for (const char* side : {"right", "left"})
        for (int s = 1; s <= 2; ++s)
        {
            MeshBuilder arm(paint(s == 2 ? CellSkin : r.suit));
            arm.box({0, 0, 0}, {34, 10, 10});
            m.node(std::string("driver_arm_") + side + "_s" + std::to_string(s), arm, r.texture);
        }
    for (const char* side : {"right", "left"})
        for (int s = 1; s <= 2; ++s)
        {
            MeshBuilder leg(paint(s == 2 ? CellBlack : r.suit));
            leg.box({0, 0, 0}, {10, 35, 10});
            m.node(std::string("driver_leg_") + side + "_s" + std::to_string(s), leg, r.texture);
        }
    m.write(paths.out, r.driver);
}

void writeBike(const BundlePaths& paths, const Rider& r)
{
    ModelFile m;
    MeshBuilder frame(paint(r.frame));
    frame.box({0, 0, 0}, {100, 22, 18});
    frame.setUv(paint(CellBlack));
    frame.box({-10, 16, 0}, {40, 8, 16});
    m.node("bike_body", frame, r.texture);
    for (auto [name, radius] : {std::pair{"bike_front_wheel", 25.0f}, std::pair{"bike_back_wheel", 23.0f}})
    {
        MeshBuilder wheel;
        wheelMesh(wheel, radius);
        m.node(name, wheel, kWheel);
    }
    for (const char* name : {"bike_susp_front", "bike_susp_back"})
    {
        MeshBuilder bar(paint(CellSilver));
        bar.box({0, 0, 0}, {8, 46, 6});
        m.node(name, bar, r.texture);
    }
    m.write(paths.out, r.bike);
}

void writeMascots(const BundlePaths& paths)
{
    struct Mascot
    {
        const char* file;
        const char* node;
        const char* texture;
        float scale;
    };
    for (Mascot k : {Mascot{"kostrel.pod", "Kostrel", "Kostrel-Skin.png", 1.0f},
                     Mascot{"YoungKostrel.pod", "YoungKostrel", "YoungKostrel-Skin.png", 0.8f}})
    {
        ModelFile m;
        MeshBuilder b(UvMap::cell({0.5f, 0.5f}));
        b.box({0, -4 * k.scale, 0}, {16 * k.scale, 18 * k.scale, 14 * k.scale});
        b.box({0, 10 * k.scale, 0}, {14 * k.scale, 12 * k.scale, 12 * k.scale});
        m.node(k.node, b, k.texture);
        m.write(paths.out, k.file);
    }
    ModelFile skull;
    MeshBuilder s(UvMap::cell({0.5f, 0.5f}));
    s.ball({0, 4, 0}, {10, 11, 10}, 12, 6);
    s.box({0, -8, 2}, {12, 6, 10});
    skull.node("Skull", s, "Skull-Skin.png");
    skull.write(paths.out, "Skull.pod");
}

std::vector<Vec2> star(float outer, float inner)
{
    std::vector<Vec2> p;
    for (int i = 0; i < 10; ++i)
    {
        const float a = kPi / 2 + kPi * float(i) / 5.0f;
        const float r = i % 2 ? inner : outer;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

void writeIcons(const BundlePaths& paths)
{
    ModelFile coin;
    MeshBuilder c(paint(CellGold));
    c.cylinder({0, 0, 0}, 40, 8, 20, 2);
    coin.node("le_gold_coin", c, kPalette);
    coin.write(paths.out, "le_coin_gold.pod");

    writeGoldenMascot(paths, "le_goldenkostrel.pod", 80.0f / 60.0f);

    struct Star
    {
        const char* name;
        bool earned;
        bool border;
    };
    for (Star s : {Star{"star", true, false}, Star{"star_empty", false, false},
                   Star{"star_silverborder", true, true}, Star{"star_silverborder_empty", false, true}})
    {
        ModelFile m;
        MeshBuilder face(paint(s.earned ? CellGold : CellGrey));
        face.prism(star(60, 24), -5, 5);
        m.node(s.name, face, kPalette);
        if (s.border)
        {
            MeshBuilder border(paint(CellSilver));
            border.prism(star(70, 30), -9, -5);
            m.node(std::string(s.name) + "_border", border, kPalette);
        }
        m.write(paths.out, std::string(s.name) + ".pod");
    }
}

} // namespace

void writeCharacterModels(const BundlePaths& paths)
{
    for (const Rider& r : kRiders)
    {
        writeDriver(paths, r);
        writeBike(paths, r);
    }
    writeMascots(paths);
    writeIcons(paths);
}

} // namespace bundle
