// The frame benchmark's ride at its size, 1280 x 720: the render layer draws
// the sky after the world's opaque geometry, and the overlay darkens the
// shadows only within the volumes' rectangle, which must give the very
// picture of drawing the sky first, as queued, and darkening the whole
// screen. Every 20th race frame is drawn once more in submission order and
// the two are compared whole, pixel by pixel, through starts, leans, crashes
// and retries.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <vector>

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

TEST(RidePicture, TheFastDrawingOrderDrawsTheQueuedOrdersPicture)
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
                      size_t differing = 0;
                      size_t first = 0;
                      for (size_t i = 0; i < drawn.size(); i += 4)
                      {
                          if (drawn[i] != queued[i] || drawn[i + 1] != queued[i + 1] ||
                              drawn[i + 2] != queued[i + 2])
                          {
                              first = differing++ == 0 ? i / 4 : first;
                          }
                      }
                      EXPECT_EQ(differing, 0u) << "race frame " << frame << ", first at (" << first % kWidth
                                               << ", " << first / kWidth << ")";
                      ++compared;
                  });
        EXPECT_EQ(compared, kRaceFrames / kEvery);
        EXPECT_GT(crashedFrames, 0); // the ragdoll was among the pictures
        ride.shutDown();
    }
    gametest::freshGameData();
}

} // namespace
