// The suspended-race snapshot: what a paused race (GameState::Paused) or the
// level editor closed into its menu (10) needs to continue, kept under flat
// keys in the signed store GameData::prefs with the one-shot marker "saved",
// and the start-up's choice of where the game begins.
//
// A snapshot is used at most once and never trusted blindly: it is read
// whole before anything changes, and a value that is missing, fails its
// signature or is not a finite number drops it, so the game starts at the
// main menu instead. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class GameData;
struct EngineContext;

// What the start-up and the restore call in the level loader and the
// platform shell; the frame driver fills them in, one left empty is skipped
// (an empty loadLevel fails like a missing level file). The asset sets come
// through levelAssetSteps() and a launch link's level through
// onlineLevelServices(), as everywhere else.
struct SnapshotServices
{
    // Level loading: loadLevel (path, initPosition, addDynamic) returns 0 or
    // the loader's error code, which processLevelFileError turns into the
    // main menu and an alert.
    std::function<int32_t(const std::string& path, bool initPosition, bool addDynamic)> loadLevel;
    std::function<void(int32_t code)> processLevelFileError;
    // A built-in level's file (number from 1) and title (slot from 0).
    std::function<std::string(int32_t difficulty, int32_t number)> getFullLevelPath;
    std::function<std::string(int32_t difficulty, int32_t slot)> getLocalLevelName;
    // The editor menu's level-name field shows the name; both hidden text
    // fields go on the window.
    std::function<void(const std::string& levelName)> showEditorTextFields;
    // Saves the preferences; empty: saveUserPrefs.
    std::function<void()> saveUserPrefs;
};

// In GameState::Paused and GameState::EditorMenu writes the snapshot (a race also its replay under the
// level id 0), in any other state marks the store as holding none; then
// synchronizes once. Nothing without a store.
void saveGameState(GameData& g);

// Decides where the game begins: the level of a launch link (spending any
// snapshot), else a valid snapshot, else on the very first run the first
// level, else the main menu. The snapshot is spent whatever happens.
void loadGameState(GameData& g, EngineContext* ctx, const SnapshotServices& services);
