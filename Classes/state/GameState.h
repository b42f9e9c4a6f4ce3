#pragma once
// What the game is showing: GameData::game_state selects what a frame updates,
// what the input handlers do and what the overlay draws. The numbers are the
// ones the suspended-race snapshot stores, so they never change; the gaps are
// numbers no screen uses.

#include <cstdint>
#include <initializer_list>
#include <ostream>

enum class GameState : int32_t
{
    Startup = 0,        // the first frame, before anything is shown
    StartupMenu = 1,    // drawn like the main menu, takes no input, left on the next frame
    MainMenu = 3,       // the title screen
    LevelSelect = 4,    // the built-in levels' cards
    Race = 5,           // riding, the countdown and the level-complete screen
    Paused = 6,         // the pause screen over a race
    ReplayViewing = 7,  // watching a recorded run (no screen enters it)
    LevelEditor = 9,    // editing a user level
    EditorMenu = 10,    // the editor menu over the frozen editor
    UploadRequest = 11, // one frame: draw the level, then package and upload it
    UserLevels = 12,    // the own and downloaded levels' cards
};

// Whether state is one of states.
inline bool isOneOf(GameState state, std::initializer_list<GameState> states)
{
    for (GameState s : states)
        if (state == s)
            return true;
    return false;
}

// The stored number, for logs and test messages.
inline std::ostream& operator<<(std::ostream& out, GameState state)
{
    return out << static_cast<int32_t>(state);
}

// Whether a level is built in the world and drawn: a race and its pause, the
// replay, the editor, its menu and the upload frame.
inline bool showsLevel(GameState state)
{
    return isOneOf(state, {GameState::Race, GameState::Paused, GameState::ReplayViewing,
                           GameState::LevelEditor, GameState::EditorMenu, GameState::UploadRequest});
}
