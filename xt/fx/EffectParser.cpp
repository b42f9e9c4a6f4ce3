/*
 * Reads the text of an effect file by recursive descent and builds the effect from it. The parse
 * methods follow the nesting of the file, and each starts with its own keyword as the current
 * token and ends past its closing brace. They look at one token at a time: the tests leave it in
 * place, and the read and expect methods step past it once it fits. State blocks go into a table
 * per kind as they are read, and passes look them up there by name. Any mismatch ends in fail,
 * which throws, so no method has to pass an error on.
 */
#include "xt/fx/EffectParser.h"

#include "xt/base/Exception.h"

namespace xt
{
namespace
{

// readWord returns a word's position in its list, and that number is what the state description
// stores. The order is therefore part of the meaning: "BACK" is 2, and moving a word changes the
// state it selects.
const char* const kCullModes[] = {"NONE", "FRONT", "BACK"};
const char* const kCompareFuncs[] = {"ALWAYS", "NEVER",      "EQUAL",   "NOT_EQUAL",
                                     "LESS",   "LESS_EQUAL", "GREATER", "GREATER_EQUAL"};
const char* const kBlendFactors[] = {"ZERO",      "ONE",           "SRC_ALPHA", "INV_SRC_ALPHA",
                                     "DST_ALPHA", "INV_DST_ALPHA", "SRC_COLOR", "DST_COLOR"};
const char* const kBlendOps[] = {"ADD", "SUBTRACT"};

// Takes the array by reference, so a list and its count cannot drift apart; a plain pointer does
// not compile here.
template <typename T, int N> constexpr int32_t countOf(const T (&)[N])
{
    return N;
}

} // namespace

EffectParser::EffectParser() = default;

RefPtr<Effect> EffectParser::parse(const String& name, const char* text)
{
    fileName = name;
    tokenizer = EffectTokenizer(text);
    // Only looked at, not consumed: parseEffect expects the same keyword again. The parse ends at
    // the effect's closing brace, and text after it is not examined.
    if (!isKeyword("Effect"))
        fail("expecting 'Effect', got {token}");
    RefPtr<Effect> effect = parseEffect();
    tokenizer.reset();
    return effect;
}

void EffectParser::fail(const String& message) const
{
    // The message is about the current token, so a caller that has already stepped on marks the
    // token after the one it read.
    const Token t = tokenizer.current();
    const String source = tokenizer.lineText(t.line);
    // Blanks (tabs where the line has tabs) up to the token, then one caret
    // per character, never past the end of the line.
    StringBuilder carets(64);
    const int32_t before = t.column < source.size() ? t.column : source.size();
    for (int32_t i = 0; i < before; ++i)
        carets.push(source.c_str()[i] == '\t' ? '\t' : ' ');
    // Both ends are limited to the line. A token at column 4 with length 3 in a line of 6
    // characters gets four blanks and two carets.
    const int32_t end = t.column + t.length < source.size() ? t.column + t.length : source.size();
    for (int32_t i = before; i < end; ++i)
        carets.push('^');

    // Token lines count from zero, and the message counts from one.
    String text = format("Parse error in %s:%d: %s\n> %s\n> %s\n", fileName.c_str(), int(t.line + 1),
                         message.c_str(), source.c_str(), carets.toString().c_str());
    // The token's text is put in after the formatting, so it does not pass through format's
    // 1023-character limit. Messages without "{token}" are left as they are by replace.
    StringBuilder description(64);
    description.append(t.kind == TokenIdentifier ? "identifier '" : "'");
    description.append(tokenizer.tokenText(t).c_str());
    description.append("'");
    text.replace("{token}", description.toString().c_str());
    throw ParseError(text);
}

bool EffectParser::isKeyword(const char* word) const
{
    // The kind is checked too, so a string literal with the same letters is not taken for a
    // keyword.
    const Token t = tokenizer.current();
    return t.kind == TokenIdentifier && tokenizer.tokenEquals(t, word);
}

bool EffectParser::acceptToken(int32_t kind)
{
    // On a mismatch the token stays current, which lets callers try one alternative after another.
    if (tokenizer.current().kind != kind)
        return false;
    tokenizer.next();
    return true;
}

void EffectParser::expectToken(int32_t kind)
{
    if (!acceptToken(kind))
        fail(format("expecting token '%s', got {token}", tokenKindName(kind)));
}

void EffectParser::expectKeyword(const char* word)
{
    if (!isKeyword(word))
        fail(format("expecting '%s', got {token}", word));
    tokenizer.next();
}

String EffectParser::readIdentifier()
{
    // A copy, so that the text can still be fetched after the tokenizer has moved on.
    const Token t = tokenizer.current();
    if (t.kind != TokenIdentifier)
        fail("expecting identifier, got {token}");
    tokenizer.next();
    return tokenizer.tokenText(t);
}

String EffectParser::readString()
{
    const Token t = tokenizer.current();
    if (t.kind != TokenString)
        fail("expecting string literal, got {token}");
    tokenizer.next();
    return tokenizer.tokenText(t);
}

int32_t EffectParser::readInt()
{
    const Token t = tokenizer.current();
    if (t.kind != TokenInteger)
        fail("expecting integer literal, got {token}");
    tokenizer.next();
    return t.intValue();
}

float EffectParser::readFloat()
{
    const Token t = tokenizer.current();
    // Only a float token will do; an integer token is refused, not converted.
    if (t.kind != TokenFloat)
        fail("expecting float literal, got {token}");
    tokenizer.next();
    return t.floatValue();
}

bool EffectParser::readBool()
{
    // The order matters: "TRUE" has to be at 1 for the comparison below.
    static const char* const kBools[] = {"FALSE", "TRUE"};
    return readWord(kBools, 2, "expecting boolean value, got {token}") == 1;
}

int32_t EffectParser::readCullMode()
{
    return readWord(kCullModes, countOf(kCullModes), "expecting a cull mode, got {token}");
}

int32_t EffectParser::readCompareFunc()
{
    return readWord(kCompareFuncs, countOf(kCompareFuncs), "expecting depth function, got {token}");
}

int32_t EffectParser::readBlendFactor()
{
    return readWord(kBlendFactors, countOf(kBlendFactors), "expecting blend function, got {token}");
}

int32_t EffectParser::readBlendOp()
{
    return readWord(kBlendOps, countOf(kBlendOps), "expecting blend op, got {token}");
}

int32_t EffectParser::readWord(const char* const* words, int32_t count, const char* message)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (isKeyword(words[i]))
        {
            tokenizer.next();
            return i;
        }
    }
    // No return follows, because fail leaves by exception. The unknown word is still the current
    // token, so the message shows it.
    fail(message);
}

