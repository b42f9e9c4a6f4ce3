// The riding HUD drawn in its fixed order: vignette, HUD message, speech
// bubbles, progress bar, controls, corner buttons, crash sign, clock, restart
// counter, crash plate and the first levels' start hint.
#include "ui/RideHud.h"

#include <cmath>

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
    return clock ? clock->getFrame() : 0;
}

// The rider's place along the track: the bike frame's, or the rider's body
// while it lies apart from the bike.
double trackPosition(const GameData& g)
{
    const b2Body* body = g.mainBody;
    if (g.isCrashed && g.driverCreated && g.ragdollBody)
        body = g.ragdollBody;
    return body ? -double(body->GetPosition().y) : 0.0;
}

// Everything one frame of the HUD draws with.
struct Hud
{
    GameData& g;
    const EngineContext& ctx;
    Canvas& canvas;
    OverlayMetrics& m;
    float W, H, S, LH;
    float f;     // 2 where the half-size atlases are loaded
    uint8_t b;   // the fade byte
    float alpha; // the HUD alpha, 0 to 1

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
        m.textBuffer.assign(text);
        return m.textBuffer.c_str();
    }
};

void drawHudMessage(Hud& h)
{
    const int32_t left = h.g.isHudMessage();
    if (left <= 0 || h.g.isCrashed || h.g.isFinished)
        return;
    const std::string message = h.g.getHudMessage();
    const char* text = h.buffered(message.c_str());
    h.canvas.setTextScale(1.3f * h.LH);
    h.canvas.setTextColor(1, 1, 1, hudMessageAlpha(left));
    h.canvas.drawText(text, (h.W - h.canvas.textWidth(text)) / 2, 0.85f * h.H);
}

void drawBubbles(Hud& h)
{
    for (const bubble& bb : h.g.bubbles)
    {
        if (!bb.active)
            continue;
        h.canvas.setFont(1);
        h.canvas.setTextScale(h.g.iPad ? 0.8f * h.LH : h.LH);
        h.canvas.setTextShadowOffset(1, -1);
        h.canvas.setTextColor(bb.c_r / 255.0f, bb.c_g / 255.0f, bb.c_b / 255.0f, 0.85f);
        const float s = h.canvas.textScale();
        const char* line = h.buffered(bb.line1.c_str());
        h.canvas.drawText(line, bb.position.x - h.canvas.textWidth(line) / 2, bb.position.y + s / 3);
        line = h.buffered(bb.line2.c_str());
        h.canvas.drawText(line, bb.position.x - h.canvas.textWidth(line) / 2, bb.position.y - s / 3);
    }
    h.canvas.setFont(0);
}

// Returns the bar's length L.
float drawProgressBar(Hud& h)
{
    const GameData& g = h.g;
    const int32_t meter = sprites::slot("button_meter.tga");
    const Size meterPoints = points(h.ctx, meter);
    const float L = meterPoints.w * h.S * 1.2f;
    const float left = (h.W - L) / 2;
    const double startX = g.level_start.x, finishX = g.level_finish.x;

    const Size red = points(h.ctx, sprites::slot("Minimap-Checkpoint-Red.tga"));
    const float cw = h.f * (red.w * h.S * 0.8f) * 0.5f;
    const float ch = h.f * (red.h * h.S * 0.8f) * 0.5f;
    const int32_t hudAlpha = 255 - int32_t(h.b);
    for (int32_t i = 0; i < g.checkpoint_count; ++i)
    {
        const checkpoint& c = g.checkpoints[i];
        const int32_t slot = c.type == kSecondRiderCheckpoint ? sprites::slot("Minimap-Checkpoint-Yellow.tga")
                                                              : sprites::slot("Minimap-Checkpoint-Red.tga");
        const float x = L * checkpointShare(c.position.x, startX, finishX) + left - cw / 1.5f;
        h.sprite(slot, x, 0.95f * h.H + ch / 2, cw, ch, checkpointAlpha(hudAlpha, c.checked), 7.2f);
    }

    const int32_t marker = riderMarkerSlot(g.player_character);
    const Size mp = points(h.ctx, marker);
    const float mw = h.f * (mp.w * h.S * 0.75f) * 0.5f;
    const float mh = h.f * (mp.h * h.S * 0.75f) * 0.5f;
    const float p = L * trackShare(trackPosition(g), startX, finishX);
    h.sprite(marker, p + left - mw / 2, 0.95f * h.H + mh / 2, mw, mh, h.alpha, 7.8f);

    h.sprite(meter, left, 0.99f * h.H, L, meterPoints.h * h.S * 1.2f, h.alpha, 6.8f);
    return L;
}

