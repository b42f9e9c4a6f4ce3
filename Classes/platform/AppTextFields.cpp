// The application's handling of the level-name and level-code fields.
#include "platform/AppController.h"

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "world/LevelFile.h"

namespace
{

constexpr size_t kCodeUnits = 4;
constexpr size_t kNameUnits = 20;
constexpr size_t kNameBytes = 25; // the slot's stored name

} // namespace

bool acceptsTextEdit(GameState gameState, std::string_view text, sys::TextRange range,
                     std::string_view replacement)
{
    const size_t length = sys::utf16Length(text);
    // The length is tested by subtraction because adding location and length could wrap round for
    // huge values. With 10 units of text, location 8 leaves 2, so a range of 3 is refused.
    if (range.location > length || range.length > length - range.location)
        return false;
    // Replaced units are taken off first, so a full name of 20 can still have 5 units swapped for
    // 5 others. The check above keeps this subtraction from going below zero.
    const size_t newLength = length - range.length + sys::utf16Length(replacement);
    if (gameState == GameState::UserLevels)
        return sys::isAlphanumericText(replacement) && newLength <= kCodeUnits;
    // Bytes are measured on the finished text, since units alone don't bound them: nine characters
    // of three bytes each are 9 units but 27 bytes, and are refused.
    return newLength <= kNameUnits && sys::replaceRange(text, range, replacement).size() <= kNameBytes;
}

bool AppController::shouldChangeCharacters(sys::TextField& field, sys::TextRange range,
                                           std::string_view replacement)
{
    return acceptsTextEdit(g.game_state, field.text(), range, replacement);
}

void AppController::textDidChange(sys::TextField& field)
{
    const sys::ShellTextFields& fields = sys::shellTextFields();
    // Fields are told apart by address; a change in some other field is ignored.
    if (&field == fields.levelNameField.get())
        levelNameChanging();
    else if (&field == fields.levelCodeDownloadField.get())
        levelCodeChanging();
}

void AppController::levelNameChanging()
{
    const sys::TextField* field = sys::shellTextFields().levelNameField.get();
    if (!field)
        return;
    g.levelName = field->text();
    g.actual_level_name = field->text();
    // The slot is the one g.actual_les selects at the moment of the edit.
    g.setSaveSlotLevelName(g.actual_les, field->text());
}

void AppController::levelCodeChanging()
{
    if (const sys::TextField* field = sys::shellTextFields().levelCodeDownloadField.get())
        g.levelCodeDownload = field->text();
}

bool AppController::shouldReturn(sys::TextField&)
{
    EngineContext* ctx = EngineContext::instance();
    // Without an engine context nothing is saved, but the keyboard still closes. The name isn't
    // read from the field here: the save relies on levelNameChanging having copied it already.
    if (g.game_state == GameState::EditorMenu && ctx)
    {
        saveLevel(g, *ctx, false, false);
        saveUserPrefs(g);
    }
    sys::ShellTextFields& fields = sys::shellTextFields();
    for (sys::TextField* f : {fields.levelNameField.get(), fields.levelCodeDownloadField.get()})
        if (f)
            f->resign();
    return true;
}
