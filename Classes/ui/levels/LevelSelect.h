#pragma once
// The level-select screen (GameState::LevelSelect): a sideways row of level cards of
// one difficulty with the star stock above them and the difficulty tabs
// below; a tap starts a level or spends a banked star to unlock one.

#include <cstdint>

class GameData;
struct EngineContext;
struct ScreenInput;

// Opens the screen on a difficulty (0 Easy to 3 Extreme) from the main menu:
// new card tilts, the menu scene traded for the card sprites. Each
// difficulty's row stays where it was left.
void selectLevelsTab(GameData& g, EngineContext& ctx, int32_t tab);

// The user-levels screen (GameState::UserLevels) from the level lists: its tab and
// the row's last card, and the main menu's tab once its scene has gone.
void openUserLevelsScreen(GameData& g, EngineContext& ctx);

// Back to the main menu from the level lists: the cards give way to the
// menu scene.
void leaveLevelListsToMainMenu(GameData& g, EngineContext& ctx);

// The overlay's screen function.
void drawLevelSelect(GameData& g, EngineContext& ctx);

// The input branches.
void levelSelectPress(ScreenInput& in);
void levelSelectDrag(ScreenInput& in);
void levelSelectRelease(ScreenInput& in);

// The row's scroll offset of a difficulty tab; null for any other tab.
float* levelRowOffset(GameData& g, int32_t tab);

// Shared by the drawing and the touches (overlay pixels, y up).
struct LevelSelectLayout
{
    float backX = 0.0f, backY = 0.0f, backW = 0.0f, backH = 0.0f; // the back button
    float cardCentreY = 0.0f;                                     // the row's card centres
    float listTop = 0.0f, listHeight = 0.0f;                      // where a drag starts and a tap lands
};
LevelSelectLayout levelSelectLayout(const GameData& g, const EngineContext& ctx);

// The unlock animation of a card by its timer u (1 to 30): the card shows
// its locked face until 16, narrows to nothing over 11-15 and widens again
// over 16-20; its texts and stars fade in from 21; the star flies from the
// stock to the card over 1-10, then grows and fades there.
struct UnlockLook
{
    bool lockedFace = false;
    float width = 1.0f;      // share of the card's width
    float textAlpha = 1.0f;  // in steps of 1/255
    float starTravel = 1.0f; // share of the way from the stock to the card
    float starScale = 0.0f;  // in ui-scale units
    float starAlpha = 0.0f;
};
UnlockLook unlockLook(int32_t u);
