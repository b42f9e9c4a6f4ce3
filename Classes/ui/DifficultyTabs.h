#pragma once
// The row of five tabs at the bottom of the level menus: Easy, Medium, Hard
// and Extreme with their completion percentages and a badge counting the
// levels not yet played, then the user levels, on a bar.

#include <cstdint>

#include "ui/ScreenRect.h"

class GameData;
struct EngineContext;
struct ScreenInput;

// The completion of a difficulty (0 Easy to 3 Extreme) by its stars, rounded down.
int32_t difficultyPercent(int32_t difficulty, int32_t stars);
// Built-in levels of a difficulty that are not both unlocked and played;
// the hidden levels do not count.
int32_t unplayedLevelCount(const GameData& g, int32_t difficulty);

// Where a tab's completion percentage goes. The tab's word fills its top
// third and its lower part sinks under the bar and the screen's bottom edge,
// so the figures sit between the word and floor (the top of the bar's rail),
// at the asked size where they fit and smaller where they do not; not at all
// when too little of it shows (the main menu's row is down).
struct TabPercentPlace
{
    bool shown = false;
    float size = 0.0f; // text size
    float y = 0.0f;    // the text's anchor
};
TabPercentPlace tabPercentPlace(const ScreenRect& tab, float size, float floor = 0.0f);

// highlightSelected: the tab of menu_levels_tab is raised and shows its
// selected look (the level lists pass 1, the main menu 0). offset: the row's
// height above the bottom in tab heights. alpha 0 to 1. Leaves the text
// shadow offset at (1, -1) and the overlay's scratch size at the bar's.
void drawDifficultyTabs(GameData& g, EngineContext& ctx, int32_t highlightSelected, float offset,
                        float alpha);

// Where the tabs are drawn, Easy to Extreme then the user levels, as
// rectangles (top-left corner, y up). Empty (valid false) while the tab
// sprites are missing.
using TabRect = ScreenRect;
struct DifficultyTabLayout
{
    TabRect tabs[5];
    bool valid = false;
};
DifficultyTabLayout difficultyTabLayout(const GameData& g, const EngineContext& ctx,
                                        int32_t highlightSelected, float offset);
// The tab under the point of a touch phase, -1 for none. Neighbouring tabs
// overlap a little; the one drawn later lies on top and takes the touch.
int32_t difficultyTabAt(const ScreenInput& in, const DifficultyTabLayout& layout);
