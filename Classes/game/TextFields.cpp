/*
 * Creates the shell's level-name and download-code fields, then keeps their text and keyboard
 * focus in step with the game state. The fields live in the shared ShellTextFields record, and
 * both later functions test for a missing field, so they can run before createLevelTextFields has
 * made them.
 */
#include "game/TextFields.h"

#include <memory>

#include "state/GameData.h"
#include "sys/TextField.h"

void createLevelTextFields(GameData& g)
{
    sys::ShellTextFields& f = sys::shellTextFields();
    f.levelNameField = std::make_unique<sys::TextField>();
    f.levelCodeDownloadField = std::make_unique<sys::TextField>();
    f.levelNameField->setDelegate(f.applicationDelegate);
    f.levelCodeDownloadField->setDelegate(f.applicationDelegate);
    f.levelCodeDownloadField->setText(g.levelCodeDownload);
    // A restored editor menu put its field on the window before it existed.
    f.levelNameField->setText(g.levelName);
    if (g.game_state == GameState::EditorMenu)
        f.levelNameField->show();
}

void showLevelNameField(const GameData& g)
{
    sys::TextField* field = sys::shellTextFields().levelNameField.get();
    if (!field)
        return;
    // The text is replaced before the field is shown, so a name left from an earlier visit does
    // not appear.
    field->setText(g.levelName);
    field->show();
}

void keepTextFieldsOnTheirScreens(const GameData& g)
{
    sys::ShellTextFields& f = sys::shellTextFields();
    if (f.levelNameField && g.game_state != GameState::EditorMenu)
        f.levelNameField->resign();
    if (f.levelCodeDownloadField && g.game_state != GameState::UserLevels)
        f.levelCodeDownloadField->resign();
}
