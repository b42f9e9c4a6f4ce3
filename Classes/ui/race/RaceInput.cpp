// The race's input in GameState::Race: the level-complete buttons first (from
// the 16th frame after the finish), then the riding HUD's: restart from the
// checkpoint, the video button, pause, restart from the start, the tap after
// a crash, the free camera and the test ride's edit button.
#include "ui/race/RaceInput.h"

#include <algorithm>

#include "assets/SpriteSlots.h"
#include "audio/SoundCues.h"
#include "game/FrameDriver.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/VideoRecorder.h"
#include "ui/InputDispatch.h"
#include "ui/race/EndScreenLayout.h"
#include "ui/race/RaceProcedures.h"
#include "world/RaceReset.h"

namespace raceinput
{

using namespace endscreen;

PadPresses& padPresses()
{
    // One instance serves the race and the pause screen, since a press and its release arrive in
    // separate calls and may fall on different screens.
    static PadPresses presses;
    return presses;
}

namespace
{

int32_t interfaceFrame(const GameData& g)
{
    // Without an animator every press is noted at frame 0. The pause then starts at 0 too, and the
    // level-complete screen at 0 or below, so releases still pass the check.
    return g.ianimator ? g.ianimator->getFrame() : 0;
}

} // namespace

bool pressEdge(const ScreenInput& in, int32_t button)
{
    return in.pad.isGamePadButtonPressed[button] && !in.pad.isGamePadButtonPressedPrev[button];
}

void notePadPresses(const ScreenInput& in)
{
    // The button number is the index, so a button added here must stay below the four places of
    // pressedAt. A newer press overwrites the older one.
    for (int32_t b : {kPadA, kPadB, kPadY})
        if (pressEdge(in, b))
            padPresses().pressedAt[b] = interfaceFrame(in.g);
}

bool releasedAfterPress(const ScreenInput& in, int32_t button, int32_t since)
{
    // Only the frame in which the button comes up goes further; on other frames the noted press is
    // left alone.
    if (in.pad.isGamePadButtonPressed[button] || !in.pad.isGamePadButtonPressedPrev[button])
        return false;
    int32_t& at = padPresses().pressedAt[button];
    // INT32_MIN means no press and is tested apart, because since may hold that same value before
    // the first pause. With since at 500, a press at 500 counts and one at 499 does not.
    const bool taken = at != INT32_MIN && at >= since;
    // Cleared even when the press is refused, so it can't vouch for a later release.
    at = INT32_MIN;
    return taken;
}

CornerRect restartCorner(const ScreenInput& in)
{
    const Size p = spritePoints(in.ctx, sprites::slot("button_restart.tga"));
    const double w = in.S * p.w, h = in.S * p.h;
    // The larger of a tenth extra and the margin to the edge wins. On a 1000 by 600 screen with an
    // 80 by 80 sprite, the width is max(88, 90) = 90 and the height max(88, 83) = 88.
    return {0.0, in.H, std::max(1.1 * w, 0.01 * in.W + w), std::max(1.1 * h, 0.005 * in.H + h)};
}

CornerRect pauseCorner(const ScreenInput& in, int32_t spriteSlot)
{
    const Size p = spritePoints(in.ctx, spriteSlot);
    const double w = in.S * p.w, h = in.S * p.h;
    // Mirrors restartCorner at the right edge: with a width of 1000 and a sprite of 80, x is 910
    // and the rectangle runs 90 wide, right up to the edge.
    const double x = std::min(double(in.W) - w, 0.99 * in.W - w);
    return {x, in.H, double(in.W) - x, std::max(1.1 * h, 0.005 * in.H + h)};
}

void videoButtonRelease(const ScreenInput& in)
{
    if (!in.g.video_sharing_enabled)
        return;
    const Size p = spritePoints(in.ctx, sprites::slot("watch-replay-button-example.png"));
    const float k = in.g.iPad ? 1.0f : 1.5f;
    const float w = k * in.S * p.w, h = k * in.S * p.h;
    // The y given is the top edge, with y growing upwards. The button is centred on (W/2 - H/2,
    // 0.75 H), which on a 1000 by 600 screen is (200, 450).
    if (!isInputInRect(in, in.W / 2 - in.H / 2 - w / 2, 0.75f * in.H + h / 2, w, h))
        return;
    sys::VideoRecorder& video = sys::videoRecorder();
    if (!video.isRecordingSupported())
        return;
    playReleaseClick(in);
    // A recording still open is paused and labelled before it is shown. The code stays empty for a
    // level that isn't online.
    if (video.isRecording())
    {
        video.pauseRecording();
        video.attachRecordingData("LevelName", recordingLevelName(in.g).c_str());
        video.attachRecordingData("LevelCode", in.g.online_level != 0 ? in.g.le_reshare_code.c_str() : "");
    }
    // videoButtonPress sets recordingPaused to 1 when it starts or resumes a recording, so a set
    // flag means there is one to play; otherwise the recorder's own view opens.
    if (in.ctx.recordingPaused)
        video.playLastRecording();
    else
        video.showRecorderView();
}

} // namespace raceinput

