#include "state/ShadowCaster.h"

#include "ShadowCasterTestGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

int& gLiveGeometries = casters_test::liveGeometries;

template <typename T> void fill(OwnedArray<T>& a, std::initializer_list<T> values)
{
    a.free();
    a.data = new T[values.size()];
    a.count = a.capacity = static_cast<uint32_t>(values.size());
    uint32_t i = 0;
    for (const T& v : values)
        a.data[i++] = v;
}

// A record with something in every array, named after tag.
void load(ShadowCaster& c, const char* tag, bool withGeometry)
{
    // strncpy() fills the rest with zeros, which wipes a longer earlier name. The tag must fit the
    // limit, because nameLength takes its full length.
    std::strncpy(c.name, tag, ShadowCaster::kMaxNameLength);
    c.nameLength = static_cast<uint32_t>(std::strlen(tag));
    fill(c.volumeIndices, {uint16_t(0), uint16_t(1), uint16_t(2)});
    c.volumeTriangleCount = 1;
    fill(c.volumeVertices, {Vec3f{0, 0, 1e6f}, Vec3f{1, 0, 0}, Vec3f{0, 1, 0}});
    c.volumeVertexCount = 3;
    fill(c.positions, {Vec3f{0, 0, 0}, Vec3f{1, 0, 0}, Vec3f{0, 1, 0}});
    fill(c.faceNormals, {Vec3f{0, 0, 1}, Vec3f{0, 0, -1}});
    fill(c.triangles, {CasterTriangle{{0, 1, 2}}});
    fill(c.edges, {CasterEdge{0, 1, 0, 1}, CasterEdge{1, 2, 0, 1}, CasterEdge{2, 0, 0, 1}});
    fill(c.facing, {uint8_t(1), uint8_t(0)});
    c.loaded = true;
    c.built = withGeometry;
    c.geometry = withGeometry ? casters_test::countedVolume() : VolumeGeometry();
}

class ShadowCasterTest : public ::testing::Test
{
  protected:
    void SetUp() override { gLiveGeometries = 0; }
    void TearDown() override { EXPECT_EQ(gLiveGeometries, 0) << "a geometry outlived every record"; }
};

TEST_F(ShadowCasterTest, NewRecordIsEmpty)
{
    ShadowCaster c;
    EXPECT_EQ(c.nameLength, 0u);
    EXPECT_EQ(c.name[0], '\0');
    EXPECT_FLOAT_EQ(c.farDistance, 1e6f);
    EXPECT_FALSE(c.built);
    EXPECT_FALSE(c.loaded);
    EXPECT_EQ(c.geometry, nullptr);
    EXPECT_EQ(c.positions.data, nullptr);
    EXPECT_EQ(c.edges.count, 0u);
    EXPECT_EQ(c.facing.capacity, 0u);
}

TEST_F(ShadowCasterTest, CopyIsDeepAndOwnsNoGeometry)
{
    ShadowCaster source;
    load(source, "le_box", true);
    ShadowCaster copy(source);

    EXPECT_STREQ(copy.name, "le_box");
    EXPECT_TRUE(copy.loaded);
    EXPECT_FALSE(copy.built) << "a copy has no volume until it is extruded";
    EXPECT_EQ(copy.geometry, nullptr);
    ASSERT_EQ(copy.edges.count, 3u);
    EXPECT_EQ(copy.edges.capacity, 3u);
    EXPECT_NE(copy.edges.data, source.edges.data);
    EXPECT_NE(copy.positions.data, source.positions.data);

    // The source changes after the copy was made, so an array shared between the two would show
    // the new values in the copy.
    source.edges.data[1].neighbour = -1;
    source.positions.data[1].x = 42.0f;
    source.triangles.data[0].index[2] = 9;
    EXPECT_EQ(copy.edges.data[1].neighbour, 1);
    EXPECT_FLOAT_EQ(copy.positions.data[1].x, 1.0f);
    EXPECT_EQ(copy.triangles.data[0].index[2], 2u);
    EXPECT_EQ(gLiveGeometries, 1);
}

TEST_F(ShadowCasterTest, AssignmentFreesWhatTheTargetOwned)
{
    ShadowCaster target;
    load(target, "old", true);
    ShadowCaster empty;
    // An empty source must still release the target's volume and arrays, not just skip the
    // copying.
    target = empty;
    EXPECT_EQ(gLiveGeometries, 0);
    EXPECT_EQ(target.positions.count, 0u);
    EXPECT_EQ(target.positions.data, nullptr) << "an empty source leaves the target empty";
    EXPECT_EQ(target.nameLength, 0u);
}

