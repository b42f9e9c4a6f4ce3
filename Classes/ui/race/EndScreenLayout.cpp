/*
 * Turns race results, frame counts and screen sizes into values the end screens can draw directly,
 * without issuing any draw call itself. Goals are sorted into columns, and each column's look then
 * follows from the frame count. Geometry has y pointing up and rectangles anchored at their
 * top-left corner. The record plate is placed by testing candidate spots against outlines of the
 * stars and texts, so those outlines must match the positions used in EndScreens.cpp. State
 * outlives a call in two places: the cue clock's members and the remembered plate search.
 */
#include "ui/race/EndScreenLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/SpriteSlots.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/TextFit.h"
#include "xt/gles2/Texture.h"

namespace endscreen
{

const char* const kPraiseWords[kPraiseWordCount] = {
    "AMAZING!",     "ASTONISHING!", "BEAUTIFUL!",   "BRILLIANT!",  "ELEGANT!",       "EXCELLENT!",
    "EXCITING!",    "FABULOUS!",    "FANTASTIC!",   "FLAWLESS!",   "GRANDIOSE!",     "GORGEOUS!",
    "IMPRESSIVE!",  "INCREDIBLE!",  "MAGNIFICENT!", "MARVELOUS!",  "NOSTALGIC!",     "OPTIMAL!",
    "OUTSTANDING!", "PERFECT!",     "REMARKABLE!",  "SKILLFUL!",   "SOPHISTICATED!", "SPARKLING!",
    "SPECTACULAR!", "SPLENDID!",    "STUPENDOUS!",  "THUNDERING!", "TREMENDOUS!",    "VERY GOOD!",
    "VERY NICE!",   "VICTORIOUS!",  "WELL DONE!",   "WHIMSICAL!",  "WONDERFUL!",     "YOU ROCK!",
};

// The ramp moves in steps of 0.2: t = 11 gives 0.2, t = 14 gives 0.8.
float appearance(int32_t t)
{
    if (t <= 10)
        return 0.0f;
    if (t >= 15)
        return 1.0f;
    return float(t - 10) / 5.0f;
}

const char* praiseWord(float randomNumber)
{
    // Scales the number to a table index: 0.5 gives 18, "OUTSTANDING!", and just under 0.99 gives
    // 35, the last word.
    const float index = std::floor(randomNumber * float(kPraiseWordCount));
    // Written as a negated range test so that NaN also takes the fallback. It must come before the
    // cast, because converting an out-of-range float to an integer is undefined.
    if (!(index >= 0.0f && index < float(kPraiseWordCount)))
        return "EXCELLENT!";
    return kPraiseWords[int32_t(index)];
}

namespace
{

// Guards the first index of goal_unlocked. With a mode out of range, no goal counts as met from
// the saved progress.
bool validMode(int32_t mode)
{
    return mode >= 0 && mode < kCheckpointModeCount;
}

// Appends the goals of one group, by falling index.
template <typename InGroup> void addGroup(ObjectiveColumns& out, int32_t& n, InGroup inGroup)
{
    // Nothing bounds n here. The callers' groups must cover each goal exactly once, so that the
    // columns are filled completely and never overrun.
    for (int32_t goal = kGoalCount - 1; goal >= 0; --goal)
        if (inGroup(goal))
            out.column[n++].goal = goal;
}

} // namespace

// Three disjoint groups fill the columns. With newStars = 2, star1 = 0, star2 = 2 and goal 1 met
// earlier, the order is 1, 2, 0.
ObjectiveColumns completeColumns(const level_info& info, int32_t mode, int32_t newStars, int32_t star1,
                                 int32_t star2, int32_t star3)
{
    const auto isNew = [&](int32_t goal)
    {
        // A star id counts only when newStars reaches its position, so leftover values in the
        // unused ids are ignored.
        return (newStars >= 1 && goal == star1) || (newStars >= 2 && goal == star2) ||
               (newStars >= 3 && goal == star3);
    };
    const auto met = [&](int32_t goal) { return validMode(mode) && info.goal_unlocked[mode][goal]; };
    ObjectiveColumns out;
    int32_t n = 0;
    addGroup(out, n, [&](int32_t goal) { return met(goal) && !isNew(goal); });
    addGroup(out, n, isNew);
    addGroup(out, n, [&](int32_t goal) { return !met(goal) && !isNew(goal); });
    int32_t k = 0;
    for (ObjectiveColumn& c : out.column)
    {
        // A goal earned in this race counts as met whether or not goal_unlocked already records
        // it.
        c.met = met(c.goal) || isNew(c.goal);
        // Numbering follows the columns from left to right, not the star1 to star3 order, so the
        // stars turn one after another across the screen. In the example above, goal 2 gets 1 and
        // goal 0 gets 2.
        c.newStar = isNew(c.goal) ? ++k : 0;
    }
    return out;
}

ObjectiveColumns pauseColumns(const level_info& info, int32_t mode)
{
    const auto met = [&](int32_t goal) { return validMode(mode) && info.goal_unlocked[mode][goal]; };
    ObjectiveColumns out;
    int32_t n = 0;
    addGroup(out, n, met);
    addGroup(out, n, [&](int32_t goal) { return !met(goal); });
    for (ObjectiveColumn& c : out.column)
        c.met = met(c.goal);
    return out;
}

ColumnLook columnLook(const ObjectiveColumn& c, int32_t t, int32_t newStars)
{
    // The k-th star is finished at frame 15 + 10k, so from the last one's end the columns all
    // stand still. With two new stars that is frame 35.
    if (c.newStar == 0 || t >= 10 * newStars + 15)
        return ColumnLook{c.met, 1.0f};
    const int32_t turn = 5 + 10 * c.newStar; // the last frame of the empty star: 15, 25, 35
    // The first star shrinks over four frames and grows over five (from 0 at
    // t = 20); the later ones shrink through to 0 and grow over four.
    const int32_t shrinkEnd = c.newStar == 1 ? turn + 4 : turn + 5;
    // For the first star, t = 19 gives an empty star at 0.2, t = 20 a filled one at 0, and t = 24
    // a filled one at 0.8. The switch to the met look happens while the star is tiny or gone,
    // which hides the change of model.
    ColumnLook look;
    if (t <= turn)
        look = {false, 1.0f};
    else if (t <= shrinkEnd)
        look = {false, 1.0f - float(t - turn) / 5.0f};
    else if (t < turn + 10)
        look = {true, float(t - turn - 5) / 5.0f};
    else
        look = {true, 1.0f};
    look.factor = std::clamp(look.factor, 0.0f, 1.0f);
    return look;
}

int32_t StarCueClock::due(int32_t finishFrame, int32_t t, int32_t newStars, int32_t out[3])
{
    // A different finish frame or a t that runs backwards means a new showing, so the cues are
    // armed again.
    if (finishFrame != m_finish || t < m_last)
    {
        m_finish = finishFrame;
        m_last = -1;
    }
    int32_t n = 0;
    // Takes the cues in the interval after m_last up to t. With two new stars, a draw at 15
    // followed by one at 27 returns cues 59 and 60 together; a second draw at 27 returns none. The
    // cap of 3 protects out.
    for (int32_t k = 1; k <= std::min(newStars, 3); ++k)
        if (starCueFrame(k) > m_last && starCueFrame(k) <= t)
            out[n++] = starCue(k);
    m_last = std::max(m_last, t);
    return n;
}

GoalText goalText(int32_t type, float value)
{
    // The cast drops any fraction, so 3.7 reads "3x".
    const auto times = [](float v) { return std::to_string(int32_t(v)) + "x"; };
    switch (type)
    {
    case kGoalTime:
        return {"BEAT TIME", GameData::intToTime(std::trunc(value))};
    case kGoalAllCoins:
        return {"PICK UP", "ALL COINS"};
    case kGoalBackflips:
        return {times(value), "BACKFLIP"};
    case kGoalFrontflips:
        return {times(value), "FRONTFLIP"};
    case kGoalNoCrash:
        return {"NO CRASH", "TILL FINISH"};
    case kGoalFinish:
        return {"REACH", "FINISH"};
    case kGoalAllPumpkins:
        return {"DESTROY ALL", "PUMPKINS"};
    default:
        return {};
    }
}

int32_t menuPlace(int32_t difficulty, int32_t number)
{
    return builtinMenuPlace(difficulty, number);
}

int32_t levelNumber(const GameData& g)
{
    // A luid holds the difficulty in its hundreds and the number in the rest: 205 is number 5 of
    // difficulty 2. Without a place in the menu order, the stored slot number is shown instead.
    const int32_t place = g.actual_luid >= 1 ? menuPlace(g.actual_luid / 100, g.actual_luid % 100) : 0;
    return place > 0 ? place : g.menu_levels_slot_orderd;
}

NextLevel findNext(const GameData& g)
{
    NextLevel n;
    n.found = g.findNextLevel(g.actual_luid, g.menu_levels_tab, n.luid, n.difficulty, n.unlocked, true);
    // The second search starts at number 0 of the tab, ahead of its first level, so the choice
    // wraps round after the last one.
    if (!n.found)
        n.found = g.findNextLevel(g.menu_levels_tab * 100, g.menu_levels_tab, n.luid, n.difficulty,
                                  n.unlocked, true);
    return n;
}

NextLevelFace nextLevelFace(const NextLevel& next, bool animateUnlock, int32_t unlockTimer, int32_t starsBank)
{
    const bool locked = next.found && !next.unlocked;
    // The button keeps its unlock face until the star's flight is half way.
    const bool unlockFace = locked || (next.found && animateUnlock && unlockTimer <= 15);
    NextLevelFace face;
    face.sprite =
        unlockFace ? sprites::slot("Menu-Item-UnlockNext.tga") : sprites::slot("Menu-Item-NextLevel.tga");
    // This follows the real lock state alone, so a button pressed during the flight already shows
    // the next-level sprite.
    face.pressed = locked ? sprites::slot("Menu-Item-UnlockNext-Pressed.tga")
                          : sprites::slot("Menu-Item-NextLevel-Pressed.tga");
    // The conditional operator binds last, so both tests together select the dimmed shade.
    face.shade = !next.found || (locked && starsBank == 0) ? 100.0f / 255.0f : 1.0f;
    return face;
}

Size spritePoints(const EngineContext& ctx, int32_t slot)
{
    const TextureEntry* e = ctx.uiSprites[slot];
    return e ? Size{float(e->width), float(e->height)} : Size{};
}

float endButtonCentre(EndButton b, bool downloadedLevelComplete, float W, float H)
{
    // The two-button row has no middle place: anything other than LevelList goes to the right.
    if (downloadedLevelComplete)
        return b == EndButton::LevelList ? W / 2 - 0.25f * H : W / 2 + 0.25f * H;
    switch (b)
    {
    case EndButton::LevelList:
        return W / 2 - 0.35f * H;
    case EndButton::PlayAgain:
        return W / 2;
    case EndButton::Right:
        break;
    }
    return W / 2 + 0.35f * H;
}

// The row's 0.2 H is the top edge and the button hangs down from it; only x is centred. An
// unloaded sprite gives an empty rectangle.
Rect endButtonRect(EndButton b, bool downloadedLevelComplete, float W, float H, float S, Size sprite)
{
    const float w = 1.13f * S * sprite.w;
    const float h = 1.13f * S * sprite.h;
    return Rect{endButtonCentre(b, downloadedLevelComplete, W, H) - w / 2, 0.2f * H, w, h};
}

Rect darkStrip(float W, float H)
{
    const float P = 0.8f * H;
    return Rect{W / 2 - P / 2, H, P, H};
}

float stripTextRoom(float H)
{
    return 0.76f * H;
}

namespace
{

constexpr float kDegrees = 3.14159265f / 180.0f;

struct Corner
{
    float x, y;
};

// Corners run clockwise from the top left. They must follow the outline, since the separation test
// takes each neighbouring pair as an edge.
void cornersOf(const TurnedRect& a, Corner out[4])
{
    const float c = std::cos(a.degrees * kDegrees), s = std::sin(a.degrees * kDegrees);
    const float hx = a.w / 2, hy = a.h / 2;
    const float local[4][2] = {{-hx, hy}, {hx, hy}, {hx, -hy}, {-hx, -hy}};
    for (int32_t i = 0; i < 4; ++i)
        out[i] = {a.x + local[i][0] * c - local[i][1] * s, a.y + local[i][0] * s + local[i][1] * c};
}

// The span of the corners along an axis.
void project(const Corner* p, int32_t n, float ax, float ay, float& lo, float& hi)
{
    lo = hi = p[0].x * ax + p[0].y * ay;
    for (int32_t i = 1; i < n; ++i)
    {
        const float v = p[i].x * ax + p[i].y * ay;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

// Whether the polygon's edge normals separate it from the other.
bool separatedByEdgesOf(const Corner* p, int32_t np, const Corner* q, int32_t nq)
{
    for (int32_t i = 0; i < np; ++i)
    {
        const Corner& a = p[i];
        const Corner& b = p[(i + 1) % np];
        // The normal is left unscaled because both spans are stretched by the same length. An edge
        // of zero length gives a zero axis, where both spans are 0 and count as separated, so an
        // empty rectangle overlaps nothing.
        const float ax = b.y - a.y, ay = a.x - b.x;
        float plo, phi, qlo, qhi;
        project(p, np, ax, ay, plo, phi);
        project(q, nq, ax, ay, qlo, qhi);
        // Equality counts as apart, so shapes that merely touch do not overlap.
        if (phi <= qlo || qhi <= plo)
            return true;
    }
    return false;
}

// Two convex polygons meet unless an edge of either separates them.
bool convexOverlap(const Corner* p, int32_t np, const Corner* q, int32_t nq)
{
    return !separatedByEdgesOf(p, np, q, nq) && !separatedByEdgesOf(q, nq, p, np);
}

} // namespace

// The edge test holds only for convex shapes, which a star is not, hence the split into kites.
bool overlaps(const TurnedRect& a, const StarShape& star)
{
    Corner p[4];
    cornersOf(a, p);
    // The star as five convex kites: its centre, a notch, a point, the next notch.
    const auto at = [&](int32_t k)
    {
        const float angle = (90.0f + 36.0f * float(k) + star.degrees) * kDegrees;
        const float r = k % 2 ? star.inner : star.outer;
        return Corner{star.x + r * std::cos(angle), star.y + r * std::sin(angle)};
    };
    for (int32_t tip = 0; tip < 10; tip += 2)
    {
        // Even k are points and odd k notches, 36 degrees apart; tip + 9 is the notch before the
        // tip, one full turn on.
        const Corner kite[4] = {{star.x, star.y}, at(tip + 9), at(tip), at(tip + 1)};
        if (convexOverlap(p, 4, kite, 4))
            return true;
    }
    return false;
}

bool overlaps(const TurnedRect& a, const Rect& r)
{
    Corner p[4];
    cornersOf(a, p);
    const Corner q[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y - r.h}, {r.x, r.y - r.h}};
    return convexOverlap(p, 4, q, 4);
}

// Testing the corners is enough because the area is convex. Corners lying on its border count as
// inside.
bool inside(const TurnedRect& a, const Rect& area)
{
    Corner p[4];
    cornersOf(a, p);
    for (const Corner& c : p)
        if (c.x < area.x || c.x > area.x + area.w || c.y > area.y || c.y < area.y - area.h)
            return false;
    return true;
}

// Repeats the position, tilt and scale that drawObjectives uses, so change both together. At S = 1
// without margin, the middle star reaches 91 points out and the side ones 84.
StarShape objectiveStar(int32_t column, float W, float H, float S, float margin)
{
    const float spread = std::fabs(float(column - 1));
    const float scale = S * (1.3f - 0.1f * spread);
    return StarShape{W / 2 - 0.26f * H + 0.26f * H * float(column), H * (0.66f - 0.03f * spread),
                     kObjectiveStarOuter * scale + margin, kObjectiveStarInner * scale + margin,
                     5.0f * float(1 - column)};
}

StarBankArea starBankArea(float W, float H, float S, float LH, float Q, float countWidth)
{
    StarBankArea a;
    const float r = 0.4f * S * kObjectiveStarOuter;
    // A square around the circle through the star's points, so it covers the star however it
    // swings.
    a.star = Rect{0.96f * W - Q / 2 - r, 0.98f * H - Q / 2 + r, 2 * r, 2 * r};
    const float size = 1.25f * LH;
    const float top = std::floor(0.98f * H - 0.1f * Q);
    a.count = Rect{0.96f * W - countWidth - std::floor(1.1f * Q), top - kGlyphTop * size, countWidth,
                   kGlyphHeight * size};
    return a;
}

TurnedRect recordPlate(const PlatePlace& place, float w, float h)
{
    return TurnedRect{place.x, place.y, w * place.scale, h * place.scale, 15.0f};
}

namespace
{

// Holds every input of the search and doubles as the key for the remembered answer. A new input
// must be added here, or a stale place could be returned.
struct PlateQuery
{
    float W, H, S, LH, w, h;
    bool objectives;
    StarBankArea bank;
    bool operator==(const PlateQuery&) const = default;
};

bool plateFits(const PlateQuery& q, const PlatePlace& place)
{
    const float gap = 0.01f * q.H;
    const TurnedRect plate = recordPlate(place, q.w, q.h);
    if (!inside(plate, Rect{gap, q.H - gap, q.W - 2 * gap, q.H - 2 * gap}))
        return false;
    // The title and the praise word at the widest they are drawn.
    const Rect title{q.W / 4, 0.98f * q.H, q.W / 2, 1.1f * q.LH};
    const Rect praise{q.W / 2 - 0.26f * q.H, 0.93f * q.H, 0.52f * q.H, 2 * q.LH};
    if (overlaps(plate, title) || overlaps(plate, praise))
        return false;
    // The stars and the bank are drawn only along with the objectives, so otherwise their space is
    // free.
    if (!q.objectives)
        return true;
    for (int32_t i = 0; i < kGoalCount; ++i)
        if (overlaps(plate, objectiveStar(i, q.W, q.H, q.S, gap)))
            return false;
    return !overlaps(plate, q.bank.star) && !overlaps(plate, q.bank.count);
}

PlatePlace searchPlate(const PlateQuery& q)
{
    const PlatePlace given{q.W / 2 + q.H / 2, 0.8f * q.H, 1.0f};
    // Nearby places, nearest first, on a grid of 0.02 H.
    struct Step
    {
        int32_t dx, dy;
    };
    std::vector<Step> steps;
    for (int32_t dx = -15; dx <= 5; ++dx)
        for (int32_t dy = -10; dy <= 10; ++dy)
            steps.push_back({dx, dy});
    // Stable sorting keeps equally distant steps in the order they were generated, so the further
    // left wins, then the lower. The zero step comes first, which tries the given place before the
    // others.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b)
                     { return a.dx * a.dx + a.dy * a.dy < b.dx * b.dx + b.dy * b.dy; });
    // Size is the outer loop: all 441 places are tried at one scale before the plate shrinks by
    // 0.05, down to half size.
    for (int32_t k = 0; k <= 10; ++k)
    {
        const float scale = 1.0f - 0.05f * float(k);
        for (const Step& s : steps)
        {
            const PlatePlace p{given.x + 0.02f * q.H * float(s.dx), given.y + 0.02f * q.H * float(s.dy),
                               scale};
            if (plateFits(q, p))
                return p;
        }
    }
    // When nothing fits, the plate goes to the given place at full size, overlaps included.
    return given;
}

} // namespace

PlatePlace recordPlatePlace(float W, float H, float S, float LH, float w, float h, bool objectives,
                            const StarBankArea& bank)
{
    // The search is the same every frame of a screen: keep its last answer.
    static PlateQuery last{};
    static PlatePlace answer{};
    // Needed because a query of all zeros would equal the initial key and return an answer that
    // was never searched for.
    static bool known = false;
    const PlateQuery q{W, H, S, LH, w, h, objectives, bank};
    if (!known || !(q == last))
    {
        answer = searchPlate(q);
        last = q;
        known = true;
    }
    return answer;
}

} // namespace endscreen
