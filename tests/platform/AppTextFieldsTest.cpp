// The application's handling of the level-name and level-code fields, and
// the keyboard reaching a focused field instead of the bike.
#include <SDL.h>

#include <cstdio>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/TextFields.h"
#include "platform/AppController.h"
#include "platform/DisplayLink.h"
#include "platform/SdlInput.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "support/GameStateTest.h"
#include "sys/TextField.h"

namespace
{

// Lets fields gain and lose focus without a real on-screen keyboard, and lets a test choose what a
// paste will deliver.
struct QuietKeyboard final : sys::Keyboard
{
    void startTextInput(int32_t, int32_t, int32_t, int32_t) override {}
    void stopTextInput() override {}
    std::string clipboardText() override { return clipboard; }
    std::string clipboard;
};

// On the user levels the text is a code of at most four letters or numerals. In the other states
// tried it is a name of at most 20 characters, with a byte limit as well: 24 bytes pass and 26 do
// not. An edit is accepted or refused whole, never cut to fit.
TEST(TextEditRules, CodeOnTheUserLevelsNameEverywhereElse)
{
    // Each accented letter takes two bytes in UTF-8, so this is 12 characters but 24 bytes, which
    // tells the byte limit from the character limit.
    std::string accented12;
    for (int i = 0; i < 12; ++i)
        accented12 += "\xC3\xA9";
    struct Case
    {
        GameState state;
        std::string text;
        // Start and length, counted in characters rather than bytes: {3, 1} on "abcd" covers the
        // "d", and {12, 0} is the end of the 24-byte accented text.
        sys::TextRange range;
        std::string replacement;
        bool accepted;
    };
    const Case cases[] = {
        {GameState::UserLevels, "abcd", {4, 0}, "e", false},     // a fifth character
        {GameState::UserLevels, "ab", {2, 0}, "-", false},       // a hyphen
        {GameState::UserLevels, "ab", {2, 0}, " ", false},       // a space
        {GameState::UserLevels, "abcd", {3, 1}, "", true},       // deleting
        {GameState::UserLevels, "ab", {2, 0}, "\xC3\xA9", true}, // an accented letter is a letter
        {GameState::UserLevels, "", {0, 0}, "l0Z9", true},       // four letters and numerals pasted
        {GameState::UserLevels, "", {0, 0}, "abcde", false},     // five pasted
        {GameState::EditorMenu, std::string(20, 'a'), {20, 0}, "b", false}, // the 21st name character
        {GameState::EditorMenu, std::string(19, 'a'), {19, 0}, "b", true},
        {GameState::EditorMenu,
         std::string(18, 'a'),
         {18, 0},
         "bcd",
         false},                                                         // a paste past 20 is refused whole
        {GameState::EditorMenu, "a-b c", {5, 0}, "!", true},             // a name takes any character
        {GameState::EditorMenu, accented12, {12, 0}, "\xC3\xA9", false}, // 13 two-byte letters: 26 bytes
        {GameState::EditorMenu, accented12.substr(2), {11, 0}, "\xC3\xA9", true},
        {GameState::LevelEditor,
         "abcd",
         {4, 0},
         "-x",
         true}, // the level-code field off the user levels follows the name rule
        {GameState::UserLevels, "abcd", {5, 0}, "", false}, // a range past the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(acceptsTextEdit(c.state, c.text, c.range, c.replacement), c.accepted)
            << c.state << " '" << c.text << "' + '" << c.replacement << "'";
}

class AppTextFieldsTest : public support::GameStateTest
{
  protected:
    void SetUp() override
    {
        sys::setKeyboard(&keys);
        engine = &createEngine();
        GameData& g = game();
        g.setStartValues();
        g.save_slots[0] = save_slot_info::empty();
        g.save_slots[0].used = true;
        // The id, not the slot's index, names the level's file: slot 0 with id 3 is saved as
        // level_save_3.dat.
        g.save_slots[0].save_file_id = 3;
        g.save_slots[0].level_name = "Old";
        g.save_slots_count = 1;
        g.actual_les = 0;
        g.levelName = "Old";
        g.game_state = GameState::EditorMenu;
        // No window is opened by this fixture, so the graphics step is replaced by one that does
        // nothing.
        shellHooks().finishGL = [] {};
        app = std::make_unique<AppController>(g, link);
        // Comes after levelName is set, because the name field takes its first text from it.
        createLevelTextFields(g);
    }
    void TearDown() override
    {
        // The fields sit in a global holder, so they are released while the controller and the
        // keyboard they were used with still exist.
        sys::ShellTextFields& f = sys::shellTextFields();
        f.levelNameField.reset();
        f.levelCodeDownloadField.reset();
        app.reset();
        shellHooks() = ShellHooks{};
        sys::setKeyboard(nullptr);
    }
    // Both accessors dereference the global holder, so they are valid only between SetUp and
    // TearDown.
    static sys::TextField& nameField() { return *sys::shellTextFields().levelNameField; }
    static sys::TextField& codeField() { return *sys::shellTextFields().levelCodeDownloadField; }
    std::string levelFile() const { return engine->documentsPath.c_str() + std::string("level_save_3.dat"); }

    QuietKeyboard keys;
    EngineContext* engine = nullptr;
    DisplayLink link;
    std::unique_ptr<AppController> app;
};

TEST_F(AppTextFieldsTest, EveryKeystrokeRenamesTheSlotAndReturnSavesOnTheEditorMenu)
{
    GameData& g = game();
    ASSERT_EQ(nameField().text(), "Old"); // the name the level already had
    ASSERT_TRUE(nameField().focus());
    nameField().deleteBackward();
    // The slot already follows the field after one deletion, "Old" to "Ol"; inserting "d Hill"
    // then makes "Old Hill". Only the file waits for Return.
    EXPECT_EQ(g.getSaveSlotLevelName(0), "Ol");
    nameField().insertText("d Hill");
    EXPECT_EQ(g.levelName, "Old Hill");
    EXPECT_EQ(g.actual_level_name, "Old Hill");
    EXPECT_EQ(g.getSaveSlotLevelName(0), "Old Hill");
    EXPECT_FALSE(std::filesystem::exists(levelFile())); // not before Return

    nameField().pressReturn();
    EXPECT_FALSE(nameField().isEditing());
    EXPECT_TRUE(std::filesystem::exists(levelFile()));
    EXPECT_TRUE(std::filesystem::exists(roots.documents() + kUserPrefsFileName));
}

TEST_F(AppTextFieldsTest, ReturnOnTheUserLevelsOnlyCloses)
{
    GameData& g = game();
    g.game_state = GameState::UserLevels;
    codeField().show();
    ASSERT_TRUE(codeField().focus());
    codeField().insertText("Ab3");
    // The hyphen is refused, so the code stays at the three characters already typed.
    codeField().insertText("-");
    EXPECT_EQ(g.levelCodeDownload, "Ab3"); // case kept; the decoder lowers it
    codeField().pressReturn();
    EXPECT_FALSE(codeField().isEditing());
    EXPECT_FALSE(std::filesystem::exists(levelFile()));
    EXPECT_FALSE(std::filesystem::exists(roots.documents() + kUserPrefsFileName));
}

// keepTextFieldsOnTheirScreens() compares the focused field with game_state: the name field closes
// once the state is UserLevels, and the code field once it is Race.
TEST_F(AppTextFieldsTest, AFieldResignsOffItsScreen)
{
    GameData& g = game();
    ASSERT_TRUE(nameField().focus());
    g.game_state = GameState::UserLevels; // QUIT to the user levels
    keepTextFieldsOnTheirScreens(g);
    EXPECT_FALSE(nameField().isEditing());
    codeField().show();
    ASSERT_TRUE(codeField().focus());
    g.game_state = GameState::Race;
    keepTextFieldsOnTheirScreens(g);
    EXPECT_FALSE(codeField().isEditing());
}

class FocusedKeysTest : public AppTextFieldsTest
{
  protected:
    // Runs once for the suite, before any fixture is built, and TearDownTestSuite() matches it
    // with SDL_Quit().
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }

    // Hands a zeroed, hand-filled event straight to the input, bypassing SDL's queue, so its
    // effect can be checked as soon as the call returns.
    void key(uint32_t type, SDL_Keycode sym, SDL_Scancode code, uint16_t mod = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        input.handleEvent(game(), e);
    }
    // SDL reports typed text apart from the key press, so a test sends both for a letter. snprintf
    // keeps the text within the event's fixed array and terminated.
    void text(const char* t)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
        input.handleEvent(game(), e);
    }
    void composing(const char* t)
    {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        std::snprintf(e.edit.text, sizeof e.edit.text, "%s", t);
        input.handleEvent(game(), e);
    }
    SdlInput input;
};

