// The race's control stages of the frame: the touch areas laid out from the
// button sprites, the gamepad's countdown skip with the power-save hold, and
// the reading of touches and pad buttons into the control flags, the lean
// force and the retry.
#include "assets/SpriteSlots.h"
#include "audio/SoundCues.h"
#include "game/FrameDriver.h"
#include "game/FrameStages.h"
#include "game/RaceControls.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/ScreenServices.h"
#include "world/RaceReset.h"
#include "world/draw/WorldDraw.h"

#include "physics/Box2dAdapter.h"
#include "xt/gles2/Texture.h"

namespace
{

// Indexes into the pad snapshot's isGamePadButtonPressed.
enum PadButton : int32_t
{
    kPadA = 0,
    kPadB = 1,
    kPadX = 2,
    kPadLeft = 6,
    kPadRight = 7,
};

// Counted in frames, at 30 a second.
constexpr int32_t kPowerSaveHoldFrames = 450; // 15 s

// updateControlRects fills this and readRaceControls tests touches against it, so the first must
// run before the second in a frame.
struct ControlAreas
{
    controls::Layout layout;
    controls::Rect retry;
};

// One layout for the run, laid out afresh every frame.
ControlAreas& areas()
{
    static ControlAreas instance;
    return instance;
}

// Frames left before power saving is allowed again; 0 means that no hold is running.
int32_t& powerSaveHold()
{
    static int32_t frames = 0;
    return frames;
}

const TextureEntry* sprite(const EngineContext& ctx, int32_t slot)
{
    return ctx.uiSprites[slot];
}

// A sprite that is not loaded counts as zero wide, so the layout can still be worked out.
double spriteWidth(const EngineContext& ctx, int32_t slot)
{
    const TextureEntry* e = sprite(ctx, slot);
    return e ? double(e->width) : 0.0;
}

double spriteHeight(const EngineContext& ctx, int32_t slot)
{
    const TextureEntry* e = sprite(ctx, slot);
    return e ? double(e->height) : 0.0;
}

bool down(const GamePadSnapshot& pad, int32_t button)
{
    return pad.isGamePadButtonPressed[button] != 0;
}

// The retry button is left out on purpose of the test: kPadB alone neither starts the race nor
// renews the power-save hold.
bool drivingButtonDown(const GamePadSnapshot& pad)
{
    return down(pad, kPadLeft) || down(pad, kPadRight) || down(pad, kPadA) || down(pad, kPadX);
}

// The last current touch inside r, in touch units with y from the bottom, as
// the rectangle test of the screens reads it.
bool findTouchInRect(const GameData& g, const FrameInput* touches, const controls::Rect& r, double* x,
                     double* y)
{
    // A frame without a touch view reads as no touch, which leaves the pad working alone.
    if (!touches)
        return false;
    bool found = false;
    const int32_t count = touches->getTouchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t tx = 0, ty = 0;
        touches->getTouch(i, &tx, &ty);
        const double px = tx;
        // Touches count y from the top and the rectangles from the bottom: with touch_max_y at
        // 320, a touch at 100 becomes 220.
        const double py = double(g.touch_max_y) - ty;
        if (isPointInRectFlipped(g.flip_screen, px, py, r.x, r.y, r.w, r.h))
        {
            *x = px;
            *y = py;
            // The loop runs on after a hit, so a later touch replaces an earlier one. With no hit,
            // x and y keep the caller's values.
            found = true;
        }
    }
    return found;
}

bool touched(const GameData& g, const FrameInput* touches, const controls::Rect& r)
{
    double x = 0.0, y = 0.0;
    return findTouchInRect(g, touches, r, &x, &y);
}

void clearControlFlags(GameData& g)
{
    g.acc_down = g.brake_down = g.left_down = g.right_down = false;
}

void wakeSleepingProps(GameData& g)
{
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        myElement* e = g.getElement(i);
        // Removed elements and those without a body are passed over, as there is nothing to wake.
        if (e && e->dynamic && !e->removed && e->bBody && !e->bBody->IsAwake())
            e->bBody->SetAwake(true); // also zeroes its sleep time
    }
}

void retry(GameData& g, EngineContext& ctx, SceneRenderer& scene)
{
    // The flags go first, so that the new run does not start with a button still held from the old
    // one.
    clearControlFlags(g);
    g.race_retry_count += 1;
    resetGame(g, ctx);
    // The render context is tested before it is dereferenced; without it, or with shadows off, no
    // volumes are rebuilt.
    if (ctx.shadowsOn && ctx.renderContext)
        updateStaticShadowVolumes(WorldDraw{g, ctx, scene, *ctx.renderContext}, true);
}

} // namespace