namespace
{

using namespace endscreen;
using namespace raceinput;

bool anyTouchIn(ScreenInput& in, const CornerRect& r)
{
    return in.g.isRectTouched2(r.x, r.y, r.w, r.h);
}

bool hits(const ScreenInput& in, const Rect& r)
{
    return isInputInRect(in, r.x, r.y, r.w, r.h);
}

// The level-complete screen takes input: finished, no free camera, from frame 16.
bool completeTakesInput(const GameData& g)
{
    return g.isFinished && !g.camera_mode && g.game_finished_timer >= kInputFrom;
}

// The interface frame from which the level-complete screen took input.
int32_t completeInputSince(const GameData& g)
{
    const int32_t now = g.ianimator ? g.ianimator->getFrame() : 0;
    // Counts back from now by the frames the screen has been taking input, which relies on both
    // counters advancing together. With kInputFrom at 16, a timer of 40 and frame 500, the result
    // is 476: a press at 470 was made too early.
    return now - (g.game_finished_timer - kInputFrom);
}

// The buttons of the row as drawn for this race.
Rect rowButton(const ScreenInput& in, EndButton b)
{
    // A rectangle comes back even where the button has no action, as with the right-hand one of a
    // downloaded level outside a test ride. The callers must check the kind of level themselves.
    const GameData& g = in.g;
    const bool downloaded = g.online_level != 0;
    int32_t slot = sprites::slot("Menu-Item-PlayAgain.tga");
    if (b == EndButton::LevelList)
        slot = sprites::slot("Menu-Item-LevelList.tga");
    else if (b == EndButton::Right)
        slot = g.le_can_edit
                   ? sprites::slot("Menu-Item-EditLevel.tga")
                   : nextLevelFace(findNext(g), g.animate_level_unlock, g.level_unlock_timer, g.stars_bank)
                         .sprite;
    return endButtonRect(b, downloaded, in.W, in.H, in.S, spritePoints(in.ctx, slot));
}

void clearControls(GameData& g)
{
    g.acc_down = g.brake_down = g.left_down = g.right_down = false;
}

void retryFromCheckpoint(ScreenInput& in)
{
    // The checkpoints stay checked, unlike in restartRaceFromStart, and the retry count grows
    // rather than going back to zero.
    in.g.race_retry_count += 1;
    resetGame(in.g, in.ctx);
    refreshShadows(in.ctx);
}

void pauseRace(ScreenInput& in)
{
    GameData& g = in.g;
    playPressClick(in);
    g.le_move_down = false;
    g.le_selected_element = -1;
    g.element_selected_timer = 0;
    g.camera_mode = false;
    // Keys held at this moment are let go here, so the bike doesn't resume with the throttle or a
    // lean still on.
    clearControls(g);
    g.game_state = GameState::Paused;
    // Pad presses made before this frame won't count on the pause screen.
    padPresses().pauseSince = g.ianimator ? g.ianimator->getFrame() : 0;
    sys::VideoRecorder& video = sys::videoRecorder();
    if (g.video_sharing_enabled && video.isRecordingSupported() && video.isRecording())
        video.pauseRecording();
    stopEngineIdle(in.ctx);
    releaseEngineThrottle(in.ctx, false, g.sfx_volume);
}

void videoButtonPress(ScreenInput& in)
{
    GameData& g = in.g;
    const Size c = spritePoints(in.ctx, sprites::slot("button_camera.tga"));
    // Leaves room for the restart button on the left. With a width of 1000 and both sprites 80
    // wide, x is 10 + 104 = 114, past the restart corner's end at 90.
    const double x = 0.01 * in.W + 1.3 * in.S * c.w;
    if (!g.video_sharing_enabled || !g.isRectTouched2(x, in.H, 1.1 * in.S * c.w, 1.1 * in.S * c.h))
        return;
    sys::VideoRecorder& video = sys::videoRecorder();
    if (!video.isRecordingSupported())
        return;
    playPressClick(in);
    // After the finish the button can only pause a running recording; it neither resumes nor
    // starts one.
    if (g.isFinished)
    {
        if (video.isRecording())
            video.pauseRecording();
        return;
    }
    if (video.isRecording())
    {
        // A paused recording still answers isRecording, so pausing and resuming are told apart
        // here and a new one starts only when none is open.
        if (video.isPaused())
        {
            video.resumeRecording();
            in.ctx.recordingPaused = 1;
        }
        else
            video.pauseRecording();
        return;
    }
    video.startRecording();
    video.attachRecordingData("LevelName", recordingLevelName(g).c_str());
    video.attachRecordingData("LevelCode", g.online_level != 0 ? g.le_reshare_code.c_str() : "");
    in.ctx.recordingPaused = 1;
}

// The clicks of the level-complete buttons; their actions come on the release.
void levelCompletePress(ScreenInput& in)
{
    const GameData& g = in.g;
    if (!completeTakesInput(g))
        return;
    // Pad A clicks for built-in levels only, the same condition under which raceRelease starts the
    // next level.
    const bool builtIn = g.online_level == 0 && !g.le_can_edit;
    if ((builtIn && (hits(in, rowButton(in, EndButton::Right)) || pressEdge(in, kPadA))) ||
        (g.le_can_edit && hits(in, rowButton(in, EndButton::Right))))
        playPressClick(in);
    // B clicks like the button; Y, which plays again on its release, is silent here.
    if (hits(in, rowButton(in, EndButton::PlayAgain)) || pressEdge(in, kPadB))
        playPressClick(in);
    if (hits(in, rowButton(in, EndButton::LevelList)) && !(g.online_level != 0 && g.le_can_edit))
        playPressClick(in);
}

} // namespace

