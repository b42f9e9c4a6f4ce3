// The built bundle's pictures that stand for something on the title screen
// and the level lists: each difficulty's locked card is its own, in its
// difficulty's colour, and the menu's 3D icons show more than an outline.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/BuiltBundle.h"
#include "tools/bundle/PageFormat.h"
#include "xt/base/FileSystem.h"
#include "xt/gles2/PixelFormat.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/TextureReaderPVR.h"

namespace
{

// An atlas page's texels as the screen gets them, four bytes each, whether
// the bundle keeps it as a PNG or at 16 bits; empty when it cannot be read.
std::vector<std::uint8_t> pageTexels(const std::string& root, int& width)
{
    width = 0;
    if (std::filesystem::exists(root + ".png"))
    {
        int h = 0, channels = 0;
        std::unique_ptr<stbi_uc, void (*)(void*)> page(
            stbi_load((root + ".png").c_str(), &width, &h, &channels, 4), stbi_image_free);
        return page ? std::vector<std::uint8_t>(page.get(), page.get() + size_t(width) * size_t(h) * 4)
                    : std::vector<std::uint8_t>{};
    }
    std::unique_ptr<xt::InStream> in(xt::IOSFileSystem::instance().openRead((root + ".pvr").c_str()));
    if (!in || !in->isValid())
        return {};
    xt::TextureReaderPVR reader(*in);
    const bool alpha = reader.format() == xt::FormatR4G4B4A4;
    if (!alpha && reader.format() != xt::FormatR5G6B5)
        return {};
    std::vector<std::uint16_t> words(size_t(reader.width()) * size_t(reader.height()));
    std::vector<std::uint8_t> bytes(words.size() * 2);
    if (in->readAt(bytes.data(), reader.dataOffset(), int32_t(bytes.size())) != int32_t(bytes.size()))
        return {};
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = std::uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    width = reader.width();
    return bundle::unpackPage(words, alpha ? bundle::PageFormat::Rgba4444 : bundle::PageFormat::Rgb565);
}

struct Colour
{
    double r = 0, g = 0, b = 0;
};

// The mean colour of the middle of an atlas entry's picture (the card's
// window, inside its paper frame).
Colour windowColour(const std::string& atlas, const std::string& entry)
{
    const std::string root = support::builtBundle() + atlas;
    std::ifstream in(root + ".atlas");
    EXPECT_TRUE(in.good()) << atlas;
    std::string line;
    int x = -1, y = 0, w = 0, h = 0;
    while (std::getline(in, line))
    {
        char name[512];
        if (std::sscanf(line.c_str(), " name=%511s x=%d y=%d w=%d h=%d", name, &x, &y, &w, &h) == 5 &&
            entry == name)
            break;
        x = -1;
    }
    EXPECT_GE(x, 0) << entry << " is not in " << atlas;
    int pw = 0;
    const std::vector<std::uint8_t> page = pageTexels(root, pw);
    EXPECT_FALSE(page.empty()) << atlas << " has no page";
    Colour c;
    if (x < 0 || page.empty())
        return c;
    int n = 0;
    for (int py = y + h / 8; py < y + h / 2; ++py)
        for (int px = x + w / 8; px < x + w * 7 / 8; ++px, ++n)
        {
            const std::uint8_t* p = page.data() + (size_t(py) * size_t(pw) + size_t(px)) * 4;
            c.r += p[0], c.g += p[1], c.b += p[2];
        }
    c.r /= n, c.g /= n, c.b /= n;
    return c;
}

// The colour without its grey: what tells one hue from another.
std::array<double, 3> tint(const Colour& c)
{
    const double grey = (c.r + c.g + c.b) / 3;
    const std::array<double, 3> t = {c.r - grey, c.g - grey, c.b - grey};
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    return length > 0 ? std::array<double, 3>{t[0] / length, t[1] / length, t[2] / length} : t;
}

TEST(BundleArt, EachDifficultysLockedCardIsItsOwnPictureInItsColour)
{
    const char* difficulties[4] = {"01-Easy", "02-Medium", "03-Hard", "04-Extreme"};
    std::array<std::array<double, 3>, 4> open{}, locked{};
    for (int i = 0; i < 4; ++i)
    {
        open[size_t(i)] = tint(windowColour("20/CardsAtlas", std::string("Card-") + difficulties[i]));
        locked[size_t(i)] =
            tint(windowColour("20/CardsAtlas", std::string("Card-Locked-") + difficulties[i]));
    }
    const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b)
    { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(difficulties[i]);
        // Nearer in hue to its own difficulty's open card than to any other's.
        for (int j = 0; j < 4; ++j)
        {
            if (j == i)
                continue;
            EXPECT_GT(dot(locked[size_t(i)], open[size_t(i)]), dot(locked[size_t(i)], open[size_t(j)]))
                << "closer to " << difficulties[j];
        }
    }
}

