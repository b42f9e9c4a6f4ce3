// The riding HUD drawn in its fixed order: vignette, HUD message, speech
// bubbles, progress bar, controls, corner buttons, crash sign, clock, restart
// counter, crash plate and the first levels' start hint.
#include "ui/RideHud.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/SpriteSlots.h"
#include "physics/Box2dAdapter.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/VideoRecorder.h"
#include "ui/Overlay.h"
#include "xt/base/Mat4.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/Texture.h"

namespace ridehud
{
namespace
{

constexpr int32_t kSecondRiderCheckpoint = 58;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Size
{
    float w = 0, h = 0;
};

// A sprite's size in points; 0 by 0 when its atlas is not loaded.
Size points(const EngineContext& ctx, int32_t slot)
{
    const TextureEntry* e = ctx.uiSprites[slot];
    return e ? Size{float(e->width), float(e->height)} : Size{};
}

int32_t frameOf(const Animations* clock)
{
    // A null clock reads as frame 0, so callers need no check of their own.
    return clock ? clock->getFrame() : 0;
}

// The rider's place along the track: the bike frame's, or the rider's body
// while it lies apart from the bike.
double trackPosition(const GameData& g)
{
    const b2Body* body = g.mainBody;
    if (g.isCrashed && g.driverCreated && g.ragdollBody)
        body = g.ragdollBody;
    // The track runs along the body's negative y: a body at y -120 is 120 along, on the same scale
    // as the x of the level's start and finish. Without a body the place is 0.
    return body ? -double(body->GetPosition().y) : 0.0;
}

// Everything one frame of the HUD draws with.
struct Hud
{
    // These are references to the caller's objects, so a Hud must not outlive the call that builds
    // it. drawRideHud fills the fields by position; a field added or moved here has to be added or
    // moved there too.
    GameData& g;
    const EngineContext& ctx;
    Canvas& canvas;
    OverlayMetrics& m;
    float W, H, S, LH;
    float f;     // 2 where the half-size atlases are loaded
    uint8_t b;   // the fade byte
    float alpha; // the HUD alpha, 0 to 1

