// Riders, bikes, mascots and the 3D icons (bundle root). Every part is
// modelled around its own origin with identity node matrices: the rig
// places the parts (RiderModels.h).
#include "tools/bundle/ModelSets.h"

#include "tools/bundle/ModelFile.h"
#include "tools/bundle/RiderModels.h"

#include <cmath>

namespace bundle
{

namespace
{

const std::string kPalette = "Elements-Palette.png";
const std::string kWheel = "Bike-Wheel.png";
constexpr float kPi = 3.14159265358979f;

void writeRider(const BundlePaths& paths, int rider)
{
    const RiderFileNames& files = riderFiles(rider);
    ModelFile driver;
    for (const std::vector<RiderPart>& parts : {driverParts(rider), driverCasters(rider)})
        for (const RiderPart& p : parts)
            driver.node(p.node, p.mesh, files.texture);
    driver.write(paths.out, files.driver);
    ModelFile bike;
    for (const std::vector<RiderPart>& parts : {bikeParts(rider), bikeCasters(rider)})
        for (const RiderPart& p : parts)
            bike.node(p.node, p.mesh, p.wheel ? kWheel : files.texture);
    bike.write(paths.out, files.bike);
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
    // Beside the achievements count: a gold cup on a dark plinth, a lighter
    // rim at its mouth and a star on its front. The icons are drawn without
    // light, so every part that should read has a colour of its own.
    ModelFile trophy;
    constexpr float k = 1.25f; // model units per unit of the sketch below
    const auto at = [](float x, float y, float z) { return Vec3{x * k, y * k, z * k}; };
    MeshBuilder t(paint(CellGold));
    std::vector<Vec2> bowl = {{-24 * k, 26 * k}};
    for (int i = 0; i <= 12; ++i)
    {
        const float a = kPi + kPi * float(i) / 12.0f; // the lower half, left to right
        bowl.push_back({24 * k * std::cos(a), k * (26 + 24 * std::sin(a))});
    }
    t.prism(bowl, -10 * k, 10 * k);
    for (const float side : {-1.0f, 1.0f})
        t.torus(at(side * 24, 16, 0), 9 * k, 3 * k, 1, 16, 8);
    t.box(at(0, -7, 0), at(8, 18, 8));
    t.box(at(0, -17, 0), at(18, 4, 12));
    t.setUv(paint(CellYellow));
    t.box(at(0, 27, 0), at(52, 4, 22));
    std::vector<Vec2> emblem = star(9 * k, 3.6f * k);
    for (Vec2& v : emblem)
        v.y += 14 * k;
    t.prism(emblem, 10 * k, 12 * k);
    t.setUv(paint(CellDarkBrown));
    t.box(at(0, -26, 0), at(36, 14, 20));
    t.setUv(paint(CellGold));
    t.box(at(0, -26, 10.5f), at(20, 6, 1));
    trophy.node("le_gold_coin", t, kPalette);
    trophy.write(paths.out, "le_coin_gold.pod");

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
    for (int rider = 0; rider < kRiderLooks; ++rider)
        writeRider(paths, rider);
    writeMascots(paths);
    writeIcons(paths);
}

} // namespace bundle
