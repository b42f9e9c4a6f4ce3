// What touches do on the user-levels screen: the row and its cards, the back
// button and the tabs, the delete confirmations, and the two panels.
#include <algorithm>
#include <cctype>
#include <string>

#include "assets/ScreenAssets.h"
#include "game/FrameStages.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LevelCode.h"
#include "sys/Settings.h"
#include "ui/AlertInput.h"
#include "ui/DifficultyTabs.h"
#include "ui/InputDispatch.h"
#include "ui/levels/CardRow.h"
#include "ui/levels/LevelSelect.h"
#include "ui/userlevels/UserLevels.h"
#include "world/OnlineLevelServices.h"
#include "world/OnlineShareHook.h"
#include "xt/base/AsciiCase.h"

namespace
{

// These two must equal the action numbers that confirmDeleteLevelAction compares with; with any
// other number the "Delete" answer would do nothing.
constexpr int32_t kDeleteOwnLevel = 1;
constexpr int32_t kDeleteDownloadedLevel = 6;
constexpr int32_t kFadeEditSlot = 3;

bool inRect(const ScreenInput& in, const ScreenRect& r)
{
    return isInputInRect(in, r.x, r.y, r.w, r.h);
}

bool releasedOn(const ScreenInput& in, const ScreenRect& r)
{
    return releaseButton(in, r.x, r.y, r.w, r.h);
}

// While this holds, presses and drags do not reach the row, the tabs or the back button beneath.
bool panelOpen(const GameData& g)
{
    return g.le_download_menu_on || g.le_reshare_menu_on;
}

// Back button of the open panel, or outside the panel.
bool onPanelClose(const ScreenInput& in, const UserLevelsLayout& l)
{
    // The two panels have their back buttons in different places, so the open one decides; the
    // code panel comes first, as it does on release.
    const ScreenRect& back = in.g.le_download_menu_on ? l.codePanelBack : l.resharePanelBack;
    if (inRect(in, back))
        return true;
    for (const ScreenRect& strip : l.surround)
        if (inRect(in, strip))
            return true;
    return false;
}

void runHook(const std::function<void(GameData&)>& hook, GameData& g)
{
    if (hook)
        hook(g);
}

// levelCodeDownload is left as typed, so opening the code panel again shows the last code.
void closePanels(GameData& g)
{
    runHook(userLevelsHooks().hideCodeField, g);
    g.le_download_menu_on = false;
    g.le_reshare_menu_on = false;
}

// The same offset, width and count as the row in drawUserLevels; if they differed, touches would
// land beside the drawn cards.
CardRow row(const GameData& g, const UserLevelsLayout& l)
{
    return CardRow{g.le_slots_offset, l.pw, l.cards()};
}

// The clock the drawing uses too. cardFrame takes it, so both sides have to pass the same frame to
// get the same card position.
int32_t clockFrame(const GameData& g)
{
    return g.ianimator ? g.ianimator->getFrame() : 0;
}

// Rebuilds the card's frame as the drawing does and puts the touch boxes on it, so they follow the
// card's present tilt.
CardHits hitsOf(const ScreenInput& in, const UserLevelsLayout& l, int32_t i)
{
    return cardHits(l, in.ctx, cardFrame(row(in.g, l), in.ctx, i, l.cardCentreY, clockFrame(in.g)));
}

// The first card (1 and on) whose delete box holds the point, or -1. Only
// cards that reach into the screen can be hit.
int32_t deleteBoxAt(const ScreenInput& in, const UserLevelsLayout& l)
{
    const CardRange visible = visibleCards(row(in.g, l), l.W);
    // Starts at 1 because the menu card has no delete box. Where two boxes overlap, the lower
    // index wins.
    for (int32_t i = std::max(visible.first, 1); i < visible.end; ++i)
        if (inRect(in, hitsOf(in, l, i).remove))
            return i;
    return -1;
}

// Characters, not bytes: an accented letter is one.
size_t characterCount(const std::string& text)
{
    size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (binary 10xxxxxx). The bytes C3 A9
    // 31 61 62, an accented e followed by "1ab", give 4.
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The player's alias on the leaderboard service.
std::string localPlayerAlias(const GameData& g)
{
    // The stored name is used only while gc_available is set; otherwise the alias is empty.
    return g.gc_available ? sys::setting("player_name", "") : std::string();
}

// The slot id counts from 1 here, so that 0 can mean a new level. The fields are filled before the
// fade is started.
void openEditor(GameData& g, int32_t slotId)
{
    g.le_can_edit = true;
    g.editlevel_creator = localPlayerAlias(g);
    g.editlevel_editor = g.editlevel_creator;
    g.editlevel_slot_id = slotId; // 0 makes a new level
    g.fadeIn(kFadeEditSlot);
}

void askToDelete(GameData& g, const UserLevelsLayout& l, int32_t i)
{
    const UserCard c = l.card(i);
    // Nothing is deleted yet. confirmDeleteLevelAction reads actual_les when the player answers,
    // so it must keep this value while the question is open.
    g.actual_les = c.index;
    askConfirmation(g, c.kind == UserCardKind::Slot ? kDeleteOwnLevel : kDeleteDownloadedLevel, "CONFIRM",
                    "Do you really want to delete the level?", "Delete", "Cancel");
}

void openCodePanel(GameData& g)
{
    g.le_download_menu_on = true;
    runHook(userLevelsHooks().showCodeField, g);
}

void downloadTypedCode(ScreenInput& in)
{
    GameData& g = in.g;
    // The order matters: the keyboard closes, the code is put in lower case, and only then is its
    // length checked. The lower-case text is what gets decoded and kept in online_ids.
    runHook(userLevelsHooks().unfocusCodeField, g);
    g.levelCodeDownload = xt::asciiLower(g.levelCodeDownload);
    // A wrong length leaves the panel and its field in place for correction. The action is set to
    // -1 so that no earlier confirmation is still pending behind this message.
    if (characterCount(g.levelCodeDownload) != 4)
    {
        g.ui_alert_action = -1;
        g.showAlertDialogue("Wrong Code Entered", "Level code must be four characters long.");
        return;
    }
    runHook(userLevelsHooks().hideCodeField, g);
    g.online_unofficial_level = 1;
    g.online_id = decodeLevelCode(g.levelCodeDownload);
    g.online_ids = g.levelCodeDownload;
    g.online_name = "";
    g.online_edit = false;
    // The opener files the level under the tab it finds.
    g.menu_levels_tab = kCodeLevelsTab;
    openOnlineLevel(g, in.ctx, g.online_id, g.online_edit);
    g.drag_fade = 0.0f;
    g.les_drag_offset = 0.0f;
    g.physics_debug_menu_on = false;
    g.ingame_debug_menu_on = false;
    g.le_cam_type = 0;
    // The flags are cleared directly, as the field was already hidden above.
    g.le_download_menu_on = false;
    g.le_reshare_menu_on = false;
}

void releaseOnCodePanel(ScreenInput& in, const UserLevelsLayout& l)
{
    // Closing is asked first, so a touch that counts as both closes the panel and downloads
    // nothing.
    if (onPanelClose(in, l))
    {
        playReleaseClick(in);
        closePanels(in.g);
    }
    else if (releasedOn(in, l.downloadButton))
    {
        downloadTypedCode(in);
    }
}

void shareBy(ScreenInput& in, const std::function<void(GameData&, const std::string&, bool)>& send,
             bool& upload)
{
    GameData& g = in.g;
    // A negative slot means a level reached by code: its code is at hand, and the last argument
    // tells the sender so. For the player's own level the code is read from the slot again at this
    // moment, and when it is no longer shareable the caller is asked to upload instead.
    if (g.le_reshare_slot_id < 0)
    {
        if (send)
            send(g, g.le_reshare_code, true);
        return;
    }
    const std::string code = g.getSaveSlotLevelUid(g.le_reshare_slot_id);
    if (!isShareCode(code))
        upload = true; // the code was lost: share the level again
    else if (send)
        send(g, code, false);
}

void releaseOnResharePanel(ScreenInput& in, const UserLevelsLayout& l)
{
    GameData& g = in.g;
    if (onPanelClose(in, l))
    {
        playReleaseClick(in);
        closePanels(g);
        return;
    }
    // Both buttons share this flag, so at most one upload starts per release.
    bool upload = false;
    if (g.twitter_supported && releasedOn(in, l.twitterButton))
        shareBy(in, onlineShareHooks().sendShareTweet, upload);
    if (releasedOn(in, l.emailButton))
        shareBy(in, onlineShareHooks().sendShareEmail, upload);
    // Only the upper bound needs checking: shareBy sets the flag for slots of 0 and up alone.
    if (upload && g.le_reshare_slot_id < g.save_slots_count)
    {
        g.upload_fail_count = 0;
        g.actual_save_slot_id = g.le_reshare_slot_id;
        showUploadWaitAlert(g, "Sharing Level\nPlease Wait...");
        uploadLevel(g, g.getSaveSlotFileId(g.actual_save_slot_id), g.actual_save_slot_id);
    }
}

void openReshare(GameData& g, int32_t slot, const std::string& code)
{
    // The upper-case code is what the panel shows, and what is sent for a downloaded level. An own
    // level is sent with the code stored in its slot.
    g.le_reshare_menu_on = true;
    g.le_reshare_slot_id = slot;
    g.le_reshare_code = xt::asciiUpper(code);
}

void openDownloaded(ScreenInput& in, const DownloadedLevelEntry& e, int32_t k, bool edit)
{
    GameData& g = in.g;
    const sys::PlistValue* id = e.find("id");
    const sys::PlistValue* code = e.find("ids");
    // k is the place in the code tab's list, counted from 0, unlike the id openEditor takes.
    g.editlevel_slot_id = k;
    g.online_unofficial_level = 1;
    if (!edit)
        g.le_can_edit = false;
    // An entry without an id opens as 0, and one without a code as an empty text.
    g.online_id = id ? int32_t(id->asInteger()) : 0;
    g.online_ids = code ? std::string(code->asString()) : std::string();
    g.online_name = "";
    g.online_edit = edit;
    // online_unofficial_level stays 1: the download's completion reads it
    // for its message.
    openOnlineLevel(g, in.ctx, g.online_id, edit);
}

// A tap on card i; of two overlapping boxes the one drawn on top acts.
void tapCard(ScreenInput& in, const UserLevelsLayout& l, int32_t i)
{
    GameData& g = in.g;
    const UserCard c = l.card(i);
    if (c.kind == UserCardKind::Menu)
    {
        if (inRect(in, l.create))
            openEditor(g, 0);
        else if (inRect(in, l.download))
            openCodePanel(g);
        return;
    }
    if (c.kind == UserCardKind::None)
        return;
    // The boxes are taken from the card's frame at the time of the release.
    const CardHits h = hitsOf(in, l, i);
    if (c.kind == UserCardKind::Slot)
    {
        const std::string code = g.getSaveSlotLevelUid(c.index);
        // The lower button is asked first because it is drawn over the upper one. Upright, their
        // boxes share a strip of 0.05 of a button's height: 3 pixels when a button is 60 high.
        if (inRect(in, h.lower))
        {
            // A tap on a dimmed SHARE ends here; it does not fall through to the editor.
            if (g.isLevelApproved(c.index) && isShareCode(code))
                openReshare(g, c.index, code);
        }
        else if (inRect(in, h.upper))
        {
            // The card's index is the slot plus one, as openEditor wants it: card 2 is save slot 1
            // and passes 2.
            openEditor(g, i);
        }
        return;
    }
    const DownloadedLevelEntry* e = g.getDownloadedLevel(kCodeLevelsTab, c.index);
    if (!e)
        return;
    if (inRect(in, h.edit))
    {
        openDownloaded(in, *e, c.index, true);
    }
    else if (inRect(in, h.lower))
    {
        const sys::PlistValue* code = e->find("ids");
        // The -1 marks a level that has no save slot, which shareBy tests for.
        openReshare(g, -1, code ? std::string(code->asString()) : std::string());
    }
    else if (inRect(in, h.upper))
    {
        openDownloaded(in, *e, c.index, false);
    }
}

DifficultyTabLayout tabs(const ScreenInput& in)
{
    // Has to match the arguments of drawDifficultyTabs in the drawing, or the tabs would be
    // touched beside where they are seen.
    return difficultyTabLayout(in.g, in.ctx, 1, in.g.level_difficulty_buttons_offset);
}

// Easy to Extreme under the point; the user-levels tab, this screen's own,
// takes the touch from whatever it covers and does nothing.
int32_t levelTabAt(const ScreenInput& in)
{
    const int32_t tab = difficultyTabAt(in, tabs(in));
    return tab >= 0 && tab < kCodeLevelsTab ? tab : -1;
}

} // namespace

// A press only clicks, focuses the code field or starts a drag; leaving, deleting, playing and
// editing wait for userLevelsRelease.
void userLevelsPress(ScreenInput& in)
{
    GameData& g = in.g;
    const UserLevelsLayout l = userLevelsLayout(g, in.ctx);
    if (panelOpen(g))
    {
        if (onPanelClose(in, l))
            playPressClick(in);
        if (inRect(in, l.downloadButton))
            playPressClick(in);
        if (g.le_download_menu_on && pressButton(in, l.codeBox.x, l.codeBox.y, l.codeBox.w, l.codeBox.h))
            runHook(userLevelsHooks().focusCodeField, g);
        return;
    }
    // Remembers that the press has already made its sound, so the list below does not click a
    // second time. The list drag starts either way.
    bool clicked = pressButton(in, l.back.x, l.back.y, l.back.w, l.back.h);
    if (!g.le_drag_down && levelTabAt(in) >= 0)
    {
        playPressClick(in);
        clicked = true;
    }
    if (deleteBoxAt(in, l) >= 0)
    {
        playPressClick(in);
        clicked = true;
    }
    if (isInputInRect(in, 0.0, l.listTop, l.W, l.pressListHeight))
    {
        if (!clicked)
            playPressClick(in);
        beginListDrag(in);
    }
}

void userLevelsDrag(ScreenInput& in)
{
    if (!panelOpen(in.g))
        dragList(in, in.g.le_slots_offset);
}

// Asked in a fixed order: open panel, back button, tabs, delete boxes, then the cards. Each stage
// returns once it has taken the touch, so one release leads to one action.
void userLevelsRelease(ScreenInput& in)
{
    GameData& g = in.g;
    const UserLevelsLayout l = userLevelsLayout(g, in.ctx);
    if (g.le_download_menu_on)
    {
        g.le_drag_down = false;
        releaseOnCodePanel(in, l);
        return;
    }
    if (g.le_reshare_menu_on)
    {
        g.le_drag_down = false;
        releaseOnResharePanel(in, l);
        return;
    }
    if (releasedOn(in, l.back))
    {
        g.le_drag_down = false;
        leaveLevelListsToMainMenu(g, in.ctx);
        return;
    }
    // A drag of the row that ends over a tab must not change the screen. le_drag_down is therefore
    // cleared only after this test has read it.
    if (!g.le_drag_down)
    {
        const int32_t tab = levelTabAt(in);
        if (tab >= 0)
        {
            playReleaseClick(in);
            fillJitterTables(in.ctx);
            g.menu_levels_tab = tab;
            g.le_can_edit = false;
            g.game_state = GameState::LevelSelect; // the card sprites stay loaded
            return;
        }
    }
    g.le_drag_down = false;
    // One confirmation, for the card whose box is hit first: it never also
    // plays or edits that card.
    const int32_t doomed = deleteBoxAt(in, l);
    if (doomed >= 0)
    {
        playReleaseClick(in);
        askToDelete(g, l, doomed);
        return;
    }
    // While the row is still moving, or outside the list's band, the release does nothing more.
    // The band's height here is releaseListHeight, not the one used for presses.
    if (!listAtRest(g) || !isInputInRect(in, 0.0, l.listTop, l.W, l.releaseListHeight))
        return;
    playReleaseClick(in);
    // A finger that dragged the row is no tap. An index outside the row becomes a card of kind
    // None, which tapCard ignores.
    if (isListTap(in))
        tapCard(in, l, cardAt(row(g, l), listCoordinate(in)));
}
