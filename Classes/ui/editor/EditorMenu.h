#pragma once
// The editor menu (GameState::EditorMenu), a panel over the frozen editor with two
// pages. The main page names the level, picks its theme and difficulty and
// offers QUIT (save and go to the user levels), BACKUP (a copy in a free
// save slot) and SHARE (the sharing page). The sharing page walks through
// a test ride that approves the level, then its upload and, once it has a
// code, mail and a social post. The Back sprite and the margin round the
// panel act on the press; every other button on the release.

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/editor/EditorLayout.h"

class GameData;
struct EngineContext;
struct ScreenInput;

// The overlay pass's call while game_state is GameState::EditorMenu.
void drawEditorMenu(GameData& g, EngineContext& ctx);

namespace editor
{

// The theme in each slot of the row, left to right: the low-gravity theme
// sits fifth.
inline constexpr int32_t kThemeRow[6] = {0, 1, 2, 3, 5, 4};
inline constexpr int32_t kLowGravityTheme = 5;

// The sprite slots of a theme's icon and of a difficulty's sign.
int32_t themeIconSlot(int32_t theme);
int32_t difficultySignSlot(int32_t difficulty);

// Where everything of the menu sits, for its drawing and its input alike.
struct MenuLayout
{
    float W = 0, H = 0, S = 0;
    float U = 0; // 1.15 H, the layout unit
    Rect panel;
    Rect nameField;
    Rect themes[6]; // by slot of the row
    Rect difficulty;
    Rect quit, backup, share;
    // The sharing page: its two columns' centres, the Back sprite and the
    // steps' buttons as drawn and as released.
    float c1 = 0, c2 = 0;
    Rect back;
    Rect testLevel, testLevelHit;
    Rect shareLevel, shareLevelHit;
    Rect email, emailHit, emailHitBeside, tweet, tweetHit;
};
MenuLayout menuLayout(const EngineContext& ctx, float W, float H);

// The name of a BACKUP copy: the first 15 characters of the name and
// " copy", cut further between characters when that would not fit the
// 25 bytes a slot's name holds.
std::string backupCopyName(std::string_view name);

// Whether a slot's share code counts: not empty, "0" or "(null)".
bool hasShareCode(std::string_view code);

// Leaves the editor for the user levels' list: its tab, the menu camera,
// the level cards in place of the level's scene, both panels closed.
// game_state is the caller's.
void leaveEditorForUserLevels(GameData& g, EngineContext& ctx);

// The input branches of GameState::EditorMenu.
void menuPress(ScreenInput& in);
void menuRelease(ScreenInput& in);

} // namespace editor
