/*
 * Holds the per-frame steps of the menus, the editor and the replay, and the fade that leads from
 * one screen to another. The scrolling steps share drag_fade, the speed left over from a drag: it
 * moves a list, shrinks each frame, and gives way to a spring or a snap to the nearest slot. They
 * leave the list alone while le_drag_down is set. runFades carries out the requested level or menu
 * change between fading in and fading out.
 */
#include "game/MenuFrames.h"

#include <algorithm>
#include <cmath>

#include "assets/SceneLoader.h"
#include "assets/ScreenAssets.h"
#include "audio/SoundCues.h"
#include "game/FrameDriver.h"
#include "game/FrameStages.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "world/LevelEditing.h"
#include "world/LevelFile.h"
#include "world/LevelLoading.h"
#include "world/PropCatalogue.h"
#include "world/RaceReset.h"
#include "world/draw/WorldDraw.h"
#include "xt/gles2/Texture.h"
#include "xt/resources/ResourceManager.h"

namespace
{

// Built-in levels of the four difficulty tabs.
constexpr int32_t kBuiltinLevels[4] = {50, 49, 45, 14};
// Carousel order of the character chooser.
constexpr int32_t kChooserOrder[6] = {5, 1, 4, 3, 2, 0};

// Slides the difficulty buttons a third of the way to their place.
void slideDifficultyButtons(GameData& g, float target)
{
    // The side of 0.5 on which the target lies decides the direction: 0.49 is approached from
    // above, 0.88 from below. From 0.88 toward 0.49 the first step gives 0.75. An offset on the
    // wrong side jumps straight to the target.
    float& o = g.level_difficulty_buttons_offset;
    if (target < 0.5f)
        o = o > target ? o - (o - target) / 3.0f : target;
    else
        o = o < target ? o + (target - o) / 3.0f : target;
}

void fling(GameData& g, float& offset)
{
    // The speed falls by a third per frame and the list stops once it is under 0.01.
    if (std::fabs(g.drag_fade) >= 0.01f)
    {
        offset += g.drag_fade;
        g.drag_fade /= 1.5f;
    }
}

// A list pulled past either end springs back a sixth of the way per frame
// (the division in double, so 120 gives 100). A row shorter than the screen
// rests at its left end: pulling it back from both ends at once would make
// it shake from frame to frame.
void springBack(float& offset, float length)
{
    length = std::max(length, 0.0f);
    if (offset > 0.0f)
        offset = float(std::floor(double(offset) / 1.2));
    // With a length of 600 and an offset of -720, the 120 beyond the end shrink to 100 and the
    // offset becomes -700.
    if (offset < -length)
        offset = float(std::floor(double(length + offset) / 1.2)) - length;
}

float& levelListOffset(GameData& g)
{
    // Returns a reference, so callers scroll the tab's own field. An unknown tab uses the easy
    // list, matching the fallback to tab 0 in stepLevelSelect.
    switch (g.menu_levels_tab)
    {
    case 1:
        return g.medium_level_offset;
    case 2:
        return g.hard_level_offset;
    case 3:
        return g.extreme_level_offset;
    default:
        return g.easy_level_offset;
    }
}

int32_t onlineLevelsCount(const GameData& g, int32_t difficulty)
{
    if (difficulty < 0 || difficulty >= kOnlineLevelLists)
        return 0;
    return g.online_levels_count[difficulty];
}

} // namespace

void springBackEditorPalette(GameData& g, const FrameLocals& f)
{
    if (g.le_drag_down)
        return;
    if (g.le_dash_off > 0.0f)
        g.le_dash_off *= 0.5f;
    // The lowest resting offset, at 90 layout units per visible object. On a screen 768 high with
    // scale 1 and 20 objects it is -1032, so an offset of -1132 moves to -1082.
    const float m = f.sy - f.S * 90.0f * float(getVisibleObjectsCount(g));
    if (g.le_dash_off < m)
        g.le_dash_off = m + (g.le_dash_off - m) * 0.5f;
}

void updateMainMenuTimers(GameData& g)
{
    // Counts toward zero from either side, so the sign can tell the two fade directions apart
    // until it ends.
    if (g.character_menu_fading > 0)
        --g.character_menu_fading;
    else if (g.character_menu_fading < 0)
        ++g.character_menu_fading;
    // Runs in seconds at 30 frames each. With the chooser open it holds its value until the camera
    // change is over and is then pinned to 20.
    if (!g.character_menu_on)
        g.mainMenuTimer += 1.0f / 30.0f;
    else if (g.le_cam_change_timer <= 0.0f)
        g.mainMenuTimer = 20.0f;
}

