// The riding HUD's decisions: fades, the progress bar's places, the control
// layout and its pulse, and the texts. Pure functions of their arguments.
#include <algorithm>
#include <cmath>

#include "assets/SpriteSlots.h"
#include "state/GameData.h"
#include "ui/RideHud.h"
#include "ui/TextFit.h"

namespace ridehud
{

// Finishing is tested first, so it wins over the timer. At timer 3 the byte is 0.7 * 255 = 178.5,
// cut to 178. The clamp comes before the cast because converting a float outside the byte's range
// to uint8_t is undefined.
uint8_t fadeByte(int32_t gameFadeTimer, bool finished)
{
    if (finished)
        return 255;
    if (gameFadeTimer >= 10)
        return 0;
    const float b = std::trunc((1.0f - float(gameFadeTimer) / 10.0f) * 255.0f);
    return uint8_t(std::clamp(b, 0.0f, 255.0f)); // a timer below 0 stays hidden
}

// Half a sine wave, so the message fades in as well as out: near 0 at 30 frames left, full at 15,
// near 0 again at the end. The value is cut to a whole byte step first: 5 frames left gives 127.5,
// cut to 127, hence 127 / 255.
float hudMessageAlpha(int32_t framesLeft)
{
    const float a = std::trunc(255.0f * std::sin(float(M_PI) * float(framesLeft) / 30.0f));
    return std::clamp(a, 0.0f, 255.0f) / 255.0f;
}

float checkpointShare(double x, double startX, double finishX)
{
    // The sign is kept, so a track running leftwards works too: start 100, finish -300 and x 0
    // give -100 / -400 = 0.25.
    const double d = finishX - startX;
    if (d == 0.0)
        return 0.0f; // a finish at the start's x has no length to share out
    return float((x - startX) / d);
}

float trackShare(double x, double startX, double finishX)
{
    const float share = checkpointShare(x, startX, finishX);
    // Plain comparisons rather than std::clamp, which would hand a NaN straight through; here it
    // fails both tests and ends at 0.
    if (share > 1.0f)
        return 1.0f;
    if (share >= 0.0f)
        return share;
    return 0.0f; // behind the start, and a position that is no number
}

float checkpointAlpha(int32_t hudAlpha, bool checked)
{
    // A cap, not a scale: at HUD alpha 255 an open mark stays at 150, while at 100 open and passed
    // marks look alike.
    return float(checked ? hudAlpha : std::min(hudAlpha, 150)) / 255.0f;
}

int32_t riderMarkerSlot(int32_t playerCharacter)
{
    // Character 1 has no case of its own and takes the default along with unknown values.
    switch (playerCharacter)
    {
    case 0:
        return sprites::slot("Minimap-Character-YoungOrvald.tga");
    case 2:
        return sprites::slot("Minimap-Character-Raruvur.tga");
    case 3:
        return sprites::slot("Minimap-Character-Raved.tga");
    case 4:
        return sprites::slot("Minimap-Character-Vuvedavi.tga");
    case 5:
        return sprites::slot("Minimap-Character-ZuZuvu.tga");
    default:
        return sprites::slot("Minimap-Character-Zandrel.tga");
    }
}

Controls controlLayout(float W, float H, float S, const ControlSprites& sprites, bool tablet,
                       bool rightHanded, float controlsPosition, float pulse)
{
    const float k = S * 1.13f * (tablet ? 0.75f : 1.0f);
    const float wa = sprites.accelerateW * k, ha = sprites.accelerateH * k;
    const float wb = sprites.brakeW * k, hb = sprites.brakeH * k;
    const float wl = sprites.leanLeftW * k, hl = sprites.leanLeftH * k;
    const float wr = sprites.leanRightW * k, hr = sprites.leanRightH * k;
    // Only the drawn size pulses. Positions use the unpulsed wa and ha, so the brake stays put,
    // and half the size difference goes to each side: with wa 100 and pulse 1.05, x moves 2.5
    // left.
    const float w2 = wa * pulse, h2 = ha * pulse; // the drawn accelerate size
    const float lift = 0.2f * H * controlsPosition;
    // On a tablet everything sits lower, the outer pedal a little more.
    const float inner = tablet ? 0.08f * H : 0.0f;
    const float outer = tablet ? 0.10f * H : 0.0f;

    Controls c;
    // The outer pedal, nearest the screen edge, is accelerate when right-handed and brake when
    // left-handed; the lean pair takes the opposite side.
    if (rightHanded)
    {
        c.accelerate = {W - 1.05f * wa + (wa - w2) / 2, 0.30f * H + lift - (ha - h2) / 2 - outer, w2, h2};
        c.brake = {W - 1.05f * wa - 0.87f * wb, 0.25f * H + lift - inner, wb, hb};
        c.leanLeft = {0.02f * W, 0.23f * H + lift - inner, wl, hl};
        c.leanRight = {0.02f * W + wl, 0.23f * H + lift - inner, wr, hr};
    }
    else
    {
        c.accelerate = {0.92f * wa + (wa - w2) / 2, 0.25f * H + lift - (ha - h2) / 2 - inner, w2, h2};
        c.brake = {0.05f * wa, 0.30f * H + lift - outer, wb, hb};
        // Both lean buttons are placed by wl, so they meet edge to edge; the 0.02 W right margin
        // holds while wr equals wl.
        c.leanLeft = {W - 2 * wl - 0.02f * W, 0.23f * H + lift - inner, wl, hl};
        c.leanRight = {W - 0.02f * W - wl, 0.23f * H + lift - inner, wr, hr};
    }
    return c;
}

float acceleratePulse(bool raceCountdown, bool cameraMode, bool rightHanded, int32_t gameFrame,
                      int32_t interfaceFrame, StartHint hint)
{
    if (!raceCountdown || cameraMode)
        return 1.0f;
    // Only this hint stills the button, and only while it shows; under other hints the pulse goes
    // on.
    if (hint == StartHint::OverStillControls && startHintShown(gameFrame, rightHanded, hint))
        return 1.0f;
    return std::fabs(std::sin(float(interfaceFrame) / 5.0f)) * 0.1f + 0.95f;
}

std::string restartText(int32_t retryCount)
{
    return GameData::ordinalNumberFormat(retryCount) + " RESTART";
}

float raceClockMs(bool crashed, bool finished, float finishedTimeMs, int32_t gameFrame)
{
    if (crashed || finished)
        return finishedTimeMs;
    // The game clock counts 30 frames a second: frame 45 is 1500 ms.
    return float(gameFrame) / 30.0f * 1000.0f;
}

bool startHintShown(int32_t gameFrame, bool rightHanded, StartHint hint)
{
    // Frame 4 is the last one shown, at alpha 0.2; startHintAlpha would reach 0 at frame 5.
    return gameFrame <= 4 && rightHanded && hint != StartHint::None;
}

bool overlaps(const Box& a, const Box& b)
{
    // Strict comparisons let boxes touch. popUpShift relies on this, since its candidates lie
    // exactly on the edge of a control's grown box.
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

Box glyphBox(float x, float y, float width, float size)
{
    return {x, y - kGlyphBaseline * size, x + width, y - kGlyphTop * size};
}

// Tries a short list of candidate places and keeps the nearest clear one. With gap 5 on a large
// screen, text at x 100 to 200, y 50 to 70 over a control at x 150 to 250, y 40 to 80 moves down
// 35, to bottom 40 - 5 - 20 = 15.
Shift popUpShift(const Box& text, const std::vector<Box>& keepOut, float W, float H, float gap, bool sliding)
{
    const float w = text.right - text.left, h = text.top - text.bottom;
    const auto clear = [&](float left, float bottom)
    {
        if (bottom < gap || bottom + h > H - gap || left + w > W - gap || (!sliding && left < gap))
            return false;
        const Box at{left, bottom, left + w, bottom + h};
        for (const Box& k : keepOut)
        {
            if (overlaps(at, Box{k.left - gap, k.bottom - gap, k.right + gap, k.top + gap}))
                return false;
        }
        return true;
    };
    if (clear(text.left, text.bottom))
        return {};

    // The nearest clear place has each edge where it was or against a screen
    // edge or a control's gap, so those are all the places to try.
    std::vector<float> xs{std::min(text.left, W - gap - w)};
    std::vector<float> ys{text.bottom, gap, H - gap - h};
    // A sliding pop-up gets no other x, so its sideways motion is not disturbed.
    if (!sliding)
        xs.insert(xs.end(), {text.left, gap});
    for (const Box& k : keepOut)
    {
        if (!sliding)
            xs.insert(xs.end(), {k.left - gap - w, k.right + gap});
        ys.insert(ys.end(), {k.bottom - gap - h, k.top + gap});
    }
    bool found = false;
    float bestX = 0, bestY = 0, bestDistance = 0;
    for (float x : xs)
    {
        for (float y : ys)
        {
            const float d = (x - text.left) * (x - text.left) + (y - text.bottom) * (y - text.bottom);
            // The strict comparison keeps the earlier candidate on a tie, so below a control wins
            // over an equally near place above it.
            if ((!found || d < bestDistance) && clear(x, y))
            {
                found = true;
                bestX = x, bestY = y, bestDistance = d;
            }
        }
    }
    if (!found)
    {
        // No clear place (a screen full of controls): at least on the screen.
        bestX = sliding ? std::min(text.left, W - w) : std::clamp(text.left, 0.0f, std::max(0.0f, W - w));
        // The inner max keeps the clamp's bounds in order when the text is taller than the screen;
        // its bottom then sits at 0.
        bestY = std::clamp(text.bottom, 0.0f, std::max(0.0f, H - h));
    }
    return {bestX - text.left, bestY - text.bottom};
}

} // namespace ridehud