int32_t EffectParser::readTargetIndex(bool showIndex)
{
    expectToken(TokenLeftBracket);
    const int32_t index = readInt();
    // The index goes straight into the blend description's arrays, so it is checked here, before
    // the caller can use it: 0 to 7 pass, 8 fails.
    if (index < 0 || index > 7)
        fail(showIndex ? format("invalid render target index %d", int(index))
                       : String("invalid render target index"));
    expectToken(TokenRightBracket);
    return index;
}

template <typename Block>
void EffectParser::addBlock(const RefPtr<Block>& block, Array<RefPtr<Block>>& blocks,
                            HashMap<RefPtr<Block>>& table, const char* kind)
{
    // Names must be unique within one kind only. A rasterizer and a blend block may share a name,
    // because each kind has its own table.
    if (table.find(block->name))
        fail(format("duplicate %s state: %s", kind, block->name.c_str()));
    // The list keeps the file's order for the effect, and the table serves the lookups by name.
    // Both refer to the same block.
    blocks.push(block);
    table.insert(block->name, block);
}

template <typename Block>
RefPtr<Block> EffectParser::readReference(const char* key, HashMap<RefPtr<Block>>& table, const char* kind)
{
    expectKeyword(key);
    expectToken(TokenAssign);
    const String name = readIdentifier();
    // Looked up at once, not after the whole file is read, so a state block has to stand above the
    // first pass that references it.
    RefPtr<Block>* found = table.find(name);
    if (!found)
        fail(format("unknown referenced %s state: %s", kind, name.c_str()));
    return *found;
}

