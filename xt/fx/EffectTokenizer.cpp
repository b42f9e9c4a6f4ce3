/*
 * Turns effect text into tokens without copying it: a token holds offsets into the caller's text,
 * which tokenText, tokenEquals and lineText read again later. next() looks at the character under
 * position, skips blanks and comments, and either fills the current token itself or hands over to
 * scanString, scanNumber or scanPunctuation. Position, line and column change only in advance,
 * apart from a reset, so the counts stay in step with the text. A scanner therefore stores its
 * token first and advances afterwards; the other way round the token would record the place behind
 * it.
 */
#include "xt/fx/EffectTokenizer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "xt/base/Log.h"

namespace xt
{
namespace
{

// Indexed by TokenKind, so the order must follow the enum. A new kind needs its text at the same
// position, or the names after it shift.
const char* const kKindNames[TokenKindCount] = {"<invalid>",
                                                "<end-of-stream>",
                                                "<identifier>",
                                                "<string>",
                                                "<integer>",
                                                "<float>",
                                                "(",
                                                ")",
                                                "[",
                                                "]",
                                                "{",
                                                "}",
                                                ".",
                                                ",",
                                                ":",
                                                ";",
                                                "-",
                                                "+",
                                                "*",
                                                "/",
                                                "?",
                                                "!",
                                                "true",
                                                "false",
                                                "=",
                                                "==",
                                                "!=",
                                                "<",
                                                "<=",
                                                ">",
                                                ">="};

struct Punctuation
{
    const char* text;
    int32_t kind;
};

// Two-character operators stand before their one-character prefixes.
const Punctuation kPunctuation[] = {
    {"==", TokenEqual},    {">=", TokenGreaterEqual}, {"<=", TokenLessEqual},  {"=", TokenAssign},
    {"(", TokenLeftParen}, {")", TokenRightParen},    {"<", TokenLess},        {">", TokenGreater},
    {"{", TokenLeftBrace}, {"}", TokenRightBrace},    {"[", TokenLeftBracket}, {"]", TokenRightBracket},
    {"+", TokenPlus},      {"-", TokenMinus},         {"*", TokenStar},        {"/", TokenSlash},
    {".", TokenDot},       {",", TokenComma},         {":", TokenColon},       {";", TokenSemicolon},
    {"?", TokenQuestion},  {"!", TokenBang},
};

// ASCII only: bytes above 127 are neither letters nor digits here.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The -1 also comes back for the terminator, which is what stops the digit loop in scanNumber at
// the end of the text.
int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The nearest float to "digits[.digits]" (first..last, no sign).
float parseFloat(const char* first, const char* last)
{
    if (last > first && last[-1] == '.')
        --last; // "1." reads as 1
    float value = 0.0f;
    // from_chars ignores the locale, so the decimal point is a dot everywhere. The fixed format
    // takes no exponent.
    const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::fixed);
    // from_chars leaves value unchanged in this case, so the result is chosen by hand. A nonzero
    // digit before the point means too large; a long "0.000...1" has only zeros there and becomes
    // 0.
    if (r.ec == std::errc::result_out_of_range)
    {
        // Too large for a float, or too small: infinity or zero.
        bool large = false;
        for (const char* p = first; p < last && *p != '.'; ++p)
            large = large || *p != '0';
        value = large ? HUGE_VALF : 0.0f;
    }
    return value;
}

} // namespace

const char* tokenKindName(int32_t kind)
{
    return kind >= 0 && kind < TokenKindCount ? kKindNames[kind] : "<invalid>";
}

EffectTokenizer::EffectTokenizer(const char* t) : text(t)
{
    next();
}

// Drops the text pointer too, so next() does nothing afterwards and the current token stays
// TokenInvalid.
void EffectTokenizer::reset()
{
    *this = EffectTokenizer();
}

void EffectTokenizer::advance(int32_t count)
{
    for (const char* p = text + position; p < text + position + count; ++p)
    {
        if (*p == '\n')
        {
            ++line;
            column = 0;
        }
        else if (*p != '\r')
        {
            ++column;
        }
    }
    position += count;
}

void EffectTokenizer::next()
{
    if (!text)
        return;
    for (;;)
    {
        const char c = text[position];
        // Position stays on the terminator, which is why further calls give the end token again.
        if (c == '\0')
        {
            token = Token{TokenEnd, position, 0, line, column, 0};
            return;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            advance(1);
            continue;
        }
        // Tested before scanPunctuation, which would otherwise read the two slashes as two
        // TokenSlash.
        if (c == '/' && text[position + 1] == '/')
        {
            int32_t n = 2;
            while (text[position + n] != '\0' && text[position + n] != '\n')
                ++n;
            // The line break goes with the comment, and advance counts it. A comment that ends
            // with the text leaves the terminator for the next round.
            if (text[position + n] == '\n')
                ++n;
            advance(n);
            continue;
        }
        if (isLetter(c))
        {
            int32_t n = 1;
            while (isLetter(text[position + n]) || isDigit(text[position + n]))
                ++n;
            token = Token{TokenIdentifier, position, n, line, column, 0};
            advance(n);
            return;
        }
        if (c == '"')
        {
            scanString();
            return;
        }
        // A sign directly before a digit belongs to the number: "a-1" gives an identifier and the
        // integer -1, while "- 1" gives TokenMinus and 1. A leading point does not start a number,
        // so ".5" is TokenDot and 5.
        if (isDigit(c) || ((c == '-' || c == '+') && isDigit(text[position + 1])))
        {
            scanNumber();
            return;
        }
        if (scanPunctuation())
            return;
        // An unknown byte produces no token; it is logged with its zero-based place and scanning
        // goes on behind it.
        logPrintf("Invalid token at %d:%d\n", int(line), int(column));
        advance(1);
    }
}

