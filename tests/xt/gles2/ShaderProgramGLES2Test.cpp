/*
 * Follows effect text from source to pixels. RenderDevice turns one text with VERTEX and FRAGMENT
 * sections into a program, whose uniform table is filled from what GL reflects after linking.
 * Values and textures are set in that table, by name or by standard semantic, and stay on the CPU
 * until a draw with the program sends those that changed. Compile errors throw, while link errors
 * and mismatched sets are reported on stdout, so those tests capture it.
 */
#include <GLES2/gl2.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "GlCallRecorder.h"
#include "xt/base/Exception.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/ShaderProgramGLES2.h"
#include "xt/gles2/TextureGLES2.h"

using gltest::GlCallRecorder;
using gltest::kFlatColorSource;
using gltest::kIdentity;
using gltest::Rgba;
using testing::HasSubstr;
using testing::StartsWith;
using xt::RenderDevice;

namespace
{

class ShaderProgramTest : public gltest::DeviceTest
{
};

// A fragment stage that does not compile on its third source line.
const char* const kBrokenFragment = "#ifdef VERTEX\n"
                                    "void main() { gl_Position = vec4(0.0); }\n"
                                    "#endif\n"
                                    "#ifdef FRAGMENT\n"
                                    "void main() { gl_FragColor = undeclared; }\n"
                                    "#endif\n";

TEST_F(ShaderProgramTest, ACompileErrorThrowsWithTheDriversLog)
{
    testing::internal::CaptureStdout();
    try
    {
        // The path mixes both kinds of separator; the reported name must be what follows the last
        // of either, broken.xtfx. The 10 is the line of the effect file at which the source
        // begins.
        RenderDevice::createShaderProgram("C:\\effects\\fx/broken.xtfx", 10, kBrokenFragment);
        // The capture has to end on this path too, or the failure text and the output of later
        // tests would be swallowed.
        testing::internal::GetCapturedStdout();
        FAIL() << "no CompileError";
    }
    catch (const xt::CompileError& e)
    {
        // Ending the capture comes first in the handler, so that output from failing expectations
        // below is shown and not captured.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string log = e.log.c_str();
        EXPECT_THAT(log, HasSubstr("undeclared"));
        // Lines count from the effect file's line of the source: the fifth
        // source line is line 14.
        EXPECT_THAT(log, HasSubstr("0:14("));
        EXPECT_EQ(std::string(e.message.c_str()), "Unable to compile shader 'broken.xtfx':\n" + log + "\n");
        EXPECT_EQ(std::string(e.name.c_str()), "broken.xtfx");
        // The source kept in the exception is the text as compiled, with the #line directive in
        // front that makes the driver count in effect-file lines.
        EXPECT_EQ(std::string(e.source.c_str()), std::string("#line 10 0\n") + kBrokenFragment);
        // The printed text is the exception's message without the quotes around the name.
        EXPECT_EQ(out, "Unable to compile shader broken.xtfx:\n" + log + "\n");
    }
    // Nothing was kept: the corrected text compiles as a new program.
    EXPECT_NE(program(kFlatColorSource), nullptr);
}

TEST_F(ShaderProgramTest, IdenticalTextsShareOneProgram)
{
    xt::ShaderProgramGLES2* a = RenderDevice::createShaderProgram("one.xtfx", 3, kFlatColorSource);
    xt::ShaderProgramGLES2* b = RenderDevice::createShaderProgram("dir/two.xtfx", 3, kFlatColorSource);
    xt::ShaderProgramGLES2* c = RenderDevice::createShaderProgram("one.xtfx", 4, kFlatColorSource);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_TRUE(a->linked);
    // The first caller's name stays with a shared program; asking for it again as two.xtfx does
    // not rename it.
    EXPECT_EQ(std::string(a->name.c_str()), "one.xtfx");
    EXPECT_EQ(std::string(c->source.c_str()), std::string("#line 4 0\n") + kFlatColorSource);
}

// A linker may otherwise hand out locations as it likes, so fixed slots must be requested before
// linking. The source declares position, texture coordinate, colour, but the slots are 0, 6 and 3,
// so declaration order cannot produce them by luck. All three are used in main, since an unused
// attribute has no location.
TEST_F(ShaderProgramTest, AttributesTakeTheirFixedSlots)
{
    xt::ShaderProgramGLES2* p = program(R"(
#ifdef VERTEX
attribute vec4 a_position;
attribute vec2 a_texCoord0;
attribute vec4 a_color;
varying vec4 v;
void main() { v = a_color + vec4(a_texCoord0, 0.0, 0.0); gl_Position = a_position; }
#endif
#ifdef FRAGMENT
precision mediump float;
varying vec4 v;
void main() { gl_FragColor = v; }
#endif
)");
    EXPECT_EQ(glGetAttribLocation(p->program, "a_position"), 0);
    EXPECT_EQ(glGetAttribLocation(p->program, "a_color"), 3);
    EXPECT_EQ(glGetAttribLocation(p->program, "a_texCoord0"), 6);
}

// Each uniform takes part in the result, because GL need not report unused ones. The bone array is
// indexed with a run-time value, which keeps all 16 elements active; with constant indices a
// driver may report a smaller size.
const char* const kUniformSource = R"(
#ifdef VERTEX
attribute vec4 a_position;
uniform mat4 u_mvpMatrix;
uniform mat4 u_boneMatrixArray[16];
uniform bool u_flag;
void main() { gl_Position = u_mvpMatrix * u_boneMatrixArray[int(a_position.w)] * a_position; if (u_flag) gl_Position.x += 1.0; }
#endif
#ifdef FRAGMENT
precision mediump float;
uniform vec4 u_color;
uniform sampler2D u_textureMain;
uniform sampler2D u_shadowMap;
void main() { gl_FragColor = u_color * texture2D(u_textureMain, vec2(0.5)) * texture2D(u_shadowMap, vec2(0.5)); }
#endif
)";

