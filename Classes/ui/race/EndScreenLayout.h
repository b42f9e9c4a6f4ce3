#pragma once
// What the two end screens of a race (level complete and pause) decide before
// they draw: the appearance ramp, the praise word, the order and look of the
// three objective columns, the texts of a goal, the next-level button's face
// and where the row of end buttons stands. The input branches use the same
// search and the same rectangles, so what is drawn is what a click does.

#include <climits>
#include <cstdint>
#include <string>

#include "state/LevelProgress.h"

class GameData;
struct EngineContext;

namespace endscreen
{

// ---- timing --------------------------------------------------------------

// Frames after the finish before the level-complete buttons answer.
inline constexpr int32_t kInputFrom = 16;

// The level-complete screen's alpha: 0 up to t = 10, rising to 1 at t = 15.
float appearance(int32_t t);

// ---- praise --------------------------------------------------------------

inline constexpr int32_t kPraiseWordCount = 36;
extern const char* const kPraiseWords[kPraiseWordCount];
// The word a finish draws from its random number in [0, 0.99).
const char* praiseWord(float randomNumber);

// ---- objectives ----------------------------------------------------------

struct ObjectiveColumn
{
    int32_t goal = 0;    // index 0..2 into the mode's goals
    bool met = false;    // earned in this race or before
    int32_t newStar = 0; // 1..3: the k-th star earned in this race, in column order; 0 none
};

struct ObjectiveColumns
{
    ObjectiveColumn column[kGoalCount];
};

// Level complete: goals met before, then this race's stars, then the goals not
// met, each group by falling goal index.
ObjectiveColumns completeColumns(const level_info& info, int32_t mode, int32_t newStars, int32_t star1,
                                 int32_t star2, int32_t star3);
// Pause: goals met, then not met, each by falling goal index.
ObjectiveColumns pauseColumns(const level_info& info, int32_t mode);

struct ColumnLook
{
    bool met = false;    // green and filled, else red and empty
    float factor = 1.0f; // the star's scale factor, 0..1
};

// A column at t frames after the finish with newStars earned; a new star
// turns from empty red to filled green over ten frames of its own.
ColumnLook columnLook(const ObjectiveColumn& c, int32_t t, int32_t newStars);

// The frame at which the k-th new star sounds, and its cue.
inline int32_t starCueFrame(int32_t k)
{
    return 6 + 10 * k;
}
inline int32_t starCue(int32_t k)
{
    return 58 + k;
}

// Plays each star cue once per finish, whatever the drawing does: a frame
// drawn twice plays nothing more, and one skipped is made up on the next.
class StarCueClock
{
  public:
    // The cues due when the screen of the finish that happened on interface
    // frame finishFrame is drawn at t; out gets up to three cue ids.
    int32_t due(int32_t finishFrame, int32_t t, int32_t newStars, int32_t out[3]);

  private:
    int32_t m_finish = INT_MIN;
    int32_t m_last = -1;
};

struct GoalText
{
    std::string line1;
    std::string line2;
};
GoalText goalText(int32_t type, float value);

// ---- the next level ------------------------------------------------------

// The place of a level's number in its difficulty's menu order, from 1; 0
// when it is not in the row.
int32_t menuPlace(int32_t difficulty, int32_t number);
// The number a built-in level is shown with: its place in the menu order,
// however the race was started (the level lists, the next-level button or
// the very first start).
int32_t levelNumber(const GameData& g);

struct NextLevel
{
    bool found = false;
    bool unlocked = false; // false: locked, and a banked star can open it
    int32_t luid = 0;
    int32_t difficulty = 0;
};

// After the current level in the current tab's order, else from the tab's
// first level; any unlocked level counts, finished or not.
NextLevel findNext(const GameData& g);

struct NextLevelFace
{
    int32_t sprite = 0;  // slot of the unpressed sprite
    int32_t pressed = 0; // slot of the pressed one
    float shade = 1.0f;  // 100/255 when the button can do nothing
};
NextLevelFace nextLevelFace(const NextLevel& next, bool animateUnlock, int32_t unlockTimer,
                            int32_t starsBank);

// ---- the end buttons -----------------------------------------------------

enum class EndButton
{
    LevelList,
    PlayAgain,
    Right, // next level, edit level or resume
};

struct Rect
{
    float x = 0, y = 0, w = 0, h = 0; // top-left corner (y up) and size
    bool operator==(const Rect&) const = default;
};

// Points of a UI sprite; 0 by 0 when none is loaded.
struct Size
{
    float w = 0, h = 0;
};
Size spritePoints(const EngineContext& ctx, int32_t slot);

// The centre x of a button of the row at 0.2 H. The level-complete screen of
// a downloaded level has two buttons, a little further apart.
float endButtonCentre(EndButton b, bool downloadedLevelComplete, float W, float H);
// Where a button of the row is drawn and takes touches: 1.13 x its sprite.
Rect endButtonRect(EndButton b, bool downloadedLevelComplete, float W, float H, float S, Size sprite);

// ---- panel and record plate --------------------------------------------

// The dark strip down the middle of both screens, 0.8 H wide.
Rect darkStrip(float W, float H);
// The width a line of text may take on the strip, clear of its edges.
float stripTextRoom(float H);

// A w by h rectangle turned by degrees (anticlockwise) about its centre.
struct TurnedRect
{
    float x = 0, y = 0, w = 0, h = 0, degrees = 0;
};
// A five-pointed star about (x, y), a point upward when not turned.
struct StarShape
{
    float x = 0, y = 0, outer = 0, inner = 0, degrees = 0;
};
bool overlaps(const TurnedRect& a, const StarShape& star);
bool overlaps(const TurnedRect& a, const Rect& r);
bool inside(const TurnedRect& a, const Rect& area);

// The silver-bordered objective star's points and notches in points at scale 1.
inline constexpr float kObjectiveStarOuter = 70.0f;
inline constexpr float kObjectiveStarInner = 30.0f;
// The outline of the star of objective column 0..2, grown by margin.
StarShape objectiveStar(int32_t column, float W, float H, float S, float margin = 0);
// The star bank in the top-right corner: its star and the glyphs of its
// count (countWidth wide at 1.25 LH); Q is a quarter of the polaroid width.
struct StarBankArea
{
    Rect star, count;
    bool operator==(const StarBankArea&) const = default;
};
StarBankArea starBankArea(float W, float H, float S, float LH, float Q, float countWidth);

// Where the new-record plate (w by h at scale 1, turned 15 degrees) lies: at
// (W/2 + H/2, 0.8 H) where it fits, else as near as keeps it inside the
// screen and clear of the title, the praise word and, when the objectives
// show, their stars and the star bank; made smaller only where no place
// near by is clear (4:3).
struct PlatePlace
{
    float x = 0, y = 0, scale = 1;
};
PlatePlace recordPlatePlace(float W, float H, float S, float LH, float w, float h, bool objectives,
                            const StarBankArea& bank);
TurnedRect recordPlate(const PlatePlace& place, float w, float h);

} // namespace endscreen
