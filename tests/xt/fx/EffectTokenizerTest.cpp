/*
 * Checks how effect text is cut into tokens: their kinds, characters, values and places, and what
 * happens to characters that fit no token. The constructor already scans the first token,
 * current() gives it without moving, and next() goes on to the following one until the end token,
 * which then repeats. A token holds only a position and a length, so the tokenizer that made it is
 * needed to get its characters. Lines and columns count from 0, both in tokens and in the log of
 * invalid characters.
 */
#include "xt/fx/EffectTokenizer.h"

#include <string>

#include <gtest/gtest.h>

namespace
{

// Every token of a text up to the end, one word each: the kind's display
// text, then the characters, then the value for numbers ("<integer>:-3=-3").
std::string describeAll(const char* text)
{
    xt::EffectTokenizer t(text);
    std::string out;
    // The limit of 100 tokens turns a tokenizer that never reaches the end into a failed
    // comparison and not an endless loop.
    for (int guard = 0; guard < 100; ++guard, t.next())
    {
        const xt::Token token = t.current();
        if (!out.empty())
            out += ' ';
        out += xt::tokenKindName(token.kind);
        if (token.kind == xt::TokenEnd)
            return out;
        // Relies on the order of the kinds: those up to TokenFloat carry text of their own, while
        // an operator is fully described by its display name.
        if (token.kind <= xt::TokenFloat)
            out += ":" + std::string(t.tokenText(token).c_str());
        // The value is shown as well as the text because they can differ: "0x1F" has the value 31.
        if (token.kind == xt::TokenInteger)
            out += "=" + std::to_string(token.intValue());
        if (token.kind == xt::TokenFloat)
            out += "=" + std::to_string(token.floatValue());
    }
    return out + " (no end)";
}

TEST(EffectTokenizerTest, TokenTable)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    // A sign followed directly by a digit belongs to the number, so "5-3" gives the integers 5 and
    // -3 and no minus. Integers wrap to 32 bits: 4294967297 is 2^32 + 1 and gives 1, and
    // 0x1FFFFFFFF keeps 32 set bits, which read as -1. A float too small to hold becomes zero but
    // keeps its sign, hence -0.000000.
    const Case cases[] = {
        {"", "<end-of-stream>"},
        {"a!=b", "<identifier>:a ! = <identifier>:b <end-of-stream>"},
        {"a==b<=c>=d<e>f", "<identifier>:a == <identifier>:b <= <identifier>:c >= <identifier>:d < "
                           "<identifier>:e > <identifier>:f <end-of-stream>"},
        {"( ) [ ] { } . , : ; * / ? =", "( ) [ ] { } . , : ; * / ? = <end-of-stream>"},
        {"TRUE true Effect _x9", "<identifier>:TRUE <identifier>:true <identifier>:Effect <identifier>:_x9 "
                                 "<end-of-stream>"},
        // Signs bind to a digit right after them, also after a word or a number.
        {"-7", "<integer>:-7=-7 <end-of-stream>"},
        {"- 7", "- <integer>:7=7 <end-of-stream>"},
        {"+7", "<integer>:+7=7 <end-of-stream>"},
        {"5-3", "<integer>:5=5 <integer>:-3=-3 <end-of-stream>"},
        {"x+1", "<identifier>:x <integer>:+1=1 <end-of-stream>"},
        {"-x", "- <identifier>:x <end-of-stream>"},
        // Hexadecimal keeps the low 32 bits; a bare 0x is the integer 0.
        {"0x1F", "<integer>:0x1F=31 <end-of-stream>"},
        {"-0x10", "<integer>:-0x10=-16 <end-of-stream>"},
        {"0xFFFFFFFF", "<integer>:0xFFFFFFFF=-1 <end-of-stream>"},
        {"0x1FFFFFFFF", "<integer>:0x1FFFFFFFF=-1 <end-of-stream>"},
        {"0xg", "<integer>:0x=0 <identifier>:g <end-of-stream>"},
        {"4294967297", "<integer>:4294967297=1 <end-of-stream>"},
        // Floats: digits, a point, maybe digits; no exponent, no leading point.
        {"1.", "<float>:1.=1.000000 <end-of-stream>"},
        {"1.25", "<float>:1.25=1.250000 <end-of-stream>"},
        {"-0.5", "<float>:-0.5=-0.500000 <end-of-stream>"},
        {"2.5e3", "<float>:2.5=2.500000 <identifier>:e3 <end-of-stream>"},
        {".5", ". <integer>:5=5 <end-of-stream>"},
        {"1.2.3", "<float>:1.2=1.200000 . <integer>:3=3 <end-of-stream>"},
        // Beyond a float's range: the nearest float, infinity or zero.
        {"10000000000000000000000000000000000000000.0",
         "<float>:10000000000000000000000000000000000000000.0=inf <end-of-stream>"},
        {"-0.000000000000000000000000000000000000000000000000000000000001",
         "<float>:-0.000000000000000000000000000000000000000000000000000000000001=-0.000000 <end-of-stream>"},
        // Strings: content only, no escapes; unclosed ones end with the text.
        {"\"a b\"c", "<string>:a b <identifier>:c <end-of-stream>"},
        {"\"\" x", "<string>: <identifier>:x <end-of-stream>"},
        {"\"\"\"\"\"\"", "<string>: <end-of-stream>"},
        {"\"\"\"a \"quoted\" b\"\"\"", "<string>:a \"quoted\" b <end-of-stream>"},
        {"\"open", "<string>:open <end-of-stream>"},
        {"\"\"\"open\n\"\"", "<string>:open\n\"\" <end-of-stream>"},
        // Comments run to the line break; a lone slash is an operator.
        {"a // b c\nd", "<identifier>:a <identifier>:d <end-of-stream>"},
        {"a // last line", "<identifier>:a <end-of-stream>"},
        {"a / b", "<identifier>:a / <identifier>:b <end-of-stream>"},
        // Invalid characters are skipped (and logged).
        {"a#$b", "<identifier>:a <identifier>:b <end-of-stream>"},
        {"\x80x\xff", "<identifier>:x <end-of-stream>"},
    };
    // Invalid characters are logged to standard output. Capturing it keeps those lines out of the
    // test report; their wording is tested separately below.
    testing::internal::CaptureStdout();
    for (const Case& c : cases)
        EXPECT_EQ(describeAll(c.text), c.tokens) << "text: " << c.text;
    testing::internal::GetCapturedStdout();
}

