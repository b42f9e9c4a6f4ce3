// What touches do on the level select: the back button, the tabs, dragging
// the row, and a tap on a card.
#include <cmath>
#include <string>

#include "assets/ScreenAssets.h"
#include "assets/SpriteSlots.h"
#include "audio/SoundCues.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "ui/DifficultyTabs.h"
#include "ui/InputDispatch.h"
#include "ui/levels/CardRow.h"
#include "ui/levels/LevelCards.h"
#include "ui/levels/LevelSelect.h"
#include "world/LevelTable.h"
#include "world/OnlineLevelServices.h"
#include "xt/gles2/Texture.h"

namespace
{

constexpr SfxId kCardHitStar = 57; // a banked star strikes the card

// One past the four difficulties. It has no scroll offset here, so levelRowOffset gives null for
// it.
constexpr int32_t kUserLevelsTab = 4;

bool inList(const ScreenInput& in, const LevelSelectLayout& l)
{
    // The rectangle is given by its top edge and reaches downwards, across the full width of the
    // screen.
    return isInputInRect(in, 0.0, l.listTop, in.W, l.listHeight);
}

DifficultyTabLayout tabs(const ScreenInput& in)
{
    // Takes the same arguments as the drawing of the tabs, so touches land where the tabs are
    // seen. Change both together.
    return difficultyTabLayout(in.g, in.ctx, 1, in.g.level_difficulty_buttons_offset);
}

void switchTab(GameData& g, EngineContext& ctx, int32_t tab)
{
    if (tab == kUserLevelsTab)
    {
        openUserLevelsScreen(g, ctx);
        return;
    }
    fillJitterTables(ctx);
    g.menu_levels_tab = tab;
    g.drag_fade = 0.0f;
}

// Two numberings meet here: n is the card's place in the row from 1, while c.number is the level's
// own number, stored from 0. Both online marks are cleared because an earlier online level may
// have left them set.
void chooseLevel(GameData& g, const LevelCard& c, int32_t n)
{
    g.actual_luid = c.luid;
    g.menu_levels_slot = c.number - 1;
    g.menu_levels_slot_orderd = n;
    g.online_level = 0;
    g.online_unofficial_level = 0;
}

void startBuiltinLevel(GameData& g, EngineContext& ctx, int32_t tab, const LevelCard& c, int32_t n)
{
    chooseLevel(g, c, n);
    // The name is looked up by an index from 0, the path below by the number from 1.
    g.actual_level_name = getLocalLevelName(tab, c.number - 1);
    // Kept whole: a long data folder must not cut the path away.
    g.loadlevel_a_file_path = getFullLevelPath(ctx, tab, c.number);
    g.loadlevel_a_init_pos = true;
    g.loadlevel_a_add_dynamic_elements = true;
    g.fadeIn(2);
}

void refuseLockedCard(GameData& g, bool hidden)
{
    g.ui_alert_action = -1;
    if (hidden)
        g.showAlertDialogue("Joker Card", "Get all stars up to this point to unlock hidden level!");
    else
        g.showAlertDialogue("Can't unlock level",
                            "You need at least one star to unlock the level! Collect stars "
                            "by completing goals in the levels.");
}

// A locked ordinary card takes a banked star and turns over; a second tap
// starts it.
void unlockWithStar(GameData& g, EngineContext& ctx, const LevelCard& c, int32_t n)
{
    playSfx(ctx, kCardHitStar, 0, g.sfx_volume);
    chooseLevel(g, c, n);
    // The unlock and the spent star are both in place before the preferences are saved, so one
    // save holds them together. The caller has checked that the stock holds at least one star.
    g.unlockLevel(c.luid);
    g.stars_bank -= 1;
    saveUserPrefs(g);
    g.animate_level_unlock = true;
    // At timer 0 the flying star still sits on the stock; unlockLook moves it on as the timer
    // rises.
    g.level_unlock_timer = 0;
    g.level_unlock_slot_id = n;
}

// An open level starts at once. A locked hidden one opens only when the stars before it are
// complete and never costs a star; a locked ordinary one takes a star if the stock has one.
// Anything else ends in an alert.
void tapBuiltinCard(GameData& g, EngineContext& ctx, int32_t tab, const LevelCard& c, int32_t n)
{
    bool locked = !g.getLevelInfo(c.luid).unlocked;
    int32_t percent = 0;
    // The stars are counted only for a card that is both locked and hidden. The index is from 0,
    // and the percentage filled in is not used here.
    if (locked && c.hidden && starsBeforeEarned(g, tab, n - 1, percent))
    {
        // Every star before it is earned: the joker level opens for free.
        g.unlockLevel(c.luid);
        locked = false;
    }
    if (!locked)
        startBuiltinLevel(g, ctx, tab, c, n);
    else if (c.hidden || g.stars_bank < 1)
        refuseLockedCard(g, c.hidden);
    else
        unlockWithStar(g, ctx, c, n);
}

void tapDownloadedCard(GameData& g, EngineContext& ctx, int32_t tab, int32_t k)
{
    // Remembered even if the lookup below finds no entry and nothing opens.
    g.actual_les = k;
    const DownloadedLevelEntry* e = downloadedLevelAt(g, tab, k);
    if (!e)
        return;
    const sys::PlistValue* id = e->find("id");
    const sys::PlistValue* code = e->find("ids");
    // An entry without an id counts as 0, and one without a code as an empty string.
    g.online_id = id ? int32_t(id->asInteger()) : 0;
    g.online_ids = code ? std::string(code->asString()) : std::string();
    g.online_name = "";
    g.online_edit = false;
    openOnlineLevel(g, ctx, g.online_id, g.online_edit);
    // Cleared after the call, so it ends at 0 whatever openOnlineLevel leaves in it.
    g.online_unofficial_level = 0;
}

void tapCard(ScreenInput& in)
{
    GameData& g = in.g;
    const int32_t tab = g.menu_levels_tab;
    float* offset = levelRowOffset(g, tab);
    const LevelRow row = levelRow(g, tab);
    const CardRow cards{offset ? *offset : 0.0f, g.polaroid_width, row.count()};
    // Built from the same offset, width and count as the drawn row, so a tap finds the card seen
    // under the finger.
    const int32_t n = cardAt(cards, listCoordinate(in)) + 1; // from 1
    if (n < 1 || n > row.count())
        return;
    // The row's count includes its closing card, which leads to the user levels: in a row of 13,
    // cards 1 to 12 are levels and 13 is the way out.
    if (n == row.count())
    {
        openUserLevelsScreen(g, in.ctx);
        return;
    }
    const LevelCard c = levelCard(g, row, n - 1);
    if (c.kind == CardKind::Builtin)
        tapBuiltinCard(g, in.ctx, tab, c, n);
    else
        tapDownloadedCard(g, in.ctx, tab, c.entry);
}

} // namespace

