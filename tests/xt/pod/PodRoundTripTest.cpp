/*
 * Checks that the POD writer and reader agree and that node transforms follow the format's rules.
 * Scenes are built in memory, written to bytes, read into a second scene and compared stream by
 * stream and frame by frame. Further tests compare world matrices with values worked out by hand,
 * for animation, parents and indexed keys. The last one ties the writer to a fixed example file,
 * byte for byte, so that reader and writer cannot share a mistake unnoticed.
 */
#include "WorkedExample.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/PodWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

// A unit quad (two triangles) around (x0, 0) with every stream.
PodMeshData quad(float x0, bool colours)
{
    PodMeshData d;
    // The last corner is lifted to z = 0.5, so that z is not the same for all vertices.
    d.positions = {x0, 0, 0, x0 + 1, 0, 0, x0 + 1, 1, 0, x0, 1, 0.5f};
    d.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    d.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    if (colours)
        d.colours = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 6};
    d.indices = {0, 1, 2, 0, 2, 3};
    return d;
}

// Flattens one stream into a list, vertex by vertex. Elements are located through
// podVertexElement, so interleaved and separate meshes can be compared alike. A stream with no
// components gives an empty list, which lets absent streams compare equal.
std::vector<float> component(const SPODMesh& mesh, const CPODData& s)
{
    std::vector<float> out;
    for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
        for (uint32_t c = 0; c < s.n; ++c)
            out.push_back(podComponent(s.eType, podVertexElement(mesh, s, v), c));
    return out;
}

// Reads the faces as 16-bit values, three to a face. A mesh without faces gives an empty list.
std::vector<uint16_t> indices(const SPODMesh& mesh)
{
    const auto* p = reinterpret_cast<const uint16_t*>(mesh.sFaces.pData);
    return std::vector<uint16_t>(p, p + mesh.nNumFaces * 3);
}

// Values are given in storage order, so the translation is in elements 12 to 14. The tolerance
// absorbs the rounding of constants such as 0.7071068.
void expectMatrix(const xt::Matrix4& m, std::initializer_list<float> want, const char* what)
{
    int i = 0;
    for (float w : want)
    {
        EXPECT_NEAR(m.m[i], w, 1e-5f) << what << " element " << i;
        ++i;
    }
}

// A named recipe that fills an empty scene; the name also labels the test case.
struct SceneCase
{
    const char* name;
    std::function<void(PodScene&)> build;
};

// Mixes the index cases: a material without a texture (-1), materials used out of order, two nodes
// sharing mesh 1, and one mesh with colours beside one without.
void twoMaterials(PodScene& s, bool interleaved)
{
    podAddTexture(s, "Material-Wood-01.png");
    podAddTexture(s, "Elements-Palette.png");
    podAddMaterial(s, "wood", 0);
    podAddMaterial(s, "plain", -1);
    podAddMaterial(s, "palette", 1);
    podAddMesh(s, quad(0, true), interleaved);
    podAddMesh(s, quad(5, false), interleaved);
    podAddNode(s, "le_box", 0, 0);
    podAddNode(s, "le_trim", 1, 2);
    podAddNode(s, "lee_outline", 1, 1);
}

// The order matters: AnimatedParentsComposeChildFirst picks the animated scene by its index, 2.
const SceneCase kScenes[] = {
    {"interleaved", [](PodScene& s) { twoMaterials(s, true); }},
    {"separate", [](PodScene& s) { twoMaterials(s, false); }},
    {"animated with parents",
     [](PodScene& s)
     {
         podAddMesh(s, quad(0, false), true);
         podAddNode(s, "root", 0, -1);
         // The last argument is the parent, so the three nodes form a chain: root, child,
         // grandchild.
         podAddNode(s, "child", 0, -1, 0);
         podAddNode(s, "grandchild", 0, -1, 1);
         s.numFrames = 3;
         s.nodes[0].nAnimFlags = ePODHasPositionAni;
         // Three keys of three floats, one for each frame. Rotation keys below take four floats
         // each.
         s.nodes[0].position = {0, 0, 0, 10, 0, 0, 20, 0, 0};
         s.nodes[1].nAnimFlags = ePODHasRotationAni;
         // A quarter turn about z at frame 1 and after, stored conjugated.
         s.nodes[1].rotation = {0, 0, 0, 1, 0, 0, -0.7071068f, 0.7071068f, 0, 0, -0.7071068f, 0.7071068f};
         // No animation flag is set here, so this single key holds for all frames.
         s.nodes[2].position = {1, 0, 0};
     }},
    {"empty mesh and no material", [](PodScene& s)
     {
         podAddMesh(s, PodMeshData(), false);
         podAddNode(s, "nothing", 0, -1);
     }}};