TEST_F(FocusedKeysTest, KeysGoToTheFieldNeverToTheBike)
{
    GameData& g = game();
    ASSERT_TRUE(nameField().focus());
    // Clears "Old" so that the name read later consists of the typed letters alone.
    nameField().setText("");
    key(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W);
    text("w");
    key(SDL_KEYDOWN, SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    key(SDL_KEYDOWN, SDLK_p, SDL_SCANCODE_P);
    text("p");
    EXPECT_FALSE(input.gamepad().isGamePadButtonPressed(kPadA));
    EXPECT_FALSE(input.gamepad().isGamePadButtonPressed(kPadRight));
    EXPECT_EQ(input.gamepad().getGamePadPauseState(), 0);
    EXPECT_EQ(g.levelName, "wp");

    // Composing: the IME's keys are its own until it commits.
    composing("ka");
    // While "ka" is being composed, Backspace must not delete from "wp" and Return must not close
    // the field.
    key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
    EXPECT_TRUE(nameField().isEditing());
    // The commit delivers one character of three bytes, which ends the composition.
    text("\xE3\x81\x8B");
    EXPECT_EQ(g.levelName, "wp\xE3\x81\x8B");
    // With the composition over, Backspace is the field's again and removes all three bytes at
    // once, leaving "wp" for the paste to extend to "wp!".
    key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    keys.clipboard = "!";
    key(SDL_KEYDOWN, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
    EXPECT_EQ(g.levelName, "wp!");

    // Escape closes the keyboard; the keys are the game's again.
    key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(nameField().isEditing());
    // The press of Right went to the field, so its release now reaches the game without a press
    // before it. The W that follows must still register as kPadA.
    key(SDL_KEYUP, SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    key(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W);
    EXPECT_TRUE(input.gamepad().isGamePadButtonPressed(kPadA));
}

} // namespace