void stepMainMenu(GameData& g, const FrameLocals& f)
{
    slideDifficultyButtons(g, 0.49f);
    if (!g.character_menu_on)
        return;
    const float w = 0.35f * f.sy;
    // A surface without height would make the slot width zero, and the divisions below need it
    // positive.
    if (w <= 0.0f)
        return;
    float& offset = g.character_menu_offset;
    if (!g.le_drag_down)
    {
        if (std::fabs(g.drag_fade) >= 5.0f)
            offset += g.drag_fade;
        g.drag_fade /= 1.5f;
        if (std::fabs(g.drag_fade) < 5.0f)
        {
            // The floor keeps this distance between 0 and w for negative offsets too. With w =
            // 300, offset 400 lies 100 past a slot and moves back by a third of that, while 500
            // lies 200 past and moves on by a third of the remaining 100.
            const float d = offset - w * std::floor(offset / w);
            if (d > 0.05f)
                offset = d <= w / 2.0f ? offset - d / 3.0f : offset + (w - d) / 3.0f;
        }
    }
    const int32_t slot = int32_t(std::floor((offset - w / 2.0f) / w));
    // The second remainder wraps negative slots, as the row repeats without end. Offset 0 gives
    // slot -1, which becomes 5 and selects character 0; offset w gives slot 0 and selects
    // character 5.
    const int32_t m = ((slot % 6) + 6) % 6;
    g.player_character = kChooserOrder[m];
}

void stepLevelSelect(GameData& g, const FrameLocals& f)
{
    if (g.animate_level_unlock)
    {
        ++g.level_unlock_timer;
        if (g.level_unlock_timer > 30)
        {
            g.level_unlock_timer = 0;
            g.animate_level_unlock = false;
            g.level_unlock_slot_id = -1;
        }
    }
    // Comes before the drag test, so the buttons keep sliding while a finger holds the list.
    slideDifficultyButtons(g, 0.88f);
    if (g.le_drag_down)
        return;
    float& offset = levelListOffset(g);
    fling(g, offset);
    const int32_t tab = g.menu_levels_tab >= 0 && g.menu_levels_tab < 4 ? g.menu_levels_tab : 0;
    int32_t extra = onlineLevelsCount(g, tab + 1);
    // The downloaded levels stand in when the online count is zero; the two are not added
    // together. The online lists are indexed one higher than the tabs.
    if (extra == 0)
        extra = g.getDownloadedLevelsCount(tab);
    // One card is added beyond the levels: the first tab without extra levels has 51 card widths,
    // less the screen width, to scroll through.
    const int32_t n = kBuiltinLevels[tab] + extra + 1;
    springBack(offset, g.polaroid_width * float(n) - f.sx);
}

void stepUserLevels(GameData& g, const FrameLocals& f)
{
    slideDifficultyButtons(g, 0.88f);
    if (g.le_drag_down)
        return;
    fling(g, g.le_slots_offset);
    // On other tabs the offset can still be flung but is not pulled back here.
    if (g.menu_levels_tab == 4)
    {
        const float count = float(g.save_slots_count + g.getDownloadedLevelsCount(4)) + 1.1f;
        springBack(g.le_slots_offset, g.polaroid_width * count - f.sx);
    }
}

void stepLevelEditor(GameData& g)
{
    g.addSaveSlotEditTime(g.actual_les, 1.0f / 30.0f);
}

void requestUpload(GameData& g, EngineContext& ctx, OpenGLRenderer& renderer)
{
    // The thumbnail is taken from this very frame.
    renderer.render();
    // The level is saved before the upload asks for the slot's file id, and actual_save_slot_id is
    // set first because both upload arguments are taken from it.
    saveLevel(g, ctx, true, true);
    saveUserPrefs(g);
    g.game_state = GameState::EditorMenu;
    g.upload_fail_count = 0;
    g.actual_save_slot_id = g.actual_les;
    showUploadWaitAlert(g, "Sharing Level\nPlease Wait...");
    uploadLevel(g, g.getSaveSlotFileId(g.actual_save_slot_id), g.actual_save_slot_id);
}