TEST(EffectTokenizerTest, InvalidCharactersAreLoggedOnceEachWithLineAndColumn)
{
    testing::internal::CaptureStdout();
    // The constructor stops after a, before any invalid character. The first next() skips # and
    // finds b, and the second skips the two bytes of the last character, each logged with its own
    // column, and reaches the end.
    xt::EffectTokenizer t("a\n  #b \xc3\xa9");
    t.next();
    t.next();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Invalid token at 1:2\nInvalid token at 1:5\nInvalid token at 1:6\n");
    EXPECT_EQ(t.current().kind, xt::TokenEnd);
}

TEST(EffectTokenizerTest, PositionsLinesAndColumns)
{
    const char* text = "\tab \"\"\"one\ntwo\r\nthree\n\"\"\" c\n\"s\" 12";
    xt::EffectTokenizer t(text);
    struct Expected
    {
        int kind, start, length, line, column;
    };
    const Expected expected[] = {
        {xt::TokenIdentifier, 1, 2, 0, 1}, // a tab counts one column
        {xt::TokenString, 7, 15, 0, 4},    // starts after the quotes, placed at them
        {xt::TokenIdentifier, 26, 1, 3, 4}, {xt::TokenString, 29, 1, 4, 0}, {xt::TokenInteger, 32, 2, 4, 4},
        {xt::TokenEnd, 34, 0, 4, 6},        {xt::TokenEnd, 34, 0, 4, 6}, // and again
    };
    for (const Expected& e : expected)
    {
        const xt::Token token = t.current();
        EXPECT_EQ(token.kind, e.kind);
        EXPECT_EQ(token.start, e.start);
        EXPECT_EQ(token.length, e.length);
        EXPECT_EQ(token.line, e.line);
        EXPECT_EQ(token.column, e.column);
        t.next();
    }
    // A carriage return is skipped without counting a column.
    xt::EffectTokenizer cr("a\rb");
    cr.next();
    // The b is the third character but has column 1, as the carriage return before it was not
    // counted.
    EXPECT_EQ(cr.current().column, 1);
}

TEST(EffectTokenizerTest, ResetTokenAndWordComparison)
{
    xt::EffectTokenizer t("Effect Eff");
    EXPECT_TRUE(t.tokenEquals(t.current(), "Effect"));
    EXPECT_FALSE(t.tokenEquals(t.current(), "effect"));
    EXPECT_FALSE(t.tokenEquals(t.current(), "Effects"));
    // The whole token must match: a word that is only its beginning is not equal, and neither is a
    // longer one.
    EXPECT_FALSE(t.tokenEquals(t.current(), "Eff"));
    t.next();
    EXPECT_FALSE(t.tokenEquals(t.current(), "Effect"));

    // After a reset the tokenizer has no text and an invalid token with position and length -1.
    // Asking for token or line text must then give an empty string, and next() must leave the
    // token as it is.
    t.reset();
    const xt::Token token = t.current();
    EXPECT_EQ(token.kind, xt::TokenInvalid);
    EXPECT_EQ(token.start, -1);
    EXPECT_EQ(token.length, -1);
    EXPECT_EQ(token.line, -1);
    EXPECT_EQ(token.column, -1);
    EXPECT_EQ(token.value, 0);
    EXPECT_STREQ(t.tokenText(token).c_str(), "");
    EXPECT_STREQ(t.lineText(0).c_str(), "");
    t.next(); // nothing to scan
    EXPECT_EQ(t.current().kind, xt::TokenInvalid);
    EXPECT_STREQ(xt::tokenKindName(26), "!=");
    // A number outside the list of kinds gives a fixed text, so the name can be used in messages
    // without checking the kind first.
    EXPECT_STREQ(xt::tokenKindName(99), "<invalid>");
}

TEST(EffectTokenizerTest, LineText)
{
    xt::EffectTokenizer t("first\nsecond\r\n\nlast");
    EXPECT_STREQ(t.lineText(0).c_str(), "first");
    // Only the line feed ends a line, so the carriage return of a Windows line break stays in the
    // text.
    EXPECT_STREQ(t.lineText(1).c_str(), "second\r");
    EXPECT_STREQ(t.lineText(2).c_str(), "");
    EXPECT_STREQ(t.lineText(3).c_str(), "last");
    // A line that does not exist gives an empty string, just like an empty line. Callers cannot
    // tell the two apart from the result.
    EXPECT_STREQ(t.lineText(4).c_str(), "");
    EXPECT_STREQ(t.lineText(-1).c_str(), "");
    xt::EffectTokenizer ended("only\n");
    EXPECT_STREQ(ended.lineText(0).c_str(), "only");
    EXPECT_STREQ(ended.lineText(1).c_str(), "");
}

} // namespace
