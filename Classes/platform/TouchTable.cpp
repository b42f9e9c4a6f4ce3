#include "platform/TouchTable.h"

#include <cassert>
#include <cmath>

#include "physics/Box2dAdapter.h"

#include "state/GameData.h"

namespace
{
// Touches come from a window a few thousand points wide; anything beyond this
// is a driver's nonsense. Kept well inside int32 so that differences and the
// y flip of the screens stay in range.
constexpr double kTouchCoordinateLimit = 1 << 24;
} // namespace

int32_t touchCoordinate(double v)
{
    if (!(v == v))
        return 0;
    if (v > kTouchCoordinateLimit)
        v = kTouchCoordinateLimit;
    if (v < -kTouchCoordinateLimit)
        v = -kTouchCoordinateLimit;
    return int32_t(std::trunc(v));
}

void TouchTable::getTouch(uint32_t i, int32_t* x, int32_t* y) const
{
    assert(i < touchCount);
    *x = touchesX[i];
    *y = touchesY[i];
}

void TouchTable::getTouchWithId(uint32_t i, int32_t* x, int32_t* y, int32_t* touchId) const
{
    getTouch(i, x, y);
    *touchId = int32_t(uint32_t(uiTouches[i] & 0xffffffffu));
}

int32_t TouchTable::getTouchTaps(uint32_t i) const
{
    assert(i < touchCount);
    return touchTaps[i];
}

void TouchTable::removeSlot(uint32_t i)
{
    for (uint32_t j = i + 1; j < touchCount; ++j)
    {
        uiTouches[j - 1] = uiTouches[j];
        touchesX[j - 1] = touchesX[j];
        touchesY[j - 1] = touchesY[j];
        touchTaps[j - 1] = touchTaps[j];
        laterX[j - 1] = laterX[j];
        laterY[j - 1] = laterY[j];
        fresh[j - 1] = fresh[j];
        ending[j - 1] = ending[j];
        moved[j - 1] = moved[j];
        goesOn[j - 1] = goesOn[j];
    }
    --touchCount;
}

void TouchTable::touchesBegan(GameData& g, const TouchPoint* touches, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
    {
        uint32_t i = 0;
        while (i < touchCount && !(ending[i] && fresh[i] && uiTouches[i] == touches[k].id))
            ++i;
        if (i == touchCount)
        {
            if (touchCount == kCapacity)
                break;
            ++touchCount;
            uiTouches[i] = touches[k].id;
            fresh[i] = true;
        }
        // A touch that ends and begins again before a frame sees it is one touch.
        ending[i] = false;
        goesOn[i] = false;
        moved[i] = false;
        touchesX[i] = touchCoordinate(touches[k].x);
        touchesY[i] = touchCoordinate(touches[k].y);
        touchTaps[i] = touches[k].taps;
    }
    startRaceByTouch(g);
}

void TouchTable::moveTo(uint32_t i, double x, double y)
{
    const int32_t tx = touchCoordinate(x);
    const int32_t ty = touchCoordinate(y);
    if (fresh[i])
    {
        // No frame has seen where it began yet: that stays, and this follows.
        goesOn[i] = tx != touchesX[i] || ty != touchesY[i];
        laterX[i] = tx;
        laterY[i] = ty;
        return;
    }
    moved[i] = moved[i] || tx != touchesX[i] || ty != touchesY[i];
    touchesX[i] = tx;
    touchesY[i] = ty;
}

void TouchTable::touchesMoved(const TouchPoint* touches, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        for (uint32_t i = 0; i < touchCount; ++i)
            if (uiTouches[i] == touches[k].id && !ending[i])
                moveTo(i, touches[k].x, touches[k].y);
}

void TouchTable::touchesEnded(const TouchPoint* touches, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        for (uint32_t i = 0; i < touchCount; ++i)
        {
            if (uiTouches[i] != touches[k].id || ending[i])
                continue;
            if (fresh[i])
            {
                // No frame has seen this touch yet: it stays, where it began
                // and then where it ended, so a quick click still counts and
                // a quick flick still moves.
                moveTo(i, touches[k].x, touches[k].y);
                ending[i] = true;
            }
            else if (moved[i])
                ending[i] = true; // a frame sees where it went before it lifts
            else
                removeSlot(i);
            break;
        }
}

void TouchTable::frameSeen()
{
    for (uint32_t i = touchCount; i-- > 0;)
    {
        fresh[i] = false;
        moved[i] = false;
        if (goesOn[i])
        {
            touchesX[i] = laterX[i];
            touchesY[i] = laterY[i];
            goesOn[i] = false;
            moved[i] = true;
        }
        else if (ending[i])
            removeSlot(i);
    }
}

namespace
{
struct Area
{
    double left, top, width, height; // shares of the screen's width and height
};

// Accelerate, brake, lean left, lean right; by [tablet][right handed].
constexpr Area kControlAreas[2][2][4] = {
    {{{0.165, 0.5, 0.3, 0.5}, {0.0, 0.5, 0.165, 0.5}, {0.6, 0.5, 0.245, 0.5}, {0.845, 0.5, 0.16, 0.5}},
     {{0.84, 0.5, 0.17, 0.5}, {0.6, 0.5, 0.24, 0.5}, {0.0, 0.5, 0.15, 0.5}, {0.15, 0.5, 0.25, 0.5}}},
    {{{0.115, 0.4, 0.25, 0.4}, {0.0, 0.4, 0.115, 0.4}, {0.7, 0.4, 0.19, 0.4}, {0.89, 0.4, 0.11, 0.4}},
     {{0.88, 0.4, 0.12, 0.4}, {0.75, 0.4, 0.13, 0.5}, {0.0, 0.4, 0.107, 0.4}, {0.107, 0.4, 0.2, 0.4}}},
};
} // namespace

bool startRaceByTouch(GameData& g)
{
    if (g.game_state != GameState::Race || g.controls_enabled || g.isFinished || g.camera_mode || g.isCrashed)
        return false;
    const double w = g.screen_max_x;
    const double h = g.screen_max_y;
    bool hit = false;
    for (const Area& a : kControlAreas[g.iPad ? 1 : 0][g.right_handed ? 1 : 0])
        if (g.isRectTouched2(a.left * w, a.top * h, a.width * w, a.height * h))
        {
            hit = true;
            break;
        }
    if (!hit)
        return false;

    g.race_starting = false;
    g.controls_enabled = true;
    g.race_countdown = false;
    g.go_countdown = true;
    g.go_countdown_length = 25;
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        myElement* e = g.getElement(i);
        if (e && e->dynamic && !e->removed && e->bBody)
            physics::wakeBody(e->bBody);
    }
    return true;
}

bool findTouchInRect(const GameData& g, const TouchTable& touches, int32_t* x, int32_t* y, double left,
                     double top, double width, double height)
{
    bool found = false;
    for (int32_t i = 0; i < touches.getTouchCount(); ++i)
    {
        int32_t tx = 0, ty = 0;
        touches.getTouch(uint32_t(i), &tx, &ty);
        // Both terms are held well inside int32, so the flip cannot overflow.
        const int32_t px = tx;
        const int32_t py = int32_t(int64_t(g.touch_max_y) - ty);
        if (isPointInRectFlipped(g.flip_screen, px, py, left, top, width, height))
        {
            *x = px;
            *y = py;
            found = true;
        }
    }
    return found;
}

float minFloat(float a, float b)
{
    return b < a ? b : a;
}
