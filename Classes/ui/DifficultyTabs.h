#pragma once
// The row of five tabs at the bottom of the level menus: Easy, Medium, Hard
// and Extreme with their completion percentages and a badge counting the
// levels not yet played, then the user levels, on a bar.

#include <cstdint>

#include "ui/ScreenRect.h"

class GameData;
struct EngineContext;

// The completion of a difficulty (0 Easy to 3 Extreme) by its stars, rounded down.
int32_t difficultyPercent(int32_t difficulty, int32_t stars);
// Built-in levels of a difficulty that are not both unlocked and played;
// the hidden levels do not count.
int32_t unplayedLevelCount(const GameData& g, int32_t difficulty);

// Where tab i (0 Easy to 3 Extreme, 4 the user levels) is drawn: its
// top-left corner (y up) and size, on a row `offset` tab heights above the
// bottom, before the selected tab is raised. False without the sprites.
bool difficultyTabRect(const EngineContext& ctx, float W, float S, int32_t tab, float offset,
                       ScreenRect& out);

// highlightSelected: the tab of menu_levels_tab is raised and shows its
// selected look (the level lists pass 1, the main menu 0). offset: the row's
// height above the bottom in tab heights. alpha 0 to 1. Leaves the text
// shadow offset at (1, -1) and the overlay's scratch size at the bar's.
void drawDifficultyTabs(GameData& g, EngineContext& ctx, int32_t highlightSelected, float offset,
                        float alpha);
