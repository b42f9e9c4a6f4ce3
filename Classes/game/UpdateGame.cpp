// One game frame: the fixed order of its stages, and the first of them (the
// clocks, the touch and gamepad edges, the input handlers and the editor's
// one-finger pan). Every stage reads game_state afresh, so a handler that
// changes it changes what the later stages of the same frame do.
#include <climits>
#include <cmath>

#include "game/AmbientEffects.h"
#include "game/Camera.h"
#include "game/CheckpointPassing.h"
#include "game/FrameDriver.h"
#include "game/FrameStages.h"
#include "game/MenuFrames.h"
#include "game/RaceControls.h"
#include "game/RidingStats.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"

namespace
{

// Marks a touch coordinate as absent; zero would not do, since it is a valid position.
constexpr int32_t kNoTouch = INT_MIN;

// An empty handler is skipped, because calling an empty std::function throws.
void runScreenHandler(const std::function<void(GameData&, const GamePadSnapshot&)>& handler, GameData& g,
                      const GamePadSnapshot& pad)
{
    if (handler)
        handler(g, pad);
}

// Types 1 and 2 have their own floors and any other type takes the last value, so type 2 stops at
// 7.0 on an iPad and at 2.5 elsewhere.
float editorMinimumHeight(const GameData& g)
{
    if (g.iPad)
        return g.le_cam_type == 1 ? 2.5f : g.le_cam_type == 2 ? 7.0f : 1.0f;
    return g.le_cam_type == 1 ? 1.0f : g.le_cam_type == 2 ? 2.5f : 0.0f;
}

} // namespace

void OpenGLRenderer::updateClocks(GameData& g)
{
    // Tested before ianimator moves on, so a frame number of 0 counts as well as 30 and 60. That
    // counter advances on every call, while animator stands still during a pause, a countdown or
    // camera mode.
    if (g.ianimator->getFrame() % 30 == 0)
        ++g.total_time_spent;
    if (!g.timer_pause && g.game_state != GameState::Paused && !g.race_countdown && !g.camera_mode)
        g.animator->incrementBy(1);
    g.ianimator->incrementBy(1);
}

