#pragma once
// The user-levels screen (GameState::UserLevels): a sideways row of cards, first the
// menu card with Create and Download, then the player's own levels (the save
// slots), then the levels reached by code; the tabs below, the back button
// above, and two panels that can lie over the row: the reshare panel with a
// level code and the ways to pass it on, and the code panel where a level
// code is typed. The screen keeps nothing of its own: it reads GameData
// every frame, and its touches change GameData.

#include <cstdint>
#include <functional>
#include <string>

#include "ui/ScreenRect.h"

class GameData;
struct EngineContext;
struct ScreenInput;
struct CardFrame;

// The overlay's screen function.
void drawUserLevels(GameData& g, EngineContext& ctx);

// The input branches.
void userLevelsPress(ScreenInput& in);
void userLevelsDrag(ScreenInput& in);
void userLevelsRelease(ScreenInput& in);

// What the screen reaches outside itself. The level-code field is the
// platform's text entry that keeps levelCodeDownload current; until one is
// installed the panel shows what levelCodeDownload holds. An empty hook does
// nothing. Sharing a code goes through onlineShareHooks().
struct UserLevelsHooks
{
    std::function<void(GameData&)> showCodeField;    // added to the window
    std::function<void(GameData&)> hideCodeField;    // removed from the window
    std::function<void(GameData&)> focusCodeField;   // the keyboard opens
    std::function<void(GameData&)> unfocusCodeField; // the keyboard closes
    std::function<bool(const GameData&)> codeFieldEditing;
};
UserLevelsHooks& userLevelsHooks();

// The cards: 0 the menu card, 1 .. slots the save slots 0 .., then the
// levels reached by code.
enum class UserCardKind : int32_t
{
    Menu,
    Slot,
    Downloaded,
    None, // past either end of the row
};
struct UserCard
{
    UserCardKind kind = UserCardKind::None;
    int32_t index = -1; // the save slot, or the place among the code tab's levels
};

// Shared by the drawing and the touches (overlay pixels, y up; rectangles
// by their top-left corner).
struct UserLevelsLayout
{
    float W = 0, H = 0, S = 0, LH = 0;
    float pw = 0, PS = 0; // a card slot's width and a card's height
    int32_t slots = 0;    // save slots in use
    int32_t downloaded = 0;
    float cardCentreY = 0;
    ScreenRect back;
    float listTop = 0, pressListHeight = 0, releaseListHeight = 0;
    // The menu card, which never tilts.
    ScreenRect create, download;
    // The panels. The code box is the touch area; codeFace, a little
    // shorter, is the grey box drawn under the code.
    ScreenRect codePanelBack, resharePanelBack;
    ScreenRect codePanel, resharePanel;
    float panelTitleY = 0, panelTitleSize = 0; // the title line's top and text size
    ScreenRect surround[4];
    ScreenRect codeBox, codeFace, downloadButton, twitterButton, emailButton;

    int32_t cards() const { return slots + downloaded + 1; }
    UserCard card(int32_t i) const;
};
UserLevelsLayout userLevelsLayout(const GameData& g, const EngineContext& ctx);

// Where a touch lands on card i as it stands (centre and tilt from its
// frame): the delete box at its top right, the two buttons, and a downloaded
// card's edit box at its top. Axis-aligned boxes about the turned centres.
struct CardHits
{
    ScreenRect remove, upper, lower, edit;
};
CardHits cardHits(const UserLevelsLayout& l, const EngineContext& ctx, const CardFrame& f);

// The top edge of a level card as drawn, unturned, about the card's centre:
// the card's tag, the delete icon at its right and, on a downloaded card, the
// edit icon in the middle (empty on a save-slot card). The tag keeps its
// place and size where the icons leave room; otherwise it moves left, to the
// middle at most (past the edit icon on a downloaded card), and shrinks only
// when it is still too wide, so it lies whole between the icons.
struct CardTop
{
    ScreenRect tag, remove, edit;
};
CardTop cardTop(const UserLevelsLayout& l, const EngineContext& ctx, UserCardKind kind);

// A slot's code as the screen reads it: shareable when it is neither empty
// nor the text of a missing code.
bool isShareCode(const std::string& code);

// The delete confirmation's "Delete": with ui_alert_action 1 the save slot
// actual_les goes (its level files stay), with 6 the downloaded level
// actual_les of the code tab goes with its cached files; either saves the
// preferences and clears the action. Any other action is left alone.
void confirmDeleteLevelAction(GameData& g);

// The settings panel's reset confirmation's "Reset" (its "Cancel" is
// cancelAlertAction): with ui_alert_action 8 the game progress is reset, the
// stars of player_checkpoints recounted and the action cleared. Any other
// action is left alone.
void confirmResetProgressAction(GameData& g);
