/*
 * Checks the text field's editing rules and the UTF-8 helpers beneath them, with no real keyboard
 * or window. Typed, pasted or deleted text goes from the field to the delegate as a range and a
 * replacement; if the delegate agrees, the text changes and the delegate is told. A fake keyboard
 * supplies the clipboard and counts how often text input starts and stops. Ranges and lengths are
 * in UTF-16 units although the text is held as UTF-8, so many cases use characters for which the
 * two differ.
 */
#include "sys/TextField.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

struct FakeKeyboard final : sys::Keyboard
{
    void startTextInput(int32_t, int32_t, int32_t, int32_t) override { ++starts; }
    void stopTextInput() override { ++stops; }
    std::string clipboardText() override { return clipboard; }
    int starts = 0;
    int stops = 0;
    std::string clipboard;
};

// Accepts edits that keep the text within `limit` UTF-16 units and records
// what it was asked.
struct LimitDelegate final : sys::TextFieldDelegate
{
    bool shouldChangeCharacters(sys::TextField& f, sys::TextRange r, std::string_view s) override
    {
        // Recorded before the decision, so refused edits count in asked too.
        asked.push_back({r, std::string(s)});
        // The length the text would have after the edit: with 3 units present, nothing replaced
        // and "xyz" coming in, 3 - 0 + 3 = 6.
        return f.length() - r.length + sys::utf16Length(s) <= limit;
    }
    void textDidChange(sys::TextField& f) override { changes.push_back(f.text()); }
    bool shouldReturn(sys::TextField& f) override
    {
        ++returns;
        // Gives up the focus from inside the callback, so the field has to cope with losing it
        // while it handles the return key.
        f.resign();
        return true;
    }
    struct Ask
    {
        sys::TextRange range;
        std::string replacement;
    };
    size_t limit = 100;
    std::vector<Ask> asked;
    std::vector<std::string> changes;
    int returns = 0;
};

class TextFieldTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The keyboard and delegate come before the focus, which starts text input, and show()
        // comes before focus() because a field off the window is refused.
        sys::setKeyboard(&keys);
        field.setDelegate(&delegate);
        field.show();
        ASSERT_TRUE(field.focus());
    }
    void TearDown() override
    {
        // Hiding first ends the editing while the keyboard is still registered; the global pointer
        // is cleared afterwards, before keys is destroyed.
        field.hide();
        sys::setKeyboard(nullptr);
    }
    FakeKeyboard keys;
    LimitDelegate delegate;
    sys::TextField field;
};

