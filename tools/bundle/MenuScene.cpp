// "main_menu_scene_normals.pod": the riders' bar behind the main menu. A
// plank floor, a panelled back wall with two windows letting sunlight in, the
// bar counter with its stools, shelves of bottles and the bartender, posters
// of jumps, a stone fireplace with a log fire, and the round stage where the
// chosen rider waits on the bike. The main view drifts over x -30 to 215,
// y 40 to 100 at z 0; the chooser looks at the stage from close by.
#include "tools/bundle/MenuScene.h"

#include "tools/bundle/ModelSets.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bundle
{

namespace
{

constexpr float kPi = 3.14159265358979f;
const std::string kScene = "Menu-Scene-Palette.png";
const std::string kCaptions = "Menu-Captions.png";

// A palette cell by column (light to dark) and row (hue; 15 is greys).
UvMap tone(int column, int row)
{
    return UvMap::cell({paletteU(column), paletteV(row)});
}

// A rounded bar from a to b, radius r, as an outline for prisms.
std::vector<Vec2> capsule(Vec2 a, Vec2 b, float r, int pointsPerEnd = 3)
{
    const float angle = std::atan2(b.y - a.y, b.x - a.x);
    std::vector<Vec2> p;
    for (int end = 0; end < 2; ++end)
    {
        const Vec2 c = end == 0 ? b : a;
        const float from = angle - kPi / 2 + float(end) * kPi;
        for (int i = 0; i <= pointsPerEnd; ++i)
        {
            const float t = from + kPi * float(i) / float(pointsPerEnd);
            p.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
        }
    }
    return p;
}

constexpr float kWallZ = -340; // the back wall's face
constexpr float kStageTop = 34;
// The floor ends behind the camera.
constexpr float kFloorFront = 200;

// Wood, light to dark, and a few more cells of the scene's palette.
const UvMap kWoodLight = tone(7, 1), kWood = tone(9, 1), kWoodDark = tone(11, 1), kWoodDeep = tone(13, 1);
const UvMap kPlaster = tone(3, 2), kSky = tone(1, 8), kMeadow = tone(7, 5);

// A node whose corners carry their own texture coordinates: the pictures of
// the captions texture laid onto quads.
class PictureMesh
{
  public:
    // Corners counter-clockwise seen from the front, starting at the picture's
    // bottom left.
    void quad(const Vec3 (&corner)[4], Vec3 normal, CaptionArea a)
    {
        const float uv[4][2] = {{a.u0, a.v1}, {a.u1, a.v1}, {a.u1, a.v0}, {a.u0, a.v0}};
        const auto base = uint16_t(d.positions.size() / 3);
        for (int i = 0; i < 4; ++i)
        {
            d.positions.insert(d.positions.end(), {corner[i].x, corner[i].y, corner[i].z});
            d.normals.insert(d.normals.end(), {normal.x, normal.y, normal.z});
            d.uvs.insert(d.uvs.end(), {uv[i][0], uv[i][1]});
            d.colours.insert(d.colours.end(), {255, 255, 255, 255});
        }
        d.indices.insert(d.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                           uint16_t(base + 2), uint16_t(base + 3)});
    }
    // Upright, facing the camera, centred at c.
    void upright(Vec3 c, float w, float h, CaptionArea a)
    {
        quad({{c.x - w / 2, c.y - h / 2, c.z},
              {c.x + w / 2, c.y - h / 2, c.z},
              {c.x + w / 2, c.y + h / 2, c.z},
              {c.x - w / 2, c.y + h / 2, c.z}},
             {0, 0, 1}, a);
    }
    void add(ModelFile& m, const std::string& name) const
    {
        // The node takes its material from an empty mesh, which these
        // corners then replace.
        m.node(name, MeshBuilder(), kCaptions);
        m.pod().meshes.pop_back();
        podAddMesh(m.pod(), d, true);
    }

  private:
    PodMeshData d;
};

void pictures(ModelFile& m)
{
    const char* speakers[2] = {"RaruvurSelected-Speech", "VuvedaviSelected-Speech"};
    for (int i = 0; i < 2; ++i)
    {
        PictureMesh bubble;
        bubble.upright({113, 117, -96}, 42, 15.75f, kSpeechAreas[i]);
        bubble.add(m, speakers[i]);
    }

    // The fire: a tall tongue and a smaller one beside it, in front of the logs.
    PictureMesh tall, small;
    tall.upright({322, 50, kWallZ + 58}, 40, 78, kFlameArea);
    tall.upright({350, 40, kWallZ + 57}, 26, 52, kFlameArea);
    small.upright({304, 38, kWallZ + 59}, 28, 50, kFlameArea);
    small.upright({336, 36, kWallZ + 60}, 22, 40, kFlameArea);
    tall.add(m, "Flame-01");
    small.add(m, "Flame-02");

    // Sunlight through each window falls to the floor toward the room's middle.
    const float windows[2] = {0, 105};
    const char* rays[2] = {"Godray01", "Godray02"};
    for (int i = 0; i < 2; ++i)
    {
        PictureMesh shaft;
        for (float spread : {0.0f, 14.0f})
        {
            const float x0 = windows[i] - 30 - spread, x1 = windows[i] + 30 + spread, top = 262, drop = 110;
            shaft.quad({{x0 + drop, 0, kWallZ + 30 + spread},
                        {x1 + drop, 0, kWallZ + 30 + spread},
                        {x1, top, kWallZ + 30 + spread},
                        {x0, top, kWallZ + 30 + spread}},
                       {0, 0, 1}, kRayArea);
        }
        shaft.add(m, rays[i]);
    }

    // The soft shadow of the bike on the stage.
    PictureMesh shade;
    const float y = kStageTop + 0.3f;
    shade.quad({{90, y, -90}, {200, y, -90}, {200, y, -132}, {90, y, -132}}, {0, 1, 0}, kShadowArea);
    shade.add(m, "Shadow01");
}

void floorAndWalls(ModelFile& m)
{
    // Planks running into the room, in three shades, their joints staggered;
    // the seams show the dark under the floor. Every node here lists its
    // nearer parts first: drawn first, they hide what lies behind them from
    // the fill.
    MeshBuilder floor;
    const UvMap shades[3] = {tone(8, 1), kWood, tone(10, 1)};
    int plank = 0;
    for (float x = -620; x < 740; x += 34, ++plank)
    {
        floor.setUv(shades[(plank * 7) % 3]);
        const float joint = -250 + float((plank * 97) % 240);
        floor.box({x + 16, -3, (joint + kFloorFront) / 2}, {33.2f, 6, kFloorFront - joint - 1.2f});
        floor.box({x + 16, -3, (kWallZ + joint) / 2}, {33.2f, 6, joint - kWallZ - 1.2f});
    }
    m.node("Menu-Floor", floor, kScene);

    // The back wall: a beam on top, posts, plaster above a rail and dark
    // panelling below it.
    MeshBuilder wall(kWoodDeep);
    for (float x = -700; x < 900; x += 260)
        wall.box({x, 230, kWallZ + 4}, {16, 420, 8});
    wall.box({50, 440, kWallZ + 10}, {1700, 40, 20});
    wall.setUv(kWood);
    wall.box({50, 102, kWallZ + 5}, {1700, 8, 10});
    wall.setUv(kWoodDeep);
    for (float x = -780; x < 900; x += 60)
        wall.box({x, 48, kWallZ + 5}, {5, 92, 3});
    wall.setUv(kWoodDark);
    wall.box({50, 50, kWallZ - 8}, {1700, 100, 16});
    wall.setUv(kPlaster);
    wall.box({50, 280, kWallZ - 10}, {1700, 360, 20});
    m.node("Menu-BackWall", wall, kScene);

    // Two windows: sky over a green hill outside, wooden frames and bars.
    MeshBuilder windows(kSky);
    for (float cx : {0.0f, 105.0f})
    {
        windows.setUv(kSky);
        windows.box({cx, 210, kWallZ + 1}, {70, 110, 2});
        windows.setUv(kMeadow);
        windows.prism({{cx - 35, 155}, {cx + 35, 155}, {cx + 35, 182}, {cx + 5, 196}, {cx - 35, 178}},
                      kWallZ + 2, kWallZ + 2.5f);
        windows.setUv(kWoodDark);
        windows.box({cx, 155, kWallZ + 5}, {84, 8, 10});
        windows.box({cx, 265, kWallZ + 4}, {84, 8, 8});
        windows.box({cx - 38, 210, kWallZ + 4}, {8, 118, 8});
        windows.box({cx + 38, 210, kWallZ + 4}, {8, 118, 8});
        windows.box({cx, 210, kWallZ + 3.5f}, {4, 110, 3});
        windows.box({cx, 214, kWallZ + 3.5f}, {70, 4, 3});
    }
    m.node("Menu-Windows", windows, kScene);
}

// A poster of a jump over a hill, and one of a trophy with stars.
void posters(ModelFile& m)
{
    MeshBuilder p(kWoodDeep);
    const float z = kWallZ + 2;
    p.box({200, 215, z}, {78, 100, 2});
    p.setUv(tone(1, 2));
    p.box({200, 215, z + 1.5f}, {70, 92, 1});
    p.setUv(tone(4, 0));
    p.flat(ellipse({217, 240}, 14, 14, 20), z + 2.1f);
    p.setUv(tone(8, 5));
    p.flat({{165, 169}, {235, 169}, {235, 182}, {211, 200}, {191, 186}, {165, 200}}, z + 2.2f);
    p.setUv(paint(CellBlack));
    // The bike in the air: two wheels and the frame between them.
    for (Vec2 w : {Vec2{185, 218}, Vec2{207, 226}})
    {
        std::vector<Vec2> ring = ellipse(w, 7, 7, 16);
        p.flat(ring, z + 2.3f);
    }
    p.flat({{185, 218}, {196, 230}, {207, 226}, {199, 222}}, z + 2.4f);
    p.flat({{193, 228}, {199, 238}, {203, 236}, {197, 226}}, z + 2.4f);
    p.setUv(tone(1, 2));
    for (Vec2 w : {Vec2{185, 218}, Vec2{207, 226}})
        p.flat(ellipse(w, 4.5f, 4.5f, 12), z + 2.5f);

    p.setUv(kWoodDeep);
    p.box({-250, 330, z}, {70, 90, 2});
    p.setUv(tone(7, 9));
    p.box({-250, 330, z + 1.5f}, {62, 82, 1});
    p.setUv(paint(CellGold));
    p.flat({{-262, 322}, {-238, 322}, {-242, 306}, {-258, 306}}, z + 2.2f);
    p.flat({{-254, 306}, {-246, 306}, {-246, 298}, {-254, 298}}, z + 2.2f);
    p.flat({{-262, 294}, {-238, 294}, {-238, 298}, {-262, 298}}, z + 2.2f);
    p.setUv(tone(3, 2));
    for (int i = 0; i < 3; ++i)
    {
        std::vector<Vec2> star;
        for (int k = 0; k < 10; ++k)
        {
            const float a = kPi / 2 + kPi * float(k) / 5.0f, r = k % 2 ? 3.5f : 8.0f;
            star.push_back({-270 + 20 * float(i) + r * std::cos(a), 350 + r * std::sin(a)});
        }
        p.flat(star, z + 2.2f);
    }
    m.node("Menu-Posters", p, kScene);
}

void counter(ModelFile& m)
{
    // The counter: dark body with lighter panels, a thick top and a brass
    // foot rail, beer taps on top.
    MeshBuilder c(kWoodDark);
    c.box({-140, 50, -200}, {320, 100, 60});
    c.setUv(kWood);
    for (float x = -270; x < 20; x += 64)
        c.box({x + 20, 52, -169}, {50, 70, 2});
    c.setUv(kWoodLight);
    c.box({-140, 104, -200}, {336, 8, 76});
    c.setUv(kWoodDeep);
    c.box({-140, 4, -168}, {320, 8, 4});
    c.setUv(paint(CellGold));
    c.cylinder({-140, 18, -156}, 2.5f, 318, 10, 0);
    for (float x = -290; x <= 10; x += 100)
        c.box({x, 18, -162}, {3, 3, 12});
    for (float x : {-90.0f, -70.0f, -50.0f})
    {
        c.setUv(paint(CellSilver));
        c.cylinder({x, 122, -215}, 2.5f, 28, 8, 1);
        c.box({x + 4, 132, -215}, {8, 3, 3});
        c.setUv(paint(CellBlack));
        c.box({x, 144, -215}, {3, 16, 3});
    }
    m.node("Menu-Counter", c, kScene);

    // Stools in front of it: red leather seats on chrome posts.
    MeshBuilder s(paint(CellSilver));
    for (float x : {-250.0f, -150.0f, -50.0f})
    {
        s.setUv(paint(CellSilver));
        s.cylinder({x, 36, -140}, 2.5f, 68, 8, 1);
        s.cylinder({x, 2, -140}, 13, 4, 10, 1);
        s.cylinder({x, 30, -140}, 9, 2, 12, 1);
        s.setUv(tone(9, 0));
        s.cylinder({x, 72, -140}, 15, 7, 12, 1);
    }
    m.node("Menu-Stools", s, kScene);
}

void shelves(ModelFile& m)
{
    MeshBuilder s(kWood);
    const UvMap glass[5] = {tone(10, 5), tone(7, 1), tone(12, 1), tone(5, 9), tone(9, 0)};
    int n = 0;
    for (float y : {140.0f, 195.0f, 250.0f})
    {
        s.setUv(kWood);
        s.box({-190, y, kWallZ + 15}, {260, 5, 30});
        for (float x = -304; x < -70; x += 22, ++n)
        {
            const float height = 20 + float((n * 5) % 11);
            s.setUv(glass[(n * 3) % 5]);
            s.cylinder({x, y + 2.5f + height / 2, kWallZ + 14}, 5, height, 6, 1);
            s.box({x, y + 2.5f + height + 4, kWallZ + 14}, {3.2f, 8, 3.2f});
        }
    }
    s.setUv(kWoodDark);
    s.box({-323, 195, kWallZ + 15}, {6, 120, 30});
    s.box({-57, 195, kWallZ + 15}, {6, 120, 30});
    m.node("Menu-Shelves", s, kScene);
}

// The bartender behind the counter: white shirt, dark waistcoat, a bow tie,
// a big moustache, polishing a glass.
void bartender(ModelFile& m)
{
    const float x = -150, z = -258;
    MeshBuilder b(paint(CellWhite));
    b.prism(capsule({x, 70}, {x, 150}, 17), z - 12, z + 12);
    b.setUv(kWoodDeep);
    b.prism({{x - 17, 96}, {x + 17, 96}, {x + 17, 148}, {x + 5, 154}, {x, 130}, {x - 5, 154}, {x - 17, 148}},
            z - 12.5f, z + 12.5f);
    b.setUv(tone(8, 0));
    b.prism({{x - 7, 150}, {x, 153}, {x + 7, 150}, {x + 7, 157}, {x, 154}, {x - 7, 157}}, z + 12, z + 14);
    b.setUv(paint(CellSkin));
    b.cylinder({x, 161, z}, 5, 10, 10, 1);
    b.ball({x, 178, z}, {13, 14, 12}, 14, 8);
    b.ball({x + 12, 176, z}, {2.5f, 2.5f, 2.5f}, 8, 4);
    b.ball({x - 12, 176, z}, {2.5f, 2.5f, 2.5f}, 8, 4);
    b.box({x, 175, z + 13}, {4, 5, 4});
    b.setUv(tone(8, 15));
    b.ball({x, 181, z - 1.5f}, {13.5f, 11, 12}, 12, 6);
    b.setUv(paint(CellDarkBrown));
    b.prism({{x - 11, 169}, {x, 172}, {x + 11, 169}, {x + 9, 166}, {x, 169}, {x - 9, 166}}, z + 9, z + 13);
    b.setUv(paint(CellBlack));
    b.box({x - 5, 180, z + 11.5f}, {3, 3, 2});
    b.box({x + 5, 180, z + 11.5f}, {3, 3, 2});
    b.box({x - 5, 185, z + 11}, {6, 1.5f, 2});
    b.box({x + 5, 185, z + 11}, {6, 1.5f, 2});
    // Arms: one resting on the counter, one lifting a glass and its cloth.
    b.setUv(paint(CellWhite));
    b.prism(capsule({x - 17, 146}, {x - 26, 116}, 5), z - 4, z + 4);
    b.prism(capsule({x - 26, 116}, {x - 12, 108}, 4.5f), z + 4, z + 12);
    b.prism(capsule({x + 17, 146}, {x + 26, 122}, 5), z - 4, z + 4);
    b.prism(capsule({x + 26, 122}, {x + 20, 142}, 4.5f), z + 4, z + 12);
    b.setUv(paint(CellSkin));
    b.ball({x - 10, 108, z + 9}, {4, 4, 4}, 8, 4);
    b.ball({x + 20, 145, z + 9}, {4, 4, 4}, 8, 4);
    b.setUv(tone(2, 9));
    b.cylinder({x + 22, 153, z + 12}, 4, 12, 10, 1);
    b.setUv(tone(4, 0));
    b.box({x + 16, 147, z + 13}, {6, 9, 2});
    m.node("OrvaldSelected-Bartender-Body", b, kScene);
}

void fireplace(ModelFile& m)
{
    // A chimney breast of rough stones around a black firebox, with a hearth
    // slab, a wooden mantel and logs in the fire.
    const float cx = 330, face = kWallZ + 40;
    MeshBuilder f(tone(5, 15));
    f.box({cx, 230, kWallZ + 20}, {170, 460, 40});
    const UvMap stones[4] = {tone(4, 15), tone(6, 15), tone(6, 1), tone(8, 15)};
    int n = 0;
    for (float y = 6; y < 420; y += 19)
        for (float x = cx - 80 + (int(y) % 38 == 6 ? 0.0f : 16.0f); x < cx + 80; x += 34, ++n)
        {
            const bool opening = x + 31 > cx - 62 && x < cx + 50 && y < 102;
            const bool mantel = y > 104 && y < 134;
            if (opening || mantel)
                continue;
            f.setUv(stones[(n * 3 + int(y)) % 4]);
            f.box({std::min(x + 16, cx + 68), y + 8.5f, face + 1.5f},
                  {31 - float(n % 3), 16, 3 + float(n % 2)});
        }
    f.setUv(paint(CellBlack));
    f.box({cx - 6, 52, face + 0.5f}, {112, 100, 1});
    f.setUv(tone(12, 15));
    f.box({cx, 4, face + 16}, {190, 8, 34});
    f.setUv(kWoodDeep);
    f.box({cx, 126, face + 8}, {190, 14, 22});
    f.setUv(tone(11, 1));
    f.cylinder({cx - 4, 16, face + 8}, 7, 80, 10, 0);
    f.cylinder({cx + 8, 28, face + 5}, 6, 60, 10, 0);
    f.setUv(tone(5, 1));
    for (float x : {cx - 44.0f, cx + 36.0f})
        f.cylinder({x, 16, face + 8}, 5.5f, 1, 10, 0);
    // On the mantel: a golden trophy, candles and a helmet.
    f.setUv(paint(CellGold));
    f.box({cx, 136, face + 8}, {16, 6, 12});
    f.cylinder({cx, 143, face + 8}, 2, 10, 8, 1);
    f.prism({{cx - 9, 148}, {cx + 9, 148}, {cx + 11, 164}, {cx - 11, 164}}, face + 3, face + 13);
    for (float x : {cx - 60.0f, cx + 62.0f})
    {
        f.setUv(tone(1, 2));
        f.cylinder({x, 145, face + 8}, 3, 24, 8, 1);
        f.setUv(tone(4, 2));
        f.ball({x, 160, face + 8}, {1.8f, 3, 1.8f}, 6, 4);
    }
    f.setUv(tone(6, 0));
    f.ball({cx - 34, 142, face + 8}, {10, 9, 9}, 12, 6);
    f.setUv(paint(CellBlack));
    f.box({cx - 27, 141, face + 8}, {5, 5, 14});
    m.node("Menu-Fireplace", f, kScene);
}

// The round stage the chosen rider stands on, trimmed in brass.
void stage(ModelFile& m)
{
    MeshBuilder s(kWoodDark);
    s.cylinder({145, kStageTop / 2 - 2, -110}, 92, kStageTop - 4, 20, 1);
    s.setUv(tone(8, 1));
    s.cylinder({145, kStageTop - 2, -110}, 95, 4, 20, 1);
    s.setUv(paint(CellGold));
    s.cylinder({145, kStageTop - 6, -110}, 93, 2, 20, 1);
    // A stack of spare tyres by the stage, rims showing on top.
    for (int i = 0; i < 3; ++i)
    {
        const float y = 5 + 10 * float(i), x = 272 + 5 * float(i % 2);
        s.setUv(tone(12, 15));
        s.cylinder({x, y, -50}, 21, 9.4f, 14, 1);
        s.setUv(paint(CellBlack));
        s.cylinder({x, y + 0.4f, -50}, 11, 9.4f, 10, 1);
        s.setUv(tone(13, 15));
        s.cylinder({x, y, -50}, 21.6f, 3, 14, 1);
    }
    m.node("Menu-Stage", s, kScene);
}

} // namespace

void writeMainMenuScene(const BundlePaths& paths)
{
    ModelFile m;
    // Translucent nodes first: the scene is drawn from its last node back.
    pictures(m);
    floorAndWalls(m);
    posters(m);
    counter(m);
    shelves(m);
    bartender(m);
    fireplace(m);
    stage(m);
    addMenuRiders(m, "Menu-Characters-Palette.png", "Bike-Wheel.png");
    m.write(paths.out, "main_menu_scene_normals.pod");
}

} // namespace bundle
