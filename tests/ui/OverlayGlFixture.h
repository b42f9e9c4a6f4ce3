// The world drawing's Mesa fixture (bundle effects, fonts and atlases, a
// fresh game state and engine block) set up for the 2D pass: no screen of a
// game state, the overlay's metrics and projection for the 320 x 240 surface
// and a mid-grey frame with the stencil's unshadowed value.
#pragma once

#include "ui/Overlay.h"
#include "world/draw/DrawFixture.h"

namespace uitest
{

using drawtest::kHeight;
using drawtest::kWidth;
using Rgba = drawtest::Rgba;

class OverlayGlTest : public drawtest::DrawTest
{
  protected:
    void SetUp() override
    {
        drawtest::DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        GameData& g = game();
        g.game_state = GameState::Startup;
        g.touch_max_x = kWidth;
        g.touch_max_y = kHeight;
        initOverlayMetrics(g);
        // The overlay pass's own projection, for primitives drawn without it.
        xt::RenderDevice::setProjection(xt::orthoMatrix(0, kWidth, 0, kHeight, -110, 110));
        clearTo(0.5f);
    }

    // Colour grey, depth 1 and the stencil's unshadowed value 0x80.
    void clearTo(float grey)
    {
        const float c[4] = {grey, grey, grey, 1};
        xt::RenderDevice::clear(1, c, 1, 1, 0x80, 1.0f);
    }

    // The 2D pass as the frame runs it.
    template <typename Draw> void in2D(Draw draw)
    {
        render->begin2D();
        render->setEffect(EffectDepthlessAlphaBlendColorize);
        draw();
        render->end2D();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    Rgba at(int x, int y) const { return gl->readPixel(x, y); }
};

// Each channel within the tolerance, saying both colours when not.
inline ::testing::AssertionResult near(const Rgba& got, const Rgba& expected, int tolerance = 6)
{
    return drawtest::same(got, expected, tolerance);
}

using drawtest::brightness;

} // namespace uitest
