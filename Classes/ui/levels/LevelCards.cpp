/*
 * Turns a place in a difficulty's row into a card ready to show, by joining constant tables with
 * the player's stored progress. A row is measured first; each card is then read by its place in
 * it, with built-in levels first, downloaded ones next and the lead-on card last. Cards are built
 * afresh on every call and hold no link to the game state, so a caller wanting current values has
 * to ask again.
 */
#include "ui/levels/LevelCards.h"

#include "assets/SpriteSlots.h"
#include "state/GameData.h"
#include "world/LevelTable.h"

namespace
{

// A closed span of level numbers; a from of 0 marks an unused entry.
struct Range
{
    int32_t from;
    int32_t to; // inclusive
};

// The fixed look of one difficulty. All numbers in it are level numbers, not places in the menu.
struct TabLook
{
    int32_t open;
    int32_t locked;
    int32_t mascotJoker;      // level number of the hidden mascot joker card; 0 none
    int32_t protagonistJoker; // and of the rider's joker card
    Range featured[4];        // user levels that made it into the game; {0, 0} ends
    Range contest[1];
};

// Subscripted by tab, so the rows must stay in the order of the tab numbers.
constexpr TabLook kTabs[kDifficultyCount] = {
    {sprites::slot("Card-01-Easy.tga"),
     sprites::slot("Card-Locked-01-Easy.tga"),
     7,
     14,
     {{19, 28}, {34, 41}, {47, 50}, {0, 0}},
     {{0, 0}}},
    {sprites::slot("Card-02-Medium.tga"),
     sprites::slot("Card-Locked-02-Medium.tga"),
     7,
     15,
     {{19, 22}, {41, 49}, {0, 0}, {0, 0}},
     {{0, 0}}},
    {sprites::slot("Card-03-Hard.tga"),
     sprites::slot("Card-Locked-03-Hard.tga"),
     6,
     12,
     {{15, 18}, {34, 45}, {0, 0}, {0, 0}},
     {{19, 21}}},
    {sprites::slot("Card-04-Extreme.tga"),
     sprites::slot("Card-Locked-04-Extreme.tga"),
     0,
     3,
     {{4, 5}, {9, 14}, {0, 0}, {0, 0}},
     {{0, 0}}},
};

// The first four easy cards teach the controls and always show so.
constexpr int32_t kTutorialCards = 4;

// Tests every entry and passes over unused ones. For the easy featured list, 34 falls in the
// second span and 29 in none.
template <size_t N> bool inRanges(const Range (&ranges)[N], int32_t number)
{
    for (const Range& r : ranges)
        if (number >= r.from && number <= r.to && r.from != 0)
            return true;
    return false;
}

// Has to hold before a tab subscripts kTabs or the built-in level counts.
bool validTab(int32_t tab)
{
    return tab >= 0 && tab < kDifficultyCount;
}

bool validMode(int32_t mode)
{
    return mode >= 0 && mode < kCheckpointModeCount;
}

// A mode outside the table counts as having no time, and the check runs first so that best_time is
// not read out of bounds.
bool hasBestTime(const level_info& r, int32_t mode)
{
    return validMode(mode) && r.best_time[mode][0] != kNoTime;
}

// Fills a built-in card from its menu place i. The caller must have checked tab and i, since both
// subscript the order table directly.
void readBuiltin(const GameData& g, int32_t tab, int32_t i, LevelCard& c)
{
    c.kind = CardKind::Builtin;
    c.number = levelOrderTables[tab][i];
    // Ids are grouped by hundreds: tab 2, number 6 gives 206. The name lookup below counts from 0,
    // hence number - 1.
    c.luid = 100 * tab + c.number;
    c.title = getLocalLevelName(tab, c.number - 1);
    c.hidden = isHiddenLevel(tab, c.number);
    const level_info r = g.getLevelInfo(c.luid);
    const int32_t mode = g.player_checkpoints;
    c.locked = !r.unlocked;
    c.played = r.played;
    if (c.hidden)
    {
        // Until it is reached a hidden card opens on the stars before it.
        const bool reached = r.unlocked || goalsMet(r, mode) > 0 || hasBestTime(r, mode);
        if (!reached)
        {
            // For a hidden card not yet reached, the stars replace the stored unlock flag. The
            // same call fills c.progress, which is flagged for showing only while the card stays
            // locked.
            c.locked = !starsBeforeEarned(g, tab, i, c.progress);
            c.showProgress = c.locked;
        }
        c.played = true;
    }
    // A locked card keeps its defaults: no stars, no finish marks and no golden mascot.
    if (!c.locked)
    {
        c.golden = g.isGoldenKostrelUnlocked(c.luid);
        // Icon order: extra (mode 1), some (0), none (2), then the mascot.
        c.finished[0] = r.best_time[1][0] != kNoTime;
        c.finished[1] = r.best_time[0][0] != kNoTime;
        c.finished[2] = r.best_time[2][0] != kNoTime;
        c.finished[3] = c.golden;
        c.stars = goalsMet(r, mode);
    }
    c.featured = inRanges(kTabs[tab].featured, c.number);
    c.contest = inRanges(kTabs[tab].contest, c.number);
    // Comes last because the face depends on the final value of c.locked, which the hidden-level
    // step may have changed.
    c.face = builtinCardFace(tab, i, c.number, c.locked);
}

void readDownloaded(const GameData& g, int32_t tab, int32_t k, LevelCard& c)
{
    c.kind = CardKind::Downloaded;
    c.entry = k;
    c.face = kTabs[tab].open;
    // A missing entry keeps id 0 and an empty title, and the lookup at the end then yields a fresh
    // record.
    if (const DownloadedLevelEntry* e = downloadedLevelAt(g, tab, k))
    {
        if (const sys::PlistValue* id = e->find("id"))
            c.luid = int32_t(id->asInteger());
        if (const sys::PlistValue* name = e->find("name"))
            c.title = std::string(name->asString());
    }
    c.played = downloadedLevelInfo(g, c.luid).played;
}

} // namespace