// Turns the polled touch count into one-frame pressed and released flags. The start fields keep a
// touch's first point and the prev fields its latest, so a set prev with no finger down means the
// finger has just lifted. Touches at (10, 20), then (14, 20), then none give a release with its
// end at (14, 20).
void OpenGLRenderer::trackTouchEdges(GameData& g)
{
    m_frame.pressed = false;
    m_frame.released = false;
    const int32_t count = m_input ? m_input->getTouchCount() : 0;
    if (count < 1)
    {
        if (g.menu_touch_prev_x != kNoTouch)
        {
            g.menu_touch_end_x = g.menu_touch_prev_x;
            g.menu_touch_end_y = g.menu_touch_prev_y;
            g.menu_touch_prev_x = kNoTouch;
            g.menu_touch_prev_y = kNoTouch;
            m_frame.released = true;
        }
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    m_input->getTouch(0, &x, &y);
    // Only the first frame of a touch finds the start unset. A release leaves the start in place,
    // so the release handler can still read where the touch began; updateGame clears it later in
    // the frame.
    if (g.menu_touch_start_x == kNoTouch)
    {
        g.menu_touch_start_x = x;
        g.menu_touch_start_y = y;
        m_frame.pressed = true;
    }
    g.menu_touch_prev_x = x;
    g.menu_touch_prev_y = y;
}

void OpenGLRenderer::pollGamepadEdges()
{
    // Without an input source the array stays zero and all buttons read as up.
    uint8_t buttons[GamePadSnapshot::kButtonCount] = {};
    for (int32_t i = 0; i < GamePadSnapshot::kButtonCount; ++i)
        buttons[i] = (m_input && m_input->isGamePadButtonPressed(i)) ? 1 : 0;
    m_pad.setIsGamePadButtonPressed(buttons);
    m_pad.setGamePadPauseState(m_input ? m_input->getGamePadPauseState() : m_pad.gamePadPauseState);

    m_frame.padPressEdge = false;
    m_frame.padReleaseEdge = false;
    // The edges are folded over all buttons, so letting go of one button while pressing another
    // sets both flags in the same frame.
    for (int32_t i = 0; i < GamePadSnapshot::kButtonCount; ++i)
    {
        const bool now = m_pad.isGamePadButtonPressed[i] != 0;
        const bool before = m_pad.isGamePadButtonPressedPrev[i] != 0;
        m_frame.padPressEdge |= now && !before;
        m_frame.padReleaseEdge |= !now && before;
    }
    m_frame.pauseChanged = m_pad.gamePadPauseState != m_pad.gamePadPauseStatePrev;
}

void OpenGLRenderer::dispatchInputHandlers(GameData& g)
{
    g.double_tap = false;
    // A touch press and a pad press in the same frame call handlePress once, not twice; the
    // handler still receives the pad's state through m_pad.
    if (m_frame.pressed)
    {
        if (m_input && m_input->getTouchCount() >= 1 && m_input->getTouchTaps(0) == 2)
            g.double_tap = true;
        runScreenHandler(m_screens.handlePress, g, m_pad);
    }
    else if (m_frame.padPressEdge || m_frame.pauseChanged)
    {
        runScreenHandler(m_screens.handlePress, g, m_pad);
    }
    // The pan sees the state the press left, and runs before the drag so a
    // press that grabs an element keeps the camera still.
    if (g.game_state == GameState::LevelEditor)
        panEditorCamera(g);
    // The touch count is used here instead of the pressed flag, because a drag has to run on each
    // frame the finger stays down.
    const bool touchDown = m_input && m_input->getTouchCount() >= 1;
    if (touchDown && (g.le_drag_down || g.le_move_down || g.le_rotate_down || g.settings_menu_drag_on))
        runScreenHandler(m_screens.handleDrag, g, m_pad);
    if (m_frame.released || m_frame.padReleaseEdge)
        runScreenHandler(m_screens.handleRelease, g, m_pad);
}

// Moves the editor camera by the distance one finger has travelled since the stored point.
// le_2fingers_prev carries that point between calls; a negative coordinate in it means there is no
// earlier point, so the call only records the current one.
void OpenGLRenderer::panEditorCamera(GameData& g)
{
    const float minimum = editorMinimumHeight(g);
    // Clamped ahead of the early return, so a change of zoom lifts a camera that is now too low
    // even when nothing touches the screen.
    if (g.le_cam_pos.y < minimum)
        g.le_cam_pos.y = minimum;

    if (!m_input || m_input->getTouchCount() != 1 || g.le_drag_down || g.le_move_down || g.le_rotate_down)
        return;
    int32_t x = 0;
    int32_t y = 0;
    m_input->getTouch(0, &x, &y);

    // Zoom levels 2 and 3 pan by the ratio of their distances to level 1's.
    const float k = g.le_cam_type == 2 ? 1.6470588f : g.le_cam_type == 3 ? 0.5882353f : 1.0f;
    // Converts touch units to world units. Off an iPad at zoom 2 this is 0.05 * 1.6470588, about
    // 0.082, so a move of 10 touch units pans about 0.82.
    const float f = (g.iPad ? 0.0234375f : 0.05f) * k;
    const point prev = g.le_2fingers_prev;
    const float dx = f * float(double(x) - prev.x);
    const float dy = f * float(double(y) - prev.y);
    // At least one axis must have moved by less than 5.5. A larger jump on both axes, as when
    // another finger becomes touch 0, leaves the camera alone and only updates the stored point.
    if (prev.x >= 0.0 && prev.y >= 0.0 &&
        ((dx != 0.0f && std::fabs(dx) < 5.5f) || (dy != 0.0f && std::fabs(dy) < 5.5f)))
    {
        g.le_cam_pos = point{g.le_cam_pos.x - dx, g.le_cam_pos.y + dy};
        if (g.le_cam_pos.y < minimum)
            g.le_cam_pos.y = minimum;
        // Small jitter does not count as a pan: at zoom 1 off an iPad, 2 touch units give 0.1 and
        // leave the flag alone, while 4 give 0.2 and set it.
        if (std::fabs(dx) > 0.15f || std::fabs(dy) > 0.15f)
            g.le_ignore_touch_ended = true;
    }
    g.le_2fingers_prev = point{double(x), double(y)};
    // Reached on each one-finger frame, moved or not, so a selection survives only while
    // le_keep_element_selected is set.
    if (!g.le_keep_element_selected)
    {
        g.le_selected_element = -1;
        g.element_selected_timer = 0;
    }
}

void OpenGLRenderer::updateGame()
{
    if (!m_startupComplete)
        return;
    GameData& g = m_game;
    EngineContext* ctx = EngineContext::instance();
    if (!ctx)
        return;
    FrameLocals& f = m_frame;

    updateClocks(g);              // 1
    f.sx = float(g.screen_max_x); // 2
    f.sy = float(g.screen_max_y);
    // The scale of the screen height against 768, so a height of 1536 gives 2.
    f.S = f.sy / 768.0f;
    trackTouchEdges(g);       // 3
    pollGamepadEdges();       // 4
    dispatchInputHandlers(g); // 5 to 8: press, editor pan, drag, release
    const bool touchDown = m_input && m_input->getTouchCount() >= 1;
    // A finished race cannot stay paused: a Paused state left by the handlers above is turned back
    // before the control and race stages read it.
    if (g.isFinished && g.game_state == GameState::Paused) // 9
        g.game_state = GameState::Race;

    updateControlRects(g, *ctx, f);                                              // 10
    skipCountdownAndHoldPowerSave(g, *ctx, f, m_pad, m_input);                   // 11, the hold every frame
    if (g.game_state == GameState::Race && g.controls_enabled && !g.camera_mode) // 12
        readRaceControls(g, *ctx, f, m_pad, m_input, m_scene);
    if (g.game_state == GameState::Race && !g.controls_enabled && g.isFinished && !g.isCrashed) // 13
        controls::holdThrottleAfterFinish(g);
    // Cleared only after the handlers and race controls have had their turn. Without this reset
    // trackTouchEdges would not report the next touch as a press.
    if (!touchDown) // 14
    {
        g.menu_touch_start_x = kNoTouch;
        g.menu_touch_start_y = kNoTouch;
    }

    springBackEditorPalette(g, f); // 15
    camera::tickPushTimer(g);      // 16
    if (isOneOf(g.game_state, {GameState::Race, GameState::Paused, GameState::ReplayViewing,
                               GameState::LevelEditor, GameState::EditorMenu})) // 17
        emitBarrelSmoke(g);
    if (isOneOf(g.game_state, {GameState::Race, GameState::Paused, GameState::ReplayViewing,
                               GameState::LevelEditor, GameState::EditorMenu}) &&
        !g.isCrashed) // 18
        emitExhaust(g);
    // Follows both emitters, so it already sees what they added in this frame.
    if (isOneOf(g.game_state,
                {GameState::MainMenu, GameState::Race, GameState::Paused, GameState::ReplayViewing,
                 GameState::LevelEditor, GameState::EditorMenu})) // 19
        g.updateParticles();
    if (g.game_state == GameState::MainMenu) // 20
        updateMainMenuTimers(g);
    if (isOneOf(g.game_state,
                {GameState::Race, GameState::Paused, GameState::LevelEditor, GameState::EditorMenu})) // 21
        updateMusicLevel(g, *ctx);
    camera::tickChangeTimer(g);                                               // 22
    updateWheelLives(g);                                                      // 23
    updateCountdownDisplay(g);                                                // 24
    if (g.game_state == GameState::Paused || g.game_state == GameState::Race) // 25
        advanceLevelUnlock(g);
    if (g.game_state == GameState::Race) // 26
        trackFlips(g, *ctx);
    if (isOneOf(g.game_state,
                {GameState::MainMenu, GameState::Race, GameState::Paused, GameState::ReplayViewing,
                 GameState::LevelEditor, GameState::EditorMenu, GameState::UserLevels})) // 27
        camera::updateCamera(g, *ctx);
    if (showsLevel(g.game_state)) // 28
        camera::updateVisibleCorners(g);
    // Runs ahead of raceStep and playReplayFrame, so checkpoints are tested before anything those
    // steps do in this frame.
    if ((g.game_state == GameState::Race || g.game_state == GameState::ReplayViewing) && !g.isCrashed) // 29
        checkCheckpoints(g, *ctx);
    if (showsLevel(g.game_state) && g.isCrashed) // 30
        relaxRagdollArms(g);

    // At most one screen step runs, chosen by the state as the stages above left it. States
    // without a case, such as Paused, get no step.
    switch (g.game_state) // 31
    {
    case GameState::MainMenu:
        stepMainMenu(g, f);
        break;
    case GameState::LevelSelect:
        stepLevelSelect(g, f);
        break;
    case GameState::Race:
        raceStep(g, *ctx, f);
        break;
    case GameState::ReplayViewing:
        playReplayFrame(g, *ctx, f, m_scene);
        break;
    case GameState::LevelEditor:
        stepLevelEditor(g);
        break;
    case GameState::UploadRequest:
        requestUpload(g, *ctx, *this);
        break;
    case GameState::UserLevels:
        stepUserLevels(g, f);
        break;
    default:
        break;
    }
    // Comes after the screen step, so a fade that the step begins is already served in the same
    // frame.
    if (g.fade_in || g.fade_out) // 32
        runFades(g, *ctx);
    // Read last, so a shutdown begun in an earlier stage skips the tail at once.
    if (!g.shutting_down) // 33
        frameTail(g);
}