RefPtr<Effect> EffectParser::parseEffect()
{
    expectKeyword("Effect");
    const String name = readIdentifier();
    expectToken(TokenLeftBrace);
    Array<RefPtr<Technique>> techniques;
    Array<RefPtr<RasterizerStateBlock>> rasterizerBlocks;
    Array<RefPtr<DepthStencilStateBlock>> depthStencilBlocks;
    Array<RefPtr<BlendStateBlock>> blendBlocks;
    // Techniques and state blocks may come in any order, as long as blocks precede their use. Each
    // branch consumes at least one token or throws, so the loop comes to an end.
    for (;;)
    {
        if (isKeyword("Technique"))
        {
            techniques.push(parseTechnique());
        }
        else if (isKeyword("RasterizerState"))
        {
            addBlock(parseRasterizerState(), rasterizerBlocks, rasterizerTable, "rasterizer");
        }
        else if (isKeyword("DepthStencilState"))
        {
            addBlock(parseDepthStencilState(), depthStencilBlocks, depthStencilTable, "depth/stencil");
        }
        else if (isKeyword("BlendState"))
        {
            addBlock(parseBlendState(), blendBlocks, blendTable, "blend");
        }
        else if (acceptToken(TokenRightBrace))
        {
            break;
        }
        else
        {
            fail("unexpected token inside Effect: {token}");
        }
    }
    return makeRef<Effect>(name, techniques, rasterizerBlocks, depthStencilBlocks, blendBlocks);
}

RefPtr<Technique> EffectParser::parseTechnique()
{
    expectKeyword("Technique");
    const String name = readIdentifier();
    expectToken(TokenLeftBrace);
    Array<RefPtr<Pass>> passes;
    // A technique without passes is accepted by the parser; loadEffectFromText refuses it if it
    // belongs to the running platform.
    while (isKeyword("Pass"))
        passes.push(parsePass());
    if (!acceptToken(TokenRightBrace))
        fail("unexpected token inside Technique: {token}");
    return makeRef<Technique>(name, passes);
}

RefPtr<Pass> EffectParser::parsePass()
{
    expectKeyword("Pass");
    const String name = readIdentifier();
    String source;
    int32_t sourceLine = -1;
    RefPtr<RasterizerStateBlock> rasterizer;
    RefPtr<DepthStencilStateBlock> depthStencil;
    RefPtr<BlendStateBlock> blend;
    expectToken(TokenLeftBrace);
    // Entries may come in any order. The state keywords define a block at effect level, but here
    // they are followed by "=" and the name of an existing one. A repeated reference replaces the
    // earlier one, while a second source text is an error.
    for (;;)
    {
        if (isKeyword("Source"))
        {
            expectKeyword("Source");
            expectToken(TokenAssign);
            if (!source.empty())
                fail("multiple source texts defined for pass");
            // Noted before readString steps past the string, since the pass needs the line where
            // its source begins.
            sourceLine = tokenizer.current().line;
            source = readString();
        }
        else if (isKeyword("RasterizerState"))
        {
            rasterizer = readReference("RasterizerState", rasterizerTable, "rasterizer");
        }
        else if (isKeyword("DepthStencilState"))
        {
            depthStencil = readReference("DepthStencilState", depthStencilTable, "depth/stencil");
        }
        else if (isKeyword("BlendState"))
        {
            blend = readReference("BlendState", blendTable, "blend");
        }
        else if (acceptToken(TokenRightBrace))
        {
            // An empty string counts as no source, just like a missing entry.
            if (source.empty())
                fail(format("no shader source specified for render pass '%s'", name.c_str()));
            return makeRef<Pass>(name, fileName, sourceLine, source, rasterizer, depthStencil, blend);
        }
        else
        {
            fail("invalid token inside Pass: {token}");
        }
    }
}

