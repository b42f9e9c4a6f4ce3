/*
 * Checks how a POD scene becomes a RenderModel and how the textures it names are found. Small
 * scenes are built in memory with the podAdd functions and passed to convertPodModel, which fills
 * parallel lists: entry i of the names, textures, geometries and frame matrices belongs to node i.
 * Input that cannot be used has to give a message on standard output and an empty model. The
 * bundle test goes through loadPodModel and needs a live EngineContext whose resource manager
 * already holds the atlases.
 */
#include "render/ModelImport.h"
#include "state/EngineContext.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "xt/gles2/Geometry.h"
#include "xt/resources/PodWriter.h"
#include "xt/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One triangle; without uvs the coordinate list stays empty, which is how a mesh says that it has
// none.
PodMeshData triangle(bool uvs)
{
    PodMeshData d;
    d.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    if (uvs)
        d.uvs = {0, 0, 1, 0, 0, 1};
    d.indices = {0, 1, 2};
    return d;
}

class ModelImport : public support::GlTest
{
};

TEST_F(ModelImport, TextureNamesFollowMaterialAndCoordinates)
{
    PodScene scene;
    const int32_t tex = int32_t(podAddTexture(scene, "Sign-13.tga"));
    const int32_t textured = int32_t(podAddMaterial(scene, "textured", tex));
    const int32_t plain = int32_t(podAddMaterial(scene, "plain", -1));
    // A node gets a texture name only if its material has a texture and its mesh has coordinates.
    // The first node has both; each of the others lacks something: coordinates, a texture, a
    // material (-1) or the whole mesh.
    podAddNode(scene, "le_textured", int32_t(podAddMesh(scene, triangle(true), true)), textured);
    podAddNode(scene, "le_no_uvs", int32_t(podAddMesh(scene, triangle(false), true)), textured);
    podAddNode(scene, "le_plain", int32_t(podAddMesh(scene, triangle(true), true)), plain);
    podAddNode(scene, "le_none", int32_t(podAddMesh(scene, triangle(true), true)), -1);
    podAddNode(scene, "le_empty", int32_t(podAddMesh(scene, PodMeshData(), true)), textured);

    RenderModel model;
    ASSERT_TRUE(convertPodModel(&model, scene));
    ASSERT_EQ(model.nodeCount(), 5);
    const char* names[5] = {"le_textured", "le_no_uvs", "le_plain", "le_none", "le_empty"};
    const char* textures[5] = {"Sign-13.tga", "", "", "", ""};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(model.nodeNames[i].c_str(), names[i]);
        EXPECT_STREQ(model.textureNames[i].c_str(), textures[i]) << names[i];
        EXPECT_EQ(model.frameMatrices[i].count, 1) << "no animation: the rest pose only";
    }
    ASSERT_NE(model.geometries[0], nullptr);
    EXPECT_EQ(model.geometries[0]->desc().indexCount, 3);
    EXPECT_EQ(model.geometries[4], nullptr) << "an empty mesh gives no geometry";
    model.clear();
    EXPECT_EQ(model.nodeCount(), 0);
}

TEST_F(ModelImport, EveryAnimationFrameKeepsItsMatrix)
{
    PodScene scene;
    podAddNode(scene, "moving", int32_t(podAddMesh(scene, triangle(false), true)), -1);
    scene.numFrames = 10;
    scene.nodes[0].nAnimFlags = ePODHasPositionAni;
    // Three floats a frame, so frame f stands at x = f and its matrix must hold f in element 12,
    // the x translation.
    for (int f = 0; f < 10; ++f)
        scene.nodes[0].position.insert(scene.nodes[0].position.end(), {float(f), 0, 0});
    RenderModel model;
    ASSERT_TRUE(convertPodModel(&model, scene));
    // Ten frames and one place more: index 10 repeats frame 9, so a reader that looks one frame
    // ahead of the last still finds a matrix.
    ASSERT_EQ(model.frameMatrices[0].count, 11);
    for (int f = 0; f < 10; ++f)
        EXPECT_FLOAT_EQ(model.frameMatrices[0][f].m[12], float(f)) << "frame " << f;
    EXPECT_FLOAT_EQ(model.frameMatrices[0][10].m[12], 9.0f)
        << "the place after the last frame holds the end pose";
}

TEST_F(ModelImport, UnreadableFilesLeaveTheModelEmpty)
{
    RenderModel model;
    ::testing::internal::CaptureStdout();
    loadPodModel(nullptr, "/nonexistent/bike_red.pod", &model);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("bike_red.pod"), std::string::npos);
    EXPECT_EQ(model.nodeCount(), 0);

    PodScene huge;
    podAddNode(huge, "a", int32_t(podAddMesh(huge, triangle(false), true)), -1);
    // All 100 nodes share mesh 0, so the scene itself stays small. Matrices are kept per node and
    // frame, though, so it asks for at least 100 x kMaxFrames of them, and the conversion has to
    // refuse that and leave the model empty.
    for (int i = 0; i < 99; ++i)
        podAddNode(huge, "n", 0, -1);
    huge.numFrames = PodScene::kMaxFrames;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(convertPodModel(&model, huge));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("too large"), std::string::npos);
    EXPECT_EQ(model.nodeCount(), 0);
}

TEST_F(ModelImport, BundleModelLoadsAndItsTexturesResolve)
{
    EngineContext& engine = EngineContext::create();
    engine.resources =
        new xt::ResourceManager(&xt::IOSFileSystem::instance(), support::builtBundle().c_str());
    engine.resources->loadAtlas("20/ElementsAndSpritesAtlas", xt::TextureParams{});
    engine.resources->loadAtlas("20/ElementsAndSpritesAtlas2", xt::TextureParams{});
    // Taken after both atlases are loaded, so any further growth would come from a texture loaded
    // on its own.
    const int32_t before = engine.resources->resources.count;

    RenderModel model;
    loadPodModel(nullptr, (support::builtBundle() + "Constant/le_sign.pod").c_str(), &model);
    ASSERT_EQ(model.nodeCount(), 3);
    ::testing::internal::CaptureStdout();
    int named = 0;
    for (int32_t i = 0; i < model.nodeCount(); ++i)
    {
        // An empty name means that the node has no texture to look up; this is so for one of the
        // three nodes.
        if (model.textureNames[i].c_str()[0] == '\0')
            continue;
        ++named;
        // A missing texture returns 0 as well, as the last check shows, so it is the empty output
        // and the unchanged count that prove the names were found.
        EXPECT_EQ(ensureTextureLoaded(nullptr, model.textureNames[i].c_str()), 0);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "every texture is an atlas entry";
    EXPECT_EQ(named, 2);
    EXPECT_EQ(engine.resources->resources.count, before) << "atlas entries load nothing";

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ensureTextureLoaded(nullptr, "No-Such-Texture.png"), 0) << "a missing texture never throws";
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("No-Such-Texture.png"), std::string::npos);

    // The test made the manager, so it deletes it, and clears the pointer so that the engine holds
    // no dangling one when it is destroyed.
    delete engine.resources;
    engine.resources = nullptr;
    EngineContext::destroy();
}

} // namespace
