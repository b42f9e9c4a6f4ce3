// One race frame of a 300-prop level with the rider, the bike and stencil
// shadows at 1280 x 720 on Mesa's software rasteriser. BM_OurQueueBuilding
// runs every drawing and shadow routine of the frame (queues, matrices,
// extrusion) and then drops the queues unseen; BM_WholeFrame draws the same
// frame to the end (glFinish). The GL driver's share is the difference.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/SpriteSlots.h"
#include "assets/Zandrel.h"
#include "render/Light.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "render/RenderContextData.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "world/ElementShadowCasters.h"
#include "world/draw/WorldDraw.h"
#include "xt/base/FileSystem.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/ResourceManager.h"

namespace
{

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kPropCount = 300;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// First name of the table found in the node name, searched from the last.
int32_t partOf(const std::string& node, const std::vector<const char*>& names)
{
    for (size_t i = names.size(); i-- > 0;)
        if (node.find(names[i]) != std::string::npos)
            return int32_t(i);
    return int32_t(names.size());
}

const std::vector<const char*> kBikeParts = {
    "bike_body",      "bike_front_wheel",        "bike_back_wheel",       "bike_susp_front",
    "bike_susp_back", "bike_front_wheel_spikes", "bike_back_wheel_spikes"};
const std::vector<const char*> kDriverParts = {
    "driver_body",        "driver_head",        "driver_arm_right_s1", "driver_arm_right_s2",
    "driver_arm_left_s1", "driver_arm_left_s2", "driver_leg_right_s1", "driver_leg_right_s2",
    "driver_leg_left_s1", "driver_leg_left_s2"};
const char* const kProps[] = {"le_box_01",    "le_plank_01",  "le_ramp_01",   "le_triangle_01",
                              "le_corner_01", "le_pillar_01", "le_barrel_01", "le_box_10"};
const char* const kNoShadow[] = {"lee_",    "le_gold_coin", "le_start_01",  "le_jetpack",
                                 "le_sign", "Glow",         "le_Tavern-Mug"};

struct Model
{
    PodScene scene;
    RenderModel model;
};

class Frame
{
  public:
    Frame()
    {
        gl = std::make_unique<support::GlContext>(kWidth, kHeight);
        root = support::builtBundle();
        xt::RenderDevice::init();
        GameData::resetForTests();
        engine = &EngineContext::create();
        resources = std::make_unique<xt::ResourceManager>(&xt::IOSFileSystem::instance(), root.c_str());
        render = std::make_unique<RenderContext>();
        render->init(*resources, root.c_str());
        for (const char* atlas :
             {"20/ElementsAndSpritesAtlas", "20/ElementsAndSpritesAtlas2", "20/ButtonsAndUIAtlas",
              "20/ThemeGreenHillsAtlas", "20/ZandrelAndBikeAtlas", "20/BikeWheelAtlas", "20/Kostrel"})
            try
            {
                resources->loadAtlas(atlas, {});
            }
            catch (const std::exception&)
            {
            }
        engine->renderContext = render.get();
        engine->resources = resources.get();
        engine->shadowsOn = 1;
        engine->buildShadowCasters = 1;
        const float light[3] = {-0.042525f, -0.990755f, 0.128824f};
        std::memcpy(engine->lightDirection, light, sizeof light);
        for (const char* name : kNoShadow)
        {
            reserveOwnedArray(engine->noShadowNames, engine->noShadowNames.count + 1);
            engine->noShadowNames.data[engine->noShadowNames.count++].assign(name);
        }
        loadUiAtlas(*engine, false);
        loadElementsAtlas(*engine, false);
        engine->uiSprites[sprites::kThemeSky] = resources->findTexture("Theme-GreenHills-Sky.png");

        Model& bike = load("bike_red.pod");
        Model& driver = load("driver_orvald.pod");
        engine->bikeModel = &bike.model;
        engine->bikePod = &bike.scene;
        for (int32_t i = 0; i < bike.model.nodeCount(); ++i)
            engine->bikePartKinds.push(partOf(bike.model.nodeNames[i].c_str(), kBikeParts));
        engine->driverModel = &driver.model;
        engine->driverPod = &driver.scene;
        for (int32_t i = 0; i < driver.model.nodeCount(); ++i)
            engine->driverPartKinds.push(partOf(driver.model.nodeNames[i].c_str(), kDriverParts));
        Model& mascot = load("kostrel.pod");
        engine->mascotModels[0] = &mascot.model;
        engine->mascotPods[0] = &mascot.scene;
        const int32_t types = int32_t(sizeof kProps / sizeof kProps[0]);
        for (int32_t t = 0; t < types; ++t)
        {
            Model& m = load(std::string("Constant/") + kProps[t] + ".pod");
            engine->objectModels[100 + t] = &m.model;
            engine->objectPods[100 + t] = &m.scene;
        }

        GameData& g = game();
        g.player = new Player();
        g.game_state = 5;
        g.player_character = 1;
        g.screen_max_x = kWidth;
        g.screen_max_y = kHeight;
        g.myWorld = new b2World(b2Vec2(-9.81f, 0));
        g.mainBody = bodyAt(0.6f, 0.0f);
        g.frontWheelBody = bodyAt(0.25f, -0.53f);
        g.backWheelBody = bodyAt(0.25f, 0.55f);
        g.player->pos_x = 0.6f;
        g.driver_pos = {1.2, 0.0};
        g.head_pos = {1.8, 0.1};
        g.armb = {1.5, 0.0};
        g.armm = {1.3, -0.2};
        g.arme = {1.1, -0.4};
        g.legb = {1.0, 0.0};
        g.legm = {0.8, -0.3};
        g.lege = {0.5, -0.2};
        // 300 props along 60 m of track, every tenth one dynamic.
        for (int32_t i = 0; i < kPropCount; ++i)
        {
            auto* e = new myElement;
            e->type = 100 + i % types;
            e->translation = {float(i % 100) * 60.0f - 3000.0f, float(i / 100) * 120.0f - 150.0f, 0};
            e->angle = float(i * 7 % 40);
            e->can_change_texture = true;
            e->texture_id = i % 4;
            e->bs_radius = 60;
            if (i % 10 == 0)
            {
                e->dynamic = true;
                e->bBody = bodyAt(e->translation.y / 100.0f, -e->translation.x / 100.0f);
            }
            g.addElement(e);
        }
        prepareLevelShadows(g, *engine);
        g.screen_tl = {-6.4, 3.6};
        g.screen_bl = {-6.4, -3.6};
        g.screen_br = {6.4, -3.6};
        g.screen_tr = {6.4, 3.6};
        for (int i = 0; i < 100; ++i)
            g.addParticle({float(i % 10) * 0.5f - 2.5f, -float(i / 10) * 0.2f, 0}, {0, 0, 0}, 1.0f, 0, 0,
                          0.05f, 91 + i % 5, 1 + i % 2);
        projection =
            xt::perspectiveMatrix(45.0f, float(kWidth) / float(kHeight), 10.0f, 100000.0f, 1.0f, 1.0f);
        view = xt::Matrix4::identity();
        view.m[14] = -900.0f;
        glViewport(0, 0, kWidth, kHeight);
        initSceneRenderer(scene);
        // Casters built and the first frame drawn: the benchmark measures the steady frames.
        drawWhole();
        std::printf("props %d, visible %d, particles %d\n", g.propCount, visibleCount(), g.particle_count);
    }