void openUserLevelsScreen(GameData& g, EngineContext& ctx)
{
    fillJitterTables(ctx);
    g.menu_levels_tab = kUserLevelsTab;
    g.drag_fade = 0.0f;
    g.les_drag_offset = 0.0f;
    g.actual_les = 0;
    g.physics_debug_menu_on = false;
    g.ingame_debug_menu_on = false;
    g.le_cam_type = 0;
    g.le_can_edit = true;
    g.le_download_menu_on = false;
    g.le_reshare_menu_on = false;
    g.game_state = GameState::UserLevels;
    // The frame at which the screen was entered, or 0 when there is no animator.
    g.game_state_start = g.animator ? g.animator->getFrame() : 0;
}

void leaveLevelListsToMainMenu(GameData& g, EngineContext& ctx)
{
    g.le_cam_pos = g.menu_pod_center;
    g.physics_debug_menu_on = false;
    g.ingame_debug_menu_on = false;
    g.le_cam_type = 0;
    g.clearParticles();
    // The cards are released before the menu scene is loaded, so both sets of sprites are not held
    // at once. selectLevelsTab makes the same trade the other way round.
    unloadLevelCards(ctx, ctx.lowRes != 0);
    loadMainMenuScene(ctx, ctx.lowRes != 0);
    g.timer_pause = false;
    g.race_countdown = false;
    g.camera_mode = false;
    g.game_state = GameState::MainMenu;
}

