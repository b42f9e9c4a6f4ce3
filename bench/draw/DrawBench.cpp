// One race frame of a 300-prop level with the rider, the bike and stencil
// shadows at 1280 x 720 on Mesa's software rasteriser. BM_OurQueueBuilding
// runs every drawing and shadow routine of the frame (queues, matrices,
// extrusion) and then drops the queues unseen; BM_WholeFrame draws the same
// frame to the end (glFinish). The GL driver's share is the difference.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/EngineSetup.h"
#include "assets/SceneLoader.h"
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
#include "sys/DataFolders.h"
#include "world/LevelLoading.h"
#include "world/PropCatalogue.h"
#include "world/draw/WorldDraw.h"
#include "xt/base/FileSystem.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/ResourceManager.h"

namespace
{

namespace fs = std::filesystem;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Passed to drawScene as its last matrix, so drawWhole adds no transform of its own there.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Holds one loaded level, its camera matrices and the GL context that every benchmark here shares.
// The constructor leaves a frame ready to repeat. After that drawWhole and buildQueues can be
// called in any order, and the two show methods switch between the full level and the camera's
// view of it.
class Frame
{
  public:
    Frame()
    {
        // The last argument 0 keeps a driver already chosen in the environment. Otherwise OpenAL
        // Soft runs without a sound device.
        setenv("ALSOFT_DRIVERS", "null", 0);
        // The context comes before RenderDevice::init and everything else that may issue GL calls,
        // as these need a current context.
        gl = std::make_unique<support::GlContext>(kWidth, kHeight);
        xt::RenderDevice::init();
        GameData::resetForTests();
        const std::string documents = fs::temp_directory_path().string() + "/zandrel_bench_draw/";
        fs::create_directories(documents);
        sys::DataFolders folders;
        folders.bundle = support::builtBundle();
        folders.documents = documents;
        EngineSetup setup;
        setup.shadowsOn = true;
        engine = &createEngineContext(folders, setup);
        engine->renderContext->init(*engine->resources, engine->resourcePath.c_str());
        Zandrel::instance()->init(engine->resourcePath, engine->documentsPath, true);

        GameData& g = game();
        g.setStartValues();
        g.player_checkpoints = 0;
        g.player_character = 1;
        g.screen_max_x = kWidth;
        g.screen_max_y = kHeight;
        // Gravity pulls along negative x, so the physics x axis points up. On screen, across is
        // therefore -pos_y and up is pos_x, the swap made wherever a position is turned into
        // drawing coordinates below.
        g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        PropModelLoaders loaders = podModelLoaders(*engine);
        // These two loaders replace the ones from podModelLoaders, so they must be set before
        // registerLeObjects is handed the set.
        loaders.addLeObject = [](int32_t type, const std::string& path)
        { Zandrel::instance()->addLeObject(type, FixedString<512>(path.c_str())); };
        loaders.loadStartFinish = [] { Zandrel::instance()->loadStartFinish(); };
        registerLeObjects(g, loaders);
        // A built-in level of 303 props, with the rider at its start.
        const int32_t loaded =
            loadLevel(g, *engine, support::builtBundle() + "Levels/hard_41.dat", true, true);
        g.game_state = GameState::Race;
        g.first_run = false;
        // A grid of ten columns 0.5 apart and ten rows 0.2 apart. For i = 37 the column is 7 and
        // the row 3, giving offsets of 1.0 and -0.6. The remainders vary the last two arguments
        // over 91 to 95 and 1 to 2, so the load is mixed but the same on every run.
        for (int i = 0; i < 100; ++i)
            g.addParticle(
                {float(i % 10) * 0.5f - 2.5f - g.player->pos_y, -float(i / 10) * 0.2f - g.player->pos_x, 0},
                {0, 0, 0}, 1.0f, 0, 0, 0.05f, 91 + i % 5, 1 + i % 2);
        // The riding camera's view: the bike at the centre of a 12.8 m x 7.2 m window.
        const double sx = -g.player->pos_y, sy = g.player->pos_x;
        g.screen_tl = {sx - 6.4, sy + 3.6};
        g.screen_bl = {sx - 6.4, sy - 3.6};
        g.screen_br = {sx + 6.4, sy - 3.6};
        g.screen_tr = {sx + 6.4, sy + 3.6};
        projection =
            xt::perspectiveMatrix(45.0f, float(kWidth) / float(kHeight), 10.0f, 100000.0f, 1.0f, 1.0f);
        view = xt::Matrix4::identity();
        // Elements 12 to 14 hold the translation, at 100 drawing units to the metre. With pos_y =
        // -5, sx is 5 and this is -500, which brings the bike's 500 back to the centre. The -900
        // then sets the scene in front of the eye, between the near plane at 10 and the far one at
        // 100000.
        view.m[12] = float(-100.0 * sx);
        view.m[13] = float(-100.0 * sy);
        view.m[14] = -900.0f;
        glViewport(0, 0, kWidth, kHeight);
        initSceneRenderer(scene);
        // Run after the window corners above are set, so that visibility is worked out for this
        // camera and not for earlier values.
        g.updateVisibleElements();
        // Casters built and the first frame drawn: the benchmark measures the steady frames.
        drawWhole();
        std::printf("level load %d, props %d, visible %d, particles %d\n", loaded, g.propCount,
                    visibleCount(), g.particle_count);
    }

