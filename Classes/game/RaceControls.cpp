/*
 * Turns the screen size and sprite widths into the race's touch rectangles, a slider touch into a
 * lean force, and the button flags into replay frames. The geometry and slider functions keep no
 * state and just return values. The last two work on GameData: one records the button flags, the
 * other forces acc_down.
 */
#include "game/RaceControls.h"

#include "state/GameData.h"

#include <algorithm>

namespace controls
{

Layout controlLayout(double sx, double sy, double scale, const SpriteWidths& sprites, bool tablet,
                     bool rightHanded)
{
    // A tablet's areas use 0.8475 of the scale, other devices 1.13.
    const double factor = scale * 1.13 * (tablet ? 0.75 : 1.0);
    const double wa = factor * sprites.accelerate;
    const double wk = factor * sprites.brake;
    const double wl = factor * sprites.leanLeft;
    const double wr = factor * sprites.leanRight;
    const double y = sy / 2.0;
    const double h = sy / 2.0;
    Layout l;
    if (rightHanded)
    {
        // Brake ends at sx - 1.03 * wa, where accelerate begins, so the two meet without
        // overlapping; a new accelerate width must move both.
        l.brake = {sx - 1.03 * wa - 1.5 * wk, y, 1.5 * wk, h};
        l.accelerate = {sx - 1.03 * wa, y, 1.03 * wa, h};
        l.leanLeft = {0.0, y, 0.02 * sx + wl, h};
        l.leanRight = {0.02 * sx + wl, y, 2.0 * wr, h};
    }
    else
    {
        const double brakeWidth = 0.05 * wa + 0.87 * wa;
        l.brake = {0.0, y, brakeWidth, h};
        l.accelerate = {brakeWidth, y, 2.0 * wa, h};
        l.leanLeft = {sx - 3.0 * wl - 0.02 * sx, y, 2.0 * wl, h};
        // The lean-left sprite's width here too, as the buttons are drawn.
        l.leanRight = {sx - wl - 0.02 * sx, y, wl + 0.02 * sx, h};
    }
    return l;
}

Rect retryRect(double sy, double scale, double spriteWidth, double spriteHeight)
{
    return {0.0, sy, 1.1 * scale * spriteWidth, 1.1 * scale * spriteHeight};
}

float sliderLeanForce(double y, double touchHeight)
{
    if (touchHeight <= 0.0)
        return 0.0f;
    const double v = std::clamp(y / touchHeight - 0.05, 0.0, 0.3);
    return float((v - 0.15) / 0.15 * 100.0);
}

void recordControlsFrame(GameData& game)
{
    const int32_t n = game.game_frame_count;
    // The zero test keeps the remainder from dividing by zero. A step of 2 records frames 0, 1, 2,
    // 4 and so on.
    const bool due = game.replay_step != 0 ? n % game.replay_step == 0 : n == 0;
    if (due || n == 1)
        game.addControlsReplayFrame(n, game.acc_down, game.brake_down, game.left_down, game.right_down,
                                    false);
}

void holdThrottleAfterFinish(GameData& game)
{
    if (game.game_state == GameState::Race && !game.controls_enabled && game.isFinished && !game.isCrashed)
        game.acc_down = true;
}

} // namespace controls