TEST(TextMeasures, CountUtf16UnitsAndCutBetweenCharacters)
{
    EXPECT_EQ(sys::utf16Length("abc"), 3u);
    EXPECT_EQ(sys::utf16Length("\xC3\xA9t\xC3\xA9"), 3u); // été
    EXPECT_EQ(sys::utf16Length("\xF0\x9F\x98\x80!"), 3u); // an emoji is a surrogate pair
    EXPECT_EQ(sys::utf16Length("\xC3"), 0u);              // cut short
    EXPECT_EQ(sys::utf16Length("\xC0\xAF"), 0u);          // overlong
    // The second argument caps UTF-16 units and the third bytes. Five bytes hold two of these
    // 2-byte characters and half of a third, which is dropped.
    EXPECT_EQ(sys::prefixOf("\xC3\xA9\xC3\xA9\xC3\xA9", 10, 5), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(sys::prefixOf("ab\xF0\x9F\x98\x80", 3, 100), "ab"); // never half a pair
    // The range is a location and a length in units: from 1, three units cover the accented letter
    // and both l's.
    EXPECT_EQ(sys::replaceRange("h\xC3\xA9llo", {1, 3}, "ey"), "heyo");
}

TEST(TextMeasures, PlainTextAndAlphanumerics)
{
    EXPECT_TRUE(sys::isPlainText("Level 1 \xC3\xA9!"));
    // Besides ASCII controls, this refuses the C1 next-line character, the Unicode line separator
    // and a byte that is not valid UTF-8.
    for (const char* bad : {"a\nb", "tab\t", "\x7F", "\xC2\x85", "\xE2\x80\xA8", "\xFF"})
        EXPECT_FALSE(sys::isPlainText(bad)) << bad;
    // Letters, marks and numbers of any script.
    for (const char* good : {"ab12", "\xC3\xA9", "e\xCC\x81", "\xD9\xA0", "\xC2\xB2", "\xE4\xB8\xAD", "l01"})
        EXPECT_TRUE(sys::isAlphanumericText(good)) << good;
    for (const char* bad : {"-", " ", "a_b", "\xF0\x9F\x98\x80", "."})
        EXPECT_FALSE(sys::isAlphanumericText(bad)) << bad;
}

TEST_F(TextFieldTest, TypingAsksTheDelegateAndRefusesWhole)
{
    delegate.limit = 4;
    field.insertText("ab");
    field.insertText("\xC3\xA9");
    EXPECT_EQ(field.text(), "ab\xC3\xA9");
    keys.clipboard = "xyz"; // would make 6
    field.paste();
    EXPECT_EQ(field.text(), "ab\xC3\xA9");
    keys.clipboard = "x";
    field.paste();
    EXPECT_EQ(field.text(), "ab\xC3\xA9x");
    ASSERT_EQ(delegate.asked.size(), 4u);
    // The insertion point is 3 in UTF-16 units, though the text before it takes 4 bytes.
    EXPECT_EQ(delegate.asked[2].range.location, 3u);
    EXPECT_EQ(delegate.asked[2].replacement, "xyz");
    EXPECT_EQ(delegate.changes, (std::vector<std::string>{"ab", "ab\xC3\xA9", "ab\xC3\xA9x"}));

    // Control characters and line breaks never reach the delegate.
    keys.clipboard = "two\nlines";
    field.paste();
    field.insertText("\x08");
    EXPECT_EQ(delegate.asked.size(), 4u);
}

TEST_F(TextFieldTest, BackspaceTakesTheLastCharacterWhole)
{
    field.insertText("a\xC3\xA9\xF0\x9F\x98\x80");
    field.deleteBackward();
    EXPECT_EQ(delegate.asked.back().range.location, 2u);
    // The emoji goes as one deletion of two units; taking one would leave half a surrogate pair.
    EXPECT_EQ(delegate.asked.back().range.length, 2u);
    EXPECT_EQ(field.text(), "a\xC3\xA9");
    field.deleteBackward();
    field.deleteBackward();
    field.deleteBackward(); // nothing left: not asked
    EXPECT_EQ(field.text(), "");
    // One insertion and three deletions; the fourth deletion found no text.
    EXPECT_EQ(delegate.asked.size(), 4u);
}

TEST_F(TextFieldTest, FocusNeedsTheWindowAndIsOneFieldsAtATime)
{
    sys::TextField other;
    EXPECT_FALSE(other.focus()); // off the window
    EXPECT_TRUE(field.isEditing());
    other.show();
    EXPECT_TRUE(other.focus());
    EXPECT_FALSE(field.isEditing());
    EXPECT_EQ(sys::TextField::focused(), &other);
    field.insertText("x"); // without the focus a field takes nothing
    EXPECT_EQ(field.text(), "");
    other.hide();
    EXPECT_EQ(sys::TextField::focused(), nullptr);
    // Starts come from SetUp and from the other field taking the focus; stops from this field
    // losing it and from the other being hidden.
    EXPECT_EQ(keys.starts, 2);
    EXPECT_EQ(keys.stops, 2);
}

TEST_F(TextFieldTest, ReturnAsksTheDelegateEscapeOnlyCloses)
{
    field.pressEscape();
    EXPECT_FALSE(field.isEditing());
    EXPECT_EQ(delegate.returns, 0);
    field.focus();
    field.pressReturn();
    EXPECT_EQ(delegate.returns, 1);
    EXPECT_FALSE(field.isEditing());
    field.setText("set"); // not an edit
    EXPECT_TRUE(delegate.changes.empty());
}

} // namespace
