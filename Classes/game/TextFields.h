#pragma once
// The shell's two text fields as the game uses them: made on the second
// start-up frame, the level-name field put on the window with the level's
// name, and each field kept to its own screen.

class GameData;

// Creates both fields, off the window, with the application's delegate; the
// name field holds the level's name and, on the editor menu (a restored
// editor state), is on the window.
void createLevelTextFields(GameData& g);
// The editor menu's name field on the window, holding the level's name.
void showLevelNameField(const GameData& g);
// Every frame: the name field has the keyboard only on the editor menu
// (GameState::EditorMenu), the code field only on the user levels (GameState::UserLevels), so keys
// typed on any other screen never rename a slot or steer the bike.
void keepTextFieldsOnTheirScreens(const GameData& g);