    // Draws untinted and unturned, with (x, y) as the top-left corner and the alpha from 0 to 1.
    void sprite(int32_t slot, float x, float y, float w, float h, float a, float z)
    {
        canvas.sprite(slot, kIdentity, x, y, w, h, 1, 1, 1, a, z);
    }
    // A sprite at its size in points times S.
    Size spriteScaled(int32_t slot, float x, float y, float a, float z)
    {
        const Size p = points(ctx, slot);
        const Size s{p.w * S, p.h * S};
        sprite(slot, x, y, s.w, s.h, a, z);
        return s;
    }
    // Texts pass through the overlay's buffer: one too long for it is drawn empty.
    const char* buffered(const char* text)
    {
        // The pointer returned leads into the one shared buffer, so the next call replaces the
        // text. Callers draw it before that or copy it.
        m.textBuffer.assign(text);
        return m.textBuffer.c_str();
    }
};

void drawHudMessage(Hud& h)
{
    // Despite its name this is a number: it gates the message here and sets its alpha below. A
    // crash or a finished race hides the message whatever is left.
    const int32_t left = h.g.isHudMessage();
    if (left <= 0 || h.g.isCrashed || h.g.isFinished)
        return;
    const std::string message = h.g.getHudMessage();
    const char* text = h.buffered(message.c_str());
    h.canvas.setTextScale(1.3f * h.LH);
    h.canvas.setTextColor(1, 1, 1, hudMessageAlpha(left));
    // Centring needs the width at the final size, so the text scale is set before this line. On a
    // width of 1024, a text 200 wide starts at 412.
    h.canvas.drawText(text, (h.W - h.canvas.textWidth(text)) / 2, 0.85f * h.H);
}

// ---- where the controls go ----------------------------------------------

// A sprite's quad at its size in points times S, by its top-left corner.
Quad scaledQuad(const Hud& h, int32_t slot, float x, float y)
{
    const Size p = points(h.ctx, slot);
    return {x, y, p.w * h.S, p.h * h.S};
}

Quad retryButtonQuad(const Hud& h)
{
    return scaledQuad(h, sprites::slot("button_restart.tga"), 0.01f * h.W, 0.995f * h.H);
}

Quad pauseButtonQuad(const Hud& h)
{
    const int32_t pause = sprites::slot("button_pause.tga");
    // The button's own width is taken off so that its right edge, not its left, stands at 0.99 W.
    return scaledQuad(h, pause, 0.99f * h.W - points(h.ctx, pause).w * h.S, 0.995f * h.H);
}

bool recordingShown(const Hud& h, const Recorder& recorder)
{
    return h.g.video_sharing_enabled && recorder.supported;
}

bool recordingLive(const Recorder& recorder)
{
    // A paused recording counts as not live: it shows the plain camera art and no label.
    return recorder.recording && !recorder.paused;
}

int32_t recordingSlot(const Recorder& recorder)
{
    return recordingLive(recorder) ? sprites::slot("button_camera_pressed.tga")
                                   : sprites::slot("button_camera.tga");
}

Quad recordingButtonQuad(const Hud& h, const Recorder& recorder)
{
    const int32_t slot = recordingSlot(recorder);
    // Both this and the label are placed in widths of the button. With the button 100 wide on
    // screen, it covers 130 to 230 past the 0.01 W margin, and the label starts at 240.
    return scaledQuad(h, slot, 0.01f * h.W + 1.3f * points(h.ctx, slot).w * h.S, 0.995f * h.H);
}

// The "REC" label beside the recording button, at its size (set on the canvas).
float recordingLabelX(const Hud& h, const Recorder& recorder)
{
    return 0.01f * h.W + 2.4f * points(h.ctx, recordingSlot(recorder)).w * h.S;
}

float recordingLabelY(const Hud& h)
{
    // Reads the canvas's current text size, so the label's size must be set before the call.
    return 0.995f * h.H - h.canvas.textScale() / 2;
}

Quad editorButtonQuad(const Hud& h)
{
    return scaledQuad(h, sprites::slot("Level-Editor-Item-EditLevel.tga"), 0.7f * h.W, h.H);
}

float barLength(const Hud& h)
{
    // The bar is drawn at 1.2 times its sprite's size. crashRetryQuad also places its button by
    // this length, so a change here moves both.
    return points(h.ctx, sprites::slot("button_meter.tga")).w * h.S * 1.2f;
}

Quad meterQuad(const Hud& h)
{
    const float L = barLength(h);
    return {(h.W - L) / 2, 0.99f * h.H, L, points(h.ctx, sprites::slot("button_meter.tga")).h * h.S * 1.2f};
}

// The rider marker's size on the bar.
Size markerSize(const Hud& h)
{
    const Size mp = points(h.ctx, riderMarkerSlot(h.g.player_character));
    // f makes up for the smaller atlas. With S at 1, a marker 40 points wide gives 40 * 0.75 * 0.5
    // = 15; from the half-size atlas it has 20 points, f is 2, and the result is 15 again.
    return {h.f * (mp.w * h.S * 0.75f) * 0.5f, h.f * (mp.h * h.S * 0.75f) * 0.5f};
}

Quad crashRetryQuad(const Hud& h)
{
    const Size p = points(h.ctx, sprites::slot("button_retry.tga"));
    const float w = p.w * h.S, hh = p.h * h.S;
    // This puts the button nearly centred on the bar's left end. With W 1000, a bar of 400 and a
    // button of 100, x is (600 - 93) / 2 = 253.5, so the button's middle is at 303.5 and the bar
    // starts at 300.
    return {((h.W - barLength(h)) - 0.93f * w) / 2, 0.99f * h.H - 0.75f * hh, w, hh};
}

Controls controlQuads(const Hud& h)
{
    const GameData& g = h.g;
    // The sizes go in as plain points and S is passed beside them, so they must not be scaled
    // here. Both drawControls and controlBoxes take their quads from this function, which keeps
    // the pop-ups clear of the controls where they are really drawn.
    ControlSprites s;
    Size p = points(h.ctx, sprites::slot("button_accelerate.tga"));
    s.accelerateW = p.w, s.accelerateH = p.h;
    p = points(h.ctx, sprites::slot("button_brake.tga"));
    s.brakeW = p.w, s.brakeH = p.h;
    p = points(h.ctx, sprites::slot("button_lean_left.tga"));
    s.leanLeftW = p.w, s.leanLeftH = p.h;
    p = points(h.ctx, sprites::slot("button_lean_right.tga"));
    s.leanRightW = p.w, s.leanRightH = p.h;
    const float pulse = acceleratePulse(g.race_countdown, g.camera_mode, g.right_handed, frameOf(g.animator),
                                        frameOf(g.ianimator), racedLevelStartHint(g));
    return controlLayout(h.W, h.H, h.S, s, g.iPad, g.right_handed, g.controls_position, pulse);
}

bool controlsOnScreen(const Hud& h)
{
    // A connected pad and a last input from a pad count alike here.
    return controlsShown(h.g.camera_mode, h.g.gamepad_connected || h.g.last_input_was_pad);
}

void setClockText(Hud& h)
{
    h.canvas.setFont(1);
    h.canvas.setTextScale((h.g.iPad ? 1.25f : 1.35f) * h.LH);
}

// Placed by a fixed reference text, so the clock does not move as it runs.
constexpr const char* kClockReference = "44:44:444";

float clockX(Hud& h)
{
    // Measures with the font and size in use, so setClockText must come first; otherwise the clock
    // is placed for another text size.
    return h.W / 2 - h.canvas.textWidth(kClockReference) / 2;
}

void setRestartCounterText(Hud& h)
{
    h.canvas.setFont(1);
    h.canvas.setTextScale(0.9f * h.LH);
}

// Everything of the HUD a pop-up must keep clear of this frame: the top row
// (retry, recording and pause buttons, the progress bar, the clock and the
// restart counter), the editor and crash buttons and the on-screen controls.
// Leaves the canvas's text size and font changed.
std::vector<Box> controlBoxes(Hud& h, const Recorder& recorder)
{
    const GameData& g = h.g;
    // The conditions below repeat those under which the items are drawn. A control that is added,
    // moved or shown under a new condition needs the same change here, or pop-ups will run over
    // it.
    std::vector<Box> boxes{boxOf(retryButtonQuad(h)), boxOf(pauseButtonQuad(h))};
    Box bar = boxOf(meterQuad(h));
    // The marks and the rider marker hang about 0.95 H.
    bar.bottom = std::min(bar.bottom, 0.95f * h.H - markerSize(h).h / 2);
    boxes.push_back(bar);
    if (recordingShown(h, recorder))
    {
        boxes.push_back(boxOf(recordingButtonQuad(h, recorder)));
        // The label's box is kept through the dark half of its blink too, so a pop-up beside it
        // does not jump back and forth.
        if (recordingLive(recorder))
        {
            h.canvas.setFont(0);
            h.canvas.setTextScale(0.9f * h.LH);
            boxes.push_back(glyphBox(recordingLabelX(h, recorder), recordingLabelY(h),
                                     h.canvas.textWidth("REC"), h.canvas.textScale()));
        }
    }
    if (g.isCrashed)
        boxes.push_back(boxOf(crashRetryQuad(h)));
    if (g.le_can_edit)
        boxes.push_back(boxOf(editorButtonQuad(h)));
    // Each text's font and size are set just before it is measured, because the box is only right
    // for the size that will be drawn.
    setClockText(h);
    boxes.push_back(
        glyphBox(clockX(h), 0.92f * h.H, h.canvas.textWidth(kClockReference), h.canvas.textScale()));
    if (g.race_retry_count >= 1)
    {
        setRestartCounterText(h);
        const std::string text = restartText(g.race_retry_count);
        boxes.push_back(glyphBox(0.01f * h.W, restartCounterTop(h.H, retryButtonQuad(h).h),
                                 h.canvas.textWidth(text.c_str()), h.canvas.textScale()));
    }
    if (controlsOnScreen(h))
    {
        const Controls c = controlQuads(h);
        for (const Quad& q : {c.accelerate, c.brake, c.leanLeft, c.leanRight})
            boxes.push_back(boxOf(q));
    }
    return boxes;
}

// Each pop-up stands where the race put it, moved only where its text would
// run over a control or off the screen.
void drawBubbles(Hud& h, const Recorder& recorder)
{
    // The boxes are worked out only when a bubble is active, which spares frames without one the
    // measuring and the vector.
    bool any = false;
    for (const bubble& bb : h.g.bubbles)
        any = any || bb.active;
    if (!any)
        return;
    const std::vector<Box> keepOut = controlBoxes(h, recorder);
    for (const bubble& bb : h.g.bubbles)
    {
        if (!bb.active)
            continue;
        // Set again inside the loop because controlBoxes has left the font and size of whichever
        // text it measured last.
        h.canvas.setFont(1);
        h.canvas.setTextScale(h.g.iPad ? 0.8f * h.LH : h.LH);
        h.canvas.setTextShadowOffset(1, -1);
        h.canvas.setTextColor(bb.c_r / 255.0f, bb.c_g / 255.0f, bb.c_b / 255.0f, 0.85f);
        const float s = h.canvas.textScale();
        // Copied into strings because both lines pass through the same buffer, and the second
        // would otherwise overwrite the first before it is drawn.
        const std::string line1 = h.buffered(bb.line1.c_str());
        const std::string line2 = h.buffered(bb.line2.c_str());
        const float w1 = h.canvas.textWidth(line1.c_str()), w2 = h.canvas.textWidth(line2.c_str());
        // The bubble's position is the middle of the pair: at y 300 with a text size of 30, the
        // lines go to 310 and 290.
        const float x1 = bb.position.x - w1 / 2, y1 = bb.position.y + s / 3;
        const float x2 = bb.position.x - w2 / 2, y2 = bb.position.y - s / 3;
        // A line without width takes no part in the box. With both present the box runs from the
        // second line's bottom to the first line's top, as the first stands higher.
        Box text = w1 > 0 ? glyphBox(x1, y1, w1, s) : glyphBox(x2, y2, w2, s);
        if (w1 > 0 && w2 > 0)
        {
            const Box second = glyphBox(x2, y2, w2, s);
            text = {std::min(text.left, second.left), second.bottom, std::max(text.right, second.right),
                    text.top};
        }
        const bool sliding = bb.timer > bb.time_to_live;
        // One shift is found for the whole box and added to both lines, so they keep their
        // distance from each other.
        const Shift d = popUpShift(text, keepOut, h.W, h.H, 0.01f * h.H, sliding);
        h.canvas.drawText(h.buffered(line1.c_str()), x1 + d.dx, y1 + d.dy);
        h.canvas.drawText(h.buffered(line2.c_str()), x2 + d.dx, y2 + d.dy);
    }
    h.canvas.setFont(0);
}

void drawProgressBar(Hud& h)
{
    const GameData& g = h.g;
    const int32_t meter = sprites::slot("button_meter.tga");
    const Quad bar = meterQuad(h);
    const float L = bar.w;
    const float left = bar.x;
    const double startX = g.level_start.x, finishX = g.level_finish.x;

    const Size red = points(h.ctx, sprites::slot("Minimap-Checkpoint-Red.tga"));
    const float cw = h.f * (red.w * h.S * 0.8f) * 0.5f;
    const float ch = h.f * (red.h * h.S * 0.8f) * 0.5f;
    // The opposite of the fade byte: 55 gives 200. In this function the name hides the hudAlpha
    // function from which h.alpha is computed.
    const int32_t hudAlpha = 255 - int32_t(h.b);
    for (int32_t i = 0; i < g.checkpoint_count; ++i)
    {
        const checkpoint& c = g.checkpoints[i];
        const int32_t slot = c.type == kSecondRiderCheckpoint ? sprites::slot("Minimap-Checkpoint-Yellow.tga")
                                                              : sprites::slot("Minimap-Checkpoint-Red.tga");
        // A mark is moved left by two thirds of its width, not by half as the rider marker is: a
        // mark 12 wide starts 8 left of its point.
        const float x = L * checkpointShare(c.position.x, startX, finishX) + left - cw / 1.5f;
        h.sprite(slot, x, 0.95f * h.H + ch / 2, cw, ch, checkpointAlpha(hudAlpha, c.checked), 7.2f);
    }

    const int32_t marker = riderMarkerSlot(g.player_character);
    const Size ms = markerSize(h);
    const float mw = ms.w, mh = ms.h;
    const float p = L * trackShare(trackPosition(g), startX, finishX);
    // The same centre line at 0.95 H as the checkpoint marks. controlBoxes counts on this height
    // when it extends the bar's box downward, so the two must change together.
    h.sprite(marker, p + left - mw / 2, 0.95f * h.H + mh / 2, mw, mh, h.alpha, 7.8f);

    // The meter comes after its marks in the calls but has the lowest z of the three, 6.8 against
    // 7.2 and 7.8.
    h.sprite(meter, bar.x, bar.y, bar.w, bar.h, h.alpha, 6.8f);
}

void drawControls(Hud& h)
{
    const GameData& g = h.g;
    const Controls c = controlQuads(h);
    // The pressed art fills the quad laid out for the plain art, so a button keeps its place and
    // size while held.
    const auto button = [&](int32_t slot, int32_t pressedSlot, bool held, const Quad& q)
    { h.sprite(held ? pressedSlot : slot, q.x, q.y, q.w, q.h, 1, 6.8f); };
    button(sprites::slot("button_accelerate.tga"), sprites::slot("button_accelerate_pressed.tga"), g.acc_down,
           c.accelerate);
    button(sprites::slot("button_brake.tga"), sprites::slot("button_brake_pressed.tga"), g.brake_down,
           c.brake);
    button(sprites::slot("button_lean_left.tga"), sprites::slot("button_lean_left_pressed.tga"), g.left_down,
           c.leanLeft);
    button(sprites::slot("button_lean_right.tga"), sprites::slot("button_lean_right_pressed.tga"),
           g.right_down, c.leanRight);
}

void drawRecordingButton(Hud& h, const Recorder& recorder)
{
    if (!recordingShown(h, recorder))
        return;
    const Quad q = recordingButtonQuad(h, recorder);
    h.sprite(recordingSlot(recorder), q.x, q.y, q.w, q.h, 1, 6.8f);
    if (!recordingLive(recorder))
        return;
    // Font and size must match those controlBoxes uses for the label, and must be set before
    // recordingLabelY reads the size.
    h.canvas.setFont(0);
    h.canvas.setTextScale(0.9f * h.LH);
    // Blinks 15 frames on, 15 off.
    h.canvas.setTextColor(1, 0.2f, 0.2f, frameOf(h.g.ianimator) % 30 < 15 ? 1.0f : 0.0f);
    h.canvas.drawText(h.buffered("REC"), recordingLabelX(h, recorder), recordingLabelY(h));
}

void drawEditorButton(Hud& h)
{
    const Quad q = editorButtonQuad(h);
    // The touch point was brought into overlay coordinates by drawOverlay before the screens were
    // drawn. Under a touch the pressed art is drawn at its own size from the same corner, not
    // stretched to the plain art's quad.
    if (isTouchInButton(h.g.flip_screen, h.m.touchX, h.m.touchY, q.x, q.y, q.w, q.h))
        h.spriteScaled(sprites::slot("Level-Editor-Item-EditLevel-Pressed.tga"), q.x, q.y, 1, 6.0f);
    else
        h.sprite(sprites::slot("Level-Editor-Item-EditLevel.tga"), q.x, q.y, q.w, q.h, 1, 6.0f);
}

void drawClock(Hud& h)
{
    const GameData& g = h.g;
    const float ms = raceClockMs(g.isCrashed, g.isFinished, g.race_finished_time, frameOf(g.animator));
    const std::string time = GameData::intToTime(ms);
    // Must run before clockX, which measures the reference text at the current size.
    setClockText(h);
    h.canvas.setTextColor(1, 1, 1, 0.95f * h.alpha);
    h.canvas.drawText(h.buffered(time.c_str()), clockX(h), 0.92f * h.H);
}

void drawCrashPlate(Hud& h)
{
    const int32_t slot = sprites::slot("Plate-Crashed.tga");
    const Size p = points(h.ctx, slot);
    const float w = h.f * p.w * h.S, hh = h.f * p.h * h.S;
    const float centre[3] = {0.5f * h.W, 0.7f * h.H, 0.0f};
    const float axis[3] = {0, 0, 1};
    // The plate is laid around the origin, from -w / 2 and hh / 2, so that the turn of 5 degrees
    // is about its own middle. The translation then puts that middle at 0.5 W, 0.7 H.
    xt::Matrix4 tilted = mat4Translation(centre);
    mat4Multiply(tilted.m, xt::rotationMatrix(axis, 5.0f).m);
    h.canvas.sprite(slot, tilted.m, -w / 2, hh / 2, w, hh, 1, 1, 1, 1, 110.0f);
}

void drawStartHint(Hud& h)
{
    const float a = startHintAlpha(frameOf(h.g.animator));
    h.canvas.setEffect(EffectDepthlessMultiplyColorize);
    h.sprite(sprites::slot("Tutorial-Gradient-01.tga"), 0, h.H, h.W, h.H, a, 5.0f);
    // The multiplying effect is for the gradient alone. Without going back to blending here, the
    // two tutorial pictures and whatever is drawn next would be multiplied too.
    h.canvas.setEffect(EffectDepthlessAlphaBlendColorize);
    const int32_t first = sprites::slot("Tutorial-Screen-01.tga");
    const int32_t second = sprites::slot("Tutorial-Screen-02.tga");
    const float w1 = points(h.ctx, first).w * h.S;
    const float w2 = points(h.ctx, second).w * h.S;
    // The pictures stand on either side of the middle with a small gap. On a width of 1024, with
    // both 400 wide on screen, the first covers 92 to 492 and the second 532 to 932.
    h.spriteScaled(first, 0.5f * h.W - 1.05f * w1, 0.95f * h.H, a, 20.0f);
    h.spriteScaled(second, 0.5f * h.W + 0.05f * w2, 0.95f * h.H, a, 20.0f);
}

// The render layer under the canvas.
class RenderCanvas final : public Canvas
{
  public:
    // Keeps references, so the engine context and the render context must outlive the canvas.
    RenderCanvas(EngineContext& ctx, RenderContext& rc) : ctx(ctx), rc(rc) {}

