// 900 frames of the game's loop on Mesa's surfaceless context, as the shell
// runs them (update, then draw) on a fresh data folder: the start-up takes
// the first run into the first level, a scripted rider rides it (throttle,
// leans, brakes, retries), finishes it and plays it again from the
// level-complete screen, the picture shows the world, and the shell's
// teardown leaves no engine block and, under LeakSanitizer, no leak.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <vector>

#include "game/FreshGameData.h"
#include "platform/GamepadState.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/ScriptedRide.h"
#include "support/TempDataRoots.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZANDREL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANDREL_LEAK_CHECK 1
#endif
#endif
#ifdef ZANDREL_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace
{

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 270;
constexpr int32_t kRaceFrames = 900;

double shareNotBlack(int32_t width, int32_t height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    size_t lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        lit += rgba[i] || rgba[i + 1] || rgba[i + 2];
    return double(lit) / double(size_t(width) * size_t(height));
}

TEST(LongRide, NineHundredRaceFramesOfTheFirstLevelEndCleanly)
{
    support::TempDataRoots roots;
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    gametest::freshGameData();
    GameData& g = GameData::instance();
    {
        support::GlContext gl(kWidth, kHeight);
        support::ScriptedRide ride(kWidth, kHeight);
        ASSERT_TRUE(ride.reachRace()) << "game state " << g.game_state;
        EXPECT_EQ(g.actual_luid, 1);
        EXPECT_FALSE(g.controls_enabled); // waiting for the rider
        ASSERT_NE(g.mainBody, nullptr);

        const b2Vec2 start = g.mainBody->GetPosition();
        float farthest = 0.0f;
        bool controlsTaken = false;
        bool leftTheRace = false;
        bool finished = false;
        int32_t retriesAsked = 0;
        int32_t retriesTaken = 0;
        bool playedAgain = false;
        ride.ride(kRaceFrames,
                  [&](int32_t frame)
                  {
                      leftTheRace |= g.game_state != GameState::Race;
                      controlsTaken |= g.controls_enabled;
                      if (g.mainBody)
                          farthest = std::max(farthest, (g.mainBody->GetPosition() - start).Length());
                      // A retry sends the rider back to wait for the countdown;
                      // on a finished race the same button plays the level again.
                      const bool retryButton = (support::scriptedButtons(frame) & (1u << kPadB)) != 0;
                      if (retryButton && !finished)
                      {
                          ++retriesAsked;
                          retriesTaken += !g.controls_enabled;
                      }
                      playedAgain |= finished && !g.isFinished;
                      finished = g.isFinished;
                  });
        EXPECT_EQ(ride.raceFrames(), kRaceFrames);
        EXPECT_FALSE(leftTheRace);
        EXPECT_TRUE(controlsTaken);
        EXPECT_GT(farthest, 10.0f); // metres: the throttle took the bike away from the start
        EXPECT_GE(retriesAsked, 1);
        EXPECT_EQ(retriesTaken, retriesAsked);
        EXPECT_TRUE(playedAgain);
        EXPECT_GT(shareNotBlack(kWidth, kHeight), 0.9);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        ride.shutDown();
        EXPECT_EQ(EngineContext::instance(), nullptr);
    }
    gametest::freshGameData();
#ifdef ZANDREL_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer reported leaks above";
#endif
}

} // namespace