void racePress(ScreenInput& in)
{
    GameData& g = in.g;
    // Every edge is noted, even while riding; completeInputSince later rules out those made before
    // the level-complete screen took input.
    notePadPresses(in);
    levelCompletePress(in);

    // Restart from the last checkpoint.
    if (g.controls_enabled && !g.isFinished &&
        (in.pad.isGamePadButtonPressed[kPadB] || anyTouchIn(in, restartCorner(in))))
    {
        playPressClick(in);
        clearControls(g);
        retryFromCheckpoint(in);
    }
    videoButtonPress(in);
    const bool pauseChanged = in.pad.gamePadPauseState != in.pad.gamePadPauseStatePrev;
    if (!g.isFinished && (pauseChanged || anyTouchIn(in, pauseCorner(in, sprites::slot("button_pause.tga")))))
        pauseRace(in);

    // Restart from the start: Y at any time, or the retry sign of a crash.
    if (!g.isFinished && !g.camera_mode)
    {
        const Size t = spritePoints(in.ctx, sprites::slot("button_retry.tga"));
        const Size m = spritePoints(in.ctx, sprites::slot("button_meter.tga"));
        // Roughly centres the sign in the width the meter leaves. With a width of 1000, a meter of
        // 200 and a sign of 100, x is 353.5, so the sign spans 353.5 to 453.5 around the middle of
        // the remaining 800.
        const double x = (in.W - in.S * m.w - 0.93 * in.S * t.w) / 2;
        const bool onSign = g.isCrashed && isInputInRect(in, x, 0.99 * in.H, in.S * t.w, 1.75 * in.S * t.h);
        if (in.pad.isGamePadButtonPressed[kPadY] || onSign)
        {
            playReleaseClick(in);
            restartRaceFromStart(g, in.ctx);
        }
    }
    // A tap after a crash, or A, restarts from the checkpoint.
    if (g.game_crash_timer >= 6 && g.isCrashed && !g.isFinished && !g.camera_mode &&
        (in.pad.isGamePadButtonPressed[kPadA] || isInputInRect(in, 0, 0.8 * in.H, in.W, 0.8 * in.H)))
    {
        playPressClick(in);
        retryFromCheckpoint(in);
    }
    if (g.camera_mode && isInputInRect(in, 0, 0.9 * in.H, in.W, 0.9 * in.H))
    {
        playPressClick(in);
        // Both points start at the touch; otherwise the first raceDrag would measure from the end
        // of an earlier drag and the camera would jump.
        g.le_drag_down = true;
        g.le_drag_start = point{in.x, in.y};
        g.le_drag_prev = point{in.x, in.y};
    }
    // The HUD's edit button, where the HUD is drawn.
    if (g.le_can_edit && (!g.isFinished || g.camera_mode))
    {
        const Size e = spritePoints(in.ctx, sprites::slot("Level-Editor-Item-EditLevel.tga"));
        // Comes last because the call tears the race down and changes the state, after which no
        // race input may follow.
        if (isInputInRect(in, 0.7 * in.W, in.H, in.S * e.w, in.S * e.h))
        {
            playPressClick(in);
            leaveRideToLevelEditor(g, in.ctx);
        }
    }
}