    ~Frame()
    {
        releaseShadowVolumes(*engine);
        engine->renderContext = nullptr;
        engine->resources = nullptr;
        EngineContext::destroy();
        delete game().myWorld;
        game().myWorld = nullptr;
        GameData::resetForTests();
        models.clear();
        render.reset();
        resources.reset();
        xt::RenderDevice::releaseAll();
    }

    void drawWhole()
    {
        render->begin3D();
        drawScene(scene, game(), *engine, view.m, projection.m, 0, kIdentity);
        render->end3D();
        glFinish();
    }

    // What drawScene's stencil frame asks of our code, the queues then dropped.
    void buildQueues()
    {
        std::memcpy(scene.viewMatrix, view.m, sizeof view.m);
        const WorldDraw w{game(), *engine, scene, *render};
        const float camera[2] = {game().player->pos_x, game().player->pos_y};
        const Tint tint;
        render->begin3D();
        drawBackgroundLayers(w, camera, tint);
        drawLevelElements(w, tint);
        drawBike(w, tint, false, false);
        drawRider(w, 0, tint, false, false);
        drawParticles(w, scene.screenCorners, tint);
        buildMovingShadowVolumes(w);
        for (int pass = 0; pass < 2; ++pass)
        {
            drawRigShadowVolumes(w);
            drawMascotShadowVolume(w, 0, 60, 0, 0);
            updateStaticShadowVolumes(w, false);
            drawDynamicShadowVolumes(w);
        }
        drawParticles(w, scene.screenCorners, tint);
        drawBike(w, tint, false, false);
        drawRider(w, 0, tint, false, false);
        RenderContextData& d = render->data();
        d.opaqueQueue.clear();
        d.alphaTestQueue.clear();
        d.blendedQueue.clear();
        d.quadGeometry->reset();
    }

    int visibleCount() const
    {
        int n = 0;
        for (uint32_t i = 0; i < engine->visibleFlags.count; ++i)
            n += engine->visibleFlags.data[i] != 0;
        return n;
    }

  private:
    static GameData& game() { return GameData::instance(); }

    Model& load(const std::string& file)
    {
        models.push_back(std::make_unique<Model>());
        Model& m = *models.back();
        const std::string path = root + file;
        m.scene.readFromFile(path.c_str());
        convertPodModel(&m.model, m.scene);
        for (int32_t i = 0; i < m.model.nodeCount(); ++i)
            if (m.model.textureNames[i].size() > 0)
                ensureTextureLoaded(nullptr, m.model.textureNames[i].c_str());
        return m;
    }

    b2Body* bodyAt(float x, float y)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        return game().myWorld->CreateBody(&def);
    }

    std::unique_ptr<support::GlContext> gl;
    std::string root;
    std::unique_ptr<xt::ResourceManager> resources;
    std::unique_ptr<RenderContext> render;
    std::vector<std::unique_ptr<Model>> models;
    EngineContext* engine = nullptr;
    SceneRenderer scene;
    xt::Matrix4 projection;
    xt::Matrix4 view;
};

Frame& frame()
{
    static Frame f;
    return f;
}

void BM_OurQueueBuilding(benchmark::State& state)
{
    Frame& f = frame();
    for (auto _ : state)
        f.buildQueues();
    state.counters["visible"] = f.visibleCount();
}

void BM_WholeFrame(benchmark::State& state)
{
    Frame& f = frame();
    for (auto _ : state)
        f.drawWhole();
}

} // namespace

BENCHMARK(BM_OurQueueBuilding)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
