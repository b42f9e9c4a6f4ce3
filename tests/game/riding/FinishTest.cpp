/*
 * Drives finish detection, star awards, the race clocks and the recorder pause directly on a built
 * bike, without stepping the physics world. A test puts a body past the line by hand, sets the
 * animator's frame as the race clock, calls the function and reads the result back from the shared
 * game state and the level info. A finish depends on flags left by the call before, such as
 * isFinished and goal_unlocked, so tests that loop over cases clear them first. The race clock
 * runs at 30 frames a second, so frame 900 stands for 30000 ms.
 */
#include "RidingFixture.h"

#include "game/Drive.h"
#include "game/Finish.h"
#include "game/RidingStats.h"
#include "state/Animations.h"
#include "sys/VideoRecorder.h"

namespace
{

using ridingtest::RidingTest;

TEST(FinishTime, SubFrameCorrectionFollowsTheSpeed)
{
    // The expected times fit one frame of 33.3 ms being taken off in proportion to speed, complete
    // at 20 and capped there, with the fraction then dropped. At speed 10 half a frame goes: 30000
    // - 16.67 gives 29983. At 25 it is still one frame: 29966.
    struct Case
    {
        int frame;
        float speed;
        float ms;
    };
    const Case cases[] = {
        {900, 25.0f, 29966.0f}, {900, 10.0f, 29983.0f}, {900, 0.0f, 30000.0f}, {30, 20.0f, 966.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(finish::finishTime(c.frame, c.speed), c.ms) << c.frame << " at " << c.speed;
}

class FinishTest : public RidingTest
{
  protected:
    void SetUp() override
    {
        RidingTest::SetUp();
        game().animator = new Animations();
        game().actual_luid = 12;
        game().player_checkpoints = 0;
        buildBike();
        // The line lies 5 m along the track. Track distance is the negated physics y, so a body
        // has crossed once its y is below -5.
        game().level_finish = point{5.0, 0.0};
        game().controls_enabled = true;
    }

    void setGoals(std::initializer_list<std::pair<int, float>> goals)
    {
        // The level info is changed in a local variable and takes effect only through
        // setActualLevelInfo. Slots past the given list keep the goals they had.
        level_info info = game().getActualLevelInfo();
        int g = 0;
        for (const auto& [type, value] : goals)
        {
            info.goal_type[0][g] = type;
            info.goal_value[0][g] = value;
            ++g;
        }
        game().setActualLevelInfo(info);
    }

    // Puts the body 1 cm past the line at 5 m, keeping its height and setting its angle to 0.
    // Setting the transform gives no speed, so the finish time gets no sub-frame correction.
    void moveAcross(b2Body* body) { body->SetTransform(b2Vec2(body->GetPosition().x, -5.01f), 0.0f); }
};

TEST_F(FinishTest, FrontWheelAloneAcrossTheLineFinishesOnce)
{
    // With the bike at its start there is no finish, which shows that the wheel moved next is what
    // causes it.
    EXPECT_FALSE(finish::detectFinish(game(), *ctx));
    moveAcross(game().frontWheelBody);
    game().animator->setFrame(900);
    ASSERT_TRUE(finish::detectFinish(game(), *ctx));
    EXPECT_TRUE(game().isFinished);
    EXPECT_TRUE(game().race_finished);
    EXPECT_FALSE(game().controls_enabled);
    EXPECT_EQ(game().race_finished_frame, 900);
    EXPECT_EQ(game().race_finished_time, 30000.0f);
    EXPECT_EQ(game().getActualLevelInfo().best_time[0][0], 30000);
    EXPECT_EQ(game().particle_count, 30); // the confetti ring
    EXPECT_EQ(game().total_times_finished, 1);
    // The wheel is still across the line, but a race already finished is not detected again, so
    // the count stays at 1.
    EXPECT_FALSE(finish::detectFinish(game(), *ctx));
    EXPECT_EQ(game().total_times_finished, 1);
}

TEST_F(FinishTest, CrashedBikeCannotFinishAndTheRiderCheersOnlyOnATie)
{
    // The body stays across the line for the whole test. The first call therefore fails only
    // because of the crash, and the rounds below need no second move.
    moveAcross(game().mainBody);
    game().isCrashed = true;
    EXPECT_FALSE(finish::detectFinish(game(), *ctx));

    // Each round finishes in 30000 ms, from frame 900 on a standing bike. A best of 30000 is a tie
    // and cheers; 29999 is faster than this run, and kNoTime means there is nothing to tie with.
    struct Case
    {
        int32_t best;
        int cheers;
    };
    for (const Case& c : {Case{30000, 1}, Case{29999, 0}, Case{kNoTime, 0}})
    {
        game().isCrashed = false;
        // Without clearing this the second round would find the race already finished and detect
        // nothing. The sound count below is cleared so that it holds this round's cheer alone.
        game().isFinished = false;
        game().replay_sfx_frames_count = 0;
        level_info info = game().getActualLevelInfo();
        // The finish before has written its own time into the table, so all slots are set again
        // and only the first holds the best under test.
        for (int i = 0; i < kBestTimeCount; ++i)
            info.best_time[0][i] = i == 0 ? c.best : kNoTime;
        game().setActualLevelInfo(info);
        game().animator->setFrame(900);
        game().player_character = 0;
        ASSERT_TRUE(finish::detectFinish(game(), *ctx));
        ASSERT_EQ(game().replay_sfx_frames_count, c.cheers) << c.best;
        if (c.cheers == 1)
        {
            // Recorded as a voice, so a replay never plays it as an effect cue.
            EXPECT_GE(game().replay_sfx[0].sfx_id, kReplayVoiceMark + 26);
            EXPECT_LE(game().replay_sfx[0].sfx_id, kReplayVoiceMark + 28);
            EXPECT_FLOAT_EQ(game().replay_sfx[0].sfx_volume, 3.0f);
        }
    }
}

TEST_F(FinishTest, TestRideKeepsNoBestTime)
{
    // The finish itself still counts on a test ride. Frame 300 would give 10000 ms, yet the best
    // time stays kNoTime and no star is won.
    game().le_testing_level = true;
    moveAcross(game().mainBody);
    game().animator->setFrame(300);
    ASSERT_TRUE(finish::detectFinish(game(), *ctx));
    EXPECT_EQ(game().getActualLevelInfo().best_time[0][0], kNoTime);
    EXPECT_EQ(game().new_stars, 0);
}

TEST_F(FinishTest, StarsFollowTheGoalsInOrderAndOnlyOnce)
{
    struct Case
    {
        int type;
        float value;
        float time;
        int retries;
        bool met;
    };
    // Type 1 compares the time with its limit: 45000 is within 45000.7 and 45001 is not. Type 5
    // fails after one retry, type 6 is met even with a slow time and three retries, and type 7 is
    // not met.
    const Case cases[] = {
        {1, 45000.7f, 45000.0f, 0, true}, {1, 45000.7f, 45001.0f, 0, false}, {5, 0, 1000.0f, 1, false},
        {5, 0, 1000.0f, 0, true},         {6, 0, 99999.0f, 3, true},         {7, 0, 1000.0f, 0, false},
    };
    for (const Case& c : cases)
    {
        level_info info = game().getActualLevelInfo();
        // An earlier case may have earned goal 0, and an unlocked goal gives no second star, so
        // the flag is cleared before each case.
        info.goal_unlocked[0][0] = false;
        game().setActualLevelInfo(info);
        setGoals({{c.type, c.value}});
        game().race_finished_time = c.time;
        game().race_retry_count = c.retries;
        EXPECT_EQ(finish::awardStars(game()), c.met ? 1 : 0) << c.type << " " << c.time;
    }

    // Goal 0 earned earlier; goals 1 and 2 are met now, in their order.
    TearDown();
    // Together with the TearDown above this starts a fresh game. The met cases have already banked
    // stars, while the totals checked below count from zero.
    SetUp();
    setGoals({{6, 0}, {2, 0}, {3, 2}});
    level_info info = game().getActualLevelInfo();
    info.goal_unlocked[0][0] = true;
    game().setActualLevelInfo(info);
    // Queued counts add to the committed ones: 2 + 1 coins make all 3, and 1 + 1 back flips reach
    // the value 2 of the third goal.
    game().race_all_coins_count = 3;
    game().race_coins_count = 2;
    game().race_coins_queued_count = 1;
    game().race_backflip_count = 1;
    game().race_backflip_queued_count = 1;
    EXPECT_EQ(finish::awardStars(game()), 2);
    EXPECT_EQ(game().new_star1_id, 1);
    EXPECT_EQ(game().new_star2_id, 2);
    EXPECT_EQ(game().stars_bank, 2);
    EXPECT_EQ(game().stars_unlocked, 2);
    // The first call unlocked both goals, so a repeat on the same state awards nothing.
    EXPECT_EQ(finish::awardStars(game()), 0);
}

TEST_F(FinishTest, ClocksAndReplayFramesRunOnlyWhileRacing)
{
    game().replay_step = 2;
    int recorded = 0;
    for (int i = 0; i < 6; ++i)
    {
        // The clock ticks before the frame is recorded, so the first recorded frame is 1. After
        // that the multiples of replay_step are kept.
        finish::tickRaceClocks(game(), *ctx);
        finish::recordReplayFrame(game());
        recorded = game().replay_position_frames_count;
    }
    EXPECT_EQ(game().game_frame_count, 6);
    EXPECT_EQ(recorded, 4); // frames 1, 2, 4 and 6
    // After a crash the tick moves the crash timer instead of the race clock, and recording stops
    // at the four frames it has.
    game().isCrashed = true;
    finish::tickRaceClocks(game(), *ctx);
    finish::recordReplayFrame(game());
    EXPECT_EQ(game().game_frame_count, 6);
    EXPECT_EQ(game().game_crash_timer, 1);
    EXPECT_EQ(game().replay_position_frames_count, 4);
}

// A recorder that records until it is paused, and counts the pauses.
class FakeRecorder final : public sys::VideoRecorder
{
  public:
    bool supported = true;
    bool recording = true;
    bool stopsOnPause = true;
    int pauses = 0;
    bool isRecordingSupported() const override { return supported; }
    bool isRecording() const override { return recording; }
    bool isPaused() const override { return pauses > 0; }
    void pauseRecording() override
    {
        ++pauses;
        // With stopsOnPause false the recorder goes on reporting that it records, which makes the
        // caller ask again on the next frame.
        recording = !stopsOnPause;
    }
};

TEST_F(FinishTest, GameplayVideoPausesThreeSecondsAfterTheFinish)
{
    const struct
    {
        bool sharing, supported, recording, stopsOnPause;
        int pausesAt91, pausesAt95;
    } cases[] = {
        {true, true, true, true, 1, 1},  // paused once, on the 91st frame after the finish
        {true, true, true, false, 1, 5}, // asked again while it still reports recording
        {false, true, true, true, 0, 0}, // video sharing off
        {true, false, true, true, 0, 0}, // recording unsupported
        {true, true, false, true, 0, 0}, // not recording
    };
    for (const auto& c : cases)
    {
        FakeRecorder recorder;
        recorder.supported = c.supported;
        recorder.recording = c.recording;
        recorder.stopsOnPause = c.stopsOnPause;
        // The recorder lives for one round of the loop. Each round installs its own before
        // ticking, and the nullptr after the loop drops the last one.
        sys::setVideoRecorder(&recorder);
        game().video_sharing_enabled = c.sharing;
        game().isFinished = true;
        game().game_finished_timer = 0;
        ctx->recordingPaused = 0;
        // Ninety frames are the three seconds, and no pause may come within them. The next tick is
        // the first that may ask.
        for (int frame = 1; frame <= 90; ++frame)
            finish::tickRaceClocks(game(), *ctx);
        EXPECT_EQ(recorder.pauses, 0);
        finish::tickRaceClocks(game(), *ctx);
        EXPECT_EQ(recorder.pauses, c.pausesAt91) << c.sharing << c.supported << c.recording;
        EXPECT_EQ(ctx->recordingPaused, c.pausesAt91);
        for (int frame = 92; frame <= 95; ++frame)
            finish::tickRaceClocks(game(), *ctx);
        EXPECT_EQ(recorder.pauses, c.pausesAt95) << c.sharing << c.supported << c.recording;
    }
    sys::setVideoRecorder(nullptr);
    // The platform's own recorder records nothing, so nothing is paused.
    EXPECT_FALSE(sys::videoRecorder().isRecordingSupported());
    game().video_sharing_enabled = true;
    ctx->recordingPaused = 0;
    // The race is still finished and sharing is on, so it is the recorder that holds the pause
    // back here.
    finish::tickRaceClocks(game(), *ctx);
    EXPECT_EQ(ctx->recordingPaused, 0);
}

} // namespace
