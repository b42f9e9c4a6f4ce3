// The riding HUD on Mesa's ES 2.0 context with the bundle's atlases, fonts and
// effects: what a race frame queues, in which depth order, and that the bar
// reaches the screen only once the rider rides.
#include <vector>

#include "render/RenderContextData.h"
#include "state/Animations.h"
#include "ui/Overlay.h"
#include "ui/RideHud.h"
#include "world/draw/DrawFixture.h"

namespace
{

// The world-drawing fixture's context, bundle and engine block, with a race
// under way on a level from x 0 to x 200.
class RideHudGl : public drawtest::DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        GameData& g = game();
        g.touch_max_x = drawtest::kWidth;
        g.touch_max_y = drawtest::kHeight;
        initOverlayMetrics(g);
        g.animator = new Animations();
        g.ianimator = new Animations();
        g.animator->setFrame(300);
        g.game_fade_timer = 10;
        g.level_start = {0, 0};
        g.level_finish = {200, 0};
        g.checkpoint_count = 2;
        g.checkpoints[0].position = {50, 0};
        g.checkpoints[1].position = {100, 0};
        g.checkpoints[1].checked = true;
        g.myWorld = new b2World(b2Vec2(-9.81f, 0));
        b2BodyDef def;
        g.mainBody = g.myWorld->CreateBody(&def);
        g.mainBody->SetTransform(b2Vec2(0, -20), 0); // 10 % of the way
        g.video_sharing_enabled = true;              // the desktop cannot record: no button
    }

    // One overlay pass holding only the HUD; returns the depths of the
    // blended records in drawing order.
    std::vector<float> drawHud()
    {
        const float grey[4] = {0.2f, 0.2f, 0.2f, 1};
        xt::RenderDevice::clear(1, grey, 1, 1, 0x80, 1.0f);
        xt::RenderDevice::setProjection(
            xt::orthoMatrix(0, drawtest::kWidth, 0, drawtest::kHeight, -110, 110));
        render->begin2D();
        render->setEffect(EffectDepthlessAlphaBlendColorize);
        drawRideHud(game(), *engine);
        DrawQueue& q = render->data().blendedQueue;
        q.sortByDepth();
        std::vector<float> depths;
        for (uint32_t i : q.order)
            depths.push_back(q.records[i].modelMatrix[14]);
        render->end2D();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return depths;
    }
};

TEST_F(RideHudGl, RaceFrameQueuesItsSpritesInDepthOrder)
{
    std::vector<float> riding = drawHud();
    // Vignette, the bar (two marks, marker, meter), four controls, retry, pause.
    EXPECT_EQ(riding, (std::vector<float>{4.8f, 6.8f, 6.8f, 6.8f, 6.8f, 6.8f, 6.8f, 6.8f, 7.2f, 7.2f, 7.8f}));

    game().isCrashed = true; // adds the crash sign and the plate
    game().gamepad_connected = true;
    std::vector<float> crashed = drawHud();
    EXPECT_EQ(crashed, (std::vector<float>{4.8f, 6.8f, 6.8f, 6.8f, 7.2f, 7.2f, 7.8f, 8.0f, 110.0f}));
}

TEST_F(RideHudGl, MeterReachesTheScreenOnceTheRiderRides)
{
    // A point of the meter right of the clock (placed by its reference
    // text) and left of the pause button.
    const OverlayMetrics& m = overlayMetrics();
    render->setFont(1);
    render->setTextScale(1.35f * m.lineHeight);
    const float clockRight = m.width / 2 + render->literalTextWidth("44:44:444") / 2;
    const float barRight = (m.width + 500 * m.uiScale * 1.2f) / 2; // the bundle's meter is 500 points
    ASSERT_LT(clockRight + 4, barRight);
    const int x = int((clockRight + barRight) / 2), y = int(0.99f * m.height - 4);
    game().game_fade_timer = 0;
    drawHud();
    const auto hidden = gl->readPixel(x, y);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(hidden[size_t(c)], 51, 3) << c;

    game().game_fade_timer = 10;
    drawHud();
    const auto shown = gl->readPixel(x, y);
    EXPECT_GT(std::abs(int(shown[0]) - 51) + std::abs(int(shown[1]) - 51) + std::abs(int(shown[2]) - 51), 40)
        << int(shown[0]) << " " << int(shown[1]) << " " << int(shown[2]);
}

} // namespace