void playReplayFrame(GameData& g, EngineContext& ctx, const FrameLocals& f, SceneRenderer& scene)
{
    // Advanced before anything is read, so a replay starting from 0 plays frame 1 first.
    ++g.game_frame_count;
    float wp = 0.0f;
    float hp = 0.0f;
    if (ctx.resources)
    {
        const TextureEntry* pause = ctx.resources->findTexture("button_pause.tga");
        if (pause)
        {
            wp = f.S * float(pause->width);
            hp = f.S * float(pause->height);
        }
    }
    // Leaves on a touch of the pause button or once the counter passes the last frame. Without the
    // texture the button's rectangle has no size.
    if (g.isRectTouched2(f.sx - wp, f.sy, wp, hp) || g.game_frame_count > g.replayLength())
    {
        g.le_move_down = false;
        g.le_selected_element = -1;
        g.element_selected_timer = 0;
        g.camera_mode = false;
        g.game_frame_count = 0;
        resetGame(g, ctx);
        // Rebuilt after the reset so the shadows match the restored level; WorldDraw takes a
        // render context by reference, hence the null test.
        if (ctx.shadowsOn && ctx.renderContext)
            updateStaticShadowVolumes(WorldDraw{g, ctx, scene, *ctx.renderContext}, true);
        g.game_state = GameState::Paused;
    }
    const int32_t t = g.game_frame_count;
    for (int32_t n = 0; n < g.getSfxReplayFrameCount(t); ++n)
    {
        const replay_sfx_frame s = g.getSfxReplayFrame(t, n);
        // The recorded number is cast straight to a sound id, so values outside the table are
        // skipped.
        if (s.sfx_id >= 0 && s.sfx_id < EngineContext::kSfxCount)
            playSfx(ctx, static_cast<SfxId>(s.sfx_id), s.sfx_loop ? 1 : 0, g.sfx_volume * s.sfx_volume);
    }
    for (int32_t n = 0; n < g.getPickupReplayFrameCount(t); ++n)
        g.markElementRemovedById(g.getPickupReplayFrame(t, n).prop_id);
    // A frame without an entry keeps the controls of the one before, so changes are enough to
    // replay a held button. With several entries the last one wins.
    for (int32_t n = 0; n < g.getControlsReplayFrameCount(t); ++n)
    {
        const replay_controls_frame c = g.getControlsReplayFrame(t, n);
        g.acc_down = c.acc_down;
        g.brake_down = c.brake_down;
        g.left_down = c.left_down;
        g.right_down = c.right_down;
    }
    for (int32_t n = 0; n < g.getParticleReplayFrameCount(t); ++n)
    {
        const replay_particle_frame p = g.getParticleReplayFrame(t, n);
        g.addParticle(p.position, p.direction, p.life, p.speed, p.growth_speed, p.size, p.texture_id, p.type);
    }
}

void runFades(GameData& g, EngineContext& ctx)
{
    if (g.fade_in || g.fade_out)
        ++g.fade_timer;
    // The change runs once the counter reaches 6, and fadeOut then starts the second half.
    // Function 1 leaves the race, 2 loads a level, 3 opens one in the editor, and any other value
    // just fades.
    if (g.fade_in && g.fade_timer >= 6)
    {
        int32_t result = 0;
        switch (g.fade_function)
        {
        case 1:
            // Scores and stars are handled while the race is still current, before leaveRaceToMenu
            // ends it.
            g.postRaceScores();
            g.countStarsUnlocked(g.player_checkpoints);
            leaveRaceToMenu(g, ctx);
            break;
        case 2:
            // The cards and the old scene are released before loading, so they do not take up
            // memory together with the new level.
            unloadLevelCards(ctx, ctx.lowRes != 0);
            unloadLevelScene(ctx, g.level_theme);
            result = loadLevel(g, ctx, g.loadlevel_a_file_path, g.loadlevel_a_init_pos,
                               g.loadlevel_a_add_dynamic_elements);
            break;
        case 3:
            unloadLevelCards(ctx, ctx.lowRes != 0);
            result = editLevel(g, ctx, g.editlevel_slot_id);
            break;
        default:
            break;
        }
        // A nonzero result from loading or editing is reported here; the preferences are saved and
        // the fade goes on regardless.
        if (result != 0)
            processLevelFileError(g, ctx, result);
        saveUserPrefs(g);
        g.fadeOut();
    }
    if (g.fade_out && g.fade_timer >= 5)
    {
        g.fade_in = false;
        g.fade_out = false;
        g.fade_timer = 0;
    }
}

void frameTail(GameData& g)
{
    g.updateVisibleElements();
    // Contacts are dropped at the end of the frame, after its stages could read them, so they do
    // not carry over into the next.
    g.clearContacts();
}