void PrintTo(const SceneCase& c, std::ostream* os)
{
    *os << c.name;
}

class PodRoundTrip : public ::testing::TestWithParam<SceneCase>
{
};

TEST_P(PodRoundTrip, ReadsBackWhatWasWritten)
{
    PodScene original;
    GetParam().build(original);
    const std::vector<uint8_t> bytes = podWrite(original);
    PodScene read;
    ASSERT_TRUE(read.readFromMemory(bytes.data(), bytes.size(), GetParam().name));

    // The sizes are asserted, not merely expected, because the loops below index both scenes by
    // the original's counts.
    ASSERT_EQ(read.nodes.size(), original.nodes.size());
    ASSERT_EQ(read.meshes.size(), original.meshes.size());
    ASSERT_EQ(read.materials.size(), original.materials.size());
    ASSERT_EQ(read.textures.size(), original.textures.size());
    EXPECT_EQ(read.numMeshNodes, original.numMeshNodes);
    EXPECT_EQ(read.numFrames, original.numFrames);
    for (size_t i = 0; i < original.textures.size(); ++i)
        EXPECT_EQ(read.textures[i].name, original.textures[i].name);
    for (size_t i = 0; i < original.materials.size(); ++i)
    {
        EXPECT_EQ(read.materials[i].name, original.materials[i].name);
        EXPECT_EQ(read.materials[i].nIdxTexDiffuse, original.materials[i].nIdxTexDiffuse);
    }
    for (size_t i = 0; i < original.meshes.size(); ++i)
    {
        const SPODMesh& a = original.meshes[i];
        const SPODMesh& b = read.meshes[i];
        EXPECT_EQ(b.nNumVertex, a.nNumVertex);
        EXPECT_EQ(b.nNumFaces, a.nNumFaces);
        EXPECT_EQ(b.nNumUVW, a.nNumUVW);
        // Compares whether the mesh is interleaved, not the pointers, which belong to different
        // scenes.
        EXPECT_EQ(b.pInterleaved != nullptr, a.pInterleaved != nullptr);
        EXPECT_EQ(component(b, b.sVertex), component(a, a.sVertex));
        EXPECT_EQ(component(b, b.sNormals), component(a, a.sNormals));
        EXPECT_EQ(component(b, b.sVtxColours), component(a, a.sVtxColours));
        // Without texture coordinates there is no first set to look at.
        if (a.nNumUVW)
        {
            EXPECT_EQ(component(b, b.psUVW[0]), component(a, a.psUVW[0]));
        }
        EXPECT_EQ(indices(b), indices(a));
    }
    // A scene with no frames is still compared once, at frame 0. Both scenes are moved to the same
    // frame before their matrices are compared.
    for (uint32_t f = 0; f < std::max(1u, original.numFrames); ++f)
    {
        original.setFrame(float(f));
        read.setFrame(float(f));
        for (size_t i = 0; i < original.nodes.size(); ++i)
        {
            EXPECT_EQ(read.nodes[i].name, original.nodes[i].name);
            EXPECT_EQ(read.nodes[i].nIdx, original.nodes[i].nIdx);
            EXPECT_EQ(read.nodes[i].nIdxMaterial, original.nodes[i].nIdxMaterial);
            EXPECT_EQ(read.nodes[i].nIdxParent, original.nodes[i].nIdxParent);
            const xt::Matrix4 w = original.worldMatrix(uint32_t(i));
            const xt::Matrix4 r = read.worldMatrix(uint32_t(i));
            for (int k = 0; k < 16; ++k)
                EXPECT_FLOAT_EQ(r.m[k], w.m[k]) << "node " << i << " frame " << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, PodRoundTrip, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return podtest::caseName(info.param.name); });

TEST(PodScene, AnimatedParentsComposeChildFirst)
{
    PodScene s;
    kScenes[2].build(s);
    s.setFrame(0);
    // At frame 0 the root is at the origin and the child unturned, so just the grandchild's own
    // offset of 1 in x remains.
    expectMatrix(s.worldMatrix(2), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}, "rest");
    s.setFrame(2);
    // Root moved to x 20, child turned +90 degrees about z: the grandchild's
    // offset (1, 0, 0) now points along +y.
    expectMatrix(s.worldMatrix(2), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 20, 1, 0, 1}, "frame 2");
    s.setFrame(99);
    // The scene has three frames, so 99 is held at index 2.
    EXPECT_EQ(s.frame(), 2u) << "frames past the last hold the last";
}

