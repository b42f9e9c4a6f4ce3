// The pause screen's input in GameState::Paused: clicks on the press (and the
// resume, which acts at once), the other buttons on the release.
#include "assets/SpriteSlots.h"
#include "audio/SoundCues.h"
#include "game/FrameDriver.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/InputDispatch.h"
#include "ui/race/EndScreenLayout.h"
#include "ui/race/RaceInput.h"
#include "ui/race/RaceProcedures.h"
#include "world/RaceReset.h"

namespace
{

using namespace endscreen;
using namespace raceinput;

// The pause screen's row: level list, play again, and the right-hand button.
Rect pauseButton(const ScreenInput& in, EndButton b)
{
    const GameData& g = in.g;
    // The slot matters for its size alone: it sets the rectangle that touches are tested against.
    // A test ride is asked for before a downloaded level, so with both set the edit button's size
    // counts.
    int32_t slot = sprites::slot("Menu-Item-PlayAgain.tga");
    if (b == EndButton::LevelList)
        slot = sprites::slot("Menu-Item-LevelList.tga");
    else if (b == EndButton::Right && g.le_can_edit)
        slot = sprites::slot("Menu-Item-EditLevel.tga");
    else if (b == EndButton::Right && g.online_level != 0)
        slot = sprites::slot("Menu-Item-Resume.tga");
    else if (b == EndButton::Right)
        slot = nextLevelFace(findNext(g), g.animate_level_unlock, g.level_unlock_timer, g.stars_bank).sprite;
    // The second argument is false even for a downloaded level, where the level-complete row
    // passes true, so the pause row keeps one layout for every level.
    return endButtonRect(b, false, in.W, in.H, in.S, spritePoints(in.ctx, slot));
}

bool hits(const ScreenInput& in, const Rect& r)
{
    return isInputInRect(in, r.x, r.y, r.w, r.h);
}

bool hits(const ScreenInput& in, const CornerRect& r)
{
    return isInputInRect(in, r.x, r.y, r.w, r.h);
}

} // namespace

// Reached from the press on the top-right square and, for a downloaded level, from the release on
// the right-hand button. The impact and pickup flags are dropped so that none raised before the
// pause carries over into the race.
void resumeRace(GameData& g, EngineContext& ctx)
{
    g.le_move_down = false;
    g.le_selected_element = -1;
    g.element_selected_timer = 0;
    g.was_impact = g.was_impact_ragdoll = g.was_impact_explode = false;
    g.was_impact_strong = 0;
    g.was_coin_pickup = g.was_nitro_pickup = g.was_destructible_pickup = false;
    g.le_cam_type = 0;
    if (!g.isFinished && !g.isCrashed)
    {
        // Held as before a start, until the player rides on.
        g.controls_enabled = false;
        g.race_countdown = true;
    }
    g.game_state = GameState::Race;
    // Undoes the stopEngineIdle of pauseRace.
    startEngineIdle(ctx, g.sfx_volume);
}

namespace
{

void pausePress(ScreenInput& in)
{
    // Noted on the way in, so that a press made on this screen carries a frame at or after
    // pauseSince and its release counts.
    notePadPresses(in);
    if (hits(in, pauseButton(in, EndButton::Right)) || pressEdge(in, kPadA))
        playPressClick(in);
    if (hits(in, restartCorner(in)))
        playPressClick(in);
    if (hits(in, pauseButton(in, EndButton::PlayAgain)))
        playPressClick(in);
    if (hits(in, pauseButton(in, EndButton::LevelList)))
        playPressClick(in);
    // The resume button takes presses on the pause button's square in the
    // top-right corner, flush with both edges.
    const Size p = spritePoints(in.ctx, sprites::slot("button_pause.tga"));
    const Rect resume{in.W - in.S * p.w, in.H, in.S * p.w, in.S * p.h};
    // A change in either direction counts, not just a press.
    const bool pauseChanged = in.pad.gamePadPauseState != in.pad.gamePadPauseStatePrev;
    if (pauseChanged || hits(in, resume))
    {
        playPressClick(in);
        resumeRace(in.g, in.ctx);
    }
}

void pauseRelease(ScreenInput& in)
{
    GameData& g = in.g;
    if (g.fade_in || g.fade_out)
        return; // a level is already on its way
    // The frame at which pauseRace stamped the pause. With a pause at frame 500, an A pressed at
    // 480 and let go now is refused, while one pressed at 510 acts.
    const int32_t since = padPresses().pauseSince;
    videoButtonRelease(in);

    if (hits(in, pauseButton(in, EndButton::Right)) || releasedAfterPress(in, kPadA, since))
    {
        // Tested in the same order as in pauseButton, so the action matches the face whose size
        // was used.
        if (g.le_can_edit)
            returnToLevelEditor(g, in.ctx);
        else if (g.online_level != 0)
            resumeRace(g, in.ctx);
        else
        {
            playReleaseClick(in);
            // With true, an unlock is saved at once. If the level was still locked, this release
            // only pays for the unlock and the pause screen stays; a further one starts the level.
            startNextLevel(g, in.ctx, true);
        }
        return;
    }
    if (hits(in, restartCorner(in)) || releasedAfterPress(in, kPadB, since))
    {
        playReleaseClick(in);
        // A restart from the checkpoint counts as one more retry and leaves the checkpoints
        // checked; restartRaceFromStart below clears both.
        g.race_retry_count += 1;
        g.game_state = GameState::Race;
        resetGame(g, in.ctx);
        refreshShadows(in.ctx);
        return;
    }
    if (hits(in, pauseButton(in, EndButton::PlayAgain)) || releasedAfterPress(in, kPadY, since))
    {
        playReleaseClick(in);
        restartRaceFromStart(g, in.ctx);
        return;
    }
    if (hits(in, pauseButton(in, EndButton::LevelList)))
    {
        playReleaseClick(in);
        // A test ride has to be torn down and its level saved before the list can show; an
        // ordinary race just fades out to it.
        if (g.le_can_edit)
            leaveTestRideToUserLevels(g, in.ctx);
        else
            g.fadeIn(1);
    }
}

} // namespace

void handlePauseTouch(ScreenInput& in, TouchPhase phase)
{
    if (phase == TouchPhase::Press)
        pausePress(in);
    else
        pauseRelease(in);
}