void EffectTokenizer::scanString()
{
    const char* open = text + position;
    // An empty string "" has a quote at open[1] but not at open[2], so it stays a plain string.
    // The && keeps open[2] unread when the text ends at open[1].
    const bool triple = open[1] == '"' && open[2] == '"';
    const char* content = open + (triple ? 3 : 1);
    // An unclosed string ends with the text.
    const char* close = content;
    int32_t closeLength = triple ? 3 : 1;
    if (triple)
    {
        while (*close != '\0' && !(close[0] == '"' && close[1] == '"' && close[2] == '"'))
            ++close;
    }
    else
    {
        // There are no escapes: a backslash is ordinary content and the next quote closes the
        // string.
        while (*close != '\0' && *close != '"')
            ++close;
    }
    // Without this, advance would step over the terminator and the next scan would read beyond the
    // text.
    if (*close == '\0')
        closeLength = 0;
    token = Token{TokenString, int32_t(content - text), int32_t(close - content), line, column, 0};
    // Measured from the opening quote: three quotes, "ab" and three quotes move 8 bytes, though
    // the token's length is 2.
    advance(int32_t(close + closeLength - open));
}

void EffectTokenizer::scanNumber()
{
    const char* first = text + position;
    const char* p = first;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int32_t kind = TokenInteger;
    uint32_t bits = 0; // integers keep their low 32 bits, as unsigned arithmetic wraps
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        p += 2;
        // For "0x1F" bits goes 1, then 1 * 16 + 15 = 31.
        for (int d; (d = hexDigit(*p)) >= 0; ++p)
            bits = bits * 16u + uint32_t(d);
    }
    else
    {
        const char* digits = p;
        for (; isDigit(*p); ++p)
            bits = bits * 10u + uint32_t(*p - '0');
        if (*p == '.')
        {
            for (++p; isDigit(*p); ++p)
            {
            }
            kind = TokenFloat;
            // Replaces the integer gathered from the digits before the point. The sign was skipped
            // earlier and is applied to the float, so "-0.0" keeps its negative zero.
            const float f = parseFloat(digits, p);
            bits = std::bit_cast<uint32_t>(negative ? -f : f);
        }
    }
    // Unsigned negation gives the two's complement pattern: 5 becomes 0xFFFFFFFB, which reads as
    // -5 in the token's signed value.
    if (kind == TokenInteger && negative)
        bits = 0u - bits;
    const int32_t length = int32_t(p - first);
    token = Token{kind, position, length, line, column, int32_t(bits)};
    advance(length);
}

bool EffectTokenizer::scanPunctuation()
{
    const char* at = text + position;
    for (const Punctuation& entry : kPunctuation)
    {
        const int32_t n = int32_t(std::strlen(entry.text));
        // The first match wins, hence the order of the table. strncmp stops at the terminator, so
        // a two-character entry can be tested on the last character of the text.
        if (std::strncmp(at, entry.text, size_t(n)) == 0)
        {
            token = Token{entry.kind, position, n, line, column, 0};
            advance(n);
            return true;
        }
    }
    return false;
}

bool EffectTokenizer::tokenEquals(const Token& t, const char* word) const
{
    const size_t n = std::strlen(word);
    // Comparing lengths first keeps "Pass" from matching "Passes". The kind is not looked at, so a
    // string whose content is the word matches as well.
    return text && t.start >= 0 && t.length == int32_t(n) && std::memcmp(text + t.start, word, n) == 0;
}

String EffectTokenizer::tokenText(const Token& t) const
{
    if (!text || t.start < 0 || t.length <= 0)
        return String();
    return String(text + t.start, t.length);
}

String EffectTokenizer::lineText(int32_t n) const
{
    if (!text || n < 0)
        return String();
    const char* p = text;
    // Walks from the start of the text on each call. For "a\nb", n = 1 skips one break and gives
    // "b", while n = 2 finds no second break and gives an empty string.
    for (int32_t k = 0; k < n; ++k)
    {
        p = std::strchr(p, '\n');
        if (!p)
            return String();
        ++p;
    }
    const char* end = std::strchr(p, '\n');
    return String(p, end ? int32_t(end - p) : int32_t(std::strlen(p)));
}

} // namespace xt