void updateControlRects(GameData& g, EngineContext& ctx, const FrameLocals& f)
{
    controls::SpriteWidths w;
    w.accelerate = spriteWidth(ctx, sprites::slot("button_accelerate.tga"));
    w.brake = spriteWidth(ctx, sprites::slot("button_brake.tga"));
    w.leanLeft = spriteWidth(ctx, sprites::slot("button_lean_left.tga"));
    w.leanRight = spriteWidth(ctx, sprites::slot("button_lean_right.tga"));
    areas().layout = controls::controlLayout(f.sx, f.sy, f.S, w, g.iPad, g.right_handed);
    const int32_t restart = sprites::slot("button_restart.tga");
    areas().retry = controls::retryRect(f.sy, f.S, spriteWidth(ctx, restart), spriteHeight(ctx, restart));
}

void skipCountdownAndHoldPowerSave(GameData& g, EngineContext&, const FrameLocals&,
                                   const GamePadSnapshot& pad, const FrameInput* platform)
{
    const bool driving = drivingButtonDown(pad);
    // Setting controls_enabled inside makes this test false from the next frame on, so holding the
    // button does not start the race again.
    if (g.game_state == GameState::Race && !g.controls_enabled && !g.isFinished && !g.camera_mode &&
        !g.isCrashed && driving)
    {
        g.race_starting = false;
        g.controls_enabled = true;
        g.race_countdown = false;
        g.go_countdown = true;
        g.go_countdown_length = 25;
        // Physics is stepped only once the controls are on or the race is finished, so the props
        // are woken as the world starts to move.
        wakeSleepingProps(g);
    }

    int32_t& hold = powerSaveHold();
    if (driving)
    {
        // The platform is called only when the hold is not full: a button held for many frames
        // turns power saving off once. After release the hold counts down from 450 and turns it on
        // again once, on reaching 0. The count runs even without a platform, as that is tested
        // last.
        if (hold < kPowerSaveHoldFrames && platform)
            platform->setPowerSaveEnabled(false);
        hold = kPowerSaveHoldFrames;
    }
    else if (hold > 0 && --hold == 0 && platform)
        platform->setPowerSaveEnabled(true);
}

// Compares the new state of each button with the flag kept from the last frame, so that engine
// sounds change only on a press or a release. Each flag must therefore be written after its
// comparison.
void readRaceControls(GameData& g, EngineContext& ctx, const FrameLocals& f, const GamePadSnapshot& pad,
                      const FrameInput* touches, SceneRenderer& scene)
{
    const controls::Layout& l = areas().layout;
    const bool anyTouch = touches && touches->getTouchCount() > 0;
    if (!drivingButtonDown(pad) && !anyTouch)
    {
        // Clearing the flags here also keeps the accelerate test below from releasing the throttle
        // a second time.
        if (g.acc_down)
            releaseEngineThrottle(ctx, true, g.sfx_volume);
        clearControlFlags(g);
    }

    const bool alive = !g.isCrashed;
    const bool accelerate = (down(pad, kPadA) || touched(g, touches, l.accelerate)) && alive;
    if (accelerate && !g.acc_down)
    {
        // The rev sounds only when the throttle is opened with the bike off the ground.
        if (g.inAir)
            playEngineRev(ctx, g.sfx_volume);
        setEngineThrottle(ctx, g.sfx_volume);
    }
    else if (!accelerate && g.acc_down)
        releaseEngineThrottle(ctx, true, g.sfx_volume);
    g.acc_down = accelerate;

    const bool brake = (down(pad, kPadX) || touched(g, touches, l.brake)) && alive;
    // A new brake press drops the throttle sound even while accelerate is held; it comes back only
    // after accelerate is let go and pressed again.
    if (brake && !g.brake_down)
        releaseEngineThrottle(ctx, true, g.sfx_volume);
    g.brake_down = brake;

    // Starts from zero every frame, so lifting the finger from the slider ends the lean.
    g.lean_force = 0.0f;
    if (!g.slider_on)
    {
        g.left_down = (down(pad, kPadLeft) || touched(g, touches, l.leanLeft)) && alive;
        g.right_down = (down(pad, kPadRight) || touched(g, touches, l.leanRight)) && alive;
    }
    else
    {
        // The slider takes the left 45 percent of the screen and the second quarter from the
        // bottom: 480 by 320 gives x 0 to 216 and y 80 to 160. In this mode the pad's left and
        // right buttons do not lean the bike.
        const controls::Rect slider{0.0, 0.25 * f.sy, 0.45 * f.sx, 0.25 * f.sy};
        double x = 0.0, y = 0.0;
        if (findTouchInRect(g, touches, slider, &x, &y) && alive)
        {
            // On a flipped screen the height is mirrored back before it becomes a force: 120 of
            // 320 turns into 200.
            if (g.flip_screen)
                y = double(g.touch_max_y) - y;
            g.lean_force = controls::sliderLeanForce(y, g.touch_max_y);
        }
    }

    // Unlike the driving controls, retry also works after a crash; only a finished race blocks it.
    const bool retryWanted = down(pad, kPadB) || touched(g, touches, areas().retry);
    if (retryWanted && !g.isFinished)
        retry(g, ctx, scene);

    // Comes last so that the record holds this frame's final flags, already cleared if a retry has
    // just run.
    controls::recordControlsFrame(g);
}
