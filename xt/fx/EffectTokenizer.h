#pragma once
// Cuts the text of an effect file into tokens, in place: one current token,
// the next scanned only when asked for. Words, one-line and triple-quoted
// strings (the shader sources), integer and float literals, punctuation and
// comparison operators; blanks and "//" comments are skipped, and lines and
// columns are counted so errors can point at the offending place.

#include <bit>
#include <cstdint>

#include "xt/base/String.h"

namespace xt
{

enum TokenKind : int32_t
{
    TokenInvalid = 0, // only a reset token has it
    TokenEnd = 1,
    TokenIdentifier = 2,
    TokenString = 3,
    TokenInteger = 4,
    TokenFloat = 5,
    TokenLeftParen = 6,
    TokenRightParen = 7,
    TokenLeftBracket = 8,
    TokenRightBracket = 9,
    TokenLeftBrace = 10,
    TokenRightBrace = 11,
    TokenDot = 12,
    TokenComma = 13,
    TokenColon = 14,
    TokenSemicolon = 15,
    TokenMinus = 16,
    TokenPlus = 17,
    TokenStar = 18,
    TokenSlash = 19,
    TokenQuestion = 20,
    TokenBang = 21,
    TokenTrue = 22,  // never scanned: every word is an identifier
    TokenFalse = 23, // never scanned
    TokenAssign = 24,
    TokenEqual = 25,
    TokenNotEqual = 26, // never scanned: "!=" reads as "!" then "="
    TokenLess = 27,
    TokenLessEqual = 28,
    TokenGreater = 29,
    TokenGreaterEqual = 30,
    TokenKindCount = 31,
};

// The display text of a kind, as parse errors show it ("<identifier>", "{", ...).
const char* tokenKindName(int32_t kind);

struct Token
{
    int32_t kind = TokenInvalid;
    int32_t start = -1;  // byte offset; for a string the first content character
    int32_t length = -1; // bytes; for a string the content without quotes
    int32_t line = -1;   // zero-based; for a string the line of its opening quote
    int32_t column = -1;
    int32_t value = 0; // the integer, or the float's bits; 0 for other kinds

    int32_t intValue() const { return value; }
    float floatValue() const { return std::bit_cast<float>(value); }
};

class EffectTokenizer
{
  public:
    // A reset tokenizer: no text, no current token.
    EffectTokenizer() = default;
    // text: terminated, not owned; it must stay alive and unchanged. The
    // first token is scanned at once.
    explicit EffectTokenizer(const char* text);

    void reset();
    // Scans the token after the current one. At the end of the text this is
    // the end token, again on every further call.
    void next();
    Token current() const { return token; }

    // The token's characters are exactly the word (case counts).
    bool tokenEquals(const Token& t, const char* word) const;
    // The token's characters; a string's content without the quotes.
    String tokenText(const Token& t) const;
    // Zero-based line n, without its line break; empty past the last line.
    String lineText(int32_t n) const;

  private:
    // Moves over count characters of the text, counting lines and columns.
    void advance(int32_t count);
    void scanString();
    void scanNumber();
    bool scanPunctuation();

    const char* text = nullptr;
    int32_t position = 0;
    int32_t line = 0;
    int32_t column = 0;
    Token token;
};

} // namespace xt