void drawControls(Hud& h)
{
    const GameData& g = h.g;
    const int32_t acc = sprites::slot("button_accelerate.tga");
    const int32_t brake = sprites::slot("button_brake.tga");
    const int32_t left = sprites::slot("button_lean_left.tga");
    const int32_t right = sprites::slot("button_lean_right.tga");
    ControlSprites s;
    Size p = points(h.ctx, acc);
    s.accelerateW = p.w, s.accelerateH = p.h;
    p = points(h.ctx, brake);
    s.brakeW = p.w, s.brakeH = p.h;
    p = points(h.ctx, left);
    s.leanLeftW = p.w, s.leanLeftH = p.h;
    p = points(h.ctx, right);
    s.leanRightW = p.w, s.leanRightH = p.h;

    const float pulse = acceleratePulse(g.race_countdown, g.camera_mode, g.right_handed, frameOf(g.animator),
                                        frameOf(g.ianimator), g.actual_luid);
    const Controls c = controlLayout(h.W, h.H, h.S, s, g.iPad, g.right_handed, g.controls_position, pulse);
    const auto button = [&](int32_t slot, int32_t pressedSlot, bool held, const Quad& q)
    { h.sprite(held ? pressedSlot : slot, q.x, q.y, q.w, q.h, 1, 6.8f); };
    button(acc, sprites::slot("button_accelerate_pressed.tga"), g.acc_down, c.accelerate);
    button(brake, sprites::slot("button_brake_pressed.tga"), g.brake_down, c.brake);
    button(left, sprites::slot("button_lean_left_pressed.tga"), g.left_down, c.leanLeft);
    button(right, sprites::slot("button_lean_right_pressed.tga"), g.right_down, c.leanRight);
}

void drawRecordingButton(Hud& h, const Recorder& recorder)
{
    if (!h.g.video_sharing_enabled || !recorder.supported)
        return;
    const bool live = recorder.recording && !recorder.paused;
    const int32_t slot =
        live ? sprites::slot("button_camera_pressed.tga") : sprites::slot("button_camera.tga");
    const float w = points(h.ctx, slot).w * h.S;
    h.spriteScaled(slot, 0.01f * h.W + 1.3f * w, 0.995f * h.H, 1, 6.8f);
    if (!live)
        return;
    h.canvas.setFont(0);
    h.canvas.setTextScale(0.9f * h.LH);
    // Blinks 15 frames on, 15 off.
    h.canvas.setTextColor(1, 0.2f, 0.2f, frameOf(h.g.ianimator) % 30 < 15 ? 1.0f : 0.0f);
    h.canvas.drawText(h.buffered("REC"), 0.01f * h.W + 2.4f * w, 0.995f * h.H - h.canvas.textScale() / 2);
}

void drawEditorButton(Hud& h)
{
    const int32_t slot = sprites::slot("Level-Editor-Item-EditLevel.tga");
    const Size p = points(h.ctx, slot);
    const float x = 0.7f * h.W, y = h.H, w = p.w * h.S, hh = p.h * h.S;
    if (isTouchInButton(h.g.flip_screen, h.m.touchX, h.m.touchY, x, y, w, hh))
        h.spriteScaled(sprites::slot("Level-Editor-Item-EditLevel-Pressed.tga"), x, y, 1, 6.0f);
    else
        h.sprite(slot, x, y, w, hh, 1, 6.0f);
}

void drawClock(Hud& h)
{
    const GameData& g = h.g;
    const float ms = raceClockMs(g.isCrashed, g.isFinished, g.race_finished_time, frameOf(g.animator));
    const std::string time = GameData::intToTime(ms);
    h.canvas.setFont(1);
    h.canvas.setTextScale((g.iPad ? 1.25f : 1.35f) * h.LH);
    h.canvas.setTextColor(1, 1, 1, 0.95f * h.alpha);
    // Placed by a fixed reference text, so the clock does not move as it runs.
    const float x = h.W / 2 - h.canvas.textWidth("44:44:444") / 2;
    h.canvas.drawText(h.buffered(time.c_str()), x, 0.92f * h.H);
}

