// Effects compiled on the GLES2 device: which techniques stay, what a pass
// builds and binds, which effects are refused.
#include "xt/fx/Effect.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "xt/base/Exception.h"
#include "xt/base/Stream.h"
#include "xt/gles2/DeviceFixture.h"

namespace
{

// The line break after the opening quotes belongs to the source, so a shader starting with a
// preprocessor directive has it at the beginning of a line.
const std::string kFlatSource = std::string("\"\"\"\n") + gltest::kFlatColorSource + "\"\"\"";

// The entries come before the flat source and must not hold a filled Source of their own, which
// the parser would refuse as a second one.
std::string pass(const char* name, const std::string& entries = "")
{
    return std::string("Pass ") + name + " { " + entries + " Source = " + kFlatSource + " }";
}

// Built on the device fixture because loading an effect compiles its shaders.
class EffectTest : public gltest::DeviceTest
{
  protected:
    static xt::RefPtr<xt::Effect> load(const std::string& text, const char* file = "Effects/E.xtfx")
    {
        return xt::loadEffectFromText(file, text.c_str());
    }
    // Returns the message of a ParseError, or "loaded". Effects that parse well but have nothing
    // to draw with are refused with the same exception type, so both kinds of refusal can be
    // tested here.
    static std::string refusal(const std::string& text)
    {
        try
        {
            load(text);
        }
        catch (const xt::ParseError& e)
        {
            return e.message.c_str();
        }
        return "loaded";
    }
};

TEST_F(EffectTest, OnlyTheGLES2TechniquesStayInFileOrder)
{
    // Four techniques go in. The one named gles2 in lower case matches no platform and is dropped
    // like the D3D10 one, which leaves two.
    const xt::RefPtr<xt::Effect> effect =
        load("Effect E { Technique D3D10 { Pass Hlsl { Source = \"float4 main() : SV_Target\" } }"
             "Technique GLES2 { " +
             pass("First") + " } Technique gles2 { " + pass("Lower") + " } Technique GLES2 { " +
             pass("Second") + " } }");
    // The D3D10 source would not compile had it been tried.
    ASSERT_EQ(effect->techniques.count, 2);
    EXPECT_STREQ(effect->techniques[0]->passes[0]->name.c_str(), "First");
    EXPECT_STREQ(effect->techniques[1]->passes[0]->name.c_str(), "Second");
    for (const xt::RefPtr<xt::Technique>& technique : effect->techniques)
        EXPECT_NE(technique->passes[0]->program, nullptr);
    EXPECT_EQ(&effect->mainPass(), effect->techniques[0]->passes[0].get());
    // The effect's parameters are the uniform table of the main pass's program itself, compared by
    // address, and not a copy of it.
    EXPECT_EQ(effect->parameters, &effect->mainPass().program->uniforms());
}

TEST_F(EffectTest, EffectsWithNothingToDrawWithAreRefusedNamingTheFile)
{
    EXPECT_EQ(refusal("Effect E {}"), "Effect file Effects/E.xtfx has no GLES2 technique");
    EXPECT_EQ(
        refusal("Effect E { Technique gles2 { " + pass("P") + " } Technique D3D10 { " + pass("Q") + " } }"),
        "Effect file Effects/E.xtfx has no GLES2 technique");
    // One good technique does not make up for another GLES2 technique that is empty.
    EXPECT_EQ(refusal("Effect E { Technique GLES2 { " + pass("P") + " } Technique GLES2 {} }"),
              "Effect file Effects/E.xtfx: technique GLES2 has no pass");
    // A pass-less technique of another platform is dropped, not refused.
    EXPECT_EQ(refusal("Effect E { Technique D3D10 {} Technique GLES2 { " + pass("P") + " } }"), "loaded");
}

TEST_F(EffectTest, ProgramTextStartsWithTheLineOfTheSource)
{
    std::string text = "Effect E\n{\n    Technique GLES2\n    {\n        Pass P\n        {\n";
    while (std::count(text.begin(), text.end(), '\n') < 29)
        text += "\n";
    text += "            Source = " + kFlatSource + "\n        }\n    }\n}\n";
    // The path mixes both kinds of separator. The program is named after the part behind the last
    // one, whichever kind it is.
    const xt::RefPtr<xt::Effect> effect = load(text, "data/Effects\\Lines.xtfx");
    EXPECT_EQ(effect->mainPass().line, 29);
    const xt::ShaderProgramGLES2& program = *effect->mainPass().program;
    EXPECT_EQ(std::string(program.source.c_str()).rfind("#line 29 0\n\n#ifdef VERTEX", 0), 0u);
    EXPECT_STREQ(program.name.c_str(), "Lines.xtfx");
    EXPECT_TRUE(program.linked);
}

TEST_F(EffectTest, PassesBindTheirOwnStateObjectsAndLeaveTheRestAlone)
{
    const xt::RefPtr<xt::Effect> effect =
        load("Effect E { RasterizerState Both { CullMode = NONE } BlendState Add { SrcBlend = SRC_ALPHA }"
             "Technique GLES2 { " +
             pass("A", "BlendState = Add RasterizerState = Both") + pass("B", "BlendState = Add") +
             pass("Bare") + " } }");
    const xt::Technique& technique = *effect->techniques[0];
    const xt::Pass& a = *technique.passes[0];
    const xt::Pass& b = *technique.passes[1];
    const xt::Pass& bare = *technique.passes[2];
    ASSERT_TRUE(a.blendState && b.blendState);
    // Both passes refer to one parsed block, but each builds its own state object from it.
    EXPECT_NE(a.blendState.get(), b.blendState.get());
    EXPECT_EQ(a.blendBlock, b.blendBlock);
    EXPECT_FALSE(a.depthStencilState);
    EXPECT_FALSE(b.rasterizerState);
    EXPECT_FALSE(bare.rasterizerState || bare.depthStencilState || bare.blendState);
    // The same source text at a later line is another program.
    EXPECT_NE(a.program, b.program);

    // The culling check depends on the block Both, since a rasterizer block without a CullMode
    // culls back faces.
    a.apply();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0;
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    // The block Add sets only SrcBlend, so this factor is the default ONE.
    EXPECT_EQ(dst, GL_ONE);

    // Nothing referenced, nothing changed.
    bare.apply();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // This pass refers to no rasterizer block, so culling stays as pass A left it. What a pass
    // draws with can thus depend on the passes applied before it.
    b.apply();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(EffectTest, IdenticalFirstPassesShareOneProgramAndItsUniforms)
{
    const std::string text = "Effect E { Technique GLES2 { " + pass("P") + " } }";
    const xt::RefPtr<xt::Effect> one = load(text, "Effects/One.xtfx");
    const xt::RefPtr<xt::Effect> two = load(text, "Effects/Two.xtfx");
    EXPECT_EQ(one->mainPass().program, two->mainPass().program);
    EXPECT_EQ(one->parameters, two->parameters);
    const float red[4] = {1, 0, 0, 1};
    // The value is set through one effect and read back through the other, so it also reaches
    // every later draw with the shared program.
    one->parameters->setStandardValue(xt::StdColor, xt::UniformVec4, 4, 1, red);
    const xt::UniformTable& seen = *two->parameters;
    const int32_t color = seen.standardIndex[xt::StdColor];
    // A negative index cannot be used to look up a record, so the test has to stop here.
    ASSERT_GE(color, 0);
    // The table holds values as raw 32-bit words, and 0x3F800000 is the float 1.0, the red
    // component.
    EXPECT_EQ(seen.values[seen.records[color].offset], 0x3F800000u);
}

TEST_F(EffectTest, ACompileErrorLeavesWithTheCompilersLog)
{
    // Keeps what is printed while compiling out of the test output. The capture must be ended by
    // GetCapturedStdout, which is done after the try block for both ways out of it.
    testing::internal::CaptureStdout();
    try
    {
        // The bad line counts only where FRAGMENT is defined, so the vertex stage is valid and the
        // error has to come from the fragment stage.
        load("Effect E { Technique GLES2 { Pass P { Source = \"\"\"\n#ifdef FRAGMENT\nnot glsl\n#endif\n"
             "void main() { gl_Position = vec4(0.0); }\n\"\"\" } } }",
             "Effects/Broken.xtfx");
        ADD_FAILURE() << "a broken shader loaded";
    }
    catch (const xt::CompileError& e)
    {
        EXPECT_STREQ(e.name.c_str(), "Broken.xtfx");
        EXPECT_FALSE(e.log.empty());
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(EffectTest, LoadsFromAFileUnderItsPath)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zandrel-effect-test.xtfx";
    {
        // The inner block closes the stream, which writes the text to disk before the file is
        // opened for reading.
        std::ofstream out(path);
        out << "// on disk\nEffect Disk { Technique GLES2 { " << pass("P") << " } }\n";
    }
    xt::FileInStream in(path.c_str());
    const xt::RefPtr<xt::Effect> effect = xt::loadEffectFromStream(in);
    EXPECT_STREQ(effect->name.c_str(), "Disk");
    // No name is passed to the loader, so the path has to come from the stream.
    EXPECT_STREQ(effect->mainPass().fileName.c_str(), path.c_str());
    EXPECT_EQ(effect->mainPass().line, 1);
    std::filesystem::remove(path);
}

} // namespace
