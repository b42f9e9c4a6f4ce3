// The overlay pass on Mesa: the stencil shadows it darkens, the fade's veil
// and loading picture, and the alert's backdrop and panel.
#include "OverlayGlFixture.h"
#include "game/FrameDriver.h"
#include "sys/Alert.h"
#include "ui/OverlayPass.h"
#include "ui/UiScreens.h"

namespace
{

using uitest::near;
using uitest::OverlayGlTest;

TEST_F(OverlayGlTest, ShadowDarkeningReachesOnlyThePixelsTheShadowVolumesMarked)
{
    GameData& g = game();
    g.shadows_on = true;
    g.game_state = GameState::Startup; // no screen over it
    // The scene pass leaves shadowed pixels off 0x80 and the test set to
    // not-equal, and says where its volumes went.
    const auto markShadows = [&](int32_t width)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width, uitest::kHeight);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glStencilFunc(GL_NOTEQUAL, 0x80, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    };
    RenderContext& rc = *engine->renderContext;
    markShadows(100);
    rc.resetStencilArea();
    rc.growStencilArea({0, 0, 100, uitest::kHeight});

    // Through the hook the shell installs in the frame driver.
    const ScreenSteps steps = uiScreenSteps();
    ASSERT_TRUE(steps.drawOverlay);
    in2D([&] { steps.drawOverlay(g, *engine); });
    // 47% of (0, 0, 0.078) over mid grey.
    EXPECT_TRUE(near(at(50, 120), {68, 68, 77, 255}));
    EXPECT_TRUE(near(at(200, 120), {128, 128, 128, 255}));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // The darkening keeps to the volumes' rectangle: nothing without one,
    // the whole screen when the render layer takes the plain way.
    for (const bool plain : {false, true})
    {
        clearTo(0.5f);
        markShadows(100);
        rc.resetStencilArea();
        rc.setSubmissionOrder(plain);
        in2D([&] { steps.drawOverlay(g, *engine); });
        EXPECT_TRUE(
            near(at(50, 120), plain ? uitest::Rgba{68, 68, 77, 255} : uitest::Rgba{128, 128, 128, 255}))
            << (plain ? "plain" : "cut");
    }
    rc.setSubmissionOrder(false);

    // The main menu draws its own scene without shadows.
    clearTo(0.5f);
    g.game_state = GameState::MainMenu;
    in2D([&] { drawOverlay(g, *engine); });
    EXPECT_TRUE(near(at(50, 120), {128, 128, 128, 255}));
}

TEST_F(OverlayGlTest, FadeVeilFollowsTheFadeAlphaUnderTheLoadingPicture)
{
    GameData& g = game();
    g.iPad = true; // the picture at its own size
    g.fade_in = true;
    g.fade_timer = 1;
    g.loading_pic = 2;
    g.random_number = 0.85f;
    in2D([&] { drawOverlay(g, *engine); });
    // Alpha 102 of black over mid grey, away from the picture and the texts.
    EXPECT_TRUE(near(at(4, 236), {77, 77, 77, 255}));
    EXPECT_TRUE(near(at(316, 4), {77, 77, 77, 255}));

    clearTo(0.5f);
    g.fade_timer = 4;
    in2D([&] { drawOverlay(g, *engine); });
    EXPECT_TRUE(near(at(4, 236), {0, 0, 0, 255}));
    // The picture hangs above the middle: 360 x 180 points at S = 0.3125.
    EXPECT_GT(uitest::brightness(at(160, 167)), 60);
    EXPECT_FLOAT_EQ(overlayMetrics().scratchHeight, float(uitest::kHeight)); // reset at the end of the pass
    EXPECT_FLOAT_EQ(overlayMetrics().scratchWidth, uitest::kHeight * 4.0f / 3.0f);

    // Beyond the five pictures the veil is drawn alone.
    clearTo(0.5f);
    g.loading_pic = 5;
    in2D([&] { drawOverlay(g, *engine); });
    EXPECT_TRUE(near(at(160, 167), {0, 0, 0, 255}));

    // Shutting down draws nothing at all.
    clearTo(0.5f);
    g.shutting_down = true;
    in2D([&] { drawOverlay(g, *engine); });
    EXPECT_TRUE(near(at(4, 236), {128, 128, 128, 255}));
}

TEST_F(OverlayGlTest, AlertDimsTheFrameBehindItsPanel)
{
    GameData& g = game();
    sys::AlertCenter::instance().show({"", "OK?", {"OK"}, nullptr});
    in2D([&] { drawOverlay(g, *engine); });
    sys::AlertCenter::instance().clear();
    EXPECT_TRUE(g.ui_alert_on);
    // 87% black over mid grey.
    EXPECT_TRUE(near(at(4, 236), {17, 17, 17, 255}));
    // The panel, 54 x 30 pixels at S = 0.3125 with its top-left corner at
    // (133, 135), shows its own colour left of the text and above the button.
    EXPECT_FALSE(near(at(140, 125), {17, 17, 17, 255}, 10));
}

} // namespace