TEST_F(ShadowCasterTest, TakeOverMovesTheGeometryWithTheRecord)
{
    ShadowCaster from;
    load(from, "le_plank", true);
    xt::StaticGeometry* geometry = from.geometry.get();
    ShadowCaster to;
    load(to, "stale", true);

    // takeOver() moves the volume but leaves the source its arrays. Two live volumes become one:
    // the target's stale one is freed, and the source is no longer built.
    to.takeOver(from);
    EXPECT_EQ(gLiveGeometries, 1) << "the target's own geometry is freed";
    EXPECT_EQ(to.geometry.get(), geometry);
    EXPECT_TRUE(to.built);
    EXPECT_STREQ(to.name, "le_plank");
    EXPECT_EQ(from.geometry, nullptr);
    EXPECT_FALSE(from.built);
    EXPECT_EQ(from.positions.count, 3u) << "the source keeps its arrays";
}

TEST_F(ShadowCasterTest, ReleaseGeometryKeepsTheArrays)
{
    ShadowCaster c;
    load(c, "le_ramp", true);
    c.releaseGeometry();
    EXPECT_EQ(gLiveGeometries, 0);
    EXPECT_EQ(c.geometry, nullptr);
    EXPECT_EQ(c.edges.count, 3u);
    c.releaseGeometry();
    EXPECT_EQ(gLiveGeometries, 0);
}

TEST_F(ShadowCasterTest, MoveHandsOverEverything)
{
    ShadowCaster from;
    load(from, "le_barrel", true);
    // Unlike takeOver(), a move also takes the arrays and leaves the source with null pointers.
    ShadowCaster to(std::move(from));
    EXPECT_EQ(gLiveGeometries, 1);
    EXPECT_NE(to.geometry, nullptr);
    EXPECT_EQ(to.edges.count, 3u);
    EXPECT_EQ(from.geometry, nullptr);
    EXPECT_EQ(from.edges.data, nullptr);
}

TEST_F(ShadowCasterTest, ResizeKeepsLeadingRecordsAndDestroysTheRest)
{
    OwnedArray<ShadowCaster> list;
    reallocShadowMeshArray(list, 4);
    const char* names[] = {"a", "b", "c", "d"};
    for (uint32_t i = 0; i < 4; ++i)
        load(list.data[i], names[i], true);
    xt::StaticGeometry* second = list.data[1].geometry.get();

    // Going from 4 to 2 frees the volumes of c and d. The kept records must be moved, not copied,
    // because a copy drops its volume.
    resizeShadowMeshArray(list, 2);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(gLiveGeometries, 2);
    EXPECT_STREQ(list.data[1].name, "b");
    EXPECT_EQ(list.data[1].geometry.get(), second) << "kept records keep what they own";

    resizeShadowMeshArray(list, 3);
    ASSERT_EQ(list.count, 3u);
    EXPECT_EQ(list.data[2].nameLength, 0u);
    EXPECT_EQ(list.data[2].geometry, nullptr);
    EXPECT_STREQ(list.data[0].name, "a");

    // Unlike the resize, this keeps no record: the list goes from 3 to 2, yet both remaining
    // volumes are freed and record 0 is empty again.
    reallocShadowMeshArray(list, 2);
    EXPECT_EQ(gLiveGeometries, 0);
    EXPECT_EQ(list.count, 2u);
    EXPECT_FALSE(list.data[0].loaded);

    resizeShadowMeshArray(list, 0);
    EXPECT_EQ(list.data, nullptr);
    EXPECT_EQ(list.count, 0u);
}

TEST_F(ShadowCasterTest, ByteAndPointResizeKeepTheirPrefix)
{
    OwnedArray<uint8_t> bytes;
    resizeByteArray(bytes, 3);
    bytes.data[0] = 1;
    bytes.data[2] = 7;
    resizeByteArray(bytes, 5);
    ASSERT_EQ(bytes.count, 5u);
    EXPECT_EQ(bytes.data[0], 1);
    EXPECT_EQ(bytes.data[2], 7);
    EXPECT_EQ(bytes.data[4], 0);

    OwnedArray<EdgeVertex> points;
    resizeEdgeVertexArray(points, 2);
    points.data[1] = EdgeVertex{1.5f, -0.4f};
    // Shrinking forgets the second point, so growing again yields 0, not the old 1.5.
    resizeEdgeVertexArray(points, 1);
    resizeEdgeVertexArray(points, 2);
    EXPECT_FLOAT_EQ(points.data[1].x, 0.0f) << "an entry past the shorter size is gone";
}

} // namespace

