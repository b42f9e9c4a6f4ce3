// A 320 x 240 Mesa context with the bundle's effects and atlases, a fresh
// game state and engine block, and hand-made box models, for drawing the
// world and reading pixels back at chosen points.
#pragma once

#include <GLES2/gl2.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../templates/TemplateScenes.h"
#include "assets/SpriteSlots.h"
#include "assets/Zandrel.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "world/ElementShadowCasters.h"
#include "world/draw/WorldDraw.h"
#include "xt/base/FileSystem.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/resources/PodWriter.h"
#include "xt/resources/ResourceManager.h"

namespace drawtest
{

using Rgba = std::array<uint8_t, 4>;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
inline const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A closed box of half extents (hx, hy, hz) around the origin, white, with
// outward normals and texture coordinates over each face.
inline PodMeshData box(float hx, float hy, float hz)
{
    PodMeshData d = templates_test::cube();
    const float scale[3] = {hx, hy, hz};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t v = 0; v < d.positions.size() / 3; ++v)
    {
        const float* p = &d.positions[3 * (v - v % 4)];
        // The face's normal is the axis its four corners share.
        for (int axis = 0; axis < 3; ++axis)
        {
            const bool shared = p[axis] == p[3 + axis] && p[axis] == p[6 + axis] && p[axis] == p[9 + axis];
            d.normals.push_back(shared ? p[axis] : 0.0f);
        }
        d.uvs.insert(d.uvs.end(), {uv[v % 4][0], uv[v % 4][1]});
        d.colours.insert(d.colours.end(), {255, 255, 255, 255});
    }
    for (size_t i = 0; i < d.positions.size(); ++i)
        d.positions[i] *= scale[i % 3];
    return d;
}

// A scene of one box node, and its drawable model.
struct BoxModel
{
    PodScene scene;
    RenderModel model;

    BoxModel(const std::string& nodeName, float hx, float hy, float hz, const std::string& texture = "")
    {
        int32_t material = -1;
        if (!texture.empty())
            material = int32_t(podAddMaterial(scene, "m", int32_t(podAddTexture(scene, texture))));
        podAddNode(scene, nodeName, int32_t(podAddMesh(scene, box(hx, hy, hz), true)), material);
        convertPodModel(&model, scene);
    }
};

class DrawTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        try
        {
            gl = std::make_unique<support::GlContext>(surfaceWidth, surfaceHeight);
        }
        catch (const std::exception& e)
        {
            FAIL() << "no OpenGL ES 2.0 context: " << e.what();
        }
        const std::string root = support::builtBundle();
        xt::RenderDevice::init();
        GameData::resetForTests();
        engine = &EngineContext::create();
        resources = std::make_unique<xt::ResourceManager>(&xt::IOSFileSystem::instance(), root.c_str());
        render = std::make_unique<RenderContext>();
        ASSERT_EQ(render->init(*resources, root.c_str()), 0);
        engine->renderContext = render.get();
        engine->resources = resources.get();
        // The sprite slots and material tables as the loader fills them.
        loadUiAtlas(*engine, false);
        loadElementsAtlas(*engine, false);
        resources->loadAtlas("20/ThemeGreenHillsAtlas", {});
        engine->uiSprites[sprites::kThemeSky] = resources->findTexture("Theme-GreenHills-Sky.png");
        GameData& g = game();
        g.screen_max_x = kWidth;
        g.screen_max_y = kHeight;
        g.first_run = false;
        g.player = new Player();
        g.game_state = GameState::Race;
        // The world seen flat on: one render unit a pixel, the origin at the centre.
        g.screen_tl = {-1.6, 1.2};
        g.screen_bl = {-1.6, -1.2};
        g.screen_br = {1.6, -1.2};
        g.screen_tr = {1.6, 1.2};
        projection = xt::orthoMatrix(-160, 160, -120, 120, -1000, 1000);
        glViewport(0, 0, kWidth, kHeight);
        scene = SceneRenderer{};
        initSceneRenderer(scene);
    }

    void TearDown() override
    {
        if (engine)
        {
            releaseShadowVolumes(*engine);
            engine->renderContext = nullptr;
            engine->resources = nullptr;
            EngineContext::destroy();
            engine = nullptr;
        }
        if (game().myWorld)
        {
            delete game().myWorld;
            game().myWorld = nullptr;
        }
        GameData::resetForTests();
        models.clear();
        render.reset();
        resources.reset();
        xt::RenderDevice::releaseAll();
        gl.reset();
    }

    static GameData& game() { return GameData::instance(); }

    // A model of its own for an element type.
    BoxModel& typeModel(int32_t type, const std::string& node, float hx, float hy, float hz)
    {
        models.push_back(std::make_unique<BoxModel>(node, hx, hy, hz));
        engine->objectModels[type] = &models.back()->model;
        engine->objectPods[type] = &models.back()->scene;
        return *models.back();
    }

    myElement* addElement(int32_t type, float x, float y, float z, int32_t textureId = 0)
    {
        auto* e = new myElement;
        e->type = type;
        e->translation = {x, y, z};
        e->can_change_texture = true;
        e->texture_id = textureId;
        e->visible = true;
        e->bs_radius = 100;
        game().addElement(e);
        return e;
    }

    void prepareLevelShadowsForTest() { prepareLevelShadows(game(), *engine); }

    void drawFrame(int32_t pass = 0)
    {
        render->begin3D();
        drawScene(scene, game(), *engine, kIdentity, projection.m, pass, kIdentity);
        render->end3D();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // The pixel under a render point of the flat view.
    Rgba at(float x, float y) const { return gl->readPixel(int(x + 160.0f), int(y + 120.0f)); }

    // A fixture that draws at other screen sizes asks for a larger surface.
    int surfaceWidth = kWidth;
    int surfaceHeight = kHeight;
    std::unique_ptr<support::GlContext> gl;
    std::unique_ptr<xt::ResourceManager> resources;
    std::unique_ptr<RenderContext> render;
    std::vector<std::unique_ptr<BoxModel>> models;
    EngineContext* engine = nullptr;
    SceneRenderer scene;
    xt::Matrix4 projection;
};

inline int brightness(const Rgba& c)
{
    return int(c[0]) + int(c[1]) + int(c[2]);
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance = 8)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[size_t(i)]) - int(b[size_t(i)])) > tolerance)
            return false;
    return true;
}

inline ::testing::AssertionResult same(const Rgba& a, const Rgba& b, int tolerance = 8)
{
    if (near(a, b, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << int(a[0]) << ", " << int(a[1]) << ", " << int(a[2]) << ") vs (" << int(b[0]) << ", "
           << int(b[1]) << ", " << int(b[2]) << ")";
}

} // namespace drawtest
