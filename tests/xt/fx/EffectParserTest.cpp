/*
 * Feeds small effect texts to the parser and checks both outcomes: the tree of blocks, techniques
 * and passes that comes back, or the exact text of the ParseError that is thrown. Tests of valid
 * input go through parse(), which lets an exception escape and so fails the test. Tests of broken
 * input go through errorOf() or its one-line form messageOf(), which turn the exception into a
 * string that can be compared. Both paths build a new parser for each text, so no test depends on
 * what an earlier one parsed. Nothing is compiled here, so no graphics device is needed and the
 * program of a parsed pass is still null.
 */
#include "xt/fx/EffectParser.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xt/base/Exception.h"

namespace
{

// The parser dies on return and the text is often a temporary of the caller, yet the tests go on
// reading names and sources. The returned tree must therefore own its strings and never point into
// the text.
xt::RefPtr<xt::Effect> parse(const std::string& text)
{
    xt::EffectParser parser;
    return parser.parse("Effects/Example.xtfx", text.c_str());
}

// The whole text of the error a file gives, or "parsed". The text is copied
// into a block of exactly its size, so the sanitizers see a read past it.
std::string errorOf(const std::string& text)
{
    // The one extra byte is the terminating zero, the last byte the parser may read. A std::string
    // can have spare capacity behind its end, where a read too far would go unnoticed.
    const std::unique_ptr<char[]> exact(new char[text.size() + 1]);
    std::memcpy(exact.get(), text.c_str(), text.size() + 1);
    try
    {
        // The parsed effect is dropped, as only the error matters. An exception other than
        // ParseError is not caught and fails the calling test.
        xt::EffectParser parser;
        parser.parse("Effects/Example.xtfx", exact.get());
    }
    catch (const xt::ParseError& e)
    {
        // The conversion to std::string copies the message before the exception object is
        // destroyed.
        return e.message.c_str();
    }
    return "parsed";
}

// The first line of the error without its "Parse error in <file>:" head.
std::string messageOf(const std::string& text)
{
    const std::string error = errorOf(text);
    const std::string head = "Parse error in Effects/Example.xtfx:";
    // Without the expected head the whole string is returned, so "parsed" or an error naming
    // another file shows up in full in the failed comparison.
    if (error.compare(0, head.size(), head) != 0)
        return error;
    // Keeps what lies between the head and the first line break, for instance "2: invalid render
    // target index 8". Without a line break the length is huge and substr stops at the end of the
    // string.
    return error.substr(head.size(), error.find('\n') - head.size());
}

// A pass with a source, inside one GLES2 technique.
std::string inEffect(const std::string& items)
{
    return "Effect E {\n" + items + "\n}\n";
}

// The entries are used as they stand and no Source is added. A case that has to get past the end
// of the pass must bring its own.
std::string pass(const std::string& entries)
{
    return inEffect("Technique GLES2 { Pass P { " + entries + " } }");
}

// Each case gives a text with a fault and the line and message expected for it. The texts are part
// of what users see, so a changed wording in the parser has to be changed here too.
TEST(EffectParserTest, ErrorMessages)
{
    struct Case
    {
        std::string text;
        const char* message; // line: message
    };
    const Case cases[] = {
        {"Technique T {}", "1: expecting 'Effect', got identifier 'Technique'"},
        {"", "1: expecting 'Effect', got ''"},
        {"Effect E Technique", "1: expecting token '{', got identifier 'Technique'"},
        {"Effect {", "1: expecting identifier, got '{'"},
        {inEffect("Technique { }"), "2: expecting identifier, got '{'"},
        {pass("RasterizerState = 5"), "2: expecting identifier, got '5'"},
        {inEffect("RasterizerState R { ScissorEnable = true }"),
         "2: expecting boolean value, got identifier 'true'"},
        {inEffect("RasterizerState R { ScissorEnable TRUE }"),
         "2: expecting token '=', got identifier 'TRUE'"},
        {inEffect("BlendState B { WriteMask[0] = 1.5 }"), "2: expecting integer literal, got '1.5'"},
        {inEffect("BlendState B { WriteMask 0 = 1 }"), "2: expecting token '[', got '0'"},
        {inEffect("BlendState B { BlendEnable[0 = TRUE }"), "2: expecting token ']', got '='"},
        {inEffect("BlendState B { BlendEnable[x] = TRUE }"),
         "2: expecting integer literal, got identifier 'x'"},
        {inEffect("RasterizerState R { DepthBias = 1 }"), "2: expecting float literal, got '1'"},
        {pass("Source = Main"), "2: expecting string literal, got identifier 'Main'"},
        {inEffect("RasterizerState R { CullMode = back }"),
         "2: expecting a cull mode, got identifier 'back'"},
        {inEffect("DepthStencilState D {\n        DepthFunc = LESSEQUAL }"),
         "3: expecting depth function, got identifier 'LESSEQUAL'"},
        {inEffect("BlendState B { SrcBlend = \"ONE\" }"), "2: expecting blend function, got 'ONE'"},
        {inEffect("BlendState B { BlendOpAlpha = MAX }"), "2: expecting blend op, got identifier 'MAX'"},
        {inEffect("RasterizerState R { DepthFunc = LESS }"),
         "2: expecting a rasterizer state parameter, got identifier 'DepthFunc'"},
        {inEffect("DepthStencilState D { CullMode = NONE }"),
         "2: expecting a depth/stencil state parameter, got identifier 'CullMode'"},
        {inEffect("BlendState B { BlendEnable = TRUE }"), "2: expecting token '[', got '='"},
        {inEffect("BlendState B { ; }"), "2: expecting a blend state parameter, got ';'"},
        {inEffect("BlendState B { BlendEnable[8] = TRUE }"), "2: invalid render target index 8"},
        {inEffect("BlendState B { BlendEnable[-1] = TRUE }"), "2: invalid render target index -1"},
        {inEffect("BlendState B { WriteMask[8] = 15 }"), "2: invalid render target index"},
        {pass("Source = \"a\" Source = \"b\""), "2: multiple source texts defined for pass"},
        {pass("RasterizerState = R"), "2: unknown referenced rasterizer state: R"},
        {pass("DepthStencilState = D"), "2: unknown referenced depth/stencil state: D"},
        {pass("BlendState = B"), "2: unknown referenced blend state: B"},
        {pass("Source = \"a\" Blend = B"), "2: invalid token inside Pass: identifier 'Blend'"},
        {pass("Source = \"\""), "2: no shader source specified for render pass 'P'"},
        {inEffect("Technique GLES2 { Source }"), "2: unexpected token inside Technique: identifier 'Source'"},
        {inEffect("RasterizerState R {} RasterizerState R {} x"), "2: duplicate rasterizer state: R"},
        {inEffect("DepthStencilState D {} DepthStencilState D {}"), "3: duplicate depth/stencil state: D"},
        {inEffect("BlendState B {} BlendState B {}"), "3: duplicate blend state: B"},
        {inEffect("Pass P {}"), "2: unexpected token inside Effect: identifier 'Pass'"},
        {"Effect E {\n  Technique GLES2 {}\n", "3: unexpected token inside Effect: ''"},
        // Blocks must come before the passes that use them.
        {pass("Source = \"a\" RasterizerState = R") + "RasterizerState R {}",
         "2: unknown referenced rasterizer state: R"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists all the cases that differ,
    // each with its text.
    for (const Case& c : cases)
        EXPECT_EQ(messageOf(c.text), c.message) << c.text;
}

TEST(EffectParserTest, ErrorTextShowsTheLineAndCaretsUnderTheToken)
{
    std::string text = "// Example effect\nEffect Example\n{\n";
    for (int line = 3; line < 8; ++line)
        text += "\n";
    text += "    DepthStencilState ReadDepth\n    {\n        DepthWriteMask = FALSE\n"
            "        DepthFunc = LESSEQUAL\n    }\n}\n";
    // The token starts after 8 blanks and the 12 characters of "DepthFunc = ", at column 20, and
    // is 9 characters long. The last line is thus "> ", 20 blanks and 9 carets.
    EXPECT_EQ(errorOf(text),
              "Parse error in Effects/Example.xtfx:12: expecting depth function, got identifier "
              "'LESSEQUAL'\n"
              ">         DepthFunc = LESSEQUAL\n"
              ">                     ^^^^^^^^^\n");

    // Tabs stay tabs, so the carets stand under the token.
    EXPECT_EQ(errorOf("Effect E {\n\tBlendState B {\n\t\tSrcBlend = ALPHA\n"),
              "Parse error in Effects/Example.xtfx:3: expecting blend function, got identifier 'ALPHA'\n"
              "> \t\tSrcBlend = ALPHA\n"
              "> \t\t           ^^^^^\n");

    // The end of the text has no characters: blanks only.
    EXPECT_EQ(errorOf("Effect E {\n  // the end"),
              "Parse error in Effects/Example.xtfx:2: unexpected token inside Effect: ''\n"
              ">   // the end\n"
              ">             \n");

    // A multi-line string: carets from its quotes to the end of that line.
    EXPECT_EQ(errorOf("Effect E { Technique T { Pass P { RasterizerState = \"\"\"abc\ndef\"\"\" } } }"),
              "Parse error in Effects/Example.xtfx:1: expecting identifier, got 'abc\ndef'\n"
              "> Effect E { Technique T { Pass P { RasterizerState = \"\"\"abc\n"
              ">                                                     ^^^^^^\n");
}

TEST(EffectParserTest, DefaultsOfEmptyBlocks)
{
    // The blocks have no entries, so whatever they hold was set before parsing. The text in front
    // also shows that comments and blank lines may precede the word Effect.
    const xt::RefPtr<xt::Effect> effect = parse(
        "// comments and blank lines first\n\n   \nEffect E { RasterizerState R {} DepthStencilState D {} "
        "BlendState B {} }");
    // ASSERT rather than EXPECT, because the next line reads element 0, which must not happen on
    // an empty list.
    ASSERT_EQ(effect->rasterizerBlocks.count, 1);
    const xt::RasterizerStateDesc& r = effect->rasterizerBlocks[0]->desc;
    EXPECT_FALSE(r.ScissorEnable);
    EXPECT_EQ(r.CullMode, xt::CullBack);
    EXPECT_TRUE(r.MultisampleEnable);
    EXPECT_EQ(r.DepthBias, 0.0f);
    EXPECT_EQ(r.SlopeScaledDepthBias, 0.0f);
    const xt::DepthStencilStateDesc& d = effect->depthStencilBlocks[0]->desc;
    EXPECT_TRUE(d.DepthEnable);
    EXPECT_TRUE(d.DepthWriteMask);
    EXPECT_EQ(d.DepthFunc, xt::CompareLessEqual);
    const xt::BlendStateDesc& b = effect->blendBlocks[0]->desc;
    // Only render target 0 starts with blending on and a write mask. An effect that draws to
    // targets 1 to 7 has to set their entries itself, as their mask starts at 0.
    EXPECT_TRUE(b.BlendEnable[0]);
    EXPECT_EQ(b.WriteMask[0], 15);
    for (int i = 1; i < 8; ++i)
    {
        EXPECT_FALSE(b.BlendEnable[i]);
        EXPECT_EQ(b.WriteMask[i], 0);
    }
    for (int32_t factor : {b.SrcBlend, b.DstBlend, b.SrcBlendAlpha, b.DstBlendAlpha})
        EXPECT_EQ(factor, xt::BlendOne);
    EXPECT_EQ(b.BlendOp, xt::BlendOpAdd);
    EXPECT_EQ(b.BlendOpAlpha, xt::BlendOpAdd);

    // No blank is needed before the brace, and an effect without techniques is valid for the
    // parser. Such an effect is refused only when it is loaded for drawing.
    const xt::RefPtr<xt::Effect> empty = parse("Effect Smallest{}");
    EXPECT_STREQ(empty->name.c_str(), "Smallest");
    EXPECT_EQ(empty->techniques.count, 0);
    EXPECT_EQ(empty->parameters, nullptr);
}

// The number stored for a word must be its position in the list, counted from 0: BACK is the third
// word for CullMode, so 2 is stored. A word inserted in the middle would shift the numbers of
// those after it, so the order here must not be changed on its own.
TEST(EffectParserTest, EveryWordOfEveryListStoresItsPosition)
{
    struct List
    {
        // Name of the entry to set. It also selects, further down, which field of the result is
        // read back.
        const char* key;
        // Keyword of the kind of block in which the entry is allowed.
        const char* block;
        std::vector<const char*> words;
    };
    const List lists[] = {
        {"CullMode", "RasterizerState", {"NONE", "FRONT", "BACK"}},
        {"DepthFunc",
         "DepthStencilState",
         {"ALWAYS", "NEVER", "EQUAL", "NOT_EQUAL", "LESS", "LESS_EQUAL", "GREATER", "GREATER_EQUAL"}},
        {"SrcBlend",
         "BlendState",
         {"ZERO", "ONE", "SRC_ALPHA", "INV_SRC_ALPHA", "DST_ALPHA", "INV_DST_ALPHA", "SRC_COLOR",
          "DST_COLOR"}},
        {"BlendOp", "BlendState", {"ADD", "SUBTRACT"}},
    };
    for (const List& list : lists)
    {
        for (int32_t i = 0; i < int32_t(list.words.size()); ++i)
        {
            // A std::string, because == between two char pointers would compare addresses and not
            // characters.
            const std::string key = list.key;
            // Each word gets an effect of its own, so the block name S is never a duplicate.
            const xt::RefPtr<xt::Effect> e =
                parse(inEffect(std::string(list.block) + " S { " + key + " = " + list.words[i] + " }"));
            int32_t stored = -1;
            // The last branch takes whatever is left and reads BlendOp. A list for another entry
            // needs its own branch before it, or the wrong field is compared.
            if (key == "CullMode")
                stored = e->rasterizerBlocks[0]->desc.CullMode;
            else if (key == "DepthFunc")
                stored = e->depthStencilBlocks[0]->desc.DepthFunc;
            else if (key == "SrcBlend")
                stored = e->blendBlocks[0]->desc.SrcBlend;
            else
                stored = e->blendBlocks[0]->desc.BlendOp;
            EXPECT_EQ(stored, i) << key << " = " << list.words[i];
        }
    }
}

TEST(EffectParserTest, ValuesReferencesAndFileOrder)
{
    // The raw string begins on the same source line as the call, so "Effect Example" is the first
    // line of the text. Adding or removing a line above a Source changes the pass lines expected
    // below. Two kinds of block are both named Default, which is allowed since names must be
    // unique only within a kind. Parsing ends at the closing brace of the first effect, so the
    // unfinished second one does no harm.
    const xt::RefPtr<xt::Effect> effect = parse(R"(Effect Example
{
    RasterizerState Default { CullMode = NONE DepthBias = -0.5 SlopeScaledDepthBias = 2.0 ScissorEnable = TRUE
                              MultisampleEnable = FALSE }
    RasterizerState Second { CullMode = FRONT CullMode = BACK }
    BlendState Default
    {
        BlendEnable[0] = FALSE BlendEnable[7] = TRUE
        SrcBlend = SRC_ALPHA DstBlend = INV_SRC_ALPHA SrcBlendAlpha = ZERO DstBlendAlpha = DST_COLOR
        BlendOp = SUBTRACT BlendOpAlpha = SUBTRACT
        WriteMask[0] = 0x10F WriteMask[3] = -1
    }
    DepthStencilState Read { DepthEnable = FALSE DepthWriteMask = FALSE DepthFunc = GREATER }
    Technique D3D10 { Pass First { Source = "not even HLSL" } }
    Technique GLES2
    {
        Pass Main
        {
            RasterizerState = Default
            RasterizerState = Second
            BlendState = Default
            Source = ""
            Source = """
shader text
"""
        }
        Pass Bare { Source = "x" }
    }
}
Effect Ignored { this is not parsed )");
    EXPECT_STREQ(effect->name.c_str(), "Example");

    ASSERT_EQ(effect->rasterizerBlocks.count, 2);
    const xt::RasterizerStateDesc& r = effect->rasterizerBlocks[0]->desc;
    EXPECT_STREQ(effect->rasterizerBlocks[0]->name.c_str(), "Default");
    EXPECT_EQ(r.CullMode, xt::CullNone);
    // Both bias values are exact in binary, so comparing floats for equality is sound here.
    EXPECT_EQ(r.DepthBias, -0.5f);
    EXPECT_EQ(r.SlopeScaledDepthBias, 2.0f);
    EXPECT_TRUE(r.ScissorEnable);
    EXPECT_FALSE(r.MultisampleEnable);
    EXPECT_EQ(effect->rasterizerBlocks[1]->desc.CullMode, xt::CullBack); // the last value given

    ASSERT_EQ(effect->blendBlocks.count, 1);
    const xt::BlendStateDesc& b = effect->blendBlocks[0]->desc;
    EXPECT_FALSE(b.BlendEnable[0]);
    EXPECT_TRUE(b.BlendEnable[7]);
    EXPECT_EQ(b.SrcBlend, xt::BlendSrcAlpha);
    EXPECT_EQ(b.DstBlend, xt::BlendInvSrcAlpha);
    EXPECT_EQ(b.SrcBlendAlpha, xt::BlendZero);
    EXPECT_EQ(b.DstBlendAlpha, xt::BlendDstColor);
    EXPECT_EQ(b.BlendOp, xt::BlendOpSubtract);
    EXPECT_EQ(b.BlendOpAlpha, xt::BlendOpSubtract);
    EXPECT_EQ(b.WriteMask[0], 15); // low 8 bits of 0x10F
    // All bits of -1 are set, and its low 8 bits make 255.
    EXPECT_EQ(b.WriteMask[3], 255);

    const xt::DepthStencilStateDesc& d = effect->depthStencilBlocks[0]->desc;
    EXPECT_FALSE(d.DepthEnable);
    EXPECT_FALSE(d.DepthWriteMask);
    EXPECT_EQ(d.DepthFunc, xt::CompareGreater);

    // Every technique is parsed; its name gives the platform.
    ASSERT_EQ(effect->techniques.count, 2);
    // The source of this technique is no valid shader in any language, which shows that the parser
    // stores sources without looking into them.
    EXPECT_EQ(effect->techniques[0]->platform, xt::PlatformD3D10);
    EXPECT_STREQ(effect->techniques[0]->passes[0]->source.c_str(), "not even HLSL");
    const xt::Technique& gles2 = *effect->techniques[1];
    EXPECT_EQ(gles2.platform, xt::PlatformGLES2);
    ASSERT_EQ(gles2.passes.count, 2);
    const xt::Pass& main = *gles2.passes[0];
    EXPECT_STREQ(main.name.c_str(), "Main");
    EXPECT_STREQ(main.fileName.c_str(), "Effects/Example.xtfx");
    // The text between the triple quotes is kept as it stands, with the line break right after the
    // opening ones. An earlier empty Source counts as none given, so this second one is accepted
    // and not reported as a multiple source.
    EXPECT_STREQ(main.source.c_str(), "\nshader text\n");
    // Pass lines count from 0, while error messages count from 1. The second Source is on the 23rd
    // line of the text, so 22 is stored.
    EXPECT_EQ(main.line, 22); // the second Source
    // The later reference replaces the earlier one. A pass points at the block object held by the
    // effect and not at a copy, so pointers can be compared.
    EXPECT_EQ(main.rasterizerBlock, effect->rasterizerBlocks[1]);
    EXPECT_EQ(main.blendBlock, effect->blendBlocks[0]);
    EXPECT_FALSE(main.depthStencilBlock);
    EXPECT_EQ(main.program, nullptr);
    const xt::Pass& bare = *gles2.passes[1];
    EXPECT_FALSE(bare.rasterizerBlock || bare.depthStencilBlock || bare.blendBlock);
    EXPECT_EQ(bare.line, 26);
    EXPECT_EQ(effect->parameters, nullptr); // not compiled yet
}

// The whole name must match, with its case. An unknown name gives PlatformNone, not an error, so
// the parser can accept techniques for platforms it does not know.
TEST(EffectParserTest, TechniqueNamesGivePlatforms)
{
    EXPECT_EQ(xt::platformFromName("GLES2"), xt::PlatformGLES2);
    EXPECT_EQ(xt::platformFromName("D3D10"), xt::PlatformD3D10);
    EXPECT_EQ(xt::platformFromName("gles2"), xt::PlatformNone);
    EXPECT_EQ(xt::platformFromName("GLES"), xt::PlatformNone);
}

TEST(EffectParserTest, MalformedTextNeverReadsPastItsEnd)
{
    // Every prefix of a complete file fails with a parse error, and none is
    // read past its end.
    const std::string full = pass("RasterizerState = R Source = \"\"\"x\"\"\" // c\n");
    // The block has to stand before the technique, as the pass refers to R. It takes the place of
    // the opening "Effect E {", which is cut from the front of the other text.
    const std::string withBlock = "Effect E { RasterizerState R { CullMode = NONE DepthBias = 1.5 } " +
                                  full.substr(std::string("Effect E {").size());
    // Starts with the empty text and ends with the complete one, so the cut falls once at every
    // position, including inside words, numbers, quotes and the comment.
    for (size_t n = 0; n <= withBlock.size(); ++n)
    {
        const std::string prefix = withBlock.substr(0, n);
        const std::string result = errorOf(prefix);
        // The text ends in a closing brace and a line break. The prefix that lacks only the line
        // break is already a complete effect, so it is run for its reads but not expected to fail.
        if (n < withBlock.size() - 1)
        {
            // With 0 as its second argument, rfind tries position 0 alone, which makes this a test
            // for the beginning of the string.
            EXPECT_EQ(result.rfind("Parse error in Effects/Example.xtfx:", 0), 0u) << prefix;
        }
    }
    EXPECT_EQ(errorOf(withBlock), "parsed");
}

} // namespace
