#include "ui/levels/CardRow.h"

#include <algorithm>
#include <cmath>

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/InputDispatch.h"
#include "world/draw/DrawMath.h"

namespace
{

// A movement of more than this in one frame, or between press and release
// along the list, is a drag rather than a tap (pixels).
constexpr double kTapSlop = 10.0;

bool reaches(const CardRow& row, float width, int32_t i)
{
    return row.offset + (float(i) + 1.2f) * row.pitch > 0.0f && row.offset + float(i) * row.pitch < width;
}

} // namespace

CardRange visibleCards(const CardRow& row, float width)
{
    if (row.count <= 0 || !(row.pitch > 0.0f))
        return {};
    // A first guess from the bounds, then nudged onto the exact rule, so the
    // float rounding of the guess never drops or adds a card at either edge.
    const double lo = std::floor(-double(row.offset) / row.pitch - 1.2) + 1.0;
    const double hi = std::ceil((double(width) - row.offset) / row.pitch);
    CardRange r;
    r.first = int32_t(std::clamp(lo, 0.0, double(row.count)));
    r.end = int32_t(std::clamp(hi, 0.0, double(row.count)));
    while (r.first > 0 && reaches(row, width, r.first - 1))
        --r.first;
    while (r.first < row.count && !reaches(row, width, r.first))
        ++r.first;
    r.end = std::max(r.end, r.first);
    while (r.end < row.count && reaches(row, width, r.end))
        ++r.end;
    while (r.end > r.first && !reaches(row, width, r.end - 1))
        --r.end;
    return r;
}

float cardAngle(const EngineContext& ctx, int32_t i, int32_t frame)
{
    const int32_t n = EngineContext::kJitterCount;
    const float a = ctx.jitterAngles[((i % n) + n) % n];
    const float sway = a * float(frame) / 10.0f;
    return float(double(a) + 0.01 * std::sin(double(sway)));
}

CardFrame cardFrame(const CardRow& row, const EngineContext& ctx, int32_t i, float cy, int32_t frame)
{
    CardFrame f;
    f.angle = cardAngle(ctx, i, frame);
    f.cx = row.offset + float(i) * row.pitch + 0.55f * row.pitch;
    f.cy = cy;
    f.z0 = 6.0f - float(i) / 100.0f;
    f.matrix = draw::placed(f.cx, f.cy, 0.0f, float(draw::degrees(f.angle)));
    return f;
}

int32_t cardAt(const CardRow& row, float p)
{
    if (!(row.pitch > 0.0f))
        return -1;
    const float slot = std::floor((p - row.offset) / row.pitch);
    // Far outside the row: keep the value representable.
    return int32_t(std::clamp(slot, -1.0f, float(row.count) + 1.0f));
}

int32_t touchPixelRatio(const GameData& g)
{
    return g.touch_max_x != 0 ? g.screen_max_x / g.touch_max_x : 0;
}

float listCoordinate(const ScreenInput& in)
{
    return float(in.x * double(touchPixelRatio(in.g)));
}

void beginListDrag(ScreenInput& in)
{
    GameData& g = in.g;
    g.le_drag_down = true;
    g.le_drag_start = point{in.x, in.y};
    g.le_drag_prev = g.le_drag_start;
    g.drag_fade = 0.0f;
}

void dragList(ScreenInput& in, float& offset)
{
    GameData& g = in.g;
    const double ratio = double(touchPixelRatio(g));
    const double m = (in.x - g.le_drag_prev.x) * ratio; // along the list
    const double c = (in.y - g.le_drag_prev.y) * ratio; // across it
    if (g.le_drag_down)
        offset += float(m);
    g.drag_fade = float(m);
    g.le_drag_prev = point{in.x, in.y};
    if (std::fabs(m) > kTapSlop || std::fabs(c) > kTapSlop)
        g.le_drag_start = point{-100.0, -100.0};
}

bool listAtRest(const GameData& g)
{
    return std::fabs(g.drag_fade) <= 0.01f;
}

bool isListTap(const ScreenInput& in)
{
    const double m = (in.x - in.g.le_drag_start.x) * double(touchPixelRatio(in.g));
    return std::fabs(m) < kTapSlop;
}