void raceDrag(ScreenInput& in)
{
    GameData& g = in.g;
    // The movement is taken from le_drag_prev, and both axes are reversed when the screen is
    // flipped.
    double dx = in.x - g.le_drag_prev.x;
    double dy = in.y - g.le_drag_prev.y;
    if (g.flip_screen)
    {
        dx = -dx;
        dy = -dy;
    }
    // Dragging sideways changes the y offset and dragging up or down the x offset. A drag of 40 to
    // the right adds 4, or 2 on an iPad.
    const double k = g.iPad ? 20.0 : 10.0;
    g.le_cam_from_off_x = float(g.le_cam_from_off_x - dy / k);
    g.le_cam_from_off_y = float(g.le_cam_from_off_y + dx / k);
    g.le_cam_from_off_z = 60.0f;
}

void raceRelease(ScreenInput& in)
{
    GameData& g = in.g;
    if (g.fade_in || g.fade_out)
        return; // a level is already on its way
    // The riding HUD acts on its presses, so a release matters only once the level-complete screen
    // takes input.
    if (!completeTakesInput(g))
        return;
    const int32_t since = completeInputSince(g);
    videoButtonRelease(in);

    const bool builtIn = g.online_level == 0 && !g.le_can_edit;
    // Asked before the condition, so a press of A is used up even where there is no next level to
    // start.
    const bool nextByPad = releasedAfterPress(in, kPadA, since);
    if (builtIn && (hits(in, rowButton(in, EndButton::Right)) || nextByPad))
    {
        playReleaseClick(in);
        startNextLevel(g, in.ctx, false);
        return;
    }
    if (hits(in, rowButton(in, EndButton::PlayAgain)) || releasedAfterPress(in, kPadY, since))
    {
        playReleaseClick(in);
        // Counters and checkpoints are cleared before resetGame, so the new ride begins at the
        // start and not at the last checkpoint.
        resetRaceCounters(g);
        g.uncheckCheckpoints();
        resetGame(g, in.ctx);
        refreshShadows(in.ctx);
        return;
    }
    // A downloaded level in a test ride gets no action from this button, just as it gets no click
    // on the press.
    if (hits(in, rowButton(in, EndButton::LevelList)) && !(g.online_level != 0 && g.le_can_edit))
    {
        playReleaseClick(in);
        if (g.le_can_edit)
            leaveTestRideToUserLevels(g, in.ctx);
        else
            g.fadeIn(1);
        return;
    }
    if (g.le_can_edit && hits(in, rowButton(in, EndButton::Right)))
    {
        playReleaseClick(in);
        returnToLevelEditor(g, in.ctx);
    }
}
