#include "state/ScreenServices.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "state/GameData.h"
#include "state/Random.h"
#include "sys/Alert.h"
#include "xt/base/Mat4.h"

namespace
{

std::string printed(const char* fmt, int32_t v)
{
    char text[32];
    std::snprintf(text, sizeof text, fmt, v);
    return text;
}

// Minutes and milliseconds of a non-negative time, in single precision as
// the race clock counts them, the milliseconds rounded as "%3.3f" would
// round the seconds. Rounding first, then carrying a full minute, keeps
// 59,999.6 ms from printing as "00:60.000" and 9,999.7 ms as "00:010.000".
struct MinutesMillis
{
    int32_t minutes;
    int32_t millis; // 0 to 59999
};

MinutesMillis splitTime(float ms)
{
    // No race lasts 1e14 ms; beyond it (and for NaN) the minutes would not
    // fit their count.
    const float a = std::isnan(ms) ? 0.0f : std::min(std::fabs(ms), 1.0e14f);
    const float m = std::floor(a / 1000.0f / 60.0f);
    const float seconds = (a - m * 60000.0f) / 1000.0f;
    int64_t millis = std::llround(double(seconds) * 1000.0);
    int32_t minutes = int32_t(m);
    if (millis >= 60000)
    {
        millis -= 60000;
        ++minutes;
    }
    return {minutes, int32_t(millis)};
}

// "s.sss", "ss.sss" with the leading zero of a seconds count below 10 when padded.
std::string secondsText(int32_t millis, bool padded)
{
    return std::string(padded && millis < 10000 ? "0" : "") + printed("%d.", millis / 1000) +
           printed("%03d", millis % 1000);
}

// "mm:" of a minute count of 1 or more.
std::string minutePart(int32_t minutes)
{
    return std::string(minutes <= 9 ? "0" : "") + printed("%d:", minutes);
}

// "mm:ss.sss", with zeroMinute standing for a minute count below 1.
std::string minutesText(float ms, const char* zeroMinute)
{
    const MinutesMillis t = splitTime(ms);
    return (t.minutes < 1 ? std::string(zeroMinute) : minutePart(t.minutes)) + secondsText(t.millis, true);
}

// "hh:" or "mm:" of a duration part.
std::string durationPart(float v)
{
    if (v < 1.0f)
        return "00:";
    return std::string(v <= 9.0f ? "0" : "") + printed("%d:", int32_t(v));
}

} // namespace

std::string TimeTextsAndTouch::intToTime(float ms)
{
    const std::string text = minutesText(ms, "00:");
    return ms < 0.0f ? "-" + text : text;
}

std::string TimeTextsAndTouch::intToTimeOneZero(float ms)
{
    return minutesText(ms, "0:");
}

std::string TimeTextsAndTouch::intToTimeDiff(float ms)
{
    const MinutesMillis t = splitTime(ms);
    const std::string text =
        t.minutes >= 1 ? minutePart(t.minutes) + secondsText(t.millis, true) : secondsText(t.millis, false);
    if (ms > 0.0f)
        return "+" + text;
    if (ms < 0.0f)
        return "-" + text;
    return text;
}

std::string TimeTextsAndTouch::secsToTime(float seconds)
{
    const float h = std::floor(seconds / 3600.0f);
    const float r = seconds - h * 3600.0f;
    const float m = std::floor(r / 60.0f);
    const int32_t sec = int32_t(std::trunc(r - m * 60.0f));
    return durationPart(h) + durationPart(m) + (sec <= 9 ? "0" : "") + printed("%d", sec);
}

