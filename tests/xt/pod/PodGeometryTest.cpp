/*
 * Checks how a POD mesh becomes engine geometry: the vertex layout, the counts, and two facts
 * worked out from the texture coordinates, whether they repeat and whether each triangle is flat.
 * A test fills a PodMeshData, adds it to a scene as interleaved or separate streams, converts the
 * scene's mesh and inspects the resulting description. Most cases run in both layouts, because the
 * answer must not depend on how the streams were stored. The caller owns the returned geometry,
 * and a mesh with nothing to draw gives null.
 */
#include "xt/resources/PodGeometry.h"
#include "support/GlContext.h"
#include "xt/gles2/Geometry.h"
#include "xt/resources/PodWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Two triangles that share the diagonal from corner 0 to corner 2. Corner 3 belongs to the second
// triangle alone, which the flatness test relies on. Colours are four bytes for each of the four
// corners.
PodMeshData quad(bool colours)
{
    PodMeshData d;
    d.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    d.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    d.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    if (colours)
        d.colours.assign(16, 255);
    d.indices = {0, 1, 2, 0, 2, 3};
    return d;
}

// What one attribute slot is expected to hold; the offset is in bytes from the start of the
// vertex.
struct Slot
{
    int slot;
    int components;
    int type;
    int offset;
};

// Compares a description with the listed slots and requires the remaining ones to be disabled, so
// a stray attribute fails too. The counts of 6 indices and 4 vertices are fixed, so this fits
// meshes made by quad().
void expectLayout(const xt::GeometryDesc& desc, int stride, std::initializer_list<Slot> slots)
{
    EXPECT_EQ(desc.vertexStride, stride);
    EXPECT_EQ(desc.indexCount, 6);
    EXPECT_EQ(desc.vertexCount, 4);
    bool used[xt::kAttributeSlots] = {};
    for (const Slot& s : slots)
    {
        const xt::VertexAttribute& a = desc.attributes[s.slot];
        used[s.slot] = true;
        EXPECT_TRUE(a.enabled) << "slot " << s.slot;
        EXPECT_EQ(a.components, s.components) << "slot " << s.slot;
        EXPECT_EQ(a.componentType, s.type) << "slot " << s.slot;
        EXPECT_EQ(a.offset, s.offset) << "slot " << s.slot;
        EXPECT_TRUE(a.normalized);
    }
    for (int i = 0; i < xt::kAttributeSlots; ++i)
        if (!used[i])
        {
            EXPECT_FALSE(desc.attributes[i].enabled) << "slot " << i;
        }
}

class PodGeometry : public support::GlTest
{
};

TEST_F(PodGeometry, InterleavedMeshKeepsItsRecord)
{
    PodScene scene;
    podAddMesh(scene, quad(true), true);
    std::unique_ptr<xt::StaticGeometry> g(xt::createGeometryFromMeshData(scene.meshes[0]));
    ASSERT_NE(g, nullptr);
    // The record is 12 bytes of position, 12 of normal, 8 of texture coordinates and 4 of colour,
    // which gives the offsets 0, 12, 24 and 32 and the stride 36.
    expectLayout(g->desc(), 36,
                 {{0, 3, xt::ComponentFloat, 0},
                  {1, 3, xt::ComponentFloat, 12},
                  {6, 2, xt::ComponentFloat, 24},
                  {3, 4, xt::ComponentUnsignedByte, 32}});
}

TEST_F(PodGeometry, SeparateStreamsAreCopiedIntoOneRecordWithoutColours)
{
    PodScene scene;
    // The source mesh does have colours. Separate streams lose them in the copy, so slot 3 must be
    // off and the stride is 32 instead of 36.
    podAddMesh(scene, quad(true), false);
    std::unique_ptr<xt::StaticGeometry> g(xt::createGeometryFromMeshData(scene.meshes[0]));
    ASSERT_NE(g, nullptr);
    expectLayout(
        g->desc(), 32,
        {{0, 3, xt::ComponentFloat, 0}, {1, 3, xt::ComponentFloat, 12}, {6, 2, xt::ComponentFloat, 24}});
}

TEST_F(PodGeometry, ATextureRepeatsWhereACoordinateLeavesTheUnitSquareInEitherLayout)
{
    struct Case
    {
        float u, v; // the third corner's coordinates
        bool repeats;
    };
    // The edge itself counts as inside: exactly 1 does not repeat, while 1.0001 does. One
    // coordinate out of range is enough, on either axis and on either side.
    const Case cases[] = {{1, 1, false}, {2, 1, true}, {1, -0.25f, true}, {1, 1.0001f, true}};
    for (const bool interleaved : {true, false})
        for (const Case& c : cases)
        {
            PodScene scene;
            PodMeshData mesh = quad(true);
            // Elements 4 and 5 are u and v of the third corner.
            mesh.uvs[4] = c.u;
            mesh.uvs[5] = c.v;
            podAddMesh(scene, mesh, interleaved);
            std::unique_ptr<xt::StaticGeometry> g(xt::createGeometryFromMeshData(scene.meshes[0]));
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->desc().texCoordsRepeat, c.repeats)
                << "(" << c.u << ", " << c.v << ")" << (interleaved ? " interleaved" : " apart");
        }
}

