#include "tools/levels/TrackBuilder.h"

#include "state/LevelProgress.h"
#include "tools/levels/LevelParameters.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace levelgen
{

namespace
{

using namespace type;

// Sizes of the bundle's prop models, metres: every model is centred on its
// origin; wedges rise to the right with their tall face on the right, the
// quarter-pipe rises to vertical on the right (mirrored: falls from vertical).
constexpr float kMildRampW = 4.0f, kMildRampH = 1.0f;
constexpr float kRamp22W = 4.0f, kRamp22H = 1.66f;
constexpr float kWideRampW = 8.0f, kWideRampH = 2.0f;
constexpr float kBoxW = 2.0f, kBoxH = 1.0f;         // normal box
constexpr float kTallBoxW = 1.0f, kTallBoxH = 2.0f; // tall box
constexpr float kPlankW = 4.0f, kPlankH = 0.25f;    // long plank
constexpr float kLongPlankW = 8.0f;                 // very long plank
constexpr float kTriangleW = 2.0f, kTriangleH = 1.0f;
constexpr float kCornerW = 2.0f, kCornerH = 2.0f;
// Heights above the surface of things that stand or hover on it.
constexpr float kCoinLift = 0.7f;
constexpr float kPumpkinLift = 0.275f;
constexpr float kCheckpointLift = 0.8f;
constexpr float kSignLift = 0.7f;
constexpr int32_t kSignFaces = 25;
constexpr float kMascotLift = 0.9f;
constexpr float kStartLift = 0.625f; // the wheels hang about 0.61 m below the bike
constexpr float kFinishLift = 1.25f;
constexpr float kPi = 3.14159265358979f;
constexpr float kLastRun = 8.0f; // flat before the finish line

// splitmix64: the same numbers on every machine and library.
class Rng
{
  public:
    explicit Rng(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float unit() { return float(next() >> 40) / float(1ull << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    int32_t below(int32_t n) { return n <= 0 ? 0 : int32_t(next() % uint64_t(n)); }
    bool chance(float p) { return unit() < p; }

  private:
    uint64_t m_state;
};

struct Point
{
    float x, y;
};

// A place on the track where something can stand: flat ground or a flat top.
struct Spot
{
    float x, y;
    bool floor; // on the world floor, between features
    bool used = false;
};

int32_t themeTexture(int32_t theme)
{
    switch (theme)
    {
    case 2:
    case 4:
        return 1; // rock
    case 5:
        return 2; // dark rock
    default:
        return 0; // wood
    }
}

class Track
{
  public:
    explicit Track(const LevelParameters& level)
        : m_level(level), m_rng(uint64_t(level.luid) * 7919u + 17u), m_h(float(level.hardness) / 100.0f),
          m_moon(level.theme == 5), m_texture(themeTexture(level.theme))
    {
    }

    LevelPlan build();

  private:
    void put(int32_t t, float x, float y, float angle = 0.0f, bool mirrored = false, int32_t texture = -1)
    {
        const bool textured = t == kWideRamp || (t >= 40 && t <= 51);
        m_plan.props.push_back(
            {t, x, y, angle, texture >= 0 ? texture : (textured ? m_texture : 0), mirrored});
    }
    void line(float x, float y) { m_line.push_back({x, y}); }
    // A parabola from the lip to the landing that peaks `rise` above the chord.
    void arc(Point from, Point to, float rise)
    {
        for (int i = 1; i < 6; ++i)
        {
            const float t = float(i) / 6.0f;
            line(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t + 4.0f * rise * t * (1.0f - t));
        }
    }
    void spots(float from, float to, float y, bool floor)
    {
        for (float x = from + 1.5f; x <= to - 1.5f; x += 2.0f)
            m_spots.push_back({x, y, floor});
    }
    float gapScale() const { return m_moon ? 1.6f : 1.0f; }

    void flat(float length);
    void bump();
    void tableTop();
    void kicker();
    void flipJump();
    void plankBridge();
    void seeSaw();
    void stairs();
    void drop();
    void rampUpTo2m(float x0) { put(kWideRamp, x0 + kWideRampW / 2, kWideRampH / 2); }
    void boxRow(float x0, int32_t count, int32_t layers);
    void hazard(float x);

    void feature(char kind);
    char pickFeature(float progress);
    float widest(char kind) const;
    float longestRun() const { return (12.0f - 5.0f * m_h) * (m_moon ? 1.2f : 1.0f); }
    float trackEnd() const { return float(m_level.length) - kLastRun; }
    void placeCoins();
    void placeOnSpots();
    void placeMascot();
    void placeDecor();
    Spot* nearestSpot(float x, bool floorOnly);

    const LevelParameters& m_level;
    Rng m_rng;
    float m_h;
    bool m_moon;
    int32_t m_texture;
    float m_x = 0.0f; // the cursor: the track is built up to here, at floor level
    int32_t m_flipsDone = 0;
    LevelPlan m_plan;
    std::vector<Point> m_line; // the ridden line, x ascending
    std::vector<Spot> m_spots;
    std::vector<float> m_gaps;    // jump gaps, for hazards and jet-packs
    std::vector<Point> m_noCoins; // spans (from, to) where a coin would sit in a moving prop
};

void Track::flat(float length)
{
    line(m_x, 0.0f);
    spots(m_x, m_x + length, 0.0f, true);
    m_x += length;
    line(m_x, 0.0f);
}

void Track::bump()
{
    const float x0 = m_x;
    if (m_rng.chance(m_h))
    {
        put(kTriangle, x0 + kTriangleW / 2, kTriangleH / 2);
        line(x0 + kTriangleW / 2, kTriangleH);
        m_x += kTriangleW;
    }
    else
    {
        put(kMildRamp, x0 + kMildRampW / 2, kMildRampH / 2);
        put(kMildRamp, x0 + 1.5f * kMildRampW, kMildRampH / 2, 0.0f, true);
        line(x0 + kMildRampW, kMildRampH);
        m_x += 2 * kMildRampW;
    }
    line(m_x, 0.0f);
}

void Track::boxRow(float x0, int32_t count, int32_t layers)
{
    for (int32_t i = 0; i < count; ++i)
        for (int32_t l = 0; l < layers; ++l)
            put(kNormalBox, x0 + kBoxW * (float(i) + 0.5f), kBoxH * (float(l) + 0.5f));
}

void Track::tableTop()
{
    const float x0 = m_x;
    const int32_t boxes = 1 + m_rng.below(3);
    const float top = x0 + (m_h > 0.4f && m_rng.chance(0.5f) ? kWideRampW : kMildRampW);
    const bool high = top - x0 > kMildRampW;
    const float height = high ? kWideRampH : kMildRampH;
    if (high)
        rampUpTo2m(x0);
    else
        put(kMildRamp, x0 + kMildRampW / 2, kMildRampH / 2);
    boxRow(top, boxes, high ? 2 : 1);
    const float end = top + kBoxW * float(boxes);
    line(top, height);
    line(end, height);
    spots(top, end, height, false);
    if (high && m_rng.chance(0.5f))
    {
        put(kCorner, end + kCornerW / 2, kCornerH / 2, 0.0f, true);
        line(end + kCornerW * 0.3f, kCornerH * 0.45f);
        m_x = end + kCornerW;
    }
    else if (high)
    {
        put(kWideRamp, end + kWideRampW / 2, kWideRampH / 2, 0.0f, true);
        m_x = end + kWideRampW;
    }
    else
    {
        put(kMildRamp, end + kMildRampW / 2, kMildRampH / 2, 0.0f, true);
        m_x = end + kMildRampW;
    }
    line(m_x, 0.0f);
}

void Track::hazard(float x)
{
    switch (m_level.theme)
    {
    case 2:
        put(kBarrel, x, 0.4f);
        break;
    case 3:
        put(kBombkin, x, kPumpkinLift);
        break;
    case 4:
        put(m_rng.chance(0.5f) ? kBomb : kBarrel, x, 0.4f);
        break;
    default:
        break;
    }
}

void Track::kicker()
{
    const float x0 = m_x;
    const bool steep = m_h > 0.5f || (m_h > 0.25f && m_rng.chance(0.5f));
    const int32_t ramp = steep ? kRamp22 : kMildRamp;
    const float w = steep ? kRamp22W : kMildRampW;
    const float h = steep ? kRamp22H : kMildRampH;
    const float gap = (1.0f + 5.0f * m_h) * m_rng.range(0.8f, 1.2f) * gapScale();
    put(ramp, x0 + w / 2, h / 2);
    const float land = x0 + w + gap;
    put(ramp, land + w / 2, h / 2, 0.0f, true);
    line(x0 + w, h);
    arc({x0 + w, h}, {land + 0.5f, h * 0.9f}, std::min(1.5f, 0.3f * gap * (steep ? 0.41f : 0.25f)));
    if (m_h > 0.25f && gap > 2.0f && m_rng.chance(m_h))
        hazard(x0 + w + gap / 2);
    m_gaps.push_back(x0);
    m_x = land + w;
    line(m_x, 0.0f);
}

void Track::flipJump()
{
    const float x0 = m_x;
    rampUpTo2m(x0);
    const float top = x0 + kWideRampW;
    boxRow(top, 3, 2);
    const float lipStart = top + kBoxW;
    put(kRamp22, lipStart + kRamp22W / 2, kWideRampH + kRamp22H / 2);
    const float lip = lipStart + kRamp22W;
    const float gap = 7.0f * gapScale();
    put(kWideRamp, lip + gap + kWideRampW / 2, kWideRampH / 2, 0.0f, true);
    line(top, kWideRampH);
    line(lipStart, kWideRampH);
    line(lip, kWideRampH + kRamp22H);
    arc({lip, kWideRampH + kRamp22H}, {lip + gap + 2.0f, kWideRampH * 0.75f}, 1.5f);
    m_gaps.push_back(x0);
    m_x = lip + gap + kWideRampW;
    line(m_x, 0.0f);
    ++m_flipsDone;
}

void Track::plankBridge()
{
    const float x0 = m_x;
    rampUpTo2m(x0);
    const int32_t planks = 2 + m_rng.below(3);
    const bool crumbling = m_level.theme == 1 && m_h > 0.5f;
    float x = x0 + kWideRampW;
    for (int32_t i = 0; i < planks; ++i)
    {
        const float centre = x + kPlankW / 2;
        put(kPlank, centre, kWideRampH - kPlankH / 2, 0.0f, false,
            crumbling && m_rng.chance(0.5f) ? 3 : m_texture);
        put(kTallBox, centre, kWideRampH - kPlankH - kTallBoxH / 2, 0.0f);
        line(x, kWideRampH);
        x += kPlankW;
        line(x, kWideRampH);
        if (i + 1 < planks && m_h > 0.4f && m_rng.chance(m_h))
            x += m_rng.range(0.5f, 0.5f + 2.0f * (m_h - 0.4f)) * gapScale();
    }
    put(kWideRamp, x + kWideRampW / 2, kWideRampH / 2, 0.0f, true);
    m_x = x + kWideRampW;
    line(m_x, 0.0f);
}

void Track::seeSaw()
{
    // The plank rests on its left end and on the triangle's apex, its centre
    // a little left of the apex so it lies still until the bike is over it.
    const float pivot = m_x + 5.0f;
    put(kTriangle, pivot, kTriangleH / 2);
    const float reach = kLongPlankW / 2 + 0.3f; // left end to the apex
    const float apex = kTriangleH + 0.01f;
    const float theta = std::asin(apex / reach);
    const float c = std::cos(theta), s = std::sin(theta);
    const float leftX = pivot - reach * c;
    const float cx = leftX + kLongPlankW / 2 * c - kPlankH / 2 * s;
    const float cy = kLongPlankW / 2 * s + kPlankH / 2 * c;
    put(kDynamicLongPlank, cx, cy, theta * 180.0f / kPi);
    m_noCoins.push_back({leftX - 0.5f, leftX + kLongPlankW * c + 0.5f});
    line(leftX, 0.0f);
    line(pivot, apex + kPlankH);
    m_x = pivot + 5.0f;
    line(m_x, 0.0f);
}

void Track::stairs()
{
    const int32_t steps = 2 + int32_t(m_h * 4.0f);
    const float plateau = 2.0f + float(m_rng.below(3));
    const float x0 = m_x;
    const float x1 = x0 + 2.0f * float(steps) + plateau;
    for (int32_t k = 0; k < steps; ++k)
    {
        const float from = x0 + float(k), to = x1 - float(k);
        const float y = kPlankH * (float(k) + 0.5f);
        for (float x = from; x < to - 0.01f; x += kPlankW)
            put(kPlank, std::min(x, to - kPlankW) + kPlankW / 2, y);
        line(from, kPlankH * float(k + 1));
        line(to, kPlankH * float(k + 1));
    }
    std::sort(m_line.end() - 2 * steps, m_line.end(), [](Point a, Point b) { return a.x < b.x; });
    if (m_level.luid < 100)
    {
        // Easy stairs go up a mild ramp sunk into the floor, whose slope runs
        // through the nose of every step: no wheelie needed to climb them.
        const float top = kPlankH * float(steps);
        const float lip = x0 + float(steps) - 1.0f;
        put(kMildRamp, lip - kMildRampW / 2, top - kMildRampH / 2);
        line(lip - top * kMildRampW / kMildRampH, 0.0f);
        line(lip, top);
        std::sort(m_line.end() - 2 * steps - 2, m_line.end(), [](Point a, Point b) { return a.x < b.x; });
    }
    spots(x0 + float(steps), x1 - float(steps), kPlankH * float(steps), false);
    m_x = x1;
    line(m_x, 0.0f);
}

void Track::drop()
{
    const float x0 = m_x;
    rampUpTo2m(x0);
    const float top = x0 + kWideRampW;
    const int32_t boxes = 1 + m_rng.below(2);
    boxRow(top, boxes, 2);
    const float edge = top + kBoxW * float(boxes);
    line(top, kWideRampH);
    line(edge, kWideRampH);
    spots(top, edge, kWideRampH, false);
    put(kCorner, edge + kCornerW / 2, kCornerH / 2, 0.0f, true);
    line(edge + kCornerW * 0.3f, kCornerH * 0.45f);
    m_x = edge + kCornerW;
    line(m_x, 0.0f);
}

void Track::feature(char kind)
{
    switch (kind)
    {
    case 'b':
        bump();
        break;
    case 't':
        tableTop();
        break;
    case 'k':
        kicker();
        break;
    case 'f':
        flipJump();
        break;
    case 'p':
        plankBridge();
        break;
    case 's':
        seeSaw();
        break;
    case 'r':
        stairs();
        break;
    case 'd':
        drop();
        break;
    default:
        assert(!"unknown feature letter");
    }
}

float Track::widest(char kind) const
{
    const float gs = gapScale();
    switch (kind)
    {
    case 'b':
        return 2.0f * kMildRampW;
    case 't':
        return 2.0f * kWideRampW + 3.0f * kBoxW;
    case 'k':
        return 2.0f * kRamp22W + (1.0f + 5.0f * m_h) * 1.2f * gs;
    case 'f':
        return 2.0f * kWideRampW + kBoxW + kRamp22W + 7.0f * gs;
    case 'p':
        return 2.0f * kWideRampW + 4.0f * kPlankW + 3.0f * (0.5f + 2.0f * std::max(0.0f, m_h - 0.4f)) * gs;
    case 's':
        return 10.0f;
    case 'r':
        return 2.0f * float(2 + int32_t(m_h * 4.0f)) + 4.0f;
    case 'd':
        return kWideRampW + 2.0f * kBoxW + kCornerW;
    default:
        assert(!"unknown feature letter");
        return 0.0f;
    }
}

char Track::pickFeature(float progress)
{
    // Flip jumps come evenly spread over the track, or as soon as the track
    // left would not hold the rest of them after one more other feature;
    // the rest come from the mix.
    const int32_t flipsLeft = m_level.flipJumps - m_flipsDone;
    const float flipSpan = widest('f') + longestRun();
    float widestOther = 0.0f;
    for (const char* c = m_level.mix; *c; ++c)
        widestOther = std::max(widestOther, widest(*c) + longestRun());
    if (flipsLeft > 0 && (progress * float(m_level.flipJumps) >= float(m_flipsDone) + 0.2f ||
                          m_x + widestOther + float(flipsLeft) * flipSpan > trackEnd()))
        return 'f';
    const std::string_view mix = m_level.mix;
    return mix[size_t(m_rng.below(int32_t(mix.size())))];
}

LevelPlan Track::build()
{
    const float length = float(m_level.length);
    m_plan.startX = 2.0f;
    m_plan.startY = kStartLift;
    put(kStart, m_plan.startX, m_plan.startY);
    put(kFinish, 0.0f, 0.0f); // moved to the finish line below
    // The start sign shows the number on the level's card; there are faces
    // for 01 to 25 (texture 0 to 24), so a level further along the menu has
    // no number sign rather than a wrong one.
    const int32_t place = builtinMenuPlace(m_level.luid / 100, m_level.luid % 100);
    if (place >= 1 && place <= kSignFaces)
        put(kSign, 4.5f, kSignLift, 0.0f, false, place - 1);
    m_x = 0.0f;
    flat(10.0f);
    // Features while the next one and its run-out fit before the last run:
    // the finish line lies exactly the planned length from the start.
    for (;;)
    {
        // A feature that does not fit leaves the random sequence as it was,
        // for the decoration drawn after the track.
        const Rng before = m_rng;
        const char kind = pickFeature(m_x / length);
        if (m_x + widest(kind) + longestRun() > trackEnd())
        {
            m_rng = before;
            break;
        }
        feature(kind);
        const float run = (9.0f - 5.0f * m_h + m_rng.range(0.0f, 3.0f)) * (m_moon ? 1.2f : 1.0f);
        flat(run);
    }
    if (m_flipsDone < m_level.flipJumps)
        throw std::length_error("level " + std::to_string(m_level.luid) + " is too short for its flip jumps");
    flat(length - m_x);
    m_plan.finishX = std::round(m_x * 4.0f) / 4.0f; // whole render units, exactly

    m_plan.finishY = kFinishLift;
    m_plan.props[1].x = m_plan.finishX;
    m_plan.props[1].y = m_plan.finishY;
    flat(6.0f); // run-out beyond the line

    placeOnSpots();
    placeMascot();
    placeDecor();
    placeCoins(); // last, over whatever stands on the line

    return std::move(m_plan);
}

// The height of the ridden line at x.
float lineHeight(const std::vector<Point>& line, float x)
{
    auto it = std::lower_bound(line.begin(), line.end(), x, [](Point p, float v) { return p.x < v; });
    if (it == line.begin())
        return it->y;
    if (it == line.end())
        return line.back().y;
    const Point b = *it, a = *(it - 1);
    return b.x - a.x < 1e-4f ? std::max(a.y, b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

void Track::placeCoins()
{
    std::stable_sort(m_line.begin(), m_line.end(), [](Point a, Point b) { return a.x < b.x; });
    const int32_t n = m_level.coins;
    const float from = m_plan.startX + 6.0f, to = m_plan.finishX - 2.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        float x = from + (to - from) * (float(i) + 0.5f) / float(n);
        for (Point span : m_noCoins)
            if (x > span.x && x < span.y)
                x = span.y;
        put(kCoin, x, lineHeight(m_line, x) + kCoinLift);
    }
}

Spot* Track::nearestSpot(float x, bool floorOnly)
{
    Spot* best = nullptr;
    for (Spot& s : m_spots)
        if (!s.used && (s.floor || !floorOnly) && s.x > m_plan.startX + 4.0f && s.x < m_plan.finishX - 2.0f &&
            (!best || std::fabs(s.x - x) < std::fabs(best->x - x)))
            best = &s;
    if (best)
        best->used = true;
    return best;
}

void Track::placeOnSpots()
{
    const float from = m_plan.startX, span = m_plan.finishX - m_plan.startX;
    for (int32_t i = 0; i < m_level.checkpoints; ++i)
        if (Spot* s = nearestSpot(from + span * float(i + 1) / float(m_level.checkpoints + 1), true))
            put(kCheckpoint, s->x, kCheckpointLift);
    for (int32_t i = 0; i < m_level.extraCheckpoints; ++i)
        if (Spot* s = nearestSpot(from + span * (float(i) + 0.5f) / float(m_level.extraCheckpoints), true))
            put(kExtraCheckpoint, s->x, kCheckpointLift);
    for (int32_t i = 0; i < m_level.pumpkins; ++i)
        if (Spot* s = nearestSpot(from + span * (float(i) + 0.5f) / float(m_level.pumpkins), false))
            put(kPumpkin, s->x, s->y + kPumpkinLift);
}

void Track::placeMascot()
{
    if (!m_level.mascot)
        return;
    // Behind the start, on a platform the rider finds by riding backwards.
    if (m_h < 0.4f)
    {
        put(kMildRamp, -2.0f - kMildRampW / 2, kMildRampH / 2, 0.0f, true);
        const float top = -2.0f - kMildRampW;
        put(kNormalBox, top - kBoxW / 2, kBoxH / 2);
        put(kNormalBox, top - 1.5f * kBoxW, kBoxH / 2);
        put(kGoldenMascot, top - 1.5f * kBoxW, kBoxH + kMascotLift);
    }
    else
    {
        put(kWideRamp, -2.0f - kWideRampW / 2, kWideRampH / 2, 0.0f, true);
        const float top = -2.0f - kWideRampW;
        for (int32_t i = 0; i < 3; ++i)
            put(kTallBox, top - kTallBoxW * (float(i) + 0.5f), kTallBoxH / 2);
        put(kGoldenMascot, top - 2.0f * kTallBoxW, kTallBoxH + kMascotLift);
    }
}

void Track::placeDecor()
{
    const int32_t theme = m_level.theme;
    // Free floor spots left over, in track order.
    std::vector<Spot*> free;
    for (Spot& s : m_spots)
        if (!s.used && s.floor && s.x > m_plan.startX + 6.0f && s.x < m_plan.finishX - 4.0f)
            free.push_back(&s);
    auto take = [&]() -> Spot*
    {
        if (free.empty())
            return nullptr;
        const size_t i = size_t(m_rng.below(int32_t(free.size())));
        Spot* s = free[i];
        free.erase(free.begin() + std::ptrdiff_t(i));
        return s;
    };
    const int32_t few = std::clamp(m_level.length / 60, 1, 8);
    if (theme == 2)
        put(kTavern, -24.0f, 2.0f);
    if (theme == 3)
        put(kGiantPumpkin, -16.0f, 1.0f);
    for (int32_t i = 0; i < few; ++i)
    {
        Spot* s = take();
        if (!s)
            break;
        switch (theme)
        {
        case 0: // sheep graze on the track
            put(kSheep, s->x, 0.3f);
            break;
        case 1:
        case 4:
            put(kPillar, s->x, 2.0f);
            break;
        case 2:
            put(kStool, s->x, 0.3f);
            break;
        case 3:
            put(kPumpkin, s->x, kPumpkinLift);
            break;
        case 5:
            put(kBackwall, s->x, 2.0f);
            break;
        }
    }
    // The moose watches from the run-out past the finish line: on the track
    // the bike pushes it along until it wedges against the next feature.
    if ((theme == 0 || theme == 1) && m_h > 0.35f)
        put(kMoose, m_plan.finishX + 3.0f, 1.0f);
    // A jet-pack before some of the jumps on hard tracks and on the Moon.
    if (m_h > 0.6f || m_moon)
        for (float gap : m_gaps)
            if (m_rng.chance(0.3f))
                put(kJetpack, gap - 1.5f, 0.9f);
}

} // namespace

LevelPlan planLevel(const LevelParameters& level)
{
    return Track(level).build();
}

} // namespace levelgen