void drawCrashPlate(Hud& h)
{
    const int32_t slot = sprites::slot("Plate-Crashed.tga");
    const Size p = points(h.ctx, slot);
    const float w = h.f * p.w * h.S, hh = h.f * p.h * h.S;
    const float centre[3] = {0.5f * h.W, 0.7f * h.H, 0.0f};
    const float axis[3] = {0, 0, 1};
    xt::Matrix4 tilted = mat4Translation(centre);
    mat4Multiply(tilted.m, xt::rotationMatrix(axis, 5.0f).m);
    h.canvas.sprite(slot, tilted.m, -w / 2, hh / 2, w, hh, 1, 1, 1, 1, 110.0f);
}

void drawStartHint(Hud& h)
{
    const float a = startHintAlpha(frameOf(h.g.animator));
    h.canvas.setEffect(EffectDepthlessMultiplyColorize);
    h.sprite(sprites::slot("Tutorial-Gradient-01.tga"), 0, h.H, h.W, h.H, a, 5.0f);
    h.canvas.setEffect(EffectDepthlessAlphaBlendColorize);
    const int32_t first = sprites::slot("Tutorial-Screen-01.tga");
    const int32_t second = sprites::slot("Tutorial-Screen-02.tga");
    const float w1 = points(h.ctx, first).w * h.S;
    const float w2 = points(h.ctx, second).w * h.S;
    h.spriteScaled(first, 0.5f * h.W - 1.05f * w1, 0.95f * h.H, a, 20.0f);
    h.spriteScaled(second, 0.5f * h.W + 0.05f * w2, 0.95f * h.H, a, 20.0f);
}

// The render layer under the canvas.
class RenderCanvas final : public Canvas
{
  public:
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
    h.sprite(sprites::slot("vignette01bottom.png"), 0, 0.5f * h.H, h.W, 0.5f * h.H, 1, 4.8f);
    canvas.setFont(1);

    drawHudMessage(h);
    drawBubbles(h);
    const float L = drawProgressBar(h);
    if (controlsShown(g.camera_mode, g.gamepad_connected || g.last_input_was_pad))
        drawControls(h);
    const Size retryButton =
        h.spriteScaled(sprites::slot("button_restart.tga"), 0.01f * h.W, 0.995f * h.H, h.alpha, 6.8f);
    drawRecordingButton(h, recorder);
    const int32_t pause = sprites::slot("button_pause.tga");
    h.spriteScaled(pause, 0.99f * h.W - points(ctx, pause).w * h.S, 0.995f * h.H, 1, 6.8f);

    if (g.isCrashed)
    {
        const int32_t retry = sprites::slot("button_retry.tga");
        const Size p = points(ctx, retry);
        const float w = p.w * h.S, hh = p.h * h.S;
        h.sprite(retry, ((h.W - L) - 0.93f * w) / 2, 0.99f * h.H - 0.75f * hh, w, hh, h.alpha, 8.0f);
    }
    if (g.le_can_edit)
        drawEditorButton(h);
    drawClock(h);
    if (g.race_retry_count >= 1)
    {
        canvas.setFont(1);
        canvas.setTextScale(0.9f * h.LH);
        canvas.setTextColor(1, 1, 1, float(b) / 255.0f);
        const std::string text = restartText(g.race_retry_count);
        // Under the retry button, not on it: the button's round art covers
        // the corner where the counter would start.
        canvas.drawText(h.buffered(text.c_str()), 0.01f * h.W, restartCounterTop(h.H, retryButton.h));
    }
    if (g.isCrashed && !g.isFinished && !g.camera_mode)
        drawCrashPlate(h);
    if (startHintShown(frameOf(g.animator), g.right_handed, g.actual_luid))
        drawStartHint(h);
}

} // namespace ridehud

void drawRideHud(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    const sys::VideoRecorder& video = sys::videoRecorder();
    const ridehud::Recorder recorder{video.isRecordingSupported(), video.isRecording(), video.isPaused()};
    ridehud::RenderCanvas canvas(ctx, *ctx.renderContext);
    ridehud::drawRideHud(g, ctx, canvas, recorder);
}
