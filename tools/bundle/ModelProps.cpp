// The prop catalogue's models, the start and finish markers and the debris
// pieces ("Constant/"). Every prop carries a "lee_" outline strip and names
// its drawable nodes "le_...", the main body last: the template takes the
// last "le_" node, the shadow the first node not on the no-shadow list.
#include "tools/bundle/ModelSets.h"

#include "tools/bundle/ModelFile.h"

#include <cmath>
#include <functional>

namespace bundle
{

namespace
{

const std::string kWood = "Material-Wood-01.png";
const std::string kPalette = "Elements-Palette.png";
constexpr float kPi = 3.14159265358979f;

std::vector<Vec2> rect(float w, float h, Vec2 c = {})
{
    return {{c.x - w / 2, c.y - h / 2},
            {c.x + w / 2, c.y - h / 2},
            {c.x + w / 2, c.y + h / 2},
            {c.x - w / 2, c.y + h / 2}};
}

std::vector<Vec2> wedge(float w, float h)
{
    return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}};
}

std::vector<Vec2> triangleOutline(float base, float height)
{
    return {{-base / 2, -height / 2}, {base / 2, -height / 2}, {0, height / 2}};
}

// A box w x h whose top-left is cut by a quarter circle: a ramp that rises
// from flat at the left to vertical at the right.
std::vector<Vec2> quarterPipe(float w, float h, int steps)
{
    std::vector<Vec2> p = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}};
    for (int i = 1; i < steps; ++i)
    {
        const float a = -kPi / 2 * float(i) / float(steps);
        p.push_back({-w / 2 + w * std::cos(a), h / 2 + h * std::sin(a)});
    }
    return p;
}

std::string stem(const std::string& file)
{
    return file.substr(0, file.size() - 4);
}

// A solid prop: its outline as the guide and as the drawn body, depth d.
void solid(const BundlePaths& paths, const std::string& file, const std::vector<Vec2>& outline, float depth,
           bool textured, PaletteCell cell = CellBrown)
{
    ModelFile m;
    m.guide(stem(file), outline);
    MeshBuilder body(textured ? UvMap::tiles(100) : paint(cell));
    body.prism(outline, -depth / 2, depth / 2);
    m.node(stem(file), body, textured ? kWood : kPalette);
    m.write(paths.out, "Constant/" + file);
}

void pumpkinBody(MeshBuilder& b, float rx, float ry, int segments, bool fuse)
{
    b.setUv(paint(CellOrange));
    b.ball({0, -2, 0}, {rx, ry, rx * 0.85f}, segments, segments / 2 + 1);
    b.setUv(paint(fuse ? CellBlack : CellDarkGreen));
    b.cylinder({0, ry + 2, 0}, fuse ? 3.0f : 5.0f, 14, 6, 1);
}

// Rotation about z by degrees around the pivot, as a column-major matrix.
std::vector<float> turnAbout(Vec2 pivot, float degrees)
{
    const float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    return {c,
            s,
            0,
            0,
            -s,
            c,
            0,
            0,
            0,
            0,
            1,
            0,
            pivot.x - c * pivot.x + s * pivot.y,
            pivot.y - s * pivot.x - c * pivot.y,
            0,
            1};
}

// Posts a bike stops at (the start, a checkpoint it restarts from) stand on the
// far side of the track, so the bike and its rider are drawn in front of them
// rather than run through them. The bike and rider reach about 15 units either way.
constexpr float kBehindTheRider = -40.0f;

// A checkpoint's nodes carry its size: each scales by five a mesh built at a
// fifth, so the editor's palette, which sizes a gate by its post's bounding
// sphere and then applies the nodes, shows it whole, while the race, which
// applies the nodes too, sees the gate at full size.
constexpr float kGateNodeScale = 5.0f;

// Column-major m times a uniform scale by the gate's node scale.
std::vector<float> scaledByGateNode(std::vector<float> m)
{
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        m[size_t(i)] *= kGateNodeScale;
    return m;
}