TEST_F(ShaderProgramTest, UniformsAreReflectedWithTheirTypesSizesAndUnits)
{
    xt::ShaderProgramGLES2* p = program(kUniformSource);
    const xt::UniformTable& t = p->uniforms();
    ASSERT_EQ(t.records.count, 6);

    // GL may list an array as u_boneMatrixArray[0]; the table must find it under the plain name.
    const xt::UniformRecord& bones = t.records[t.indexOf("u_boneMatrixArray")];
    EXPECT_EQ(bones.type, xt::UniformMat4);
    EXPECT_EQ(bones.size, 16);
    EXPECT_EQ(t.records[t.indexOf("u_flag")].type, xt::UniformUnsupported);
    EXPECT_EQ(t.standardIndex[xt::StdBoneMatrixArray], t.indexOf("u_boneMatrixArray"));
    EXPECT_EQ(t.standardIndex[xt::StdColor], t.indexOf("u_color"));
    // A semantic the shader does not declare has index -1, which must be checked before it is used
    // to index the records.
    EXPECT_EQ(t.standardIndex[xt::StdFogColor], -1);

    // Values lie in record order; the unsupported type takes no words.
    int32_t words = 0;
    for (const xt::UniformRecord& r : t.records)
    {
        // GL may list active uniforms in any order, so offsets are checked against a running sum
        // and not against fixed numbers. Wherever the bone array falls, the record after it starts
        // 16 x 16 = 256 words later.
        EXPECT_EQ(r.offset, words) << r.name.c_str();
        words += xt::uniformTypeWords(r.type) * r.size;
    }
    EXPECT_EQ(t.values.count, words);

    // Samplers get units in record order, sent once at link time.
    EXPECT_EQ(p->samplerCount, 2);
    int32_t unit = 0;
    for (const xt::UniformRecord& r : t.records)
    {
        if (r.kind == xt::SamplerNone)
            continue;
        // For a sampler record, location holds the texture unit, not the GL location. That is why
        // the GL location is looked up by name for the query below.
        EXPECT_EQ(r.location, unit);
        GLint sent = -1;
        glGetUniformiv(p->program, glGetUniformLocation(p->program, r.name.c_str()), &sent);
        EXPECT_EQ(sent, unit) << r.name.c_str();
        ++unit;
    }
}

