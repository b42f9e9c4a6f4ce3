/*
 * Opens the level editor on a saved level or on a new one. The slot is checked first, then the old
 * elements are cleared and the level is loaded from its file or built with a start and a finish
 * marker. After that both paths meet: physics bodies are cleared, goals registered, menu and
 * online flags reset, and checkpoints rebuilt from the elements. The game state changes only after
 * the editor assets are loaded.
 */
#include "world/LevelEditing.h"

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "world/ElementShadowCasters.h"
#include "world/LevelFile.h"
#include "world/LevelLoadingAssets.h"
#include "world/RaceReset.h"

#include "physics/Box2dAdapter.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kStartMarker = 7;
constexpr int32_t kFinishMarker = 8;
constexpr int32_t kCheckpoint = 11;
constexpr int32_t kRaruvurCheckpoint = 58;
constexpr int32_t kFirstEditorLevelId = 401;

bool opensExistingLevel(const GameData& g, int32_t index)
{
    // The range tests must come first, as index is -1 when a new level is asked for.
    return index >= 0 && index < g.save_slots_count && g.save_slots[index].used &&
           g.save_slots[index].save_file_id >= 0;
}

std::string documentsFile(const EngineContext& engine, int32_t fileId, std::string_view extension)
{
    return std::string(engine.documentsPath.c_str()) + levelSaveFileName(fileId, extension);
}

// Copies the template, or a default element if there is none, then drops what belongs to the
// template: its outline and its body. Only z is taken from the template's position.
myElement* markerFrom(const myElement* tpl, int32_t type, float x, float y, int32_t tag)
{
    auto* e = new myElement(tpl ? *tpl : myElement());
    e->translation = {x, y, tpl ? tpl->translation.z : 0.0f};
    e->angle = 0.0f;
    e->mirrored = false;
    e->type = type;
    e->edge_count = 0;
    e->edge.clear();
    e->user_data = tag;
    e->bBody = nullptr;
    return e;
}

void makeNewLevel(GameData& g, EngineContext& engine, int32_t fileId)
{
    // The new level takes the first entry after those in use. editLevel has already made sure that
    // one is free.
    g.actual_les = g.save_slots_count;
    save_slot_info& slot = g.save_slots[g.actual_les];
    slot = save_slot_info::empty();
    slot.used = true;
    slot.save_file_id = fileId;
    slot.level_name = "level_save_" + std::to_string(fileId);
    g.save_slots_count += 1;
    saveUserPrefs(g);

    // Left over from a deleted slot that had the same number.
    std::error_code ec;
    // With an error code passed in, a file that doesn't exist raises no exception.
    std::filesystem::remove(documentsFile(engine, fileId, "zip"), ec);
    std::filesystem::remove(documentsFile(engine, fileId, "jpg"), ec);

    g.level_theme = 0;
    g.levelDifficulty = 0;
    g.levelWeather = 0;
    if (g.myWorld)
        g.myWorld->SetGravity(b2Vec2(-9.81f, 0.0f));
    g.levelName.clear();
    g.actual_level_name = g.levelName;
    levelAssetSteps().loadLevelScene(engine, g.level_theme, g.player_character);

    g.level_start = {0.0, 1.0};
    g.level_start_angle = 0.0f;
    // Elements are placed in hundredths of a metre, level_start and level_finish in metres: (0, 1)
    // matches (0, 100), and 15 further along matches 1500.
    g.addElement(markerFrom(g.le_start, kStartMarker, 0.0f, 100.0f, 4));
    g.level_finish = {g.level_start.x + 15.0, g.level_start.y};
    g.addElement(markerFrom(g.le_finish, kFinishMarker, 1500.0f, 100.0f, 5));
    // Saved only after both markers are in, so the new file already contains them.
    saveLevel(g, engine, false, false);
    prepareLevelShadows(g, engine);
}

} // namespace

int32_t editLevel(GameData& g, EngineContext& engine, int32_t slot)
{
    // 0 asks for a new level (the user levels' Create).
    if (slot < 0 || slot > kSaveSlotCapacity)
        return kEditSlotOutOfRange;
    // Slots count from 1 and entries from 0. A slot whose entry is unused also leads to a new
    // level, placed after the entries in use rather than at that index.
    const int32_t index = slot - 1;
    const bool existing = opensExistingLevel(g, index);
    int32_t fileId = -1;
    // Checked before anything is cleared, so a refusal leaves the current level as it was.
    if (!existing)
    {
        fileId = g.freeSaveFileNumber(g.les_max_count);
        if (g.save_slots_count < 0 || g.save_slots_count >= std::min(g.les_max_count, kSaveSlotCapacity) ||
            fileId < 0)
            return kEditNoFreeSlot;
    }

    if (engine.shadowsOn)
        engine.buildShadowCasters = 1;
    g.actual_les = index;
    g.clearElements();
    g.le_selected_element = -1;
    g.element_selected_timer = 0;
    g.le_move_down = false;
    g.le_can_edit = true;

    if (existing)
    {
        const int32_t result =
            loadLevelFile(g, engine, documentsFile(engine, g.save_slots[index].save_file_id, "dat"));
        if (result != kLevelFileLoaded)
            return result;
        g.setSaveSlotLevelName(index, g.actual_level_name);
        levelAssetSteps().loadLevelScene(engine, g.level_theme, g.player_character);
    }
    else
    {
        makeNewLevel(g, engine, fileId);
    }

    // The editor has no world boundary and no bodies at all.
    clearWorld(g);
    // Uses actual_les, not index, since makeNewLevel has moved it to the new entry. File 0 gives
    // 401, file 3 gives 404.
    g.actual_luid = g.save_slots[g.actual_les].save_file_id + kFirstEditorLevelId;
    g.menu_levels_slot = -1;
    // Registers nine goals, three for each of three modes.
    for (int32_t goal = 0; goal < 3; ++goal)
        for (int32_t mode : {1, 0, 2})
            g.addLevelGoal(mode, g.actual_luid, goal, 0, 0.0f);

    g.physics_debug_menu_on = false;
    g.ingame_debug_menu_on = false;
    g.le_cam_type = 1;
    g.uncheckCheckpoints();
    g.le_locations_counter = 1;
    g.le_sharing_menu_on = false;
    g.le_download_menu_on = false;
    g.le_reshare_menu_on = false;
    g.le_testing_level = false;
    g.online_level = 0;
    g.online_unofficial_level = 0;

    g.clearCheckpoints();
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        const myElement& e = *g.elements[i];
        // Removed elements are still in the table and must not come back as checkpoints. Ordering
        // follows once all have been added.
        if ((e.type == kCheckpoint || e.type == kRaruvurCheckpoint) && !e.removed)
            g.addCheckpoint(point{0.01 * e.translation.x, 0.01 * e.translation.y}, e.angle, e.uid, e.type);
    }
    g.orderCheckpoints();
    g.recalculateCheckpointsEndPoints(true);

    levelAssetSteps().loadLevelEditorAssets(engine);
    g.game_state = GameState::LevelEditor;
    g.show_le_help = true;
    return 0;
}