std::string TimeTextsAndTouch::ordinalNumberFormat(int32_t n)
{
    const char* suffix = "th";
    if ((n / 10) % 10 != 1)
    {
        switch (n - 10 * (n / 10))
        {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return printed("%d", n) + suffix;
}

void GameData::fadeIn(int32_t f)
{
    fade_in = true;
    fade_out = false;
    fade_timer = 0;
    fade_function = f;
    loading_pic = int32_t(rand_FloatRange(0.0f, 5.0f));
    random_number = rand_FloatRange(0.0f, 0.99f);
}

void GameData::fadeOut()
{
    fade_in = false;
    fade_out = true;
    fade_timer = 0;
    fade_function = 0;
}

void GameData::showAlertDialogue(const std::string& title, const std::string& message)
{
    sys::AlertCenter::instance().show(
        {title, message, {"OK"}, [](int32_t) { GameData::instance().ui_alert_action = -1; }});
}

float TimeTextsAndTouch::normalizeAngleRad(float a)
{
    const float turn = float(2.0 * M_PI);
    if (a < 0.0f || a > turn)
        return a - std::floor(a / turn) * turn;
    return a;
}

float TimeTextsAndTouch::normalizeAngleDeg(float a)
{
    if (a < 0.0f || a > 360.0f)
    {
        float r = a - std::floor(a / 360.0f) * 360.0f;
        if (r < 0.0f)
            r += 360.0f;
        return r;
    }
    return a;
}

bool GameData::isRectTouched2(double x, double y, double w, double h)
{
    if (!touch_reader)
        return false;
    const int32_t count = touch_reader->getTouchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t tx = 0, ty = 0, id = 0;
        touch_reader->getTouchWithId(uint32_t(i), &tx, &ty, &id);
        if (isPointInRectFlipped(flip_screen, tx, double(touch_max_y) - ty, x, y, w, h))
            return true;
    }
    return false;
}

// Touches arrive in the landscape frame of the screen: the touch space is
// touch_max_x by touch_max_y.
point touchToWorld(double x, double y)
{
    GameData& g = GameData::instance();
    assert(g.m_unrotated_plane_projection && g.m_unrotated_view && g.m_view_unscaled);
    const int32_t viewport[4] = {0, 0, g.touch_max_x, g.touch_max_y};

    // The affine inverse drops the projection's bottom row, yet with the near
    // plane at 1 (as the camera sets it) it still carries a window point at
    // depth 0 exactly onto the near plane, which is all the ray needs.
    float inverse[16];
    mat4Copy(inverse, g.m_unrotated_plane_projection);
    mat4Multiply(inverse, g.m_unrotated_view);
    if (!mat4Invert(inverse))
        return {};
    float n[3];
    if (!unprojectPoint(inverse, viewport, &n[0], &n[1], &n[2], float(x), float(y), 0.0f))
        return {};

    float camera[16];
    mat4Copy(camera, g.m_view_unscaled);
    if (!mat4Invert(camera))
        return {};
    const float c[3] = {camera[12], camera[13], camera[14]};
    float d[3] = {n[0] - c[0], n[1] - c[1], n[2] - c[2]};
    normalizeVector3(d);

    const float ground[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float t = 0.0f;
    if (!rayPlaneIntersect(c, d, ground, &t) || t < 0.0f)
        t = 100.0f;
    return {double(c[0] + t * d[0]), double(c[1] + t * d[1])};
}

point worldToTouch(const float p[3])
{
    GameData& g = GameData::instance();
    assert(g.m_unrotated_plane_projection && g.m_unrotated_view);
    const int32_t viewport[4] = {0, 0, g.touch_max_x, g.touch_max_y};
    float wx, wy, wz;
    if (!projectPoint(g.m_unrotated_view, g.m_unrotated_plane_projection, viewport, &wx, &wy, &wz, p[0], p[1],
                      p[2]))
        return {};
    return {double(wx), double(wy)};
}

bool intersectSegments(float* t, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4)
{
    const float dAx = x2 - x1, dAy = y2 - y1;
    const float dBx = x4 - x3, dBy = y4 - y3;
    const float den = dAx * dBy - dAy * dBx;
    const float nB = dAx * (y1 - y3) - dAy * (x1 - x3);
    const float nA = (y1 - y3) * dBx - (x1 - x3) * dBy;

    if (std::fabs(den) < 1e-6f)
    {
        if (nB != 0.0f || nA != 0.0f)
            return false; // parallel, on different lines
        if ((dAx == 0.0f && dAy == 0.0f) || (dBx == 0.0f && dBy == 0.0f))
        {
            *t = 0.0f;
            return false;
        }
        // On one line: where A's end points fall along B.
        float f1, f2;
        if (dBx == 0.0f)
        {
            f1 = (y1 - y3) / dBy;
            f2 = (y2 - y3) / dBy;
        }
        else
        {
            f1 = (x1 - x3) / dBx;
            f2 = (x2 - x3) / dBx;
        }
        const float lo = std::fmin(f1, f2), hi = std::fmax(f1, f2);
        if (lo > 1.0f || hi < 0.0f)
            return false;
        *t = std::fmax(lo, 0.0f);
        return true;
    }

    const float tA = nA / den, tB = nB / den;
    if (tA < 0.0f || tA > 1.0f || tB < 0.0f || tB > 1.0f)
        return false;
    *t = tA;
    return true;
}

// The flip only mattered while touches came in the portrait frame; in the
// landscape frame they already match the turned screen.
bool isPointInRectFlipped(bool, double px, double py, double x, double y, double w, double h)
{
    // Touch points scale to pixels by the whole-number ratio of the two spaces.
    const GameData& g = GameData::instance();
    const int32_t ratioX = g.touch_max_x != 0 ? g.screen_max_x / g.touch_max_x : 0;
    const int32_t ratioY = g.touch_max_y != 0 ? g.screen_max_y / g.touch_max_y : 0;
    const double rx = px * ratioX;
    const double ry = py * ratioY;
    return x < rx && rx < x + w && y - h < ry && ry < y;
}

bool isPointInRect(double px, double py, double x, double y, double w, double h)
{
    return isPointInRectFlipped(GameData::instance().flip_screen, px, py, x, y, w, h);
}

void normalizeVector3(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
    {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}