TEST_F(ShaderProgramTest, MismatchedSetsAreReportedAndKeepTheValue)
{
    xt::ShaderProgramGLES2* p = program(kUniformSource);
    xt::UniformTable& t = p->uniforms();
    const float four[4] = {1, 2, 3, 4};
    t.setValueByName("u_color", xt::UniformVec4, 4, 1, four);

    struct Case
    {
        const char* name;
        int32_t type, words, arraySize;
        const char* message;
    };
    // Each row breaks one rule. A single matrix is refused for an array, though a partial set of
    // several is allowed, as the prefix test shows. 17 elements overrun the 16 that exist, and two
    // elements do not fit a plain vec4. u_flag is refused even with the bool type, because its
    // record is marked unsupported.
    const Case cases[] = {
        {"u_color", xt::UniformVec3, 3, 1,
         "Uniform type mismatch: vec3 (trying to set) vs vec4 (actual type)\n"},
        {"u_boneMatrixArray", xt::UniformMat4, 16, 1,
         "Uniform array size mismatch: 1 (trying to set) vs 16 (actual size)\n"},
        {"u_boneMatrixArray", xt::UniformMat4, 16, 17,
         "Uniform array size mismatch: 17 (trying to set) vs 16 (actual size)\n"},
        {"u_color", xt::UniformVec4, 4, 2,
         "Uniform array size mismatch: 2 (trying to set) vs 1 (actual size)\n"},
        {"u_flag", xt::UniformBool, 1, 1,
         "Uniform type mismatch: bool (trying to set) vs unsupported (actual type)\n"},
    };
    // Sized for the largest request, 17 matrices of 16 floats. The zeros matter as well: were the
    // two-element vec4 accepted, the 4 stored in u_color would turn into 0.
    static float big[16 * 17] = {};
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        t.setValueByName(c.name, c.type, c.words, c.arraySize, big);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    }
    // Offsets count words from the start of the value block, so stored[3] is the last component of
    // u_color.
    const float* stored =
        reinterpret_cast<const float*>(t.values.data + t.records[t.indexOf("u_color")].offset);
    EXPECT_EQ(stored[3], 4.0f);

    // An unknown name and a missing semantic pass silently.
    testing::internal::CaptureStdout();
    t.setValueByName("u_nothing", xt::UniformVec4, 4, 1, four);
    t.setStandardValue(xt::StdFogColor, xt::UniformVec4, 4, 1, four);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ShaderProgramTest, AnArrayTakesAPrefixOfItsElements)
{
    xt::ShaderProgramGLES2* p = program(kUniformSource);
    xt::UniformTable& t = p->uniforms();
    // Four matrices make 64 floats, each holding its own index. Word 63 is thus the last one
    // written, and word 64, the start of the fifth matrix, must still have its initial 0.
    float matrices[4 * 16];
    for (int i = 0; i < 4 * 16; ++i)
        matrices[i] = float(i);
    t.setStandardValue(xt::StdBoneMatrixArray, xt::UniformMat4, 16, 4, matrices);
    const xt::UniformRecord& r = t.records[t.standardIndex[xt::StdBoneMatrixArray]];
    const float* stored = reinterpret_cast<const float*>(t.values.data + r.offset);
    EXPECT_EQ(stored[63], 63.0f);
    EXPECT_EQ(stored[64], 0.0f);
}

// Adds the flat-colour program and a quad covering 16 to 48 in both directions, so (32, 32) lies
// inside it and (8, 8) outside.
class UniformDrawTest : public gltest::DrawTest
{
  protected:
    void SetUp() override
    {
        gltest::DrawTest::SetUp();
        // A fatal assertion in the base set-up leaves only that function, so without this return
        // the lines below would go on without a working device. TearDown still runs in that case,
        // and the null initial value of quad makes its delete harmless.
        if (HasFatalFailure())
            return;
        flat = program(kFlatColorSource);
        quad = rectangle(16, 16, 48, 48);
    }
    void TearDown() override
    {
        delete quad;
        gltest::DeviceTest::TearDown();
    }

    // Not deleted by the fixture: the device gives the same program to everyone who asks with the
    // same text, and releaseAll drops it. The quad, in contrast, belongs to the fixture.
    xt::ShaderProgramGLES2* flat = nullptr;
    xt::StaticGeometryGLES2* quad = nullptr;
};