// A front view of a model (looking down -z, as the menu shows its icons),
// as the palette cell seen at each point of a grid over its outline.
struct FrontView
{
    int cells = 0;         // palette cells in sight
    double coverage = 0.0; // share of the outline's bounding box the model covers
};

FrontView frontView(const std::string& file)
{
    PodScene s;
    EXPECT_TRUE(s.readFromFile((support::builtBundle() + file).c_str())) << file;
    struct Triangle
    {
        float x[3], y[3], z[3];
        int cell;
    };
    std::vector<Triangle> triangles;
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (uint32_t i = 0; i < s.numMeshNodes; ++i)
    {
        if (s.nodes[i].nIdx < 0)
            continue;
        const SPODMesh& mesh = s.meshes[size_t(s.nodes[i].nIdx)];
        const auto* faces = reinterpret_cast<const uint16_t*>(mesh.sFaces.pData);
        for (uint32_t f = 0; f < mesh.nNumFaces; ++f)
        {
            Triangle t{};
            for (int k = 0; k < 3; ++k)
            {
                const uint16_t v = faces[3 * f + uint32_t(k)];
                const uint8_t* p = podVertexElement(mesh, mesh.sVertex, v);
                t.x[k] = podComponent(mesh.sVertex.eType, p, 0);
                t.y[k] = podComponent(mesh.sVertex.eType, p, 1);
                t.z[k] = podComponent(mesh.sVertex.eType, p, 2);
                lo[0] = std::min(lo[0], t.x[k]), hi[0] = std::max(hi[0], t.x[k]);
                lo[1] = std::min(lo[1], t.y[k]), hi[1] = std::max(hi[1], t.y[k]);
            }
            const uint8_t* uv = podVertexElement(mesh, mesh.psUVW[0], faces[3 * f]);
            // Palette cells are 16 to a side.
            t.cell = int(podComponent(mesh.psUVW[0].eType, uv, 0) * 16) * 16 +
                     int(podComponent(mesh.psUVW[0].eType, uv, 1) * 16);
            triangles.push_back(t);
        }
    }
    constexpr int kGrid = 96;
    std::set<int> seen;
    int covered = 0;
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx)
        {
            const float px = lo[0] + (hi[0] - lo[0]) * (float(gx) + 0.5f) / kGrid;
            const float py = lo[1] + (hi[1] - lo[1]) * (float(gy) + 0.5f) / kGrid;
            float nearest = -std::numeric_limits<float>::max();
            int cell = -1;
            for (const Triangle& t : triangles)
            {
                const float d = (t.y[1] - t.y[2]) * (t.x[0] - t.x[2]) + (t.x[2] - t.x[1]) * (t.y[0] - t.y[2]);
                if (std::fabs(d) < 1e-9f)
                    continue;
                const float a = ((t.y[1] - t.y[2]) * (px - t.x[2]) + (t.x[2] - t.x[1]) * (py - t.y[2])) / d;
                const float b = ((t.y[2] - t.y[0]) * (px - t.x[2]) + (t.x[0] - t.x[2]) * (py - t.y[2])) / d;
                const float c = 1 - a - b;
                if (a < 0 || b < 0 || c < 0)
                    continue;
                const float z = a * t.z[0] + b * t.z[1] + c * t.z[2];
                if (z > nearest)
                    nearest = z, cell = t.cell;
            }
            if (cell >= 0)
                ++covered, seen.insert(cell);
        }
    return {int(seen.size()), double(covered) / double(kGrid * kGrid)};
}

TEST(BundleArt, TheMenusAchievementAndGoldenMascotIconsShowMoreThanAnOutline)
{
    // Drawn without light, a plain disc or block is one colour filling its
    // outline (a disc 79% of its box, a block all of it). Each icon shows a
    // shape of its own and parts in colours of their own.
    for (const char* icon : {"le_coin_gold.pod", "le_goldenkostrel.pod"})
    {
        SCOPED_TRACE(icon);
        const FrontView v = frontView(icon);
        EXPECT_GE(v.cells, 3) << "colours in sight";
        EXPECT_GT(v.coverage, 0.2) << "something to see";
        EXPECT_LT(v.coverage, 0.7) << "no disc or block";
    }
}

} // namespace