float* levelRowOffset(GameData& g, int32_t tab)
{
    // The pointer leads into g itself, so writing through it scrolls that difficulty's row and
    // leaves the other three alone.
    float* offsets[4] = {&g.easy_level_offset, &g.medium_level_offset, &g.hard_level_offset,
                         &g.extreme_level_offset};
    return tab >= 0 && tab < 4 ? offsets[tab] : nullptr;
}

LevelSelectLayout levelSelectLayout(const GameData& g, const EngineContext& ctx)
{
    LevelSelectLayout l;
    const float W = float(g.screen_max_x);
    const float H = float(g.screen_max_y);
    // Sprites are drawn at their own size on a screen 768 high and grow in proportion: at 1536 the
    // scale is 2.
    const float S = H / 768.0f;
    l.backX = 0.05f * W;
    l.backY = 0.99f * H;
    // Without the sprite the button keeps zero width and height.
    if (const TextureEntry* back = ctx.uiSprites[sprites::slot("Menu-Item-Back.tga")])
    {
        l.backW = S * float(back->width);
        l.backH = S * float(back->height);
    }
    // The card's height is its width divided by 0.69, and its top edge lies at 0.83 of the screen.
    // At a height of 768 and a width of 276, the card is 400 high and its centre is at about 437.
    l.cardCentreY = 0.83f * H - 0.5f * (g.polaroid_width / 0.69f);
    l.listTop = 0.9f * H;
    // The list reaches down to 0.15 of the screen's height on a tablet and 0.25 elsewhere.
    l.listHeight = (g.iPad ? 0.75f : 0.65f) * H;
    return l;
}

void selectLevelsTab(GameData& g, EngineContext& ctx, int32_t tab)
{
    fillJitterTables(ctx);
    g.menu_levels_tab = tab;
    g.drag_fade = 0.0f;
    g.le_can_edit = false;
    unloadMainMenuScene(ctx, ctx.lowRes != 0);
    loadLevelCards(ctx, ctx.lowRes != 0);
    g.game_state = GameState::LevelSelect;
}

void levelSelectPress(ScreenInput& in)
{
    GameData& g = in.g;
    const LevelSelectLayout l = levelSelectLayout(g, in.ctx);
    bool clicked = pressButton(in, l.backX, l.backY, l.backW, l.backH);
    if (!g.le_drag_down && difficultyTabAt(in, tabs(in)) >= 0)
    {
        playPressClick(in);
        clicked = true;
    }
    if (inList(in, l))
    {
        // The button or tab has already clicked if the press was theirs, so one press makes one
        // sound.
        if (!clicked)
            playPressClick(in);
        beginListDrag(in);
    }
}

void levelSelectDrag(ScreenInput& in)
{
    // dragList needs something to write to. On a tab without a row the movement goes into this
    // local and is dropped.
    float unused = 0.0f;
    float* offset = levelRowOffset(in.g, in.g.menu_levels_tab);
    dragList(in, offset ? *offset : unused);
}

void levelSelectRelease(ScreenInput& in)
{
    GameData& g = in.g;
    const LevelSelectLayout l = levelSelectLayout(g, in.ctx);
    bool acted = false;
    if (releaseButton(in, l.backX, l.backY, l.backW, l.backH))
    {
        leaveLevelListsToMainMenu(g, in.ctx);
        acted = true;
    }
    else if (!g.le_drag_down)
    {
        const int32_t tab = difficultyTabAt(in, tabs(in));
        if (tab >= 0)
        {
            playReleaseClick(in);
            switchTab(g, in.ctx, tab);
            acted = true;
        }
    }
    // Cleared only after the tab test above has read it, and on every path, so the next press
    // starts without a drag.
    g.le_drag_down = false;
    // A tap on a row that is still moving chooses nothing.
    if (acted || !listAtRest(g) || !inList(in, l))
        return;
    playReleaseClick(in);
    if (isListTap(in))
        tapCard(in);
}