TEST_F(UniformDrawTest, ValuesSetBySemanticReachTheProgram)
{
    // The 0.5 green is 127.5 of 255 and is read back as 128.
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    flat->uniforms().setStandardValue(xt::StdColor, xt::UniformVec4, 4, 1, orange);
    RenderDevice::draw(quad, flat, kIdentity);
    EXPECT_EQ(gl().readPixel(32, 32), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(gl().readPixel(8, 8), (Rgba{0, 0, 0, 255}));

    // The model-view moves the quad; the projection stays.
    float moved[16];
    std::copy(kIdentity, kIdentity + 16, moved);
    // Element 12 is the x translation of a column-major matrix. Shifting by -16 moves the quad
    // from 16..48 to 0..32, so x = 4 is now covered, while x = 40 is not and keeps the orange of
    // the first draw.
    moved[12] = -16.0f;
    const float green[4] = {0, 1, 0, 1};
    // Setting by name reaches the same record that was set by semantic above, so the new colour
    // replaces the old one.
    flat->uniforms().setValueByName("u_color", xt::UniformVec4, 4, 1, green);
    RenderDevice::draw(quad, flat, moved);
    EXPECT_EQ(gl().readPixel(4, 32), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(gl().readPixel(40, 32), (Rgba{255, 128, 0, 255}));
}

TEST_F(UniformDrawTest, OnlyChangedUniformsAreSentAgain)
{
    const float white[4] = {1, 1, 1, 1};
    GlCallRecorder rec;
    flat->uniforms().setStandardValue(xt::StdColor, xt::UniformVec4, 4, 1, white);
    RenderDevice::draw(quad, flat, kIdentity);
    EXPECT_EQ(rec.count("glUniform4fv"), 1);
    EXPECT_EQ(rec.count("glUniformMatrix4fv"), 1);

    rec.reset();
    // The value is set again but is equal, so it must not count as a change. Program, buffers and
    // attribute switches are already in place from the first draw, which leaves the draw call
    // itself as the only one of these to be sent.
    flat->uniforms().setStandardValue(xt::StdColor, xt::UniformVec4, 4, 1, white);
    RenderDevice::draw(quad, flat, kIdentity);
    EXPECT_EQ(rec.count("glUniform4fv"), 0);
    EXPECT_EQ(rec.count("glUniformMatrix4fv"), 0);
    EXPECT_EQ(rec.count("glUseProgram"), 0);
    EXPECT_EQ(rec.count("glBindBuffer"), 0);
    EXPECT_EQ(rec.count("glEnableVertexAttribArray"), 0);
    EXPECT_EQ(rec.count("glDrawElements"), 1);
}

TEST_F(UniformDrawTest, SamplerTexturesAreBoundToTheirUnits)
{
    xt::ShaderProgramGLES2* p = program(GLTEST_FLAT_VERTEX_STAGE R"(
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D u_textureMain;
uniform sampler2D u_textureSpecular;
void main() { gl_FragColor = texture2D(u_textureMain, vec2(0.5)) + texture2D(u_textureSpecular, vec2(0.5)); }
#endif
)");
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    xt::Texture2D_GLES2* a = xt::createTexture2D();
    xt::Texture2D_GLES2* b = xt::createTexture2D();
    const void* redLevel[1] = {red};
    const void* blueLevel[1] = {blue};
    a->upload("red", 1, 1, 1, xt::FormatR8G8B8A8, 0, redLevel);
    b->upload("blue", 1, 1, 1, xt::FormatR8G8B8A8, 0, blueLevel);

    xt::UniformTable& t = p->uniforms();
    // One texture is set by semantic and the other later by name, so both routes to a sampler are
    // covered.
    t.setStandardTexture(xt::StdTextureMain, xt::UniformTexture2D, 1, a);
    // Unset, a sampler binds no texture and reads black.
    RenderDevice::draw(quad, p, kIdentity);
    EXPECT_EQ(gl().readPixel(32, 32), (Rgba{255, 0, 0, 255}));

    t.setTextureByName("u_textureSpecular", xt::UniformTexture2D, 1, b);
    // Clearing in between makes sure that the pixel read next comes from the second draw.
    clearScreen();
    RenderDevice::draw(quad, p, kIdentity);
    // Red plus blue gives 255, 0, 255. The two alphas add up to 2 and are clamped to 1, hence 255.
    EXPECT_EQ(gl().readPixel(32, 32), (Rgba{255, 0, 255, 255}));
    delete a;
    delete b;
}

TEST_F(UniformDrawTest, AfterReleaseAllTheSameTextCompilesAgain)
{
    RenderDevice::releaseAll();
    // releaseAll has dropped the program made in SetUp, so flat must be replaced before it is used
    // again. The quad survives the release and can still be drawn.
    flat = program(kFlatColorSource);
    const float blue[4] = {0, 0, 1, 1};
    flat->uniforms().setStandardValue(xt::StdColor, xt::UniformVec4, 4, 1, blue);
    RenderDevice::draw(quad, flat, kIdentity);
    EXPECT_EQ(gl().readPixel(32, 32), (Rgba{0, 0, 255, 255}));
}

// Each stage compiles by itself; only linking finds that the vertex stage never writes v_missing.
// Unlike a compile error this does not throw: the caller gets a program object with linked false
// and the driver's text in linkLog.
TEST_F(UniformDrawTest, AProgramThatDoesNotLinkIsKeptAndDrawsNothing)
{
    testing::internal::CaptureStdout();
    xt::ShaderProgramGLES2* broken = program(R"(
#ifdef VERTEX
attribute vec4 a_position;
void main() { gl_Position = a_position; }
#endif
#ifdef FRAGMENT
precision mediump float;
varying vec4 v_missing;
void main() { gl_FragColor = v_missing; }
#endif
)");
    EXPECT_THAT(testing::internal::GetCapturedStdout(), StartsWith("Unable to link program:\n"));
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->linked);
    EXPECT_FALSE(broken->linkLog.empty());

    // A draw with it must not come out in the previous program.
    const float red[4] = {1, 0, 0, 1};
    flat->uniforms().setStandardValue(xt::StdColor, xt::UniformVec4, 4, 1, red);
    // This draw makes flat the current program. If drawing with the broken one merely left the
    // current program alone, the quad would come out red on the cleared screen instead of staying
    // black.
    RenderDevice::draw(quad, flat, kIdentity);
    clearScreen();
    RenderDevice::draw(quad, broken, kIdentity);
    EXPECT_EQ(gl().readPixel(32, 32), (Rgba{0, 0, 0, 255}));
}

// Every uniform type the engine sends, each feeding the position so it stays active.
const char* const kEveryTypeSource = R"(
#ifdef VERTEX
attribute vec4 a_position;
uniform mat4 u_mvpMatrix;
uniform float u_f;
uniform vec2 u_v2;
uniform vec3 u_v3;
uniform int u_i;
uniform ivec2 u_i2;
uniform ivec3 u_i3;
uniform ivec4 u_i4;
uniform mat2 u_m2;
uniform mat3 u_m3;
varying vec4 v_sum;
void main()
{
    float s = u_f + u_v2.x + u_v2.y + dot(u_v3, vec3(1.0)) + u_m2[0][0] + u_m2[1][1] + u_m3[0][0] + u_m3[2][2];
    ivec4 i = u_i4 + ivec4(u_i3, u_i) + ivec4(u_i2, u_i2);
    v_sum = vec4(s) + vec4(i);
    gl_Position = u_mvpMatrix * a_position;
}
#endif
#ifdef FRAGMENT
precision mediump float;
varying vec4 v_sum;
void main() { gl_FragColor = v_sum; }
#endif
)";

