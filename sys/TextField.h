#pragma once
// A one-line text field fed by the keyboard. The game draws its own text, so
// a field is never drawn: it holds the text being typed, takes the keyboard
// while it has the focus, and tells its delegate about every edit. Lengths
// are counted in UTF-16 units, as the phone's strings count them; the text
// itself is UTF-8. Only one field has the focus at a time. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sys
{

// A stretch of a field's text in UTF-16 units.
struct TextRange
{
    size_t location = 0;
    size_t length = 0;
};

// UTF-16 units of valid UTF-8; 0 for malformed text.
size_t utf16Length(std::string_view utf8);
// Whether the text is well-formed UTF-8 holding no control character (C0,
// DEL, C1) and no line or paragraph separator.
bool isPlainText(std::string_view utf8);
// The Unicode letter, mark and number categories, of any script.
bool isAlphanumeric(char32_t c);
// Whether every character of the UTF-8 text is alphanumeric; true when empty.
bool isAlphanumericText(std::string_view utf8);
// The text with a range (UTF-16 units, within the text) replaced.
std::string replaceRange(std::string_view utf8, TextRange range, std::string_view replacement);
// The longest start of the text that has at most `units` UTF-16 units and
// at most `bytes` bytes, cut between characters.
std::string_view prefixOf(std::string_view utf8, size_t units, size_t bytes);

class TextField;

// What a field asks of its owner.
class TextFieldDelegate
{
  public:
    virtual ~TextFieldDelegate() = default;
    // An edit typed, pasted or deleted: the range replaced and its
    // replacement (empty for a deletion). False refuses it whole.
    virtual bool shouldChangeCharacters(TextField& field, TextRange range, std::string_view replacement) = 0;
    // After every accepted edit; not after setText.
    virtual void textDidChange(TextField& field) = 0;
    // Return was pressed.
    virtual bool shouldReturn(TextField& field) = 0;
};

// What the focus asks of the platform's keyboard; tests replace it.
class Keyboard
{
  public:
    virtual ~Keyboard() = default;
    // Text input on, with the IME's candidates near (x, y, w, h), in window points.
    virtual void startTextInput(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void stopTextInput() = 0;
    virtual std::string clipboardText() = 0;
};
// The installed keyboard (SDL's until another is installed; null puts it back).
Keyboard& keyboard();
void setKeyboard(Keyboard* k);

class TextField
{
  public:
    TextField() = default;
    TextField(const TextField&) = delete;
    TextField& operator=(const TextField&) = delete;
    ~TextField();

    // On the window (it may take the focus) or off it (it resigns).
    void show();
    void hide();
    bool isShown() const { return shown; }
    // Where the field's text shows on screen, in window points.
    void place(int32_t x, int32_t y, int32_t w, int32_t h);

    // Takes the keyboard; false, and nothing changes, while the field is off
    // the window. Another field that had the focus resigns.
    bool focus();
    void resign();
    bool isEditing() const { return focusedField == this; }

    const std::string& text() const { return value; }
    // Sets the text without asking or telling the delegate.
    void setText(std::string_view utf8);
    size_t length() const { return utf16Length(value); }

    void setDelegate(TextFieldDelegate* d) { delegate = d; }
    TextFieldDelegate* getDelegate() const { return delegate; }

    // The keyboard's input while the field has the focus. Typed text, a
    // committed composition and a paste arrive whole and are accepted or
    // refused whole; text with a control character or a line break never is.
    void insertText(std::string_view utf8);
    void paste() { insertText(keyboard().clipboardText()); }
    // Deletes the last character.
    void deleteBackward();
    // Return asks the delegate; Escape only closes the keyboard.
    void pressReturn();
    void pressEscape() { resign(); }

    // The field with the focus, or null.
    static TextField* focused() { return focusedField; }

  private:
    void edit(TextRange range, std::string_view replacement);

    std::string value;
    TextFieldDelegate* delegate = nullptr;
    bool shown = false;
    int32_t frame[4] = {};
    static TextField* focusedField;
};

// The shell's two fields: the level name of the editor menu and the level
// code of the user-levels screen. Null until the second start-up frame
// creates them; they live to the end of the process.
struct ShellTextFields
{
    std::unique_ptr<TextField> levelNameField;
    std::unique_ptr<TextField> levelCodeDownloadField;
    // The application's delegate, given to the fields when they are created.
    TextFieldDelegate* applicationDelegate = nullptr;
};
ShellTextFields& shellTextFields();

} // namespace sys
