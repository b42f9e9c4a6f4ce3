// The theme sky over screens of other shapes. A sky is a square picture
// painted to be stretched over a wide screen, as the bundle's are: here a
// white disc on black, squeezed across by the wide screen's shape, which the
// sky's drawing must show round on every screen.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "DrawFixture.h"
#include "assets/SceneLoader.h"
#include "xt/gles2/TextureGLES2.h"

namespace
{

using drawtest::DrawTest;

constexpr int kSkySize = 256;
// The disc's middle and its radius across, in shares of the picture.
constexpr float kDiscU = 0.75f, kDiscV = 0.4f, kDiscRadius = 0.08f;

// Where the disc shows, in pixels of the frame (origin bottom left).
struct Box
{
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    float width() const { return float(x1 - x0 + 1); }
    float height() const { return float(y1 - y0 + 1); }
    float middleX() const { return float(x0 + x1 + 1) / 2; }
    float middleY() const { return float(y0 + y1 + 1) / 2; }
};

class SkyShape : public DrawTest
{
  protected:
    SkyShape()
    {
        surfaceWidth = 1280;
        surfaceHeight = 768;
    }

    void SetUp() override
    {
        DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<uint8_t> rgba(size_t(kSkySize) * kSkySize * 4, 0);
        const float rx = kDiscRadius * kSkySize, ry = rx * kSkyPictureAspect;
        for (int y = 0; y < kSkySize; ++y)
            for (int x = 0; x < kSkySize; ++x)
            {
                const float dx = (float(x) + 0.5f - kDiscU * kSkySize) / rx;
                const float dy = (float(y) + 0.5f - kDiscV * kSkySize) / ry;
                const uint8_t v = dx * dx + dy * dy < 1.0f ? 255 : 0;
                uint8_t* p = &rgba[(size_t(y) * kSkySize + size_t(x)) * 4];
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        const void* levels[1] = {rgba.data()};
        skyTexture = std::make_unique<xt::Texture2D_GLES2>();
        skyTexture->upload("sky", kSkySize, kSkySize, 1, xt::FormatR8G8B8A8, xt::FilterNearest, levels);
        sky.texture = skyTexture.get();
        sky.width = sky.height = kSkySize;
        engine->uiSprites[sprites::kThemeSky] = &sky;
    }

    void TearDown() override
    {
        if (engine)
            engine->uiSprites[sprites::kThemeSky] = nullptr;
        skyTexture.reset();
        DrawTest::TearDown();
    }

    // The sky alone on a screen of the size, and the box of its disc.
    Box discAt(int width, int height)
    {
        game().screen_max_x = width;
        game().screen_max_y = height;
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        drawFrame();
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Box b;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (rgba[(size_t(y) * size_t(width) + size_t(x)) * 4] > 40)
                {
                    b.x0 = std::min(b.x0, x);
                    b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y);
                    b.y1 = std::max(b.y1, y);
                }
        return b;
    }

    std::unique_ptr<xt::Texture2D_GLES2> skyTexture;
    TextureEntry sky;
};

struct Screen
{
    int width, height;
};

TEST_F(SkyShape, WhatTheSkyShowsKeepsItsShapeOnEveryScreen)
{
    // Wide, 4:3, and wider than the sky was painted for.
    for (const Screen s : {Screen{1280, 720}, Screen{1024, 768}, Screen{1280, 540}})
    {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        const Box disc = discAt(s.width, s.height);
        ASSERT_FALSE(disc.empty()) << "the disc is in the sky";
        EXPECT_GT(disc.height(), 0.2f * float(s.height));
        EXPECT_NEAR(disc.width() / disc.height(), 1.0f, 0.03f)
            << disc.width() << " x " << disc.height() << " pixels";
    }
}

TEST_F(SkyShape, TheSkyFillsTheScreenCutAtTheSidesOrTopAndBottom)
{
    // On the wide screen the whole picture is stretched over it.
    const Box wide = discAt(1280, 720);
    ASSERT_FALSE(wide.empty());
    EXPECT_NEAR(wide.middleX() / 1280.0f, kDiscU, 0.01f);
    EXPECT_NEAR(wide.width() / 1280.0f, 2 * kDiscRadius, 0.01f);
    // Both ways the picture's middle stays at the screen's middle, at the
    // same size in screen heights (4:3: its sides cut off) or widths (wider:
    // its top and bottom).
    for (const Screen s : {Screen{1024, 768}, Screen{1280, 540}})
    {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        const Box disc = discAt(s.width, s.height);
        ASSERT_FALSE(disc.empty());
        const bool narrower = s.width * 720 < s.height * 1280;
        const float unit = narrower ? float(s.height) : float(s.width);
        const float wideUnit = narrower ? 720.0f : 1280.0f;
        EXPECT_NEAR(disc.height() / unit, wide.height() / wideUnit, 0.01f);
        EXPECT_NEAR((disc.middleX() - float(s.width) / 2) / unit, (wide.middleX() - 640.0f) / wideUnit,
                    0.01f);
        EXPECT_NEAR((disc.middleY() - float(s.height) / 2) / unit, (wide.middleY() - 360.0f) / wideUnit,
                    0.01f);
    }
}

} // namespace
