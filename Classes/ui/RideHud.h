#pragma once
// The riding HUD: the 2D layer of a race, drawn by the overlay pass every
// frame of GameState::Race until the level-complete screen takes over. It reads
// the game state and queues sprites and text; it changes nothing. What the
// buttons do is the input handlers' and the race controls' business.
//
// The pieces that decide what shows where are plain functions (RideHudLayout.cpp)
// and the drawing goes through a small canvas, so both can be checked without GL.

#include <cstdint>
#include <string>
#include <vector>

#include "state/LevelProgress.h"

class GameData;
struct EngineContext;

// The overlay pass's call, with the render layer and the installed video recorder.
void drawRideHud(GameData& g, EngineContext& ctx);

namespace ridehud
{

// ---- fade ----------------------------------------------------------------

// The fade byte of the race's own fade: 255 before the first ridden frame,
// falling to 0 over the first 10, and 255 again once the race is finished.
uint8_t fadeByte(int32_t gameFadeTimer, bool finished);
// The alpha of the fading HUD items, 0 to 255.
inline int32_t hudAlpha(uint8_t fadeByte)
{
    return 255 - int32_t(fadeByte);
}
// The HUD message's alpha over its 30 frames (frames left, 30 down to 1).
float hudMessageAlpha(int32_t framesLeft);

// ---- progress bar --------------------------------------------------------

// The share of the bar, 0 to 1, at a track position: clamped at both ends, and
// 0 when the finish lies at the start's x.
float trackShare(double x, double startX, double finishX);
// A checkpoint's place along the bar: not clamped (0 when the finish lies at
// the start's x, as the rider's).
float checkpointShare(double x, double startX, double finishX);
// A checkpoint mark's alpha, 0 to 1: a mark not yet passed stays dim.
float checkpointAlpha(int32_t hudAlpha, bool checked);
// The sprite slot of the rider's marker; unknown riders get the protagonist's.
int32_t riderMarkerSlot(int32_t playerCharacter);

// ---- on-screen controls --------------------------------------------------

struct Quad
{
    float x = 0, y = 0, w = 0, h = 0; // top-left corner (y up) and size
};

struct Controls
{
    Quad accelerate, brake, leanLeft, leanRight;
};

// Points of the four unpressed sprites.
struct ControlSprites
{
    float accelerateW = 0, accelerateH = 0, brakeW = 0, brakeH = 0;
    float leanLeftW = 0, leanLeftH = 0, leanRightW = 0, leanRightH = 0;
};

// Where the four buttons are drawn. pulse scales the accelerate button about
// its centre (1 for none); controlsPosition lifts all four by up to 0.2 H.
Controls controlLayout(float W, float H, float S, const ControlSprites& sprites, bool tablet,
                       bool rightHanded, float controlsPosition, float pulse);
// The accelerate pulse while the race waits for its start: 0.95 to 1.05 with
// the interface clock, 1 when it does not pulse (under a start hint over
// still controls too).
float acceleratePulse(bool raceCountdown, bool cameraMode, bool rightHanded, int32_t gameFrame,
                      int32_t interfaceFrame, StartHint hint);
// The four controls go when a gamepad drives (or the keys, which count as
// one while they were the last input) or the camera looks on.
inline bool controlsShown(bool cameraMode, bool gamepadConnected)
{
    return !cameraMode && !gamepadConnected;
}

// ---- texts and hints -----------------------------------------------------

// "1st RESTART", "12th RESTART", "22nd RESTART".
std::string restartText(int32_t retryCount);
// The top of the restart counter: just under the retry button in the
// top-left corner (button drawn from 0.995 H down by its height).
inline float restartCounterTop(float H, float retryButtonHeight)
{
    return 0.985f * H - retryButtonHeight;
}
// The race clock in milliseconds: the stopped time once crashed or finished,
// else the game clock.
float raceClockMs(bool crashed, bool finished, float finishedTimeMs, int32_t gameFrame);
// Whether the tutorial levels' start hint shows, and its alpha (1 fading to 0
// over the first 5 ridden frames).
bool startHintShown(int32_t gameFrame, bool rightHanded, StartHint hint);
inline float startHintAlpha(int32_t gameFrame)
{
    return 1.0f - float(gameFrame) / 5.0f;
}

// ---- pop-ups -------------------------------------------------------------

// A rectangle of the screen by its edges, y up.
struct Box
{
    float left = 0, bottom = 0, right = 0, top = 0;
};
inline Box boxOf(const Quad& q)
{
    return {q.x, q.y - q.h, q.x + q.w, q.y};
}
// Whether two boxes share more than an edge.
bool overlaps(const Box& a, const Box& b);
// The glyphs of a line of text drawn at (x, y), width wide, at text size size.
Box glyphBox(float x, float y, float width, float size);

struct Shift
{
    float dx = 0, dy = 0;
};
// How far a pop-up whose text covers text moves to stand at least gap inside
// the W x H screen and clear of every box in keepOut (the HUD's controls): not at
// all where it already does, else to the nearest such place. A pop-up sliding
// away keeps its motion: it only moves up or down (or in from the right edge)
// and may run out past the left edge.
Shift popUpShift(const Box& text, const std::vector<Box>& keepOut, float W, float H, float gap, bool sliding);

// ---- drawing -------------------------------------------------------------

// What the HUD draws on: the render layer in the game, a recorder in tests.
// Sprites are named by their slot in the engine block's uiSprites.
class Canvas
{
  public:
    virtual ~Canvas() = default;
    // (x, y) the top-left corner (y up), at depth z, under matrix (16 floats).
    virtual void sprite(int32_t slot, const float* matrix, float x, float y, float w, float h, float r,
                        float g, float b, float a, float z) = 0;
    virtual void setEffect(int32_t effect) = 0;
    virtual void setFont(int32_t font) = 0;
    virtual void setTextScale(float size) = 0;
    virtual float textScale() const = 0;
    virtual void setTextColor(float r, float g, float b, float a) = 0;
    virtual void setTextShadowOffset(float dx, float dy) = 0;
    // Text as it stands: a "%" is shown.
    virtual float textWidth(const char* text) = 0;
    virtual void drawText(const char* text, float x, float y) = 0;
};

// The three states of the gameplay-video service that the HUD shows.
struct Recorder
{
    bool supported = false;
    bool recording = false;
    bool paused = false;
};

// The whole HUD on a canvas. Sprite sizes come from ctx.uiSprites (a missing
// sprite is drawn at size 0 and its quad skipped by the render layer); the
// layout from the overlay's metrics.
void drawRideHud(GameData& g, const EngineContext& ctx, Canvas& canvas, const Recorder& recorder);

} // namespace ridehud