void gateNode(ModelFile& m, const std::string& name, MeshBuilder mesh)
{
    mesh.scale(1.0f / kGateNodeScale);
    m.node(name, mesh, kPalette);
    m.last().matrix = scaledByGateNode({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

void checkpoint(const BundlePaths& paths, const std::string& file, PaletteCell colour)
{
    ModelFile m;
    m.guide(stem(file), rect(20, 160));
    MeshBuilder lit(paint(CellGreen));
    lit.box({-30, 86, kBehindTheRider}, {16, 12, 16});
    gateNode(m, "le_checkpoint_active_light_01", lit);
    MeshBuilder waiting(paint(CellRed));
    waiting.box({-30, 86, kBehindTheRider}, {14, 10, 14});
    gateNode(m, "le_checkpoint_active_light_02", waiting);
    MeshBuilder handle(paint(colour));
    handle.box({15, 60, kBehindTheRider}, {90, 8, 8});
    gateNode(m, "le_checkpoint_active_handle_01", handle);
    // The gate lifts over frames 1 to 14 and rests at frame 0 and 15.
    const Vec2 pivot{-30, 60};
    constexpr uint32_t kFrames = 16;
    m.pod().numFrames = kFrames;
    SPODNode& gate = m.last();
    gate.nAnimFlags = ePODHasMatrixAni;
    gate.matrix.clear();
    for (uint32_t f = 0; f < kFrames; ++f)
    {
        const float degrees = f == 0 || f == kFrames - 1 ? 0.0f : 80.0f * float(f) / 14.0f;
        const std::vector<float> key = scaledByGateNode(turnAbout(pivot, degrees));
        gate.matrix.insert(gate.matrix.end(), key.begin(), key.end());
    }
    MeshBuilder post(paint(colour));
    post.box({-30, 0, kBehindTheRider}, {12, 160, 12});
    post.setUv(paint(CellGrey));
    post.box({-30, -78, kBehindTheRider}, {30, 4, 30});
    gateNode(m, "le_checkpoint_post_" + stem(file).substr(stem(file).size() - 2), post);
    m.write(paths.out, "Constant/" + file);
}

void writeCatalogueProps(const BundlePaths& paths)
{
    struct Box
    {
        const char* file;
        float w, h;
    };
    for (Box b :
         {Box{"le_box_02.pod", 50, 50}, Box{"le_box_01.pod", 100, 100}, Box{"le_box_03.pod", 200, 200},
          Box{"le_box_04.pod", 50, 50}, Box{"le_box_10.pod", 100, 100}, Box{"le_box_11.pod", 200, 100},
          Box{"le_box_12.pod", 100, 200}, Box{"le_box_13.pod", 50, 50}})
        solid(paths, b.file, rect(b.w, b.h), b.w < 100 ? 50 : 100, true);
    for (Box b : {Box{"le_plank_01.pod", 400, 25}, Box{"le_plank_02.pod", 800, 25},
                  Box{"le_plank_10.pod", 400, 25}, Box{"le_plank_11.pod", 800, 25}})
        solid(paths, b.file, rect(b.w, b.h), 100, true);
    for (Box b :
         {Box{"le_ramp_01.pod", 200, 200}, Box{"le_ramp_04.pod", 400, 166}, Box{"le_ramp_03.pod", 400, 100},
          Box{"le_ramp_02.pod", 800, 200}, Box{"le_ramp_10.pod", 400, 166}, Box{"le_ramp_11.pod", 200, 200},
          Box{"le_ramp_13.pod", 400, 100}})
        solid(paths, b.file, wedge(b.w, b.h), 150, true);
    solid(paths, "le_ramp_12.pod", quarterPipe(200, 200, 12), 150, true);
    solid(paths, "le_corner_01.pod", quarterPipe(200, 200, 8), 150, true);
    solid(paths, "le_corner_10.pod", quarterPipe(200, 200, 8), 150, true);
    solid(paths, "le_triangle_01.pod", triangleOutline(200, 100), 150, true);
    solid(paths, "le_triangle_10.pod", triangleOutline(200, 100), 150, true);
    solid(paths, "le_backwall_01.pod", rect(400, 400), 20, true);
    solid(paths, "le_backwall_10.pod", rect(400, 400), 20, true);
    solid(paths, "le_pillar_01.pod", rect(60, 400), 60, false, CellGrey);
}

void writeCharacterProps(const BundlePaths& paths)
{
    {
        ModelFile m;
        const std::vector<Vec2> house = {{-300, -200}, {300, -200}, {300, 80}, {0, 200}, {-300, 80}};
        m.guide("le_tavern_n", house);
        struct Detail
        {
            const char* name;
            Vec3 centre, size;
            PaletteCell cell;
        };
        for (Detail d : {Detail{"le_Tavern-Hat", {-150, 215, 0}, {60, 30, 60}, CellDarkBrown},
                         Detail{"le_Tavern-Stool-05", {120, -180, 170}, {40, 40, 40}, CellBrown},
                         Detail{"le_Tavern-Mug", {40, -100, 170}, {16, 20, 16}, CellYellow},
                         Detail{"le_Tavern-Raruvur", {-60, -130, 170}, {40, 140, 30}, CellSkin},
                         Detail{"le_Tavern-Counter", {0, -155, 170}, {260, 90, 40}, CellDarkBrown}})
        {
            MeshBuilder b(paint(d.cell));
            b.box(d.centre, d.size);
            m.node(d.name, b, kPalette);
        }
        MeshBuilder body(paint(CellBrown));
        body.prism(house, -150, 150);
        m.node("le_tavern_n", body, kPalette);
        m.write(paths.out, "Constant/le_tavern_n.pod");
    }
    {
        ModelFile m;
        m.guide("le_barrel_01", rect(60, 80));
        MeshBuilder b(paint(CellRed));
        b.cylinder({0, 0, 0}, 30, 80, 16, 1);
        m.node("le_barrel_01", b, kPalette);
        m.write(paths.out, "Constant/le_barrel_01.pod");
    }
    for (int low = 0; low < 2; ++low)
    {
        const int segments = low ? 8 : 16;
        const std::string bomb = low ? "le_bomb_01_low" : "le_bomb_01";
        ModelFile m;
        m.guide(bomb, ellipse({0, 0}, 40, 40, 8));
        MeshBuilder b(paint(CellBlack));
        b.ball({0, 0, 0}, {40, 40, 40}, segments, segments / 2);
        b.setUv(paint(CellYellow));
        b.cylinder({0, 48, 0}, 4, 18, 6, 1);
        m.node(bomb, b, kPalette);
        m.write(paths.out, "Constant/" + bomb + ".pod");

        for (bool fuse : {false, true})
        {
            const std::string name =
                std::string(fuse ? "le_bombkin_01" : "le_pumpkin_01") + (low ? "_lowpoly" : "");
            ModelFile p;
            p.guide(name, ellipse({0, 0}, 35, 27.5f, 12));
            MeshBuilder pb;
            pumpkinBody(pb, 35, 27.5f, segments, fuse);
            p.node(name, pb, kPalette);
            p.write(paths.out, "Constant/" + name + ".pod");
        }

        const std::string sheep = low ? "le_sheep_01_lowpoly" : "le_sheep_01";
        ModelFile s;
        s.guide(sheep, {{-45, -30}, {45, -30}, {45, 25}, {35, 30}, {-40, 30}, {-45, 20}});
        MeshBuilder sb(paint(CellWhite));
        sb.box({-6, 8, 0}, {66, 30, 40});
        sb.setUv(paint(CellBlack));
        sb.box({36, 14, 0}, {18, 18, 18});
        for (float x : {-28.0f, 16.0f})
            for (float z : {-12.0f, 12.0f})
                sb.box({x, -18, z}, {8, 24, 8});
        s.node(sheep, sb, kPalette);
        s.write(paths.out, "Constant/" + sheep + ".pod");

        const std::string stool = low ? "le_stool_01_lowpoly_n" : "le_stool_01_n";
        ModelFile st;
        st.guide(stool, rect(60, 60));
        MeshBuilder tb(paint(CellBrown));
        tb.cylinder({0, 25, 0}, 30, 10, low ? 8 : 16, 1);
        for (int leg = 0; leg < 3; ++leg)
        {
            const float a = 2 * kPi * float(leg) / 3;
            tb.box({20 * std::cos(a), -5, 20 * std::sin(a)}, {6, 50, 6});
        }
        st.node(stool, tb, kPalette);
        st.write(paths.out, "Constant/" + stool + ".pod");
    }
    {
        ModelFile m;
        m.guide("le_moose", {{-70, -100}, {60, -100}, {100, 40}, {100, 100}, {-70, 65}});
        MeshBuilder b(paint(CellDarkBrown));
        b.box({-5, 25, 0}, {130, 70, 60});
        b.box({75, 65, 0}, {40, 40, 36});
        for (float x : {-55.0f, 45.0f})
            for (float z : {-20.0f, 20.0f})
                b.box({x, -45, z}, {14, 110, 14});
        b.setUv(paint(CellBrown));
        b.box({75, 95, 0}, {50, 10, 70});
        m.node("le_moose", b, kPalette);
        m.write(paths.out, "Constant/le_moose.pod");
    }
    checkpoint(paths, "le_checkpoint_animated_01.pod", CellRed);
    checkpoint(paths, "le_checkpoint_animated_02.pod", CellBlue);
}

void writePickupProps(const BundlePaths& paths)
{
    {
        ModelFile m;
        m.guide("le_gold_coin", ellipse({0, 0}, 20, 20, 8));
        MeshBuilder b(paint(CellGold));
        b.cylinder({0, 0, 0}, 20, 6, 16, 2);
        m.node("le_gold_coin_lowpoly", b, kPalette);
        m.write(paths.out, "Constant/le_coin_gold_lowpoly.pod");
    }
    {
        ModelFile m;
        m.guide("le_jetpack_01", rect(40, 60));
        MeshBuilder flame(paint(CellOrange));
        flame.quad({0, -24, 12}, 20, 14);
        m.node("le_jetpack_01-submesh1", flame, kPalette);
        MeshBuilder b(paint(CellSilver));
        b.box({0, 6, 0}, {40, 48, 20});
        m.node("le_jetpack_01", b, kPalette);
        m.write(paths.out, "Constant/le_jetpack_01.pod");
    }
    {
        ModelFile m;
        m.guide("le_sign", rect(100, 130, {0, -5}));
        MeshBuilder post(UvMap::tiles(100));
        post.box({0, -35, 0}, {10, 70, 10});
        m.node("le_sign_wood", post, kWood);
        // The sign's picture is blended straight from the atlas, without
        // wrapping: the board is laid where its faces map into the picture
        // (its width across, the middle band with the number down), then
        // moved up onto the post.
        MeshBuilder board(UvMap::tiles(100));
        board.box({50, -50, 6}, {100, 60, 6});
        board.translate({-50, 80, -6});
        m.node("le_sign_board", board, "Sign-01.tga");
        m.write(paths.out, "Constant/le_sign.pod");
    }
    writeGoldenMascot(paths, "Constant/le_goldenkostrel.pod", 1.0f);
    {
        ModelFile m;
        m.guide("le_giantpumpkin_01", ellipse({0, 0}, 100, 100, 16));
        MeshBuilder b;
        pumpkinBody(b, 100, 95, 16, false);
        m.node("le_giantpumpkin_01", b, kPalette);
        m.write(paths.out, "Constant/le_giantpumpkin_01.pod");
    }
    {
        ModelFile m;
        m.guide("le_tube_01_n", ellipse({0, 0}, 150, 150, 16));
        MeshBuilder b(paint(CellGrey));
        b.cylinder({0, 0, 0}, 150, 300, 16, 2);
        m.node("le_tube_01_n", b, kPalette);
        m.write(paths.out, "Constant/le_tube_01_n.pod");
    }
}

void writeMarkersAndDebris(const BundlePaths& paths)
{
    {
        ModelFile m;
        MeshBuilder b(paint(CellWhite));
        b.box({0, 0, kBehindTheRider}, {8, 160, 8});
        b.setUv(paint(CellGreen));
        b.box({22, 60, kBehindTheRider}, {40, 30, 2});
        m.node("le_start_01", b, kPalette);
        m.write(paths.out, "Constant/le_start.pod");
    }
    {
        ModelFile m;
        MeshBuilder b(paint(CellSilver));
        for (float x : {-25.0f, 25.0f})
            b.box({x, 0, 0}, {10, 250, 10});
        b.setUv(paint(CellRed));
        b.box({0, 115, 0}, {60, 20, 6});
        m.node("le_finish_02", b, kPalette);
        m.write(paths.out, "Constant/le_finish_02.pod");
    }
    for (int i = 1; i <= 3; ++i)
    {
        const float s = 12.0f + 4.0f * float(i);
        ModelFile pumpkin;
        MeshBuilder p(paint(CellOrange));
        p.prism({{-s / 2, -s / 3}, {s / 2, -s / 2}, {s / 3, s / 2}}, -s / 4, s / 4);
        pumpkin.node("le_pumpkin_piece_0" + std::to_string(i), p, kPalette);
        pumpkin.write(paths.out, "Constant/le_pumpkin_piece_0" + std::to_string(i) + ".pod");

        ModelFile ice;
        MeshBuilder c(paint(CellBlue));
        c.box({0, 0, 0}, {s, s * 0.7f, s * 0.8f});
        ice.node("le_ice_piece_0" + std::to_string(i), c, kPalette);
        ice.write(paths.out, "Constant/le_ice_piece_0" + std::to_string(i) + ".pod");
    }
}

} // namespace

void writeGoldenMascot(const BundlePaths& paths, const std::string& relative, float scale)
{
    ModelFile m;
    m.guide("le_goldenkostrel", rect(40 * scale, 60 * scale));
    // Its shine: two bursts of rays behind it, the inner one paler and
    // turned half a ray, so long and short rays alternate.
    for (int i = 0; i < 2; ++i)
    {
        const float outer = (i == 0 ? 36.0f : 27.0f) * scale, inner = (i == 0 ? 14.0f : 11.0f) * scale;
        std::vector<Vec2> rays;
        for (int k = 0; k < 24; ++k)
        {
            const float a = kPi * float(k) / 12.0f + (i == 0 ? 0.0f : kPi / 12.0f);
            const float r = k % 2 ? inner : outer;
            rays.push_back({r * std::cos(a), r * std::sin(a)});
        }
        MeshBuilder glow(paint(i == 0 ? CellYellow : CellWhite));
        glow.flat(rays, (i == 0 ? -7.0f : -6.0f) * scale);
        m.node("le_goldenkostrel_Glow0" + std::to_string(i + 1), glow, kPalette);
    }
    // The mascot as a little gold statue: round body and head, pointed
    // ears, arms and feet, dark eyes, an orange beak and a pale belly, each
    // in a colour of its own so the figure reads on the menu, where icons
    // are drawn without light.
    const auto at = [scale](float x, float y, float z) { return Vec3{x * scale, y * scale, z * scale}; };
    MeshBuilder b(paint(CellGold));
    b.ball(at(0, -10, 0), at(15, 17, 12), 16, 8);
    b.ball(at(0, 14, 0), at(13, 12, 11), 16, 8);
    for (const float side : {-1.0f, 1.0f})
    {
        b.prism({{side * 12 * scale, 18 * scale},
                 {side * 4 * scale, 23 * scale},
                 {side * 11 * scale, 30 * scale}},
                -4 * scale, 4 * scale);
        b.ball(at(side * 15, -6, 0), at(4, 8, 4), 8, 4);
    }
    b.setUv(paint(CellOrange));
    for (const float side : {-1.0f, 1.0f})
        b.ball(at(side * 7, -27, 3), at(6, 3, 6), 8, 4);
    b.prism({{-3 * scale, 11 * scale}, {3 * scale, 11 * scale}, {0, 7 * scale}}, 9 * scale, 13 * scale);
    b.setUv(paint(CellBlack));
    for (const float side : {-1.0f, 1.0f})
        b.ball(at(side * 5, 16, 9), at(2.6f, 3.2f, 2.5f), 8, 4);
    b.setUv(paint(CellYellow));
    b.prism(ellipse({0, -11 * scale}, 9 * scale, 11 * scale, 16), 11.6f * scale, 12.2f * scale);
    m.node("le_goldenkostrel", b, kPalette);
    m.write(paths.out, relative);
}

void writePropModels(const BundlePaths& paths)
{
    writeCatalogueProps(paths);
    writeCharacterProps(paths);
    writePickupProps(paths);
    writeMarkersAndDebris(paths);
}

} // namespace bundle
