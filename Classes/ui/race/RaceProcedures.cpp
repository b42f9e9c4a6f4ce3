/*
 * Carries out the moves out of a race and back to its start: on to the next level, from a test
 * ride to the editor or the user levels, and the full restart. The input handlers call in here
 * once they have settled which button was meant. Both ways out of a test ride first run
 * endTestRide, then set up the camera and assets of the screen they lead to and switch game_state.
 * startNextLevel leaves the state alone: it fills in the level's path and load flags and starts a
 * fade.
 */
#include "ui/race/RaceProcedures.h"

#include "audio/SoundCues.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LevelProgress.h"
#include "state/Preferences.h"
#include "ui/race/EndScreenLayout.h"
#include "world/LevelElementSnapshot.h"
#include "world/LevelFile.h"
#include "world/LevelLoading.h"
#include "world/LevelLoadingAssets.h"
#include "world/LevelTable.h"
#include "world/RaceReset.h"

namespace
{

constexpr int32_t kUnlockStarCue = 57;
constexpr int32_t kUserLevelsTab = 4;

void restartClock(GameData& g)
{
    if (g.animator)
        g.animator->initAnimations();
}

// Nothing selected or dragged in the editor's state that a race keeps.
void dropEditorSelection(GameData& g)
{
    g.le_move_down = false;
    g.le_selected_element = -1;
    g.element_selected_timer = 0;
}

// The race's bodies all gone and the level back as edited: what both ways
// out of a test ride start with.
void endTestRide(GameData& g, EngineContext& ctx)
{
    // The order matters: the rig goes before the world that holds it, and the edited level is
    // restored only once the world is empty.
    tearDownRaceRig(g, ctx, true);
    clearWorld(g);
    restoreLevelState(g);
    g.uncheckCheckpoints();
    g.game_frame_count = 0;
    g.nitro_fuel_amount = 0.0f;
    g.camera_mode = false;
    dropEditorSelection(g);
    g.le_locations_counter = 1;
    g.le_testing_level = false;
    g.le_sharing_menu_on = false;
    g.online_level = 0;
    g.online_unofficial_level = 0;
}

} // namespace

void refreshShadows(EngineContext& ctx)
{
    // Only raises a request, and none at all while shadows are off.
    if (ctx.shadowsOn)
        ctx.buildShadowCasters = 1;
}

void startNextLevel(GameData& g, EngineContext& ctx, bool fromPause)
{
    const endscreen::NextLevel next = endscreen::findNext(g);
    if (!next.found || g.le_can_edit)
        return;
    if (!next.unlocked)
    {
        // Unlocking costs one star and ends the call, so starting the level takes a second one.
        // With 3 stars the bank drops to 2 and the race stays on screen; with none, nothing
        // happens.
        if (g.stars_bank < 1)
            return;
        playSfx(ctx, kUnlockStarCue, 0, g.sfx_volume);
        g.unlockLevel(next.luid);
        g.stars_bank -= 1;
        if (fromPause)
            saveUserPrefs(g);
        g.animate_level_unlock = true;
        // From the pause screen the unlock animation starts at 15 instead of at its beginning.
        g.level_unlock_timer = fromPause ? 15 : 0;
        g.level_unlock_slot_id = -1;
        return;
    }

    tearDownRaceRig(g, ctx, false);
    dropEditorSelection(g);
    g.resetReplay();
    g.clearParticles();
    g.le_cam_type = 0;
    g.le_cam_pos = g.menu_pod_center;

    g.menu_levels_tab = next.difficulty;
    g.actual_luid = next.luid;
    g.unlockLevel(next.luid);
    // A luid is the difficulty times 100 plus a number counted from 1: 305 in difficulty 3 gives
    // number 5 and slot 4.
    const int32_t number = next.luid - next.difficulty * 100;
    g.menu_levels_slot = number - 1;
    // Without a place in the menu, the ordered slot keeps its former value.
    if (const int32_t place = endscreen::menuPlace(next.difficulty, number); place > 0)
        g.menu_levels_slot_orderd = place;
    g.online_level = 0;
    g.online_unofficial_level = 0;
    resetRaceCounters(g);
    g.actual_level_name = getLocalLevelName(next.difficulty, number - 1);

    // The path goes to the fade whole: a long data folder must not turn it
    // into an empty path.
    set_loadlevel_a_file_path(g, getFullLevelPath(ctx, next.difficulty, number));
    // The flags must be set before the fade begins.
    g.loadlevel_a_init_pos = true;
    g.loadlevel_a_add_dynamic_elements = true;
    g.fadeIn(2);
}

void leaveTestRideToUserLevels(GameData& g, EngineContext& ctx)
{
    endTestRide(g, ctx);
    restartClock(g);
    g.resetReplay();
    // Saved only after endTestRide has restored the level, so the file gets the level as edited,
    // not as the ride left it.
    saveLevel(g, ctx, false, false);

    g.menu_levels_tab = kUserLevelsTab;
    g.drag_fade = 0.0f;
    g.le_can_edit = false;
    g.le_cam_pos = g.menu_pod_center;
    g.le_cam_type = 0;
    LevelAssetSteps& assets = levelAssetSteps();
    // The asset steps are hooks that may be unset, in which case they are skipped.
    if (assets.unloadLevelScene)
        assets.unloadLevelScene(ctx, g.level_theme);
    if (assets.loadLevelCards)
        assets.loadLevelCards(ctx, ctx.lowRes != 0);
    g.le_download_menu_on = false;
    g.le_reshare_menu_on = false;
    // Scrolls the list to the current level, a quarter card short of its place: with cards 200
    // wide and actual_les at 2, the offset is -200 * 1.75 = -350.
    g.le_slots_offset = -g.polaroid_width * (float(g.actual_les) - 0.25f);
    if (!g.user_music_on && assets.playMenuMusic)
        assets.playMenuMusic(ctx);
    g.game_state = GameState::UserLevels;
    // Read after restartClock, so the menu's start is measured on the restarted clock.
    g.game_state_start = g.animator ? g.animator->getFrame() : 0;
}

void leaveRideToLevelEditor(GameData& g, EngineContext& ctx)
{
    endTestRide(g, ctx);
    // Brings back the camera type kept in le_prev_cam.
    g.le_cam_type = g.le_prev_cam;
    LevelAssetSteps& assets = levelAssetSteps();
    if (assets.loadLevelEditorAssets)
        assets.loadLevelEditorAssets(ctx);
    g.game_state = GameState::LevelEditor;
    restartClock(g);
    g.resetReplay();
    // Set directly, so unlike refreshShadows it asks for the casters even with shadows off.
    ctx.buildShadowCasters = 1;
}

void restartRaceFromStart(GameData& g, EngineContext& ctx)
{
    g.game_frame_count = 0;
    g.race_retry_count = 0;
    // Unchecked before resetGame, which would otherwise run with the old ride's checkpoints still
    // set.
    g.uncheckCheckpoints();
    g.removed_coins_count = 0;
    g.race_coins_count = 0;
    g.race_pumpkins_count = 0;
    g.game_state = GameState::Race;
    resetGame(g, ctx);
    refreshShadows(ctx);
}

std::string recordingLevelName(const GameData& g)
{
    if (g.online_level != 0 || g.le_can_edit)
        return g.actual_level_name;
    // A built-in level gets its number in front, such as "#12 Name"; downloaded levels and test
    // rides go by name alone.
    return "#" + std::to_string(endscreen::levelNumber(g)) + " " + g.actual_level_name;
}
