#pragma once
// What each card of the level select shows and what a tap on it does: the
// built-in levels of a difficulty in menu order, then the downloaded levels
// filed under it, then the card that leads on to the user levels. Shared by
// the drawing and the input so that both read a card the same way.

#include <cstdint>
#include <string>

#include "state/LevelProgress.h"
#include "state/UserLevels.h"

class GameData;

enum class CardKind : int32_t
{
    Builtin,    // a built-in level of the tab
    Downloaded, // an entry of the downloaded list
    More,       // the last card: more levels
};

// The row of a tab (0 Easy to 3 Extreme): n built-in cards, k downloaded
// entries, one more card. Any other tab has neither levels nor entries.
struct LevelRow
{
    int32_t tab = 0;
    int32_t builtin = 0;
    int32_t downloaded = 0;
    int32_t count() const { return builtin + downloaded + 1; }
};
LevelRow levelRow(const GameData& g, int32_t tab);

struct LevelCard
{
    CardKind kind = CardKind::More;
    int32_t number = 0; // built-in: the level number within the difficulty (1..n)
    int32_t luid = 0;   // the level id; 0 for the more card and a missing entry
    int32_t entry = -1; // downloaded: the entry's place among the tab's entries
    bool hidden = false;
    bool locked = false;
    bool played = true;
    bool showProgress = false; // a hidden level out of reach shows how near it is
    int32_t progress = 0;      // then this percentage of the stars before it
    bool golden = false;
    bool finished[4] = {}; // extra, some and no checkpoints, then the golden mascot
    bool featured = false;
    bool contest = false;
    int32_t stars = 0; // goals met in the current checkpoint mode
    int32_t face = 0;  // sprite slot
    std::string title;
};

// Card i of the row, from its record, as it stands this frame (the unlock
// animation's locked face is the drawing's).
LevelCard levelCard(const GameData& g, const LevelRow& row, int32_t i);

// The record a downloaded level's card and race read. The level service only
// hands out ids above the built-in and editor ranges, so an entry with a
// lower id has no record of its own and reads as a fresh one instead of
// borrowing another level's.
level_info downloadedLevelInfo(const GameData& g, int32_t luid);
inline constexpr int32_t kFirstOnlineLevelId = 1401;

// Entry k (from 0) of the downloaded levels filed under a tab; null when the
// list has no such entry.
const DownloadedLevelEntry* downloadedLevelAt(const GameData& g, int32_t tab, int32_t k);

// The face sprite of built-in card i (level number) of a tab, locked or open.
int32_t builtinCardFace(int32_t tab, int32_t i, int32_t number, bool locked);

// Whether a built-in level of the tab is one of the hidden joker levels.
bool isHiddenLevel(int32_t tab, int32_t number);
// All stars of the current checkpoint mode earned on the cards before card i
// of the tab: a hidden card there opens without a star. percent gets how near.
bool starsBeforeEarned(const GameData& g, int32_t tab, int32_t i, int32_t& percent);
