// Theme scenes, theme decoration sets and the main-menu scene (bundle
// root). Scene tiles span x 0 to 2048 so they repeat along the track; the
// track's top is the floor at y = 0, z = 0.
#include "tools/bundle/ModelSets.h"

#include "tools/bundle/ModelFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bundle
{

namespace
{

constexpr float kTileWidth = 2048.0f;
constexpr float kPi = 3.14159265358979f;

// Any cell of the palette grid: column light (0) to dark (15), row the hue
// (15 the greys).
struct Cell
{
    int column;
    int row;
};

UvMap paintCell(Cell c)
{
    return UvMap::cell({paletteU(c.column), paletteV(c.row)});
}

constexpr Cell kSnow{1, 15};
constexpr Cell kBark{12, 1};
constexpr Cell kDeadWood{11, 2};

// The outline a background layer shows against the sky.
enum class Skyline
{
    Rolling, // soft round hills
    Peaks,   // sharp mountains
    Dunes,   // long slopes with steeper backs
    Mesas,   // flat-topped rock tables
    Forest,  // rolling hills under a line of fir tops
    Crags,   // broken jagged rock
    Craters, // low round hills with bowls in them
};

struct Layer
{
    Skyline shape;
    Cell colour;
    float height; // of the highest points, from y = 0
    bool snow;    // white caps over the upper part
};

enum class Trees
{
    Leafy,
    Firs,
    Cacti,
    None,
};

enum class Rocks
{
    Boulders,
    DeadTrees, // boulders and bare dead trees
    MoonRocks, // boulders and a flag planted in the dust
};

struct Ground
{
    Cell top, body; // the track's skin and what lies under it
    Cell bank;      // the low bank in front of the track
};

struct Plants
{
    Cell grass, bush, bushTop;
    Trees trees;
    Cell leaves, leavesLight;
};

struct Stones
{
    Rocks kind;
    Cell rock, light;
};

struct Theme
{
    const char* name;      // file name part
    const char* atlasName; // as the atlas entries spell it
    // Far (4th) to near (1st): paler and bluer far away, darker and fuller near.
    Layer layers[4];
    Ground ground;
    Plants plants;
    Stones stones;
};

const Theme kThemes[6] = {
    {"greenhills",
     "GreenHills",
     // Only one copy of the farthest strip is drawn in this theme: it stays
     // low, behind the next, so that its end never shows.
     {{Skyline::Rolling, {3, 8}, 60, false},
      {Skyline::Rolling, {3, 7}, 430, false},
      {Skyline::Rolling, {7, 5}, 320, false},
      {Skyline::Rolling, {12, 5}, 200, false}},
     {{7, 4}, {11, 1}, {13, 5}},
     {{9, 4}, {10, 5}, {7, 4}, Trees::Leafy, {10, 5}, {6, 4}},
     {Rocks::Boulders, {9, 15}, {6, 15}}},
    {"coldmountains",
     "ColdMountains",
     {{Skyline::Peaks, {2, 9}, 620, true},
      {Skyline::Peaks, {4, 9}, 480, true},
      {Skyline::Forest, {9, 8}, 320, false},
      {Skyline::Forest, {12, 7}, 210, false}},
     {{1, 15}, {9, 15}, {13, 7}},
     {{2, 8}, {12, 7}, {1, 15}, Trees::Firs, {12, 6}, {1, 15}},
     {Rocks::Boulders, {9, 9}, {5, 9}}},
    {"desert",
     "Desert",
     {{Skyline::Dunes, {1, 1}, 420, false},
      {Skyline::Mesas, {4, 0}, 420, false},
      {Skyline::Dunes, {4, 2}, 280, false},
      {Skyline::Dunes, {8, 1}, 170, false}},
     {{3, 2}, {7, 1}, {10, 1}},
     {{6, 3}, {9, 4}, {6, 3}, Trees::Cacti, {9, 5}, {5, 4}},
     {Rocks::Boulders, {7, 1}, {4, 1}}},
    {"bluenight",
     "BlueNight",
     {{Skyline::Rolling, {9, 9}, 480, false},
      {Skyline::Peaks, {11, 9}, 420, false},
      {Skyline::Forest, {13, 10}, 300, false},
      {Skyline::Forest, {15, 9}, 190, false}},
     {{10, 9}, {14, 10}, {15, 10}},
     {{12, 9}, {13, 9}, {11, 9}, Trees::None, {13, 9}, {11, 9}},
     {Rocks::Boulders, {12, 10}, {9, 10}}},
    {"hardrocks",
     "HardRocks",
     {{Skyline::Crags, {4, 0}, 560, false},
      {Skyline::Crags, {7, 0}, 460, false},
      {Skyline::Mesas, {11, 1}, 320, false},
      {Skyline::Crags, {14, 1}, 200, false}},
     {{9, 1}, {12, 1}, {15, 1}},
     {{9, 1}, {12, 1}, {9, 1}, Trees::None, {12, 1}, {9, 1}},
     {Rocks::DeadTrees, {11, 1}, {8, 1}}},
    {"moon",
     "Moon",
     {{Skyline::Craters, {11, 15}, 420, false},
      {Skyline::Craters, {8, 15}, 360, false},
      {Skyline::Craters, {6, 15}, 260, false},
      {Skyline::Craters, {4, 15}, 170, false}},
     {{2, 15}, {9, 15}, {11, 15}},
     {{5, 15}, {8, 15}, {4, 15}, Trees::None, {8, 15}, {4, 15}},
     {Rocks::MoonRocks, {8, 15}, {4, 15}}},
};

float hash01(int i, int salt)
{
    std::uint32_t h = std::uint32_t(i) * 374761393u + std::uint32_t(salt) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// 0..1 at x on a triangle wave of `count` teeth per tile.
float tooth(float x, int count, float phase)
{
    const float t = x / kTileWidth * float(count) + phase;
    return 1.0f - std::fabs(2.0f * (t - std::floor(t)) - 1.0f);
}

// The skyline's height at x in 0..1 of the layer's height. Every term makes
// whole waves per tile, so the layer repeats without a seam.
float skyline(Skyline shape, float x, int seed)
{
    const float a = 2 * kPi * x / kTileWidth;
    const float p = float(seed);
    switch (shape)
    {
    case Skyline::Rolling:
        return 0.62f + 0.22f * std::sin(2 * a + p) + 0.1f * std::sin(5 * a + 2 * p) +
               0.05f * std::sin(11 * a + p);
    case Skyline::Peaks:
    {
        const float big = std::pow(tooth(x, 4, 0.13f * p), 1.4f);
        const float small = tooth(x, 11, 0.37f * p);
        return 0.3f + 0.58f * big + 0.1f * small * big + 0.03f * std::sin(23 * a + p);
    }
    case Skyline::Dunes:
    {
        // A long rise and a short steep fall.
        const float t = x / kTileWidth * 3.0f + 0.2f * p;
        const float f = t - std::floor(t);
        const float dune = f < 0.75f ? f / 0.75f : (1.0f - f) / 0.25f;
        return 0.45f + 0.4f * dune * dune * (3 - 2 * dune) + 0.06f * std::sin(7 * a + p);
    }
    case Skyline::Mesas:
    {
        const float s = std::sin(3 * a + p) + 0.35f * std::sin(7 * a + 2 * p);
        const float table = std::clamp((s - 0.1f) * 4.0f, 0.0f, 1.0f);
        return 0.35f + 0.55f * table + 0.03f * std::sin(19 * a + p);
    }
    case Skyline::Forest:
    {
        const float hill = 0.6f + 0.16f * std::sin(2 * a + p) + 0.08f * std::sin(5 * a + p);
        // A fir's top every 32 units, each its own height.
        const int tree = int(std::floor(x / 32.0f));
        const float tip = tooth(x, int(kTileWidth / 32.0f), 0.0f);
        return hill + (0.1f + 0.12f * hash01(tree % 64, seed)) * tip * tip;
    }
    case Skyline::Crags:
    {
        const float big = tooth(x, 5, 0.21f * p);
        const float broken = tooth(x, 17, 0.5f * p) * tooth(x, 29, 0.1f);
        return 0.3f + 0.5f * big * big + 0.2f * broken;
    }
    case Skyline::Craters:
    {
        float h = 0.62f + 0.16f * std::sin(2 * a + p) + 0.06f * std::sin(6 * a + 2 * p);
        // Bowls: rims that rise a little, then a dip between them.
        const float t = x / kTileWidth * 5.0f + 0.3f * p;
        const float f = t - std::floor(t);
        if (f > 0.55f && f < 0.9f)
        {
            const float u = (f - 0.725f) / 0.175f; // -1 .. 1 across the bowl
            h += 0.1f * (u * u * u * u) - 0.14f * (1.0f - u * u);
        }
        return h;
    }
    }
    return 0.5f;
}

std::vector<Vec2> skylineOutline(const Layer& layer, float bottom, int seed, int steps)
{
    std::vector<Vec2> p = {{kTileWidth, bottom}};
    for (int i = steps; i >= 0; --i)
    {
        const float x = kTileWidth * float(i) / float(steps);
        p.push_back({x, layer.height * skyline(layer.shape, x, seed)});
    }
    p.push_back({0, bottom});
    return p;
}

// White caps over every stretch of the skyline above the snow line, their
// lower edge ragged.
void snowCaps(MeshBuilder& b, const Layer& layer, int seed, int steps, float z)
{
    const float line = layer.height * 0.66f;
    std::vector<Vec2> run;
    auto close = [&]
    {
        // Narrow slivers at the very tips are left bare.
        if (run.size() >= 4 && run.back().x - run.front().x >= 48.0f)
        {
            const float x0 = run.front().x, x1 = run.back().x;
            const int jags = std::max(2, int((x1 - x0) / 24.0f));
            for (int j = jags - 1; j >= 1; --j)
            {
                const float x = x0 + (x1 - x0) * float(j) / float(jags);
                run.push_back({x, line - (j % 2 ? 18.0f + 14.0f * hash01(j, seed) : 2.0f)});
            }
            b.flat(run, z);
        }
        run.clear();
    };
    const int fine = steps * 2;
    for (int i = 0; i <= fine; ++i)
    {
        const float x = kTileWidth * float(i) / float(fine);
        const float y = layer.height * skyline(layer.shape, x, seed);
        if (y > line + 1.0f)
            run.push_back({x, y});
        else
            close();
    }
    close();
}

void writeThemeScene(const BundlePaths& paths, const Theme& t)
{
    const std::string palette = std::string("Theme-") + t.atlasName + "-Palette.png";
    ModelFile m;
    MeshBuilder edge(paintCell(t.ground.body));
    edge.flat({{0, -10}, {kTileWidth, -10}, {kTileWidth, 0}, {0, 0}}, 0);
    m.node("edge", edge, palette);
    MeshBuilder spacer(paintCell(t.ground.body));
    spacer.box({0, -500, -700}, {4, 4, 4});
    m.node("Scene-Spacer", spacer, palette);
    const char* names[4] = {"BackgroundTile-4th", "BackgroundTile-3rd", "BackgroundTile-2nd",
                            "BackgroundTile-1st"};
    for (int i = 0; i < 4; ++i)
    {
        const Layer& layer = t.layers[i];
        const float z = -600 + 150 * float(i);
        const int steps = layer.shape == Skyline::Forest ? 256 : 96;
        MeshBuilder b(paintCell(layer.colour));
        b.flat(skylineOutline(layer, -400, i + 1, steps), z);
        if (layer.snow)
        {
            b.setUv(paintCell(kSnow));
            snowCaps(b, layer, i + 1, steps, z + 2);
        }
        m.node(names[i], b, palette);
    }
    // The ground the track runs on: a skin of grass, snow, sand or dust over
    // the earth or rock below it.
    MeshBuilder track(paintCell(t.ground.top));
    track.box({kTileWidth / 2, -5, 0}, {kTileWidth, 10, 400});
    track.setUv(paintCell(t.ground.body));
    track.box({kTileWidth / 2, -45, 0}, {kTileWidth, 70, 400});
    m.node("TrackTile", track, palette);
    MeshBuilder front(paintCell(t.ground.bank));
    Layer low{Skyline::Rolling, t.ground.bank, 40, false};
    std::vector<Vec2> bank = skylineOutline(low, -300, 9, 64);
    for (Vec2& q : bank)
        q.y = q.y > -300 ? q.y - 50 : q.y;
    front.flat(bank, 250);
    m.node("ForegroundTile-1st", front, palette);
    m.write(paths.out, std::string("level_base_") + t.name + ".pod");
}

// ---- decorations ----------------------------------------------------------

// A tuft of blades standing on y = 0: tips leaning left, notches between
// them a little above the ground.
std::vector<Vec2> tuft(float x, float width, float height, int blades, int seed)
{
    std::vector<Vec2> p = {{x + width / 2, 0}};
    const float step = width / float(blades);
    for (int i = blades - 1; i >= 0; --i)
    {
        const float left = x - width / 2 + step * float(i);
        p.push_back(
            {left + step * (0.2f + 0.4f * hash01(i, seed)), height * (0.55f + 0.45f * hash01(i + 7, seed))});
        p.push_back({left, i == 0 ? 0.0f : height * 0.22f});
    }
    return p;
}

void leafyTree(MeshBuilder& b, const Theme& t, Vec3 at, float size)
{
    b.setUv(paintCell(kBark));
    const float h = 1.1f * size;
    b.prism({{at.x - 0.09f * size, 0},
             {at.x + 0.09f * size, 0},
             {at.x + 0.05f * size, h},
             {at.x - 0.05f * size, h}},
            at.z - 0.06f * size, at.z + 0.06f * size);
    // A branch to each side under the crown.
    b.prism({{at.x, 0.7f * size},
             {at.x + 0.35f * size, 1.0f * size},
             {at.x + 0.33f * size, 1.06f * size},
             {at.x, 0.82f * size}},
            at.z - 0.03f * size, at.z + 0.03f * size);
    b.prism({{at.x, 0.62f * size},
             {at.x, 0.74f * size},
             {at.x - 0.3f * size, 0.98f * size},
             {at.x - 0.33f * size, 0.92f * size}},
            at.z - 0.03f * size, at.z + 0.03f * size);
    // A lumpy crown: the dark mass, lighter lumps on top where the sun falls.
    b.setUv(paintCell(t.plants.leaves));
    b.ball({at.x, 1.25f * size, at.z}, {0.55f * size, 0.42f * size, 0.4f * size}, 8, 4);
    b.ball({at.x - 0.38f * size, 1.05f * size, at.z + 0.05f * size}, {0.3f * size, 0.26f * size, 0.3f * size},
           6, 3);
    b.setUv(paintCell(t.plants.leavesLight));
    b.ball({at.x + 0.2f * size, 1.52f * size, at.z + 0.08f * size}, {0.32f * size, 0.24f * size, 0.3f * size},
           8, 4);
    b.ball({at.x + 0.42f * size, 1.12f * size, at.z + 0.1f * size},
           {0.26f * size, 0.22f * size, 0.26f * size}, 8, 4);
}

void fir(MeshBuilder& b, const Theme& t, Vec3 at, float size)
{
    b.setUv(paintCell(kBark));
    b.box({at.x, 0.12f * size, at.z}, {0.12f * size, 0.24f * size, 0.12f * size});
    const int tiers = 4;
    for (int i = 0; i < tiers; ++i)
    {
        const float base = 0.2f * size + 0.36f * size * float(i);
        const float half = 0.46f * size * (1.0f - 0.2f * float(i));
        const float top = base + 0.62f * size;
        const float depth = half * 0.7f;
        b.setUv(paintCell(t.plants.leaves));
        b.prism({{at.x - half, base}, {at.x + half, base}, {at.x, top}}, at.z - depth, at.z + depth);
        // Snow lies on the upper part of every tier.
        b.setUv(paintCell(t.plants.leavesLight));
        const float s = 0.4f;
        b.prism({{at.x - half * s, top - (top - base) * s},
                 {at.x + half * s, top - (top - base) * s},
                 {at.x, top + 2}},
                at.z - depth - 1, at.z + depth + 1);
    }
}

void cactus(MeshBuilder& b, const Theme& t, Vec3 at, float size)
{
    b.setUv(paintCell(t.plants.leaves));
    const float r = 0.11f * size;
    b.cylinder({at.x, 0.6f * size, at.z}, r, 1.2f * size, 8, 1);
    b.ball({at.x, 1.2f * size, at.z}, {r, r, r}, 8, 4);
    for (int side : {-1, 1})
    {
        const float ax = at.x + float(side) * 0.3f * size;
        const float ay = side < 0 ? 0.5f * size : 0.65f * size;
        b.cylinder({at.x + float(side) * 0.16f * size, ay, at.z}, r * 0.75f, 0.3f * size, 8, 0);
        b.cylinder({ax, ay + 0.18f * size, at.z}, r * 0.75f, 0.36f * size, 8, 1);
        b.ball({ax, ay + 0.36f * size, at.z}, {r * 0.75f, r * 0.75f, r * 0.75f}, 8, 4);
    }
    // A few lighter ribs down the front.
    b.setUv(paintCell(t.plants.leavesLight));
    b.box({at.x, 0.6f * size, at.z + r}, {0.04f * size, 1.1f * size, 2});
}

void palm(MeshBuilder& b, Vec3 at, float size)
{
    // A trunk bending to the right, in rings.
    b.setUv(paintCell(kBark));
    std::vector<Vec2> left, right;
    const int rings = 8;
    for (int i = 0; i <= rings; ++i)
    {
        const float s = float(i) / float(rings);
        const float cx = at.x + 0.35f * size * s * s;
        const float w = 0.07f * size * (1.0f - 0.35f * s);
        left.push_back({cx - w, 1.5f * size * s});
        right.push_back({cx + w, 1.5f * size * s});
    }
    std::vector<Vec2> trunk(right.begin(), right.end());
    trunk.insert(trunk.end(), left.rbegin(), left.rend());
    b.prism(trunk, at.z - 0.06f * size, at.z + 0.06f * size);
    // Fronds drooping from the crown.
    const Vec2 crown{at.x + 0.35f * size, 1.5f * size};
    b.setUv(paintCell(Cell{10, 5}));
    for (int f = 0; f < 6; ++f)
    {
        const float dir = f < 3 ? -1.0f : 1.0f;
        const float reach = (0.5f + 0.15f * float(f % 3)) * size;
        const float lift = (0.25f - 0.17f * float(f % 3)) * size;
        const Vec2 tip{crown.x + dir * reach, crown.y + lift - 0.25f * size};
        const Vec2 mid{crown.x + dir * reach * 0.55f, crown.y + lift + 0.02f * size};
        b.prism({{crown.x, crown.y + 0.04f * size},
                 mid,
                 tip,
                 {mid.x, mid.y - 0.1f * size},
                 {crown.x, crown.y - 0.04f * size}},
                at.z - 2 + 3 * float(f), at.z + 2 + 3 * float(f));
    }
}

void deadTree(MeshBuilder& b, Vec3 at, float size)
{
    b.setUv(paintCell(kDeadWood));
    b.prism({{at.x - 0.07f * size, 0},
             {at.x + 0.07f * size, 0},
             {at.x + 0.03f * size, size},
             {at.x - 0.02f * size, size}},
            at.z - 0.05f * size, at.z + 0.05f * size);
    const struct
    {
        float from, dx, dy, w;
    } kBranches[] = {{0.45f, 0.45f, 0.35f, 0.035f},
                     {0.6f, -0.4f, 0.3f, 0.03f},
                     {0.8f, 0.25f, 0.3f, 0.025f},
                     {0.75f, -0.2f, 0.35f, 0.02f},
                     {0.95f, 0.1f, 0.2f, 0.02f}};
    for (const auto& br : kBranches)
    {
        const Vec2 a{at.x, br.from * size}, tip{at.x + br.dx * size, (br.from + br.dy) * size};
        const float w = br.w * size;
        b.prism({{a.x, a.y - w}, tip, {a.x, a.y + w}}, at.z - w, at.z + w);
    }
}

void boulder(MeshBuilder& b, const Theme& t, Vec3 at, float size, int seed)
{
    std::vector<Vec2> p;
    const int n = 7;
    for (int i = 0; i < n; ++i)
    {
        const float a = kPi * float(i) / float(n - 1);
        const float r = size * (0.75f + 0.3f * hash01(i, seed));
        p.push_back({at.x + r * std::cos(a) * 1.2f, std::max(0.0f, r * std::sin(a) * 0.8f)});
    }
    b.setUv(paintCell(t.stones.rock));
    b.prism(p, at.z - size * 0.5f, at.z + size * 0.5f);
    // A lighter slab on its sunny top.
    std::vector<Vec2> top;
    for (int i = 1; i < n - 1; ++i)
        top.push_back({at.x + (p[size_t(i)].x - at.x) * 0.7f, p[size_t(i)].y * 0.8f + size * 0.05f});
    top.push_back({at.x - size * 0.55f, size * 0.35f});
    std::reverse(top.begin(), top.end());
    b.setUv(paintCell(t.stones.light));
    b.prism(top, at.z + size * 0.5f, at.z + size * 0.5f + 2);
}

// Quads that each show one half of the theme's cloud picture (top 0, bottom
// 1) whole: tiling coordinates by the quad's own size give the picture's
// 0..1 at the origin, so every quad is laid there and moved into place.
// A translate moves every vertex added so far, so the moves chain.
class CloudLayer
{
  public:
    // A quad size wide and size / 2 high, its lower left corner at `at`.
    void add(int half, float size, Vec3 at)
    {
        const float top = -size * 0.5f * float(half);
        const Vec3 move{at.x, at.y - (top - size * 0.5f), at.z};
        if (!m_places.empty())
        {
            const Vec3 last = m_places.back();
            m_mesh.translate({last.x - move.x, last.y - move.y, last.z - move.z});
        }
        m_mesh.setUv(UvMap::tiles(size));
        m_mesh.flat({{0, top - size * 0.5f}, {size, top - size * 0.5f}, {size, top}, {0, top}}, 0);
        m_places.push_back(move);
    }
    const MeshBuilder& finish()
    {
        if (!m_places.empty())
            m_mesh.translate(m_places.back());
        m_places.clear();
        return m_mesh;
    }

  private:
    MeshBuilder m_mesh;
    std::vector<Vec3> m_places;
};

void writeThemeElements(const BundlePaths& paths, const Theme& t)
{
    const std::string palette = std::string("Theme-") + t.atlasName + "-Palette.png";
    ModelFile m;
    MeshBuilder edge(paintCell(t.ground.body));
    edge.flat({{0, -10}, {1024, -10}, {1024, 0}, {0, 0}}, 0);
    m.node("edge", edge, palette);

    // Grass along the front of the track, bushes along its back.
    MeshBuilder grass(paintCell(t.plants.grass));
    for (int i = 0; i < 10; ++i)
    {
        std::vector<Vec2> blades = tuft(50.0f + 100.0f * float(i) + 30.0f * hash01(i, 3),
                                        40.0f + 20.0f * hash01(i, 4), 18.0f + 12.0f * hash01(i, 5), 5, i);
        grass.flat(blades, 170);
    }
    m.node("G1_grass", grass, palette);

    MeshBuilder bushes(paintCell(t.plants.bush));
    for (int i = 0; i < 3; ++i)
    {
        const float x = 160.0f + 320.0f * float(i);
        bushes.setUv(paintCell(t.plants.bush));
        bushes.ball({x, 18, -160}, {42, 30, 30}, 8, 3);
        bushes.ball({x + 34, 12, -150}, {26, 20, 22}, 6, 3);
        bushes.setUv(paintCell(t.plants.bushTop));
        bushes.ball({x - 8, 34, -150}, {24, 16, 20}, 6, 3);
    }
    m.node("G2_bushes", bushes, palette);

    MeshBuilder trees(paintCell(t.plants.leaves));
    const float treeX[3] = {180, 620, 1000};
    const float treeSize[3] = {150, 190, 120};
    for (int i = 0; i < 3; ++i)
    {
        const Vec3 at{treeX[i], 0, -300 - 30.0f * float(i % 2)};
        switch (t.plants.trees)
        {
        case Trees::Leafy:
            leafyTree(trees, t, at, treeSize[i]);
            break;
        case Trees::Firs:
            fir(trees, t, at, treeSize[i] * 1.1f);
            fir(trees, t, {at.x + 90, 0, at.z - 40}, treeSize[i] * 0.75f);
            break;
        case Trees::Cacti:
            if (i == 1)
                palm(trees, at, treeSize[i]);
            else
                cactus(trees, t, at, treeSize[i] * 0.8f);
            break;
        case Trees::None:
            // Still a small stone, so the group exists in every theme.
            boulder(trees, t, at, 12, i);
            break;
        }
    }
    m.node("G3_trees", trees, palette);

    // Just behind the track, in front of the hills.
    MeshBuilder rocks(paintCell(t.stones.rock));
    boulder(rocks, t, {80, 0, -240}, 60, 1);
    boulder(rocks, t, {160, 0, -225}, 34, 2);
    boulder(rocks, t, {560, 0, -240}, 48, 3);
    if (t.stones.kind == Rocks::DeadTrees)
    {
        deadTree(rocks, {330, 0, -250}, 220);
        deadTree(rocks, {760, 0, -260}, 170);
    }
    if (t.stones.kind == Rocks::MoonRocks)
    {
        // A flag planted in the dust.
        rocks.setUv(paintCell(Cell{4, 15}));
        rocks.box({380, 90, -240}, {4, 180, 4});
        rocks.setUv(paintCell(Cell{0, 15}));
        rocks.box({412, 160, -240}, {60, 38, 2});
        rocks.setUv(paintCell(Cell{9, 0}));
        rocks.box({412, 160, -238.5f}, {60, 8, 1});
    }
    m.node("G4_rocks", rocks, palette);

    // Soft clouds (or the moon's passing comet), one picture of the theme's
    // atlas in two halves, far behind the hills.
    CloudLayer clouds;
    if (std::string(t.name) == "moon")
    {
        // No air, no clouds: a comet and a far ringed planet.
        clouds.add(0, 300, {200, 380, -560});
        clouds.add(1, 200, {1500, 450, -560});
    }
    else
    {
        const struct
        {
            int half;
            float size, x, y;
        } kClouds[] = {{0, 420, 0, 330}, {1, 320, 900, 430}, {0, 340, 1500, 380}, {1, 400, 2300, 320}};
        for (const auto& c : kClouds)
            clouds.add(c.half, c.size, {c.x, c.y, -560});
    }
    m.node("G5_clouds", clouds.finish(), std::string("Theme-") + t.atlasName + "-Clouds.png");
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
