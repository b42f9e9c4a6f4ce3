/*
 * Edits UTF-8 text by ranges counted in UTF-16 units and moves keyboard focus between text fields.
 * One walker decodes the text and tracks byte and unit offsets together; the length, checking,
 * cutting and replacing functions are built on it. Typed text and deletions both go through edit,
 * which asks the delegate, replaces the range and reports the change, while setText bypasses that.
 * All fields share one focus pointer, and taking or giving up focus starts or stops the keyboard.
 */
#include "sys/TextField.h"

namespace sys
{
namespace
{

// One character of UTF-8 at text[at]: its code point and byte count; a
// count of 0 for malformed bytes (overlong forms and surrogates included).
struct Decoded
{
    char32_t c = 0;
    size_t bytes = 0;
};

// Needs at inside the text. The lead byte gives the length and top bits, and each further byte
// adds six: C3 A9 gives 3, then 3 * 64 + 41 = 233, U+00E9.
Decoded decodeAt(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(at);
    size_t n = 0;
    char32_t c = 0;
    // The smallest code point that needs n bytes; anything below it is an overlong form, such as
    // C0 80 for 0.
    char32_t least = 0;
    if (b0 < 0x80)
        return {b0, 1};
    if ((b0 & 0xE0) == 0xC0)
        n = 2, c = b0 & 0x1F, least = 0x80;
    else if ((b0 & 0xF0) == 0xE0)
        n = 3, c = b0 & 0x0F, least = 0x800;
    else if ((b0 & 0xF8) == 0xF0)
        n = 4, c = b0 & 0x07, least = 0x10000;
    else
        return {};
    if (at + n > text.size())
        return {};
    for (size_t i = 1; i < n; ++i)
    {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {};
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {};
    return {c, n};
}

// Code points from U+10000 up are a surrogate pair in UTF-16.
size_t unitsOf(char32_t c)
{
    return c >= 0x10000 ? 2 : 1;
}

// Calls visit(code point, byte offset, units before it) for each character;
// false on malformed text.
template <typename Visit> bool forEachCharacter(std::string_view text, Visit visit)
{
    size_t units = 0;
    for (size_t at = 0; at < text.size();)
    {
        const Decoded d = decodeAt(text, at);
        if (d.bytes == 0)
            return false;
        // A visitor that stops early counts as success, and the text after that point is not
        // checked.
        if (!visit(d.c, at, units))
            return true;
        units += unitsOf(d.c);
        at += d.bytes;
    }
    return true;
}

// The byte offset of a UTF-16 offset, rounded up to a character boundary.
size_t byteOffset(std::string_view text, size_t units)
{
    // Stays so when the offset is past the end, or when malformed bytes come before it.
    size_t found = text.size();
    forEachCharacter(text,
                     [&](char32_t, size_t at, size_t before)
                     {
                         // In "a", U+1F600, "b" the units before each are 0, 1 and 3. Offset 2,
                         // inside the pair, therefore gives byte 5, where "b" starts.
                         if (before < units)
                             return true;
                         found = at;
                         return false;
                     });
    return found;
}

// Not owned: an installed keyboard must live until another or null is set. Null selects the SDL
// one.
Keyboard* installedKeyboard = nullptr;

} // namespace

Keyboard& sdlKeyboard(); // TextFieldSdl.cpp

Keyboard& keyboard()
{
    return installedKeyboard ? *installedKeyboard : sdlKeyboard();
}

void setKeyboard(Keyboard* k)
{
    installedKeyboard = k;
}

size_t utf16Length(std::string_view utf8)
{
    size_t units = 0;
    const bool ok = forEachCharacter(utf8,
                                     [&](char32_t c, size_t, size_t)
                                     {
                                         units += unitsOf(c);
                                         return true;
                                     });
    // Malformed text counts as 0, the same as empty text.
    return ok ? units : 0;
}

bool isPlainText(std::string_view utf8)
{
    bool plain = true;
    const bool ok =
        forEachCharacter(utf8,
                         [&](char32_t c, size_t, size_t)
                         {
                             plain = !(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029);
                             return plain;
                         });
    // Both are needed: a refused character stops the walk with ok still true, and malformed bytes
    // leave plain true.
    return ok && plain;
}

bool isAlphanumericText(std::string_view utf8)
{
    bool all = true;
    const bool ok = forEachCharacter(utf8,
                                     [&](char32_t c, size_t, size_t)
                                     {
                                         all = isAlphanumeric(c);
                                         return all;
                                     });
    return ok && all;
}

std::string replaceRange(std::string_view utf8, TextRange range, std::string_view replacement)
{
    const size_t from = byteOffset(utf8, range.location);
    // Both ends are found in the old text and round up, so location 1, length 1 in "a", U+1F600,
    // "b" removes the whole pair.
    const size_t to = byteOffset(utf8, range.location + range.length);
    std::string out(utf8.substr(0, from));
    out += replacement;
    out += utf8.substr(to);
    return out;
}

std::string_view prefixOf(std::string_view utf8, size_t units, size_t bytes)
{
    size_t end = 0;
    forEachCharacter(utf8,
                     [&](char32_t c, size_t at, size_t before)
                     {
                         const size_t next = at + decodeAt(utf8, at).bytes;
                         // The character must fit both limits whole. With 2 units, "a" and U+1F600
                         // would need 3, so only "a" is kept.
                         if (before + unitsOf(c) > units || next > bytes)
                             return false;
                         end = next;
                         return true;
                     });
    return utf8.substr(0, end);
}

TextField* TextField::focusedField = nullptr;

TextField::~TextField()
{
    // Without this focusedField would point to a destroyed field.
    resign();
}

void TextField::show()
{
    shown = true;
}

void TextField::hide()
{
    resign();
    shown = false;
}

// The keyboard is given the frame only when focus is taken.
void TextField::place(int32_t x, int32_t y, int32_t w, int32_t h)
{
    frame[0] = x;
    frame[1] = y;
    frame[2] = w;
    frame[3] = h;
}

bool TextField::focus()
{
    if (!shown)
        return false;
    if (focusedField == this)
        return true;
    // The old field gives up focus first, so its stopTextInput cannot end the input started below.
    if (focusedField)
        focusedField->resign();
    focusedField = this;
    keyboard().startTextInput(frame[0], frame[1], frame[2], frame[3]);
    return true;
}

void TextField::resign()
{
    // A field without focus must not stop the keyboard for the one that has it.
    if (focusedField != this)
        return;
    // Cleared before the keyboard call, so a resign made from within it returns at once.
    focusedField = nullptr;
    keyboard().stopTextInput();
}

void TextField::setText(std::string_view utf8)
{
    value.assign(utf8);
}

void TextField::edit(TextRange range, std::string_view replacement)
{
    if (delegate && !delegate->shouldChangeCharacters(*this, range, replacement))
        return;
    value = replaceRange(value, range, replacement);
    if (delegate)
        delegate->textDidChange(*this);
}

void TextField::insertText(std::string_view utf8)
{
    if (!isEditing() || utf8.empty() || !isPlainText(utf8))
        return;
    // Typing appends at the end; there is no cursor.
    edit({length(), 0}, utf8);
}

void TextField::deleteBackward()
{
    if (!isEditing() || value.empty())
        return;
    // The last character: one unit, or two for a surrogate pair.
    size_t lastUnits = 0;
    forEachCharacter(value,
                     [&](char32_t c, size_t, size_t)
                     {
                         lastUnits = unitsOf(c);
                         return true;
                     });
    const size_t n = length();
    // Keeps the unsigned subtraction below from wrapping, as when malformed text makes the length
    // 0.
    if (lastUnits == 0 || n < lastUnits)
        return;
    // With 3 units ending in a pair, the range is location 1, length 2.
    edit({n - lastUnits, lastUnits}, {});
}

void TextField::pressReturn()
{
    if (!isEditing())
        return;
    // With a delegate the field does not resign by itself; that is left to the delegate.
    if (delegate)
        delegate->shouldReturn(*this);
    else
        resign();
}

ShellTextFields& shellTextFields()
{
    static ShellTextFields fields;
    return fields;
}

} // namespace sys
