// A frame of the overlay's size through the render layer on Mesa's software
// rasteriser: 2,000 sprites at ten depths and 200 lines of text. Building
// the queues (submission, layout, the depth sort) is measured apart from the
// whole frame with GL's drawing.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "render/RenderContext.h"
#include "render/RenderContextData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "xt/base/FileSystem.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/resources/ResourceManager.h"

namespace
{

// Times the render layer on a synthetic frame. One Scene, built on first use and shared by the
// benchmarks, owns the GL context, the resources and the render context, and its submit methods
// queue the same sprites and text each time. An iteration then ends either in discard(), which
// sorts and empties the queues without drawing, or in end2D() and glFinish() for the whole frame.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 2000;
constexpr int kTextLines = 200;

struct Scene
{
    Scene() : gl(kWidth, kHeight)
    {
        xt::RenderDevice::init();
        const std::string root = support::builtBundle();
        resources = std::make_unique<xt::ResourceManager>(&xt::IOSFileSystem::instance(), root.c_str());
        if (rc.init(*resources, root.c_str()) != 0)
            std::fprintf(stderr, "render layer did not start\n");
        sprite = resources->findTexture("Aldo_0");
        glViewport(0, 0, kWidth, kHeight);
        // One unit is one pixel, and the depth range of -100 to 100 holds the sprites' depths of 0
        // to 9.
        xt::RenderDevice::setProjection(xt::orthoMatrix(0, kWidth, 0, kHeight, -100, 100));
    }
    // Runs before the members are destroyed, so the GL context still exists when the device
    // releases its objects.
    ~Scene() { xt::RenderDevice::releaseAll(); }

    void submit()
    {
        submitSprites();
        submitText();
    }

    void submitSprites()
    {
        rc.begin2D();
        rc.setEffect(EffectDepthlessAlphaBlendColorize);
        float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float color[4] = {1, 1, 1, 0.75f};
        for (int i = 0; i < kSprites; ++i)
        {
            // Scatters the sprites while keeping each 16-pixel square inside the frame: x is at
            // most 1007 and y at most 751. For i = 37, x = 1369 % 1008 = 361 and y = 1961 % 752 =
            // 457.
            const float x = float((i * 37) % (kWidth - 16)), y = float((i * 53) % (kHeight - 16));
            const float quad[12] = {x, y, 0, x + 16, y, 0, x + 16, y + 16, 0, x, y + 16, 0};
            // Element 14 is the z translation of a column-major matrix. Neighbouring sprites
            // differ in depth, so the queue arrives unsorted and the depth sort has work to do.
            model[14] = float(i % 10);
            rc.drawSprite(quad, 4, sprite, model, color, nullptr);
        }
    }

    void submitText()
    {
        rc.setTextScale(20.0f);
        rc.setTextColor(1, 1, 0.5f, 1);
        for (int i = 0; i < kTextLines; ++i)
            rc.drawTextShadowed("Level %d: %d coins", float((i % 4) * 250), float(20 + (i * 37) % 740), i,
                                i * 7);
    }

    // What drawQueues does without GL: sort, then empty the queues and batches.
    void discard()
    {
        RenderContextData& d = rc.data();
        d.blendedQueue.sortByDepth();
        d.opaqueQueue.clear();
        d.alphaTestQueue.clear();
        d.blendedQueue.clear();
        // The shared geometry and the font batches must be emptied with the queues, or each
        // iteration would add to the last one's.
        d.quadGeometry->reset();
        for (FontSlot& f : d.fonts)
            f.batcher->rangeCount = f.batcher->triangleCount = f.batcher->vertexCount = 0;
    }

    // Declared first so that it is built before the other members and destroyed after them.
    support::GlContext gl;
    std::unique_ptr<xt::ResourceManager> resources;
    RenderContext rc;
    TextureEntry* sprite = nullptr;
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_BuildFrameQueues(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
    {
        s.submit();
        benchmark::DoNotOptimize(s.rc.data().blendedQueue.records.count);
        s.discard();
    }
}
BENCHMARK(BM_BuildFrameQueues)->Unit(benchmark::kMillisecond);

// The two halves of the above.
void BM_BuildSpriteQueues(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
    {
        s.submitSprites();
        s.discard();
    }
}
BENCHMARK(BM_BuildSpriteQueues)->Unit(benchmark::kMillisecond);

void BM_LayOutText(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
    {
        s.submitText();
        s.discard();
    }
}
BENCHMARK(BM_LayOutText)->Unit(benchmark::kMillisecond);

void BM_DrawFrame(benchmark::State& state)
{
    Scene& s = scene();
    const float grey[4] = {0.3f, 0.3f, 0.3f, 1};
    for (auto _ : state)
    {
        xt::RenderDevice::clear(1, grey, 1, 0, 0, 1.0f);
        s.submit();
        s.rc.end2D();
        // Waits until GL has finished, so the rasterising falls inside the iteration that asked
        // for it.
        glFinish();
    }
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond);

} // namespace