bool EffectParser::takeKey(const char* word)
{
    // Nothing is consumed when the word differs, so the state parsers can chain these calls. Once
    // the word fits, "=" must follow, and the caller reads the value next.
    if (!isKeyword(word))
        return false;
    expectKeyword(word);
    expectToken(TokenAssign);
    return true;
}

RefPtr<RasterizerStateBlock> EffectParser::parseRasterizerState()
{
    expectKeyword("RasterizerState");
    const String name = readIdentifier();
    RasterizerStateDesc desc;
    expectToken(TokenLeftBrace);
    // Keys may come in any order and may be left out; those keep the value the description started
    // with. When a key is repeated, the last value counts. The first token that is no key ends the
    // loop and must be the closing brace.
    for (;;)
    {
        if (takeKey("ScissorEnable"))
            desc.ScissorEnable = readBool();
        else if (takeKey("CullMode"))
            desc.CullMode = readCullMode();
        else if (takeKey("MultisampleEnable"))
            desc.MultisampleEnable = readBool();
        else if (takeKey("DepthBias"))
            desc.DepthBias = readFloat();
        else if (takeKey("SlopeScaledDepthBias"))
            desc.SlopeScaledDepthBias = readFloat();
        else
            break;
    }
    if (!acceptToken(TokenRightBrace))
        fail("expecting a rasterizer state parameter, got {token}");
    return makeRef<RasterizerStateBlock>(name, desc);
}

RefPtr<DepthStencilStateBlock> EffectParser::parseDepthStencilState()
{
    expectKeyword("DepthStencilState");
    const String name = readIdentifier();
    DepthStencilStateDesc desc;
    expectToken(TokenLeftBrace);
    // Works like the rasterizer loop: each key brings its own value reader, so a value of the
    // wrong type throws at that token.
    for (;;)
    {
        if (takeKey("DepthEnable"))
            desc.DepthEnable = readBool();
        else if (takeKey("DepthWriteMask"))
            desc.DepthWriteMask = readBool();
        else if (takeKey("DepthFunc"))
            desc.DepthFunc = readCompareFunc();
        else
            break;
    }
    if (!acceptToken(TokenRightBrace))
        fail("expecting a depth/stencil state parameter, got {token}");
    return makeRef<DepthStencilStateBlock>(name, desc);
}

RefPtr<BlendStateBlock> EffectParser::parseBlendState()
{
    expectKeyword("BlendState");
    const String name = readIdentifier();
    BlendStateDesc desc;
    expectToken(TokenLeftBrace);
    for (;;)
    {
        // takeKey does not fit the two indexed keys, because the bracketed index stands between
        // the word and "=", as in BlendEnable[2] = TRUE.
        if (isKeyword("BlendEnable"))
        {
            expectKeyword("BlendEnable");
            const int32_t index = readTargetIndex(true);
            expectToken(TokenAssign);
            desc.BlendEnable[index] = readBool();
        }
        else if (isKeyword("WriteMask"))
        {
            expectKeyword("WriteMask");
            const int32_t index = readTargetIndex(false);
            expectToken(TokenAssign);
            // Only the low eight bits are kept: 15 stays 15, and 271 becomes 15 as well.
            desc.WriteMask[index] = uint8_t(readInt() & 0xFF);
        }
        else if (takeKey("SrcBlend"))
            desc.SrcBlend = readBlendFactor();
        else if (takeKey("DstBlend"))
            desc.DstBlend = readBlendFactor();
        else if (takeKey("SrcBlendAlpha"))
            desc.SrcBlendAlpha = readBlendFactor();
        else if (takeKey("DstBlendAlpha"))
            desc.DstBlendAlpha = readBlendFactor();
        else if (takeKey("BlendOp"))
            desc.BlendOp = readBlendOp();
        else if (takeKey("BlendOpAlpha"))
            desc.BlendOpAlpha = readBlendOp();
        else
            break;
    }
    // Reached at the first token that is no blend key, so a misspelled key is reported here by its
    // own text.
    if (!acceptToken(TokenRightBrace))
        fail("expecting a blend state parameter, got {token}");
    return makeRef<BlendStateBlock>(name, desc);
}

} // namespace xt