    ~Frame()
    {
        delete Zandrel::instance();
        delete game().myWorld;
        game().myWorld = nullptr;
        GameData::resetForTests();
        // The body of a destructor runs before the members go, so the GL context still exists
        // while the device's resources are released.
        xt::RenderDevice::releaseAll();
    }

    void drawWhole()
    {
        engine->renderContext->begin3D();
        drawScene(scene, game(), *engine, view.m, projection.m, 0, kIdentity);
        engine->renderContext->end3D();
        // GL calls may return before the work is done. Without this wait the timer would miss
        // rasterising still under way.
        glFinish();
    }

    // What drawScene's stencil frame asks of our code, the queues then dropped.
    void buildQueues()
    {
        // drawScene is given the view as an argument, but the routines called below get only the
        // WorldDraw, so the matrix has to be put into the scene first.
        std::memcpy(scene.viewMatrix, view.m, sizeof view.m);
        RenderContext* render = engine->renderContext;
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
        // The four volume calls run twice per frame, while the moving volumes are built once,
        // ahead of both passes.
        for (int pass = 0; pass < 2; ++pass)
        {
            drawRigShadowVolumes(w);
            // The same axis swap and scale as the camera: pos_y = -5 and pos_x = 2 give 500 and
            // 200.
            drawMascotShadowVolume(w, -100.0f * game().player->pos_y, 100.0f * game().player->pos_x, 0, 0);
            updateStaticShadowVolumes(w, false);
            drawDynamicShadowVolumes(w);
        }
        // Particles, bike and rider are queued a second time, as part of the frame's cost. Leaving
        // them out would understate it.
        drawParticles(w, scene.screenCorners, tint);
        drawBike(w, tint, false, false);
        drawRider(w, 0, tint, false, false);
        RenderContextData& d = render->data();
        // Emptied by hand because end3D is not called here. Otherwise each iteration would add to
        // the queues of the last, and the timings would grow with the iteration count.
        d.opaqueQueue.clear();
        d.alphaTestQueue.clear();
        d.blendedQueue.clear();
        d.quadGeometry->reset();
    }

    // Marks every element visible, as if the whole level were on screen.
    void showEverything()
    {
        // Visibility is kept twice, on the elements and in the engine's flags, so both are set.
        // Null slots are skipped and removed elements stay hidden, but every engine flag becomes
        // 1.
        GameData& g = game();
        for (int32_t i = 0; i < g.propCount; ++i)
            if (myElement* e = g.getElement(i))
                e->visible = !e->removed;
        for (uint32_t i = 0; i < engine->visibleFlags.count; ++i)
            engine->visibleFlags.data[i] = 1;
    }

    // Undoes showEverything. The Frame is shared, so a benchmark that shows everything must call
    // this before it returns, or later ones would measure the wrong scene.
    void showWhatTheCameraSees() { game().updateVisibleElements(); }

    // Counts the engine's flags, not the elements' own visible members.
    int visibleCount() const
    {
        int n = 0;
        for (uint32_t i = 0; i < engine->visibleFlags.count; ++i)
            n += engine->visibleFlags.data[i] != 0;
        return n;
    }

  private:
    static GameData& game() { return GameData::instance(); }

    // Declared first so that it is destroyed last, after the scene.
    std::unique_ptr<support::GlContext> gl;
    EngineContext* engine = nullptr;
    SceneRenderer scene;
    xt::Matrix4 projection;
    xt::Matrix4 view;
};

Frame& frame()
{
    // Built on the first call and kept until exit. The library may run a benchmark function
    // several times to settle its iteration count, and the level is still loaded only once.
    // Callers fetch it before their timed loop, which keeps the loading out of the results.
    static Frame f;
    return f;
}

void BM_OurQueueBuilding(benchmark::State& state)
{
    Frame& f = frame();
    for (auto _ : state)
        f.buildQueues();
    // Set after the loop, so the counting is not timed.
    state.counters["visible"] = f.visibleCount();
}

// The same with all 300 props drawn and their volumes queued.
void BM_OurQueueBuildingEveryPropVisible(benchmark::State& state)
{
    Frame& f = frame();
    f.showEverything();
    for (auto _ : state)
        f.buildQueues();
    state.counters["visible"] = f.visibleCount();
    f.showWhatTheCameraSees();
}

void BM_WholeFrame(benchmark::State& state)
{
    Frame& f = frame();
    for (auto _ : state)
        f.drawWhole();
}

void BM_WholeFrameEveryPropVisible(benchmark::State& state)
{
    Frame& f = frame();
    f.showEverything();
    for (auto _ : state)
        f.drawWhole();
    f.showWhatTheCameraSees();
}

} // namespace

BENCHMARK(BM_OurQueueBuilding)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurQueueBuildingEveryPropVisible)->Unit(benchmark::kMicrosecond);
// Mesa's rasteriser can work on threads of its own, whose time the default CPU clock of the main
// thread would miss, so the whole frames are measured by the wall clock.
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeFrameEveryPropVisible)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
