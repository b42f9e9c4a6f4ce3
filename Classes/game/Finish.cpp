/*
 * Advances the race counters and turns the first crossing of the finish line into results, effects
 * and stars. On that frame detectFinish has finishTime turn the clock frame and the bike's speed
 * into milliseconds, reads the previous best, and only then lets storeResult write, so the old
 * value stays available for comparison. It then sets isFinished and clears controls_enabled. Those
 * two flags block a second detection and also halt the frame counter and the replay positions that
 * the other stages handle. A test ride ends in the editor menu, while other runs go on to
 * awardStars.
 */
#include "game/Finish.h"

#include "audio/SoundCues.h"
#include "game/FrameStages.h"
#include "game/RidingStats.h"
#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Random.h"
#include "sys/VideoRecorder.h"
#include "world/RaceReset.h"
#include "world/Snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace finish
{

namespace
{

constexpr int32_t kConfettiCount = 30;
// A thirtieth of a full turn, 12 degrees, so 30 particles close the circle evenly. The step and
// kConfettiCount have to change together, or the ring gets a gap or overlaps itself.
constexpr float kConfettiStep = 0.20943952f;
constexpr int32_t kRecordingPauseFrames = 90;

int32_t clockFrame(const GameData& game)
{
    return game.animator != nullptr ? game.animator->getFrame() : 0;
}

void cheer(GameData& game, EngineContext& ctx)
{
    const int32_t c = game.player_character;
    int32_t voice;
    // Characters 0, 1 and 3 draw one of voices 26 to 28, characters 2 and 4 draw 21 or 22, and any
    // other number stays silent and leaves no replay entry.
    if (c == 0 || c == 1 || c == 3)
        voice = 26 + std::rand() % 3;
    else if (c == 2 || c == 4)
        voice = 21 + std::rand() % 2;
    else
        return;
    playVoice(ctx, c, voice, 0, 3.0f * game.sfx_volume);
    // The replay entry keeps the plain 3.0, without the sfx_volume factor of the live call.
    game.addSfxReplayFrame(game.game_frame_count, kReplayVoiceMark + voice, 3.0f, false);
}

void confetti(GameData& game)
{
    const Vec3f pos{float(game.level_finish.x), float(-game.level_finish.y), -1.0f};
    for (int32_t k = 0; k < kConfettiCount; ++k)
    {
        const float a = float(k) * kConfettiStep;
        const Vec3f dir{std::cos(a), std::sin(a), -0.01532f};
        // Drawn once into locals because the live particle and the replay entry must share the
        // same values; a second draw would make the replayed burst differ.
        const float speed = rand_FloatRange(0.15f, 0.35f);
        const float size = rand_FloatRange(0.02f, 0.05f);
        const float growth = rand_FloatRange(0.002f, 0.004f);
        game.addParticle(pos, dir, 1.0f, speed, growth, size, 94, 1);
        game.addParticleReplayFrame(game.game_frame_count, pos, dir, 1.0f, speed, growth, size, 94, 1);
    }
}

// The best time of the current mode before this run.
int32_t previousBest(GameData& game)
{
    const int32_t mode = game.player_checkpoints;
    const level_info info = game.getActualLevelInfo();
    // A mode outside the table yields kNoTime instead of an index past best_time.
    return mode >= 0 && mode < kCheckpointModeCount ? info.best_time[mode][0] : kNoTime;
}

void storeResult(GameData& game, int32_t old)
{
    const float time = game.race_finished_time;
    // The early return keeps an editor level's time in its save slot and out of the best times and
    // the ghost.
    if (isEditorLevel(game))
    {
        game.setSaveSlotCreatorBestTime(game.actual_les, time);
        return;
    }
    game.addBestTime(int32_t(time));
    if (time < float(old))
        game.flushCheckpointTimesQueue();
    // An equal time also replaces the ghost, and save_ghost_replay keeps the run however slow it
    // was.
    if (game.save_ghost_replay || time <= float(game.ghost_replay_time))
        game.keepRunAsGhost(int32_t(time));
}

// A test ride that reaches the finish approves the level for sharing and
// goes back to the editor menu with the sharing panel open.
void endTestRide(GameData& game, EngineContext& ctx)
{
    stopEngineIdle(ctx);
    game.setLevelApproved(game.actual_les, true);
    // Cleared only now because storeResult has already asked isEditorLevel; without the flag
    // during that call, the time could have gone to the best times instead of the save slot.
    game.le_testing_level = false;
    game.le_sharing_menu_on = true;
    returnToEditorMenu(game, ctx);
    const SnapshotServices services = snapshotServices(game, ctx);
    if (services.showEditorTextFields)
        services.showEditorTextFields(game.levelName);
}

} // namespace

float finishTime(int32_t frame, float speed)
{
    // Takes off up to one frame of 1/30 s in proportion to speed, then rounds down. Frame 300 at
    // 10 m/s is 10 s less half a frame, so 9983 ms; at 20 m/s or more it is 9966 ms.
    return std::floor((float(frame) / 30.0f + std::min(speed, 20.0f) / 20.0f * -0.033333335f) * 1000.0f);
}

bool crossedFinish(const GameData& game)
{
    for (const b2Body* b : {game.mainBody, game.frontWheelBody, game.backWheelBody})
    {
        if (b != nullptr && -double(b->GetPosition().y) > game.level_finish.x)
            return true;
    }
    return false;
}

bool isEditorLevel(const GameData& game)
{
    // The editor screen's test button starts its ride without le_testing_level.
    return game.le_testing_level || game.le_can_edit;
}

void tickRaceClocks(GameData& game, EngineContext& ctx)
{
    // These two counters stand still during a crash, in camera mode and while the controls are
    // off, which includes the time after the finish. The crash and finish counters below depend on
    // their own flags and keep running.
    if (!game.isCrashed && game.controls_enabled && !game.camera_mode)
    {
        ++game.game_frame_count;
        ++game.game_fade_timer;
    }
    if (game.isCrashed)
        ++game.game_crash_timer;
    if (game.isFinished)
        ++game.game_finished_timer;
    // Three seconds after the finish the gameplay video stops recording, as
    // long as the recorder still reports it running.
    sys::VideoRecorder& recorder = sys::videoRecorder();
    // The timer stays above the limit on later frames, so isRecording is what ends the repeated
    // calls to pauseRecording.
    if (game.isFinished && game.video_sharing_enabled && game.game_finished_timer > kRecordingPauseFrames &&
        recorder.isRecordingSupported() && recorder.isRecording())
    {
        recorder.pauseRecording();
        ctx.recordingPaused = 1;
    }
}

bool detectFinish(GameData& game, EngineContext& ctx)
{
    // A wreck that slides over the line does not finish. mainBody is tested here although
    // crossedFinish skips null bodies, because a wheel could satisfy that test while the speed
    // below is read from mainBody.
    if (game.isCrashed || game.isFinished || game.mainBody == nullptr || !crossedFinish(game))
        return false;
    const float speed = game.mainBody->GetLinearVelocity().Length();
    game.race_finished_frame = clockFrame(game);
    game.race_finished_time = finishTime(game.race_finished_frame, speed);

    const int32_t old = previousBest(game);
    storeResult(game, old);
    if (game.race_finished_time == float(old))
        cheer(game, ctx);
    playFinishLineSound(ctx, game.sfx_volume);
    game.random_number = rand_FloatRange(0.0f, 0.99f);
    confetti(game);

    game.isFinished = true;
    ++game.total_times_finished;
    game.controls_enabled = false;
    game.race_finished = true;
    // Drops inputs still held while crossing, so none stays marked as pressed after the controls
    // go off.
    game.acc_down = game.brake_down = game.left_down = game.right_down = false;
    releaseEngineThrottle(ctx, true, game.sfx_volume);
    if (game.le_testing_level)
        endTestRide(game, ctx);
    else
        awardStars(game);
    return true;
}

int32_t awardStars(GameData& game)
{
    game.new_stars = 0;
    const int32_t m = game.player_checkpoints;
    if (m < 0 || m >= kCheckpointModeCount)
        return 0;
    // Goals are marked in this local copy, which is written back once after the loop and only if a
    // star is new.
    level_info info = game.getActualLevelInfo();
    int32_t* starIds[3] = {&game.new_star1_id, &game.new_star2_id, &game.new_star3_id};
    for (int32_t g = 0; g < kGoalCount; ++g)
    {
        // A goal unlocked in an earlier run is passed over, so its star is not paid into the bank
        // twice.
        if (info.goal_unlocked[m][g])
            continue;
        const float value = info.goal_value[m][g];
        bool met = false;
        switch (info.goal_type[m][g])
        {
        case 1:
            // The limit is cut to whole milliseconds to match the finish time: 35000.9 is met by
            // 35000 but not by 35001.
            met = game.race_finished_time <= float(int32_t(value));
            break;
        case 5:
            met = game.race_retry_count == 0;
            break;
        case 6:
            met = true;
            break;
        case 3:
            // Flips still queued at the finish count along with the committed ones; the coin and
            // pumpkin goals do the same.
            met = game.race_backflip_count + game.race_backflip_queued_count >= int32_t(value);
            break;
        case 4:
            met = game.race_frontflip_count + game.race_frontflip_queued_count >= int32_t(value);
            break;
        case 2:
            // A level without coins meets this goal at once, since 0 >= 0.
            met = game.race_coins_count + game.race_coins_queued_count >= game.race_all_coins_count;
            break;
        case 8:
            met = game.race_pumpkins_count + game.race_pumpkins_queued_count >= game.race_all_pumpkins_count;
            break;
        default:
            break;
        }
        if (!met)
            continue;
        // The star ids fill up in order of discovery. If goals 0 and 2 are new, new_star1_id
        // becomes 0, new_star2_id becomes 2 and new_star3_id keeps its old value, so new_stars
        // tells how many are valid.
        info.goal_unlocked[m][g] = true;
        *starIds[std::min(game.new_stars, 2)] = g;
        ++game.new_stars;
    }
    if (game.new_stars > 0)
    {
        game.stars_bank += game.new_stars;
        game.stars_unlocked += game.new_stars;
        game.setActualLevelInfo(info);
    }
    return game.new_stars;
}

void recordReplayFrame(GameData& game)
{
    if (game.isCrashed || !game.controls_enabled || game.camera_mode)
        return;
    const int32_t n = game.game_frame_count;
    // With a step of 3 the frames 0, 1, 3, 6 and so on are kept. A step of zero or less keeps just
    // 0 and 1 and avoids a division by zero.
    const bool due = game.replay_step > 0 ? n % game.replay_step == 0 : n == 0;
    if (due || n == 1)
        game.addReplayFrame(n);
}

} // namespace finish