TEST_F(UniformDrawTest, EachTypeReachesGlWhole)
{
    struct Case
    {
        const char* name;
        int32_t type;
        bool integer;
    };
    const Case cases[] = {
        {"u_f", xt::UniformFloat, false}, {"u_v2", xt::UniformVec2, false}, {"u_v3", xt::UniformVec3, false},
        {"u_i", xt::UniformInt, true},    {"u_i2", xt::UniformIVec2, true}, {"u_i3", xt::UniformIVec3, true},
        {"u_i4", xt::UniformIVec4, true}, {"u_m2", xt::UniformMat2, false}, {"u_m3", xt::UniformMat3, false},
    };
    xt::ShaderProgramGLES2* p = program(kEveryTypeSource);
    ASSERT_TRUE(p->linked);
    xt::UniformTable& t = p->uniforms();

    // Word k of case j holds 10 j + k + 1, as a float or an integer.
    for (int j = 0; j < int(std::size(cases)); ++j)
    {
        const Case& c = cases[j];
        const int words = xt::uniformTypeWords(c.type);
        std::vector<uint32_t> data(static_cast<size_t>(words));
        for (int k = 0; k < words; ++k)
        {
            const int value = 10 * j + k + 1;
            const float f = float(value);
            // The table takes raw 32-bit words. An integer is stored as it is, but a float must be
            // copied bit by bit, since a cast would convert its value to an integer.
            if (c.integer)
                data[size_t(k)] = uint32_t(value);
            else
                std::memcpy(&data[size_t(k)], &f, 4);
        }
        t.setValueByName(c.name, c.type, words, 1, data.data());
    }
    // Kept on the CPU side until a draw uses the program.
    GLfloat before[9] = {};
    glGetUniformfv(p->program, glGetUniformLocation(p->program, "u_m3"), before);
    // GL sets uniforms to zero when a program links, so 0 here means that the 89 has not been sent
    // yet.
    EXPECT_EQ(before[8], 0.0f);

    RenderDevice::draw(quad, p, kIdentity);
    // Sending a value with the wrong glUniform call for its type makes GL raise an error and keep
    // the old value; checking here names that cause before the words are compared.
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (int j = 0; j < int(std::size(cases)); ++j)
    {
        const Case& c = cases[j];
        const GLint location = glGetUniformLocation(p->program, c.name);
        GLfloat f[9] = {};
        GLint i[9] = {};
        // Integers are read back with the integer query and floats with the float one, so no
        // conversion can hide a wrong word.
        if (c.integer)
            glGetUniformiv(p->program, location, i);
        else
            glGetUniformfv(p->program, location, f);
        for (int k = 0; k < xt::uniformTypeWords(c.type); ++k)
        {
            if (c.integer)
                EXPECT_EQ(i[k], 10 * j + k + 1) << c.name << " word " << k;
            else
                EXPECT_EQ(f[k], float(10 * j + k + 1)) << c.name << " word " << k;
        }
    }
}

