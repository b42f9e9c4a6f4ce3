#include "ui/race/EndScreenLayout.h"

#include <algorithm>
#include <cmath>

#include "assets/SpriteSlots.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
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
    const float index = std::floor(randomNumber * float(kPraiseWordCount));
    if (!(index >= 0.0f && index < float(kPraiseWordCount)))
        return "EXCELLENT!";
    return kPraiseWords[int32_t(index)];
}

namespace
{

bool validMode(int32_t mode)
{
    return mode >= 0 && mode < kCheckpointModeCount;
}

// Appends the goals of one group, by falling index.
template <typename InGroup> void addGroup(ObjectiveColumns& out, int32_t& n, InGroup inGroup)
{
    for (int32_t goal = kGoalCount - 1; goal >= 0; --goal)
        if (inGroup(goal))
            out.column[n++].goal = goal;
}

} // namespace

ObjectiveColumns completeColumns(const level_info& info, int32_t mode, int32_t newStars, int32_t star1,
                                 int32_t star2, int32_t star3)
{
    const auto isNew = [&](int32_t goal)
    {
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
        c.met = met(c.goal) || isNew(c.goal);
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
    if (c.newStar == 0 || t >= 10 * newStars + 15)
        return ColumnLook{c.met, 1.0f};
    const int32_t turn = 5 + 10 * c.newStar; // the last frame of the empty star: 15, 25, 35
    ColumnLook look;
    if (t <= turn)
        look = {false, 1.0f};
    else if (t < turn + 5)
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
    if (finishFrame != m_finish || t < m_last)
    {
        m_finish = finishFrame;
        m_last = -1;
    }
    int32_t n = 0;
    for (int32_t k = 1; k <= std::min(newStars, 3); ++k)
        if (starCueFrame(k) > m_last && starCueFrame(k) <= t)
            out[n++] = starCue(k);
    m_last = std::max(m_last, t);
    return n;
}

GoalText goalText(int32_t type, float value)
{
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
    const int32_t place = g.actual_luid >= 1 ? menuPlace(g.actual_luid / 100, g.actual_luid % 100) : 0;
    return place > 0 ? place : g.menu_levels_slot_orderd;
}

NextLevel findNext(const GameData& g)
{
    NextLevel n;
    n.found = g.findNextLevel(g.actual_luid, g.menu_levels_tab, n.luid, n.difficulty, n.unlocked, true);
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
    face.pressed = locked ? sprites::slot("Menu-Item-UnlockNext-Pressed.tga")
                          : sprites::slot("Menu-Item-NextLevel-Pressed.tga");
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

Rect endButtonRect(EndButton b, bool downloadedLevelComplete, float W, float H, float S, Size sprite)
{
    const float w = 1.13f * S * sprite.w;
    const float h = 1.13f * S * sprite.h;
    return Rect{endButtonCentre(b, downloadedLevelComplete, W, H) - w / 2, 0.2f * H, w, h};
}

float recordPlateCentreX(float W, float H, float w, float h)
{
    const float turn = 15.0f * 3.14159265f / 180.0f;
    const float halfExtent = 0.5f * (w * std::cos(turn) + h * std::sin(turn));
    const float margin = 0.01f * W;
    return std::min(W / 2 + H / 2, W - halfExtent - margin);
}

} // namespace endscreen