namespace
{

// Every edge's neighbour as a search of every face finds it: the first face
// in face order, other than its own, with a matching edge either way.
std::vector<int16_t> neighboursBySearch(const ShadowCaster& c)
{
    std::vector<int16_t> found;
    for (uint32_t i = 0; i < c.edges.count; ++i)
    {
        int16_t neighbour = -1;
        for (uint32_t g = 0; g < c.triangles.count; ++g)
            if (g != uint32_t(c.edges.data[i].face) && c.sharesEdge(c.edges.data[i], int32_t(g)))
            {
                // Stopping at the first match gives the lowest face number, which decides the
                // result when two equal triangles share an edge.
                neighbour = int16_t(g);
                break;
            }
        found.push_back(neighbour);
    }
    return found;
}

// A strip of quads whose triangles carry their own copies of the corners,
// moved by less than the weld distance (some across a cell's border), a
// triangle given twice (so which one is first matters), one far away and,
// in the second case, a vertex no grid can place.
void loadStrip(ShadowCaster& c, bool withNaN)
{
    std::vector<Vec3f> positions;
    std::vector<CasterTriangle> triangles;
    auto corner = [&](float x, float y, float jitter)
    {
        // Each call adds a new vertex, even for a place already used, so the strip's triangles
        // share no index and their edges can match only by position.
        positions.push_back(Vec3f{x + jitter, y - jitter, 1.99999e-5f + jitter});
        return uint32_t(positions.size() - 1);
    };
    for (int q = 0; q < 6; ++q)
    {
        const float x = float(q) * 0.5f;
        // Copies of one corner are moved by 0, j or -j, so they lie at most about 0.8 of the weld
        // distance apart on each axis.
        const float j = (q % 2 ? 0.4f : -0.4f) * ShadowCaster::kWeldDistance;
        triangles.push_back(CasterTriangle{{corner(x, 0, 0), corner(x + 0.5f, 0, j), corner(x, 1, -j)}});
        triangles.push_back(
            CasterTriangle{{corner(x + 0.5f, 0, -j), corner(x + 0.5f, 1, j), corner(x, 1, j)}});
    }
    // Six quads make faces 0 to 11, so this repeat of face 3 is face 12. The diagonal of face 2
    // matches both, and its neighbour must be 3.
    triangles.push_back(triangles[3]);
    triangles.push_back(
        CasterTriangle{{corner(1000, 1000, 0), corner(1001, 1000, 0), corner(1000, 1001, 0)}});
    // Only one corner is NaN; the edge between the other two lies on the first quad's diagonal,
    // within the weld distance.
    if (withNaN)
        triangles.push_back(
            CasterTriangle{{corner(std::nanf(""), 0, 0), corner(0.5f, 0, 0), corner(0, 1, 0)}});
    c.positions.free();
    c.positions.data = new Vec3f[positions.size()];
    c.positions.count = c.positions.capacity = uint32_t(positions.size());
    std::copy(positions.begin(), positions.end(), c.positions.data);
    c.triangles.free();
    c.triangles.data = new CasterTriangle[triangles.size()];
    c.triangles.count = c.triangles.capacity = uint32_t(triangles.size());
    std::copy(triangles.begin(), triangles.end(), c.triangles.data);
    c.edges.free();
    // Room for three edges per triangle, left for buildEdgeAdjacency() to fill; edge k of face f
    // is at 3 * f + k.
    c.edges.data = new CasterEdge[3 * triangles.size()];
    c.edges.count = c.edges.capacity = uint32_t(3 * triangles.size());
}

} // namespace

TEST_F(ShadowCasterTest, EdgeNeighboursAreTheFirstFacesASearchOfEveryFaceFinds)
{
    for (bool withNaN : {false, true})
    {
        ShadowCaster c;
        loadStrip(c, withNaN);
        c.buildEdgeAdjacency();
        std::vector<int16_t> built;
        for (uint32_t i = 0; i < c.edges.count; ++i)
            built.push_back(c.edges.data[i].neighbour);
        // The search reads the face stored in each edge, so it can run only after
        // buildEdgeAdjacency().
        EXPECT_EQ(built, neighboursBySearch(c)) << (withNaN ? "with a NaN vertex" : "welded strip");
        // The strip's inner edges found their partners; the far triangle has none.
        EXPECT_GE(c.edges.data[0 * 3 + 1].neighbour, 0);
        EXPECT_EQ(c.edges.data[13 * 3].neighbour, -1);
    }
}