TEST_F(UniformDrawTest, SamplersPastTheEighthUnitLeaveTheMirrorIntact)
{
    GLint units = 0;
    // OpenGL ES 2.0 guarantees only eight fragment texture units, so a ninth has to be confirmed
    // before the program can be expected to link.
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    ASSERT_GE(units, 9) << "the driver cannot link a fragment stage with nine samplers";

    std::string source = GLTEST_FLAT_VERTEX_STAGE "#ifdef FRAGMENT\nprecision mediump float;\n";
    for (int s = 0; s < 9; ++s)
        source += "uniform sampler2D u_s" + std::to_string(s) + ";\n";
    source += "void main() {\n    float r = 0.0;\n";
    // The first eight samplers share the red channel and the ninth has green to itself. With a red
    // texture, eight times 1 divided by 8 gives full red, while green shows whether the ninth
    // sampler read anything.
    for (int s = 0; s < 8; ++s)
        source += "    r += texture2D(u_s" + std::to_string(s) + ", vec2(0.5)).r;\n";
    source += "    gl_FragColor = vec4(r / 8.0, texture2D(u_s8, vec2(0.5)).r, 0.0, 1.0);\n}\n#endif\n";

    testing::internal::CaptureStdout();
    xt::ShaderProgramGLES2* p = program(source.c_str());
    // Too many samplers only bring a warning; the program still links and counts all nine.
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                HasSubstr("WARNING: shader fixture.xtfx: 9 samplers"));
    ASSERT_TRUE(p->linked);
    ASSERT_EQ(p->samplerCount, 9);

    const uint8_t red[4] = {255, 0, 0, 255};
    const void* level[1] = {red};
    xt::Texture2D_GLES2* texture = xt::createTexture2D();
    texture->upload("red", 1, 1, 1, xt::FormatR8G8B8A8, xt::FilterNearest, level);
    // The ninth sampler gets the texture too, so a green of 0 below means that the device left its
    // unit unbound, not that nothing was set. Had it been bound, the pixel would be 255, 255, 0.
    for (int s = 0; s < 9; ++s)
        p->uniforms().setTextureByName(("u_s" + std::to_string(s)).c_str(), xt::UniformTexture2D, 1, texture);
    RenderDevice::draw(quad, p, kIdentity);
    // Units 0-7 are bound; the ninth sampler reads no texture.
    EXPECT_EQ(gl().readPixel(32, 32), (Rgba{255, 0, 0, 255}));

    // The states next to the texture bindings still match GL.
    xt::RasterizerStateDesc scissor;
    // If storing a ninth binding ran over into a neighbouring entry such as the scissor switch,
    // the device could take the scissor for already on and skip the glEnable.
    scissor.ScissorEnable = true;
    RenderDevice::applyRasterizerState(*RenderDevice::createRasterizerState(scissor));
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    delete texture;
}

} // namespace