TEST_F(PodGeometry, ATriangleIsFlatWhereItsThreeCornersShareOneCoordinateInEitherLayout)
{
    struct Case
    {
        const char* what;
        float shift;  // added to every u
        float u3, v3; // the last corner's, the others at (0.3, 0.6)
        bool withUvs;
        bool flat;
    };
    // The shift of 2 shows that flatness is about equal corners and not about range. A mesh
    // without texture coordinates is not flat.
    const Case cases[] = {
        {"all four corners alike", 0, 0.3f, 0.6f, true, true},
        {"beyond 1 alike", 2, 0.3f, 0.6f, true, true},
        {"the second triangle's last u apart", 0, 0.31f, 0.6f, true, false},
        {"the second triangle's last v apart", 0, 0.3f, 0.5f, true, false},
        {"no texture coordinates", 0, 0.3f, 0.6f, false, false},
    };
    for (const bool interleaved : {true, false})
        for (const Case& c : cases)
        {
            PodScene scene;
            PodMeshData mesh = quad(true);
            for (int i = 0; i < 3; ++i)
            {
                // The first three corners are alike, so the first triangle is flat in each case
                // that has coordinates. The second one, 0-2-3, decides the result through corner
                // 3.
                mesh.uvs[size_t(2 * i)] = c.shift + 0.3f;
                mesh.uvs[size_t(2 * i + 1)] = 0.6f;
            }
            // Corner 3 gets its u from the same addition as the others, so equal inputs give
            // exactly equal floats.
            mesh.uvs[6] = c.shift + c.u3;
            mesh.uvs[7] = c.v3;
            if (!c.withUvs)
                mesh.uvs.clear();
            podAddMesh(scene, mesh, interleaved);
            std::unique_ptr<xt::StaticGeometry> g(xt::createGeometryFromMeshData(scene.meshes[0]));
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->desc().texCoordsFlat, c.flat)
                << c.what << (interleaved ? ", interleaved" : ", apart");
        }

    // The ground's case: triangles that share no corner, each flat at its own
    // coordinate, and one whose last corner strays.
    for (const bool interleaved : {true, false})
        for (const float lastV : {0.2f, 0.25f})
        {
            PodScene scene;
            PodMeshData mesh;
            mesh.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 0, 0, 3, 0, 0, 3, 1, 0};
            mesh.normals.assign(18, 0);
            // The triangles sit at (0.3, 0.6) and (0.7, 0.2). They differ from each other, yet the
            // mesh is flat, because corners are compared within a triangle.
            mesh.uvs = {0.3f, 0.6f, 0.3f, 0.6f, 0.3f, 0.6f, 0.7f, 0.2f, 0.7f, 0.2f, 0.7f, lastV};
            mesh.indices = {0, 1, 2, 3, 4, 5};
            podAddMesh(scene, mesh, interleaved);
            std::unique_ptr<xt::StaticGeometry> g(xt::createGeometryFromMeshData(scene.meshes[0]));
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->desc().texCoordsFlat, lastV == 0.2f)
                << "two unshared triangles, last v " << lastV << (interleaved ? ", interleaved" : ", apart");
        }
}

// Covers both ways of having nothing to draw: a mesh without any data, and one with vertices but
// no indices.
TEST_F(PodGeometry, EmptyMeshGivesNoneAndUpdatesNothing)
{
    PodScene scene;
    podAddMesh(scene, PodMeshData(), true);
    PodMeshData noFaces = quad(false);
    noFaces.indices.clear();
    podAddMesh(scene, noFaces, true);
    EXPECT_EQ(xt::createGeometryFromMeshData(scene.meshes[0]), nullptr);
    EXPECT_EQ(xt::createGeometryFromMeshData(scene.meshes[1]), nullptr);

    podAddMesh(scene, quad(false), true);
    std::unique_ptr<xt::StaticGeometry> g(xt::createGeometryFromMeshData(scene.meshes[2]));
    ASSERT_NE(g, nullptr);
    // meshes[1] is the one without faces, so the six indices taken from meshes[2] must survive.
    xt::updateGeometryFromMeshData(g.get(), scene.meshes[1]);
    EXPECT_EQ(g->desc().indexCount, 6) << "an update without faces leaves the geometry as it was";
}

} // namespace
