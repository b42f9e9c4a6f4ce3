// The editor menu's layout and its press and release branches.
#include "physics/Box2dAdapter.h"

#include <filesystem>

#include "assets/ScreenAssets.h"
#include "assets/SpriteSlots.h"
#include "game/TextFields.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "sys/TextField.h"
#include "ui/InputDispatch.h"
#include "ui/editor/EditorInput.h"
#include "ui/editor/EditorMenu.h"
#include "world/LevelFile.h"
#include "world/LevelLoadingAssets.h"
#include "world/OnlineShareHook.h"

namespace editor
{
namespace
{

constexpr int32_t kNoticeAlert = 3;
constexpr int32_t kUserLevelsTab = 4;
constexpr size_t kCopyPrefixUnits = 15;
constexpr size_t kNameBytes = 25;

bool in(const ScreenInput& input, const Rect& r)
{
    return isInputInRect(input, r.x, r.y, r.w, r.h);
}

bool pressed(const ScreenInput& input, const Rect& r)
{
    return pressButton(input, r.x, r.y, r.w, r.h);
}

bool released(const ScreenInput& input, const Rect& r)
{
    return releaseButton(input, r.x, r.y, r.w, r.h);
}

int32_t gameFrame(const GameData& g)
{
    return g.animator ? g.animator->getFrame() : 0;
}

// Each band is a tenth of the screen. With W = 1000 and H = 600 a press counts at x up to 100 or
// from 900, and at y up to 60 or from 540. The panel spans 0.05 H to 0.95 H, so the top and bottom
// bands reach 0.05 H into it.
bool inMargin(const ScreenInput& input)
{
    const float W = input.W, H = input.H;
    const Rect bands[] = {
        {0, H, W, 0.1f * H}, {0, H, 0.1f * W, H}, {0, 0.1f * H, W, 0.1f * H}, {0.9f * W, H, 0.1f * W, H}};
    for (const Rect& r : bands)
        if (in(input, r))
            return true;
    return false;
}

void backToEditor(ScreenInput& input)
{
    GameData& g = input.g;
    // The body belongs to the world, so it is destroyed only while there is one. The pointer is
    // cleared in either case, so a later call can't destroy the body twice.
    if (g.edgeBody && g.myWorld)
        g.myWorld->DestroyBody(g.edgeBody);
    g.edgeBody = nullptr;
    if (sys::TextField* field = sys::shellTextFields().levelNameField.get())
        field->hide();
    // Starts the editor's touch tracking from this press instead of from a position left over from
    // before the menu.
    g.le_2fingers_prev = point{input.x, input.y};
    g.le_move_down = false;
    g.le_selected_element = -1;
    g.element_selected_timer = 0;
    g.le_can_edit = true;
    g.le_locations_counter = 1;
    // The flag picks the page, so clearing it makes the menu open on its main page next time.
    g.le_sharing_menu_on = false;
    g.le_testing_level = false;
    g.online_level = 0;
    g.online_unofficial_level = 0;
    g.game_state = GameState::LevelEditor;
    g.game_state_start = gameFrame(g);
}

void editName(ScreenInput& input)
{
    GameData& g = input.g;
    sys::TextField* field = sys::shellTextFields().levelNameField.get();
    if (!field)
        return;
    if (!field->isShown())
        showLevelNameField(g);
    // The input method's candidates go by the name, in window points.
    const MenuLayout l = menuLayout(input.ctx, input.W, input.H);
    // Factors from the screen's units to window points, or 1 for an empty screen, to avoid
    // dividing by zero.
    const double kx = input.W > 0 ? g.touch_max_x / double(input.W) : 1.0;
    const double ky = input.H > 0 ? g.touch_max_y / double(input.H) : 1.0;
    // The window counts y from the top, hence H - y. With H = 768 and touch_max_y = 384 the
    // field's top edge at 683.5 becomes (768 - 683.5) * 0.5, so 42.
    field->place(int32_t(l.nameField.x * kx), int32_t((input.H - l.nameField.y) * ky),
                 int32_t(l.nameField.w * kx), int32_t(l.nameField.h * ky));
    field->focus();
}

void chooseTheme(ScreenInput& input, int32_t theme)
{
    GameData& g = input.g;
    // Kept because the scene to unload is the old theme's, and level_theme is overwritten before
    // that happens.
    const int32_t old = g.level_theme;
    g.level_theme = theme;
    if (g.myWorld)
        g.myWorld->SetGravity(theme == kLowGravityTheme ? b2Vec2(-3.0f, 0.0f) : b2Vec2(-9.81f, 0.0f));
    LevelAssetSteps& assets = levelAssetSteps();
    // The old scene goes before the new one is loaded. Either step may be unset and is then
    // skipped.
    if (assets.unloadLevelScene)
        assets.unloadLevelScene(input.ctx, old);
    if (assets.loadLevelScene)
        assets.loadLevelScene(input.ctx, g.level_theme, g.player_character);
    saveLevel(g, input.ctx, false, false);
}

void removeLeftovers(const EngineContext& ctx, int32_t fileId)
{
    // A deleted level's thumbnail and package keep their number.
    std::error_code ec;
    // The error_code form doesn't throw on a file system error, and a missing file isn't one, so a
    // copy goes ahead whether or not there was anything to remove. The path is a plain
    // concatenation without an added separator.
    for (const char* extension : {"jpg", "zip"})
        std::filesystem::remove(std::string(ctx.documentsPath.c_str()) + levelSaveFileName(fileId, extension),
                                ec);
}

// saveLevel is given no slot or name and works on g, so the copy is made by pointing g at the free
// slot, saving and pointing it back. Nothing may return between the switch and the restore, or the
// editor would go on in the copy.
void backupCopy(ScreenInput& input)
{
    GameData& g = input.g;
    const int32_t s = g.actual_les;
    // Slot and file number are looked up separately, and both before anything changes. A negative
    // value of either means there is no room.
    const int32_t f = g.firstFreeSaveSlot(g.les_max_count);
    const int32_t n = g.freeSaveFileNumber(g.les_max_count);
    if (f < 0 || n < 0)
        return; // no room: the click alone
    // A free slot may still hold a removed level's record.
    g.save_slots[f] = save_slot_info::empty();
    g.actual_les = f;
    g.setSaveSlotFileId(f, n);
    g.save_slots_count += 1;
    removeLeftovers(input.ctx, n);
    const std::string kept = g.levelName;
    g.levelName = backupCopyName(g.actual_level_name);
    saveLevel(g, input.ctx, false, false);
    // The copy takes over the time spent on the original, whose slot is still known as s.
    g.addSaveSlotEditTime(f, g.getSaveSlotEditTime(s));
    g.levelName = kept;
    // From here on the editor works on the original again, and the preferences are written only
    // after that.
    g.actual_les = s;
    saveUserPrefs(g);
    g.ui_alert_action = kNoticeAlert;
    g.showAlertDialogue("Level copy created successfully", "");
}

void share(GameData& g)
{
    if (g.levelName.empty())
    {
        g.ui_alert_action = kNoticeAlert;
        g.showAlertDialogue("Level name can't be empty.", "");
        return;
    }
    g.le_sharing_menu_on = true;
}

void quitToUserLevels(ScreenInput& input)
{
    GameData& g = input.g;
    EngineContext& ctx = input.ctx;
    // Saved first, while the level's scene and the editor's assets are still loaded.
    saveLevel(g, ctx, false, false);
    leaveEditorForUserLevels(g, ctx);
    LevelAssetSteps& assets = levelAssetSteps();
    // The list opens at the slot just edited.
    g.le_slots_offset = -g.polaroid_width * (float(g.actual_les) - 0.25f);
    // Music the user plays is left alone.
    if (!g.user_music_on && assets.playMenuMusic)
        assets.playMenuMusic(ctx);
    saveUserPrefs(g);
    g.game_state = GameState::UserLevels;
    g.game_state_start = gameFrame(g);
}

void releaseMainPage(ScreenInput& input, const MenuLayout& l)
{
    GameData& g = input.g;
    if (released(input, l.nameField))
        editName(input);
    for (int32_t slot = 0; slot < 6; ++slot)
        if (released(input, l.themes[slot]))
        {
            chooseTheme(input, kThemeRow[slot]);
            // The icons touch each other, so a release on a shared edge could match two of them.
            // Only the first one counts, which spares a second scene load.
            break;
        }
    if (released(input, l.difficulty))
    {
        // Steps 0, 1, 2, 3 and back to 0. A number outside that range, such as 7 or -1, also
        // becomes 0, the Easy it was already shown as.
        g.levelDifficulty = g.levelDifficulty >= 0 && g.levelDifficulty < 3 ? g.levelDifficulty + 1 : 0;
        saveLevel(g, input.ctx, false, false);
    }
    if (released(input, l.backup))
        backupCopy(input);
    if (released(input, l.share))
        share(g);
    // Tested last, because it unloads the scene and leaves the menu's state.
    if (released(input, l.quit))
        quitToUserLevels(input);
}

// Takes the steps in order and returns after the one that is open, so approval guards the upload
// and a code guards mail and post.
void releaseSharingPage(ScreenInput& input, const MenuLayout& l)
{
    GameData& g = input.g;
    const bool approved = g.isLevelApproved(g.actual_les);
    if (!approved)
    {
        if (released(input, l.testLevelHit))
        {
            // Set before the ride starts, which marks it as the test of this level; backToEditor
            // clears it again.
            g.le_testing_level = true;
            rideTheLevel(g, input.ctx);
        }
        return;
    }
    const std::string code = g.getSaveSlotLevelUid(g.actual_les);
    if (!hasShareCode(code))
    {
        if (released(input, l.shareLevelHit))
            g.game_state = GameState::UploadRequest; // the frame update uploads it and comes back
        return;
    }
    // With Twitter the two areas lie one above the other, the post from 0.38 H down to 0.27 H and
    // the mail from 0.26 H to 0.15 H, so one release can't send both. Without it the mail gets the
    // larger area from 0.3 H to 0.1 H.
    if (g.twitter_supported)
    {
        if (released(input, l.tweetHit))
            sendLevelShareTweet(g, code, false);
        if (released(input, l.emailHit))
            sendLevelShareEmail(g, code, false);
    }
    else if (released(input, l.emailHitBeside))
        sendLevelShareEmail(g, code, false);
}

} // namespace

// level_theme must still name the loaded scene, as it picks what to unload. The scene and the
// editor's assets go before the level cards come in.
void leaveEditorForUserLevels(GameData& g, EngineContext& ctx)
{
    g.menu_levels_tab = kUserLevelsTab;
    g.drag_fade = 0;
    g.le_can_edit = false;
    g.le_cam_pos = g.menu_pod_center;
    g.physics_debug_menu_on = false;
    g.ingame_debug_menu_on = false;
    g.le_cam_type = 0;
    LevelAssetSteps& assets = levelAssetSteps();
    if (assets.unloadLevelScene)
        assets.unloadLevelScene(ctx, g.level_theme);
    unloadLevelEditorAssets(ctx);
    if (assets.loadLevelCards)
        assets.loadLevelCards(ctx, ctx.lowRes != 0);
    g.le_download_menu_on = false;
    g.le_reshare_menu_on = false;
}

int32_t themeIconSlot(int32_t theme)
{
    // In order of the theme number, not of the row, so the Moon icon at index 5 belongs to
    // kLowGravityTheme. A number outside 0 to 5 gets the first icon.
    constexpr int32_t kIcons[6] = {sprites::slot("Level-Editor-Theme-GreenHills.tga"),
                                   sprites::slot("Level-Editor-Theme-ColdMountains.tga"),
                                   sprites::slot("Level-Editor-Theme-Desert.tga"),
                                   sprites::slot("Level-Editor-Theme-BlueNight.tga"),
                                   sprites::slot("Level-Editor-Theme-HardRocks.tga"),
                                   sprites::slot("Level-Editor-Theme-Moon.tga")};
    return kIcons[theme >= 0 && theme < 6 ? theme : 0];
}

int32_t difficultySignSlot(int32_t difficulty)
{
    constexpr int32_t kSigns[4] = {sprites::slot("Level-Editor-Difficulty-Easy.tga"),
                                   sprites::slot("Level-Editor-Difficulty-Medium.tga"),
                                   sprites::slot("Level-Editor-Difficulty-Hard.tga"),
                                   sprites::slot("Level-Editor-Difficulty-Extreme.tga")};
    // A level file may carry any number; it shows as Easy, which a tap follows.
    return kSigns[difficulty >= 0 && difficulty < 4 ? difficulty : 0];
}

// Everything is sized by H and by the sprites. W only centres, apart from the Back sprite, which
// keeps 0.025 W from the left edge. Each y is a top edge, measured upward from the bottom of the
// screen.
MenuLayout menuLayout(const EngineContext& ctx, float W, float H)
{
    MenuLayout l;
    // Sprites appear at their own size on a screen 768 high, and at twice that on one 1536 high.
    const float S = H / 768.0f;
    l.W = W;
    l.H = H;
    l.S = S;
    l.U = 1.15f * H;
    const float U = l.U;
    l.panel = {(W - 1.2f * H) / 2.0f, 0.95f * H, 1.2f * H, 0.9f * H};
    const Size field = spriteSize(ctx, sprites::slot("Level-Editor-LevelName-InputArea.png"), S);
    l.nameField = {W / 2 - field.w / 2, 0.89f * H, field.w, field.h};
    // The icons are packed from here without gaps, each one starting where the last ended, so the
    // row's width comes from the sprites.
    float x = W / 2 - U / 2;
    for (int32_t slot = 0; slot < 6; ++slot)
    {
        const Size icon = spriteSize(ctx, themeIconSlot(kThemeRow[slot]), S * 0.957f);
        l.themes[slot] = {x, 0.75f * H, icon.w, icon.h};
        x += icon.w;
    }
    const Size easy = spriteSize(ctx, sprites::slot("Level-Editor-Difficulty-Easy.tga"), S);
    l.difficulty = {W / 2 + U * 2.35f / 6 - easy.w / 2, 0.87f * H, easy.w, easy.h};
    const float thick = spriteSize(ctx, sprites::slot("Button-Blue-Thick.png"), S).h;
    // With H = 1000, seen from the middle of the screen, QUIT spans -450 to -150, BACKUP -143 to
    // 157 and SHARE 233 to 533, inside the panel's -600 to 600.
    l.quit = {W / 2 - 0.45f * H, 0.25f * H, 0.3f * H, thick};
    l.backup = {W / 2 - 0.3f * H / 2.1f, 0.25f * H, 0.3f * H, thick};
    l.share = {W / 2 + U / 3 - 0.15f * H, 0.25f * H, 0.3f * H, thick};

    l.c1 = W / 2 - U * 0.85f / 3;
    l.c2 = W / 2 + U * 0.65f / 3;
    const Size back = spriteSize(ctx, sprites::slot("Menu-Item-Back.tga"), S);
    l.back = {0.025f * W, 0.95f * H, back.w, back.h};
    const float thin = spriteSize(ctx, sprites::slot("Button-Blue-Thin.png"), S).h;
    const float A = 0.4f * H;
    l.testLevel = {l.c1 - 0.2f * H, 0.25f * H, 0.4f * H, thin};
    // As wide as the button but taller: it starts 0.05 H above the drawn top edge and ends at 0.1
    // H, which forgives a release slightly off.
    l.testLevelHit = {l.c1 - A / 2, 0.3f * H, A, 0.2f * H};
    l.shareLevel = {l.c2 - 0.2f * H, 0.25f * H, 0.4f * H, thin};
    l.shareLevelHit = {l.c2 - A / 2, 0.3f * H, A, 0.2f * H};
    l.email = {l.c2 - 0.175f * H, 0.25f * H, 0.35f * H, thin};
    l.emailHit = {l.c2 - A / 2, 0.26f * H, A, 0.11f * H};
    l.emailHitBeside = l.shareLevelHit;
    const Size tweet = spriteSize(ctx, sprites::slot("Button-Twitter.tga"), S);
    l.tweet = {l.c2 - tweet.w / 2, 0.37f * H, tweet.w, tweet.h};
    l.tweetHit = {l.c2 - A / 2, 0.38f * H, A, 0.11f * H};
    return l;
}

std::string backupCopyName(std::string_view name)
{
    // The suffix takes 5 of the 25 bytes and leaves 20. "Mountain Ride Deluxe" becomes "Mountain
    // Ride D copy" by the 15-character limit. Fifteen characters of 3 bytes each would need 45
    // bytes, so only 6 of them stay, 23 bytes with the suffix.
    constexpr std::string_view kSuffix = " copy";
    return std::string(sys::prefixOf(name, kCopyPrefixUnits, kNameBytes - kSuffix.size())) +
           std::string(kSuffix);
}

bool hasShareCode(std::string_view code)
{
    return !code.empty() && code != "0" && code != "(null)";
}

// On the main page the buttons' presses only click, and their results are dropped, as the work is
// done in menuRelease. Leaving a page happens right here.
void menuPress(ScreenInput& input)
{
    GameData& g = input.g;
    const MenuLayout l = menuLayout(input.ctx, input.W, input.H);
    bool clicked = false;
    if (g.le_sharing_menu_on)
    {
        // The buttons of whichever step is open click; they act on the release.
        const bool approved = g.isLevelApproved(g.actual_les);
        // One branch builds a new Rect, so the whole expression yields a temporary, which this
        // reference keeps alive. That Rect joins the post and mail areas with the gap between
        // them, 0.38 H down to 0.15 H. The last branch also serves the mail button without
        // Twitter, whose area equals shareLevelHit.
        const Rect& step =
            !approved ? l.testLevelHit
            : hasShareCode(g.getSaveSlotLevelUid(g.actual_les)) && g.twitter_supported
                ? Rect{l.tweetHit.x, l.tweetHit.y, l.tweetHit.w, l.tweetHit.y - l.emailHit.y + l.emailHit.h}
                : l.shareLevelHit;
        clicked = pressed(input, step);
        if (in(input, l.back))
        {
            if (!clicked)
                playPressClick(input);
            g.le_sharing_menu_on = false;
            // The Back sprite starts at 0.025 W, inside the left margin band. Without this return
            // the same press would go on to the margin test and close the whole menu.
            return;
        }
    }
    else
    {
        // Where each button is drawn, as its release tests it.
        pressed(input, l.nameField);
        for (const Rect& r : l.themes)
            if (pressed(input, r))
                break;
        pressed(input, l.difficulty);
        pressed(input, l.backup);
        pressed(input, l.share);
        pressed(input, l.quit);
    }
    // Tested on both pages, after the buttons.
    if (inMargin(input))
    {
        playPressClick(input);
        backToEditor(input);
    }
}

void menuRelease(ScreenInput& input)
{
    const MenuLayout l = menuLayout(input.ctx, input.W, input.H);
    // The page is read at the release. When Back has closed the sharing page on the press, the end
    // of that same touch is already handled as one on the main page.
    if (input.g.le_sharing_menu_on)
        releaseSharingPage(input, l);
    else
        releaseMainPage(input, l);
}

} // namespace editor
