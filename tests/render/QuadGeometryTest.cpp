/*
 * Checks how QuadGeometry turns arrays of positions, normals, colours and texture coordinates into
 * quads of four vertices in one fixed storage. Each write appends behind the earlier ones and
 * returns the range of indices to draw, until reset starts over. The first argument picks the
 * rules: false gives the whole write one colour and one normal, while true reads an entry for each
 * vertex or works out face normals. A write that does not fit is refused whole and leaves the
 * vertex count alone.
 */
#include "render/QuadGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// n vertices at (i, 10 i, 0).
std::vector<float> positions(int n)
{
    // Every vertex has its own x and y, so a value in the output tells which input vertex it was
    // copied from.
    std::vector<float> p;
    for (int i = 0; i < n; ++i)
        p.insert(p.end(), {float(i), 10.0f * float(i), 0.0f});
    return p;
}

// Each set is four floats, of which the tests look at the first two, u and v: (0, 1), (1, 1), (0,
// 0), (1, 0).
const float kUvSets[16] = {0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

TEST(QuadGeometryTest, CountsRoundUpToWholeQuadsAndRangesFollowTheWrittenVertices)
{
    QuadGeometry g;
    const float red[4] = {1, 0, 0, 1};
    // The braces below hold positions, normals, colours and texture sets, each followed by its
    // number of entries, not of floats.
    const std::vector<float> p = positions(8);
    // 6 vertices make two quads; the second repeats vertex 5 for its missing two.
    QuadGeometry::Range r = g.write(false, {p.data(), 6, nullptr, 0, red, 1, kUvSets, 4});
    EXPECT_EQ(r.quads, 2);
    EXPECT_EQ(r.firstIndex, 0);
    EXPECT_EQ(r.indexCount, 12);
    EXPECT_EQ(g.vertexCount, 8);
    EXPECT_FLOAT_EQ(g.vertices()[6].position[1], 50.0f);
    EXPECT_FLOAT_EQ(g.vertices()[7].position[0], 5.0f);
    // Nothing is read from a seventh or eighth vertex.
    EXPECT_FLOAT_EQ(g.vertices()[7].position[1], 50.0f);

    r = g.write(false, {p.data(), 0, nullptr, 0, red, 1, kUvSets, 4});
    EXPECT_EQ(r.quads, 0);
    EXPECT_EQ(r.indexCount, 0);
    EXPECT_EQ(r.firstIndex, 12); // 1.5 x the vertices already written
    EXPECT_FALSE(r.refused);

    r = g.write(false, {p.data(), 1, nullptr, 0, red, 1, kUvSets, 4});
    // A single vertex still fills a whole quad, so the count goes from 8 to 12. The empty write
    // before it used up nothing, and the range begins at index 12 again.
    EXPECT_EQ(r.quads, 1);
    EXPECT_EQ(r.firstIndex, 12);
    EXPECT_EQ(g.vertexCount, 12);

    g.reset();
    r = g.write(false, {p.data(), 4, nullptr, 0, red, 1, kUvSets, 4});
    EXPECT_EQ(r.firstIndex, 0);
}

TEST(QuadGeometryTest, TwoDimensionalQuadsShareTheFirstColourAndTakeTheSetOfTheirPlace)
{
    QuadGeometry g;
    const float colors[16] = {1, 0.5f, 0, 0.5f, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    const float normals[24] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const std::vector<float> p = positions(8);
    // The normals of 9 and the three later colours are there to be ignored: every vertex must get
    // the first colour and the normal (0, 0, 1).
    const QuadGeometry::Range r = g.write(false, {p.data(), 8, normals, 8, colors, 4, kUvSets, 4});
    EXPECT_EQ(r.firstColor, 0x800080FFu); // alpha 0.5 packs as 128
    for (int v = 0; v < 8; ++v)
    {
        SCOPED_TRACE(v);
        const QuadGeometryVertex& o = g.vertices()[v];
        EXPECT_EQ(o.color, 0x800080FFu);
        EXPECT_FLOAT_EQ(o.normal[2], 1.0f);
        // The sets start again with each quad, so vertices 4 to 7 get the same four as 0 to 3.
        EXPECT_FLOAT_EQ(o.uv[0], kUvSets[4 * (v % 4)]);
        EXPECT_FLOAT_EQ(o.uv[1], kUvSets[4 * (v % 4) + 1]);
    }
    // Fewer sets than places repeat the last; no colour at all is white.
    g.reset();
    // Two sets serve four places: the third and fourth vertex repeat the second set, (1, 1).
    g.write(false, {p.data(), 4, nullptr, 0, nullptr, 0, kUvSets, 2});
    EXPECT_EQ(g.vertices()[0].color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(g.vertices()[3].uv[0], 1.0f);
    EXPECT_FLOAT_EQ(g.vertices()[3].uv[1], 1.0f);
}

TEST(QuadGeometryTest, ThreeDimensionalQuadsTakeFaceNormalsOrTheirOwnEntries)
{
    QuadGeometry g;
    const float white[4] = {1, 1, 1, 1};
    const float square[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // Without normals the direction comes from the corners: the edges (1, 0, 0) and (1, 1, 0) have
    // the cross product (0, 0, 1).
    g.write(true, {square, 4, nullptr, 0, white, 1, kUvSets, 4});
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_FLOAT_EQ(g.vertices()[v].normal[0], 0.0f);
        EXPECT_FLOAT_EQ(g.vertices()[v].normal[1], 0.0f);
        EXPECT_FLOAT_EQ(g.vertices()[v].normal[2], 1.0f);
    }
    // A floor quad faces down its cross product; a degenerate one gets (0, 0, 1).
    const float floor[24] = {0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 0, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    g.write(true, {floor, 8, nullptr, 0, white, 1, kUvSets, 4});
    // The square written before takes vertices 0 to 3, so the floor is at 4 to 7 and the
    // degenerate quad starts at 8.
    EXPECT_FLOAT_EQ(g.vertices()[4].normal[1], -1.0f);
    EXPECT_FLOAT_EQ(g.vertices()[7].normal[1], -1.0f);
    EXPECT_FLOAT_EQ(g.vertices()[8].normal[2], 1.0f);

    // Full arrays: one entry per vertex; a short array repeats its last entry.
    g.reset();
    const float normals[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 0, 0};
    const float colors[8] = {1, 0, 0, 1, 0, 1, 0, 1};
    const float uvs[8] = {0.25f, 0.5f, 0, 0, 0.75f, 1, 0, 0};
    g.write(true, {square, 4, normals, 4, colors, 2, uvs, 2});
    EXPECT_FLOAT_EQ(g.vertices()[1].normal[1], 1.0f);
    EXPECT_FLOAT_EQ(g.vertices()[3].normal[0], -1.0f);
    EXPECT_EQ(g.vertices()[0].color, 0xFF0000FFu);
    // With two colours, vertices 1 to 3 all take the second one, green.
    EXPECT_EQ(g.vertices()[3].color, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(g.vertices()[0].uv[0], 0.25f);
    EXPECT_FLOAT_EQ(g.vertices()[3].uv[0], 0.75f);
}

TEST(QuadGeometryTest, TheStorageHolds2048QuadsAndRefusesMore)
{
    QuadGeometry g;
    const std::vector<float> p = positions(QuadGeometry::kVertexCapacity);
    const float white[4] = {1, 1, 1, 1};
    // 8188 of the 8192 vertices leave room for exactly one more quad.
    QuadGeometry::Range r = g.write(false, {p.data(), 8188, nullptr, 0, white, 1, kUvSets, 4});
    EXPECT_EQ(r.quads, 2047);
    // Five vertices round up to two quads, or 8 vertices, which is too many although 5 might
    // suggest a near fit. Nothing is written for the part that would have fitted.
    r = g.write(false, {p.data(), 5, nullptr, 0, white, 1, kUvSets, 4});
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.quads, 0);
    EXPECT_EQ(g.vertexCount, 8188);
    r = g.write(false, {p.data(), 4, nullptr, 0, white, 1, kUvSets, 4});
    EXPECT_EQ(r.quads, 1);
    // 2047 quads of 6 indices come before it.
    EXPECT_EQ(r.firstIndex, 12282);
    EXPECT_EQ(g.vertexCount, 8192);
    EXPECT_TRUE(g.write(false, {p.data(), 1, nullptr, 0, white, 1, kUvSets, 4}).refused);
    // Rounding this count up to a multiple of four would overflow a 32-bit int, so it has to be
    // refused without such a sum. The array behind it holds only 8192 vertices.
    EXPECT_TRUE(g.write(false, {p.data(), 0x7FFFFFFF, nullptr, 0, white, 1, kUvSets, 4}).refused);

    // The index list: v, v + 1, v + 2, v, v + 2, v + 3 for every quad, built once.
    const uint16_t* indices = g.geometry->desc().indices;
    const uint16_t first[6] = {0, 1, 2, 0, 2, 3};
    // The last quad starts at vertex 8192 - 4, and its highest index, 8191, fits the 16 bits of an
    // index.
    const uint16_t last[6] = {8188, 8189, 8190, 8188, 8190, 8191};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(indices[k], first[k]);
        EXPECT_EQ(indices[QuadGeometry::kIndexCapacity - 6 + k], last[k]);
    }
}

TEST(QuadGeometryTest, ColoursPackRedInTheLowByte)
{
    // A channel is scaled by 255 and rounded, so 0.5 becomes 128. Values above 1 are not clamped:
    // 1.2 gives 306, and 306 - 256 = 50. One far beyond the integer range comes out as 0.
    const struct
    {
        float rgba[4];
        uint32_t packed;
    } cases[] = {
        {{1, 0.5f, 0, 1}, 0xFF0080FFu},
        {{0, 0, 0, 0.5f}, 0x80000000u},
        {{1.2f, 0, 0, 0}, 50u}, // 306 keeps its low 8 bits
        {{1e20f, 0, 0, 1}, 0xFF000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(packColor(c.rgba), c.packed);
}

} // namespace
