// Theme scenes, theme decoration sets and the main-menu scene (bundle
// root). Scene tiles span x 0 to 2048 so they repeat along the track; the
// track's top is the floor at y = 0, z = 0.
#include "tools/bundle/ModelSets.h"

#include "tools/bundle/ModelFile.h"

#include <cmath>

namespace bundle
{

namespace
{

constexpr float kTileWidth = 2048.0f;
constexpr float kPi = 3.14159265358979f;

struct Theme
{
    const char* name; // file name part
    const char* palette;
    PaletteCell far, near, ground, accent;
};

const Theme kThemes[6] = {
    {"greenhills", "Theme-GreenHills-Palette.png", CellBlue, CellGreen, CellDarkGreen, CellBrown},
    {"coldmountains", "Theme-ColdMountains-Palette.png", CellSilver, CellWhite, CellGrey, CellDarkBlue},
    {"desert", "Theme-Desert-Palette.png", CellOrange, CellYellow, CellBrown, CellDarkGreen},
    {"bluenight", "Theme-BlueNight-Palette.png", CellDarkBlue, CellBlue, CellBlack, CellPurple},
    {"hardrocks", "Theme-HardRocks-Palette.png", CellGrey, CellDarkBrown, CellBrown, CellBlack},
    {"moon", "Theme-Moon-Palette.png", CellBlack, CellGrey, CellSilver, CellWhite},
};

// A silhouette from y = bottom up to hills of the given height, repeating
// seamlessly every tile width (waves whole periods per tile).
std::vector<Vec2> hills(float bottom, float height, int waves, float phase)
{
    std::vector<Vec2> p = {{kTileWidth, bottom}};
    const int steps = 32;
    for (int i = steps; i >= 0; --i)
    {
        const float x = kTileWidth * float(i) / float(steps);
        const float t = 2 * kPi * float(waves) * x / kTileWidth + phase;
        p.push_back({x, height * (0.6f + 0.4f * std::sin(t))});
    }
    p.push_back({0, bottom});
    return p;
}

void writeThemeScene(const BundlePaths& paths, const Theme& t)
{
    ModelFile m;
    MeshBuilder edge(paint(t.ground));
    edge.flat({{0, -10}, {kTileWidth, -10}, {kTileWidth, 0}, {0, 0}}, 0);
    m.node("edge", edge, t.palette);
    MeshBuilder spacer(paint(t.ground));
    spacer.box({0, -500, -700}, {4, 4, 4});
    m.node("Scene-Spacer", spacer, t.palette);
    const char* layers[4] = {"BackgroundTile-4th", "BackgroundTile-3rd", "BackgroundTile-2nd",
                             "BackgroundTile-1st"};
    for (int i = 0; i < 4; ++i)
    {
        MeshBuilder b(paint(i < 2 ? t.far : t.near));
        b.flat(hills(-400, 500 - 110 * float(i), 2 + i, float(i)), -600 + 150 * float(i));
        m.node(layers[i], b, t.palette);
    }
    MeshBuilder track(UvMap::cell(cellUv(t.ground)));
    track.box({kTileWidth / 2, -40, 0}, {kTileWidth, 80, 400});
    m.node("TrackTile", track, t.palette);
    MeshBuilder front(paint(t.accent));
    std::vector<Vec2> bushes = hills(-300, -40, 6, 0.5f);
    front.flat(bushes, 250);
    m.node("ForegroundTile-1st", front, t.palette);
    m.write(paths.out, std::string("level_base_") + t.name + ".pod");
}

void writeThemeElements(const BundlePaths& paths, const Theme& t)
{
    ModelFile m;
    MeshBuilder edge(paint(t.ground));
    edge.flat({{0, -10}, {1024, -10}, {1024, 0}, {0, 0}}, 0);
    m.node("edge", edge, t.palette);

    MeshBuilder grass(paint(t.near));
    for (int i = 0; i < 8; ++i)
        grass.quad({64.0f + 128.0f * float(i), 12, 150}, 60, 24);
    m.node("G1_grass", grass, t.palette);

    MeshBuilder bushes(paint(t.near));
    for (int i = 0; i < 3; ++i)
        bushes.ball({150.0f + 300.0f * float(i), 30, -150}, {50, 30, 30}, 8, 4);
    m.node("G2_bushes", bushes, t.palette);

    MeshBuilder trees(paint(t.accent));
    for (int i = 0; i < 2; ++i)
    {
        trees.setUv(paint(t.accent));
        trees.box({250.0f + 500.0f * float(i), 80, -300}, {20, 160, 20});
        trees.setUv(paint(t.near));
        trees.ball({250.0f + 500.0f * float(i), 200, -300}, {70, 70, 70}, 8, 4);
    }
    m.node("G3_trees", trees, t.palette);

    MeshBuilder rocks(paint(t.far));
    rocks.prism({{0, 0}, {160, 0}, {120, 90}, {40, 110}}, -480, -420);
    rocks.prism({{500, 0}, {620, 0}, {580, 60}}, -480, -420);
    m.node("G4_rocks", rocks, t.palette);

    MeshBuilder clouds(paint(CellWhite));
    if (std::string(t.name) == "moon")
    {
        // No clouds on the moon: the blue earth hangs in its black sky.
        clouds.setUv(paint(CellBlue));
        clouds.flat(ellipse({700, 560}, 70, 70, 32), -560);
        clouds.setUv(paint(CellGreen));
        clouds.flat(ellipse({680, 580}, 30, 22, 16), -559);
        clouds.flat(ellipse({730, 530}, 22, 16, 16), -559);
    }
    else
        // Each cloud a few overlapping puffs, the lower ones a shade darker.
        for (Vec3 c : {Vec3{300, 450, -550}, Vec3{800, 520, -550}})
        {
            clouds.setUv(paint(CellSilver));
            clouds.flat(ellipse({c.x, c.y - 8}, 110, 26, 24), c.z);
            clouds.setUv(paint(CellWhite));
            clouds.flat(ellipse({c.x - 50, c.y + 6}, 55, 32, 20), c.z + 1);
            clouds.flat(ellipse({c.x + 20, c.y + 18}, 65, 42, 20), c.z + 2);
            clouds.flat(ellipse({c.x + 75, c.y + 2}, 45, 28, 20), c.z + 3);
        }
    m.node("G5_clouds", clouds, t.palette);
    m.write(paths.out, std::string("level_elements_") + t.name + ".pod");
}

} // namespace

void writeSceneModels(const BundlePaths& paths)
{
    for (const Theme& t : kThemes)
    {
        writeThemeScene(paths, t);
        writeThemeElements(paths, t);
    }
    writeMainMenuScene(paths);
}

} // namespace bundle