    void sprite(int32_t slot, const float* matrix, float x, float y, float w, float h, float r, float g,
                float b, float a, float z) override
    {
        drawSpriteQuad(ctx, ctx.uiSprites[slot], matrix, x, y, w, h, r, g, b, a, z);
    }
    void setEffect(int32_t effect) override { rc.setEffect(effect); }
    void setFont(int32_t font) override { rc.setFont(font); }
    void setTextScale(float size) override { rc.setTextScale(size); }
    float textScale() const override { return rc.textScale(); }
    void setTextColor(float r, float g, float b, float a) override { rc.setTextColor(r, g, b, a); }
    void setTextShadowOffset(float dx, float dy) override { rc.setTextShadowOffset(dx, dy); }
    // Measuring and drawing both use the literal calls, so a percent sign in a message is plain
    // text and the width matches what is drawn.
    float textWidth(const char* text) override { return rc.literalTextWidth(text); }
    void drawText(const char* text, float x, float y) override { rc.drawLiteralText(text, x, y); }

  private:
    EngineContext& ctx;
    RenderContext& rc;
};

} // namespace

void drawRideHud(GameData& g, const EngineContext& ctx, Canvas& canvas, const Recorder& recorder)
{
    OverlayMetrics& m = overlayMetrics();
    // One fade byte is read for the whole frame. Most of the fading items use h.alpha, derived
    // from it by hudAlpha, while the restart counter uses the byte itself.
    const uint8_t b = fadeByte(g.game_fade_timer, g.isFinished);
    Hud h{g,
          ctx,
          canvas,
          m,
          m.width,
          m.height,
          m.uiScale,
          m.lineHeight,
          ctx.lowRes ? 2.0f : 1.0f,
          b,
          float(hudAlpha(b)) / 255.0f};

    // The render layer ignores text spacing, so none is set.
    canvas.setTextScale(h.LH);
    canvas.setTextColor(1, 1, 1, 1);
    // Covers the lower half of the screen: the top edge is at 0.5 H and the quad extends down by
    // the same amount.
    h.sprite(sprites::slot("vignette01bottom.png"), 0, 0.5f * h.H, h.W, 0.5f * h.H, 1, 4.8f);
    canvas.setFont(1);

    drawHudMessage(h);
    // Changes the canvas's font, size and colour. The later steps that write text set their own,
    // and a new one must do so as well.
    drawBubbles(h, recorder);
    drawProgressBar(h);
    if (controlsOnScreen(h))
        drawControls(h);
    const Quad retryButton = retryButtonQuad(h);
    h.sprite(sprites::slot("button_restart.tga"), retryButton.x, retryButton.y, retryButton.w, retryButton.h,
             h.alpha, 6.8f);
    drawRecordingButton(h, recorder);
    const Quad pause = pauseButtonQuad(h);
    h.sprite(sprites::slot("button_pause.tga"), pause.x, pause.y, pause.w, pause.h, 1, 6.8f);

    if (g.isCrashed)
    {
        const Quad q = crashRetryQuad(h);
        h.sprite(sprites::slot("button_retry.tga"), q.x, q.y, q.w, q.h, h.alpha, 8.0f);
    }
    if (g.le_can_edit)
        drawEditorButton(h);
    drawClock(h);
    if (g.race_retry_count >= 1)
    {
        setRestartCounterText(h);
        // The byte is the opacity here, so the counter is at 0.2 when b is 51 and fully shown at
        // 255.
        canvas.setTextColor(1, 1, 1, float(b) / 255.0f);
        const std::string text = restartText(g.race_retry_count);
        // Under the retry button, not on it: the button's round art covers
        // the corner where the counter would start.
        canvas.drawText(h.buffered(text.c_str()), 0.01f * h.W, restartCounterTop(h.H, retryButton.h));
    }
    // Narrower than the retry button's condition above: that one shows on any crash, the plate
    // only while the race is unfinished and the camera mode is off.
    if (g.isCrashed && !g.isFinished && !g.camera_mode)
        drawCrashPlate(h);
    if (startHintShown(frameOf(g.animator), g.right_handed, racedLevelStartHint(g)))
        drawStartHint(h);
}

} // namespace ridehud

void drawRideHud(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    const sys::VideoRecorder& video = sys::videoRecorder();
    // The recorder's state is read once and passed along, so the button, its label and the boxes
    // kept clear for them agree within the frame.
    const ridehud::Recorder recorder{video.isRecordingSupported(), video.isRecording(), video.isPaused()};
    ridehud::RenderCanvas canvas(ctx, *ctx.renderContext);
    ridehud::drawRideHud(g, ctx, canvas, recorder);
}