TEST(PodScene, TransformConventionsOfTheFormat)
{
    PodScene s;
    podAddNode(s, "turned", -1, -1);
    podAddNode(s, "parent", -1, -1);
    // Read as an ordinary quaternion this is +90 degrees about z. The format stores the conjugate,
    // so the expected matrix sends +x to -y.
    s.nodes[0].rotation = {0, 0, 0.7071068f, 0.7071068f};
    s.nodes[0].position = {1, 2, 3};
    // The scale key has seven values, and the first three are the factors for x, y and z. The
    // translation stays (1, 2, 3), so scaling and turning come before moving.
    s.nodes[0].scale = {2, 2, 2, 0, 0, 0, 0};
    expectMatrix(s.worldMatrix(0), {0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1},
                 "stored rotation turns -90");
    s.nodes[1].position = {10, 0, 0};
    // The parent has the higher index here, so parents need not come before their children. Its
    // offset of 10 turns x = 1 into 11.
    s.nodes[0].nIdxParent = 1;
    expectMatrix(s.worldMatrix(0), {0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 11, 2, 3, 1}, "with parent");

    // Keys chosen through a per-frame index list of float offsets.
    PodScene k;
    podAddNode(k, "keyed", -1, -1);
    k.numFrames = 3;
    k.nodes[0].nAnimFlags = ePODHasPositionAni;
    k.nodes[0].position = {0, 0, 0, 7, 0, 0};
    // Frames 0 and 1 start at float 0, and frame 2 at float 3, which is the second key with x = 7.
    k.nodes[0].positionIndex = {0, 0, 3};
    const float want[3] = {0, 0, 7};
    for (uint32_t f = 0; f < 3; ++f)
    {
        k.setFrame(float(f));
        EXPECT_FLOAT_EQ(k.worldMatrix(0).m[12], want[f]) << "frame " << f;
    }
    // The index list is still there and points frame 2 at the second key, but without the flag it
    // is ignored.
    k.nodes[0].nAnimFlags = 0;
    k.setFrame(2);
    EXPECT_FLOAT_EQ(k.worldMatrix(0).m[12], 0.0f) << "without the flag the first key holds";
}

TEST(PodWorkedExample, ReadsAndIsWhatTheWriterMakes)
{
    const std::vector<uint8_t> example = podtest::workedExample();
    // The refusal tests damage this same example at fixed offsets, so its size and layout must not
    // change.
    ASSERT_EQ(example.size(), 901u);
    PodScene s;
    ASSERT_TRUE(s.readFromMemory(example.data(), example.size(), "worked example"));
    ASSERT_EQ(s.nodes.size(), 1u);
    EXPECT_EQ(s.numMeshNodes, 1u);
    EXPECT_EQ(s.nodes[0].name, "Tri");
    EXPECT_EQ(s.materials[0].name, "Mat");
    EXPECT_EQ(s.textures[0].name, "tri.tga");
    const SPODMesh& m = s.meshes[0];
    EXPECT_EQ(m.nNumVertex, 3u);
    EXPECT_EQ(component(m, m.sVertex), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(component(m, m.psUVW[0]), (std::vector<float>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(indices(m), (std::vector<uint16_t>{0, 1, 2}));
    expectMatrix(s.worldMatrix(0), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "identity");

    PodScene built;
    PodMeshData d;
    d.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    d.uvs = {0, 0, 1, 0, 0, 1};
    d.indices = {0, 1, 2};
    // The material refers to texture 0 before that texture is added; the index just has to be
    // right once the scene is written.
    podAddMaterial(built, "Mat", 0);
    podAddTexture(built, "tri.tga");
    podAddMesh(built, d, true);
    podAddNode(built, "Tri", 0, 0);
    EXPECT_EQ(podWrite(built), example) << "our writer makes the example byte for byte";

    // The separate-stream variant of the notes reads the same.
    PodScene separate;
    podAddMaterial(separate, "Mat", 0);
    podAddTexture(separate, "tri.tga");
    // The same triangle with interleaving off. The interleaved pointer must then be null after
    // reading, while the coordinates come out the same.
    podAddMesh(separate, d, false);
    podAddNode(separate, "Tri", 0, 0);
    const std::vector<uint8_t> bytes = podWrite(separate);
    PodScene again;
    ASSERT_TRUE(again.readFromMemory(bytes.data(), bytes.size(), "separate"));
    EXPECT_EQ(again.meshes[0].pInterleaved, nullptr);
    EXPECT_EQ(component(again.meshes[0], again.meshes[0].psUVW[0]), (std::vector<float>{0, 0, 1, 0, 0, 1}));
}

} // namespace
