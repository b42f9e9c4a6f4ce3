// The frame benchmark's ride at its size, 1280 x 720: the render layer draws
// the opaque geometry nearest first and the sky after it, and the overlay
// darkens the shadows only within the volumes' rectangle, which must give a
// picture nobody can tell from drawing the sky first and everything as
// queued, darkening the whole screen (where two surfaces lie in one plane
// the other one may win a pixel). Every 20th race frame is drawn once more in
// submission order and the two are compared whole (40 dB PSNR or more, no
// 16 x 16 block off by more than 8 levels), through starts, leans, crashes
// and retries.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <vector>

#include "app/FrameDifference.h"
#include "game/FreshGameData.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/ScriptedRide.h"
#include "support/TempDataRoots.h"

namespace
{

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kRaceFrames = 600;
constexpr int32_t kEvery = 20;

std::vector<uint8_t> picture()
{
    std::vector<uint8_t> rgba(size_t(kWidth) * size_t(kHeight) * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

TEST(RidePicture, TheFastDrawingOrderDrawsTheQueuedOrdersPictureToTheEye)
{
    support::TempDataRoots roots;
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    gametest::freshGameData();
    {
        support::GlContext gl(kWidth, kHeight);
        support::ScriptedRide ride(kWidth, kHeight);
        ASSERT_TRUE(ride.reachRace());
        RenderContext& render = *EngineContext::instance()->renderContext;
        int32_t compared = 0;
        int32_t crashedFrames = 0;
        ride.ride(kRaceFrames,
                  [&](int32_t frame)
                  {
                      if (frame % kEvery != 0)
                          return;
                      crashedFrames += GameData::instance().isCrashed;
                      const std::vector<uint8_t> drawn = picture();
                      render.setSubmissionOrder(true);
                      ride.renderer().render();
                      const std::vector<uint8_t> queued = picture();
                      render.setSubmissionOrder(false);
                      const frames::Difference d =
                          frames::compare(kWidth, kHeight, 4, drawn.data(), queued.data());
                      EXPECT_GE(d.psnr, frames::kMinPsnr) << "race frame " << frame;
                      EXPECT_LE(d.worstBlock, frames::kMaxBlockMean)
                          << "race frame " << frame << ", at (" << d.worstX << ", " << d.worstY << ")";
                      ++compared;
                  });
        EXPECT_EQ(compared, kRaceFrames / kEvery);
        EXPECT_GT(crashedFrames, 0); // the ragdoll was among the pictures
        ride.shutDown();
    }
    gametest::freshGameData();
}

} // namespace