// An unknown tab keeps both counts at 0, so its row still has one card, the one that leads on.
LevelRow levelRow(const GameData& g, int32_t tab)
{
    LevelRow row;
    row.tab = tab;
    if (!validTab(tab))
        return row;
    row.builtin = builtinLevelCounts[tab];
    row.downloaded = g.getDownloadedLevelsCount(tab);
    return row;
}

// With 50 built-in and 3 downloaded levels the count is 54: places 0 to 49 are built-in, 50 to 52
// are entries 0 to 2, and 53 is the lead-on card. Places outside the row also give that card.
LevelCard levelCard(const GameData& g, const LevelRow& row, int32_t i)
{
    LevelCard c;
    c.face = sprites::slot("Card-10-More.png");
    if (!validTab(row.tab) || i < 0 || i >= row.count() - 1)
        return c;
    if (i < row.builtin)
        readBuiltin(g, row.tab, i, c);
    else
        readDownloaded(g, row.tab, i - row.builtin, c);
    return c;
}

level_info downloadedLevelInfo(const GameData& g, int32_t luid)
{
    // The limit itself has a stored record: 1400 reads as fresh, 1401 is looked up.
    if (luid < kFirstOnlineLevelId)
        return ProgressTables::freshLevelInfo(luid);
    return g.getLevelInfo(luid);
}

const DownloadedLevelEntry* downloadedLevelAt(const GameData& g, int32_t tab, int32_t k)
{
    return g.getDownloadedLevel(tab, k);
}

// The order of tests sets the precedence: tutorial, then joker, then the plain face. Tutorial and
// joker cards therefore look the same locked or open.
int32_t builtinCardFace(int32_t tab, int32_t i, int32_t number, bool locked)
{
    if (!validTab(tab))
        return sprites::slot("Card-10-More.png");
    const TabLook& look = kTabs[tab];
    if (tab == 0 && i < kTutorialCards)
        return sprites::slot("Card-00-Tutorial.tga");
    if (number == look.mascotJoker)
        return sprites::slot("Card-08-Joker-Kostrel.tga");
    if (number == look.protagonistJoker)
        return sprites::slot("Card-07-Joker-Orvald.tga");
    return locked ? look.locked : look.open;
}

bool isHiddenLevel(int32_t tab, int32_t number)
{
    if (!validTab(tab))
        return false;
    return number == kTabs[tab].mascotJoker || number == kTabs[tab].protagonistJoker;
}

bool starsBeforeEarned(const GameData& g, int32_t tab, int32_t i, int32_t& percent)
{
    // 100 x tab is the base of the tab's level ids, as in readBuiltin; i limits the count to the
    // cards before this one.
    return g.difficultyStarProgress(100 * tab, i, percent);
}
