/*
 * Drives RenderDevice against a live GL context and judges it by three witnesses: the state GL
 * reports, the calls a GlCallRecorder has seen, and pixels read back. The device keeps a mirror of
 * GL state and leaves out calls that would change nothing, so many tests repeat a request and
 * expect an empty call list. A recorder is created or reset just before the step under test,
 * because its list keeps growing until then. Where a test calls GL directly, it does so to set up
 * resources or to move GL without the mirror noticing.
 */
#include <GLES2/gl2.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "GlCallRecorder.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/TextureGLES2.h"

using gltest::GlCallRecorder;
using testing::ElementsAre;
using xt::RenderDevice;

namespace
{

class RenderDeviceTest : public gltest::DeviceTest
{
};

// Asks GL itself rather than the device, so a mirror that has drifted from GL shows up as a failed
// expectation.
bool enabled(GLenum cap)
{
    return glIsEnabled(cap) == GL_TRUE;
}

// Fits only states with a single value, since GL writes straight into one GLint; the colour mask
// and clear colour need arrays. A query GL rejects leaves v untouched and so reads as 0.
GLint integer(GLenum what)
{
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

TEST_F(RenderDeviceTest, InitLeavesGlInTheStateTheMirrorStartsWith)
{
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_TRUE(enabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_FALSE(enabled(GL_DITHER));
    EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
    // With alignment 1, GL takes uploaded rows as tightly packed. Under GL's default of 4, a row
    // of 3 bytes would be read as if padded to 4.
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 1);
    EXPECT_TRUE(RenderDevice::hasExtension("GL_OES_depth_texture"));
    EXPECT_FALSE(RenderDevice::hasExtension("GL_EXT_shadow_samplers"));

    // Every default the mirror holds is already in place: states built from
    // the defaults send nothing.
    xt::RasterizerStateDesc raster;
    // The descriptors must equal what init left in GL, so fields whose own default may differ are
    // set by hand. Blending is one: a descriptor that leaves BlendEnable alone turns it on, as the
    // glEnable in BlendStateTwiceSendsNothingTheSecondTime shows.
    raster.MultisampleEnable = false;
    xt::DepthStencilStateDesc depth;
    depth.DepthFunc = xt::CompareLess;
    xt::BlendStateDesc blend;
    blend.BlendEnable[0] = false;
    blend.DstBlend = blend.DstBlendAlpha = xt::BlendZero;
    // Recording starts before the state objects are made, so creating them has to be free of GL
    // calls too, not just applying them. Each returned handle is a temporary that lives to the end
    // of its statement, which keeps the state alive through the apply call.
    GlCallRecorder rec;
    RenderDevice::applyRasterizerState(*RenderDevice::createRasterizerState(raster));
    RenderDevice::applyDepthStencilState(*RenderDevice::createDepthStencilState(depth));
    RenderDevice::applyBlendState(*RenderDevice::createBlendState(blend));
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(RenderDeviceTest, ClearSendsOnlyTheValuesThatChange)
{
    const float black[4] = {0, 0, 0, 1};
    const float lime[4] = {0.5f, 1, 0, 1};
    GlCallRecorder rec;

    // The first argument asks for a colour clear, the third for depth and the fourth for stencil,
    // followed by the stencil and depth values. Depth 1.0 is what the mirror already holds, so
    // only glClear goes out.
    RenderDevice::clear(0, nullptr, 1, 0, 0, 1.0f);
    EXPECT_THAT(rec.names(), ElementsAre("glClear"));
    EXPECT_EQ(rec.calls()[0].args[0], GL_DEPTH_BUFFER_BIT);

    rec.reset();
    // Opaque black is the clear colour that init sets, so no glClearColor is needed.
    RenderDevice::clear(1, black, 0, 0, 0, 1.0f);
    EXPECT_THAT(rec.names(), ElementsAre("glClear"));

    rec.reset();
    // Colour and stencil value are new while depth stays 1.0, hence no glClearDepthf. The 0.5 in
    // lime is 127.5 of 255 and reads back as 128.
    RenderDevice::clear(1, lime, 1, 1, 128, 1.0f);
    EXPECT_THAT(rec.names(), ElementsAre("glClearColor", "glClearStencil", "glClear"));
    EXPECT_EQ(rec.calls()[2].args[0], GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    EXPECT_EQ(gl().readPixel(10, 10), (gltest::Rgba{128, 255, 0, 255}));

    rec.reset();
    RenderDevice::clear(1, lime, 1, 1, 128, 1.0f);
    EXPECT_THAT(rec.names(), ElementsAre("glClear"));

    rec.reset();
    // The stencil argument drops from 128 to 0 here, yet no glClearStencil is expected: a value
    // counts only when its buffer is being cleared.
    RenderDevice::clear(0, nullptr, 1, 0, 0, 0.25f);
    EXPECT_THAT(rec.names(), ElementsAre("glClearDepthf", "glClear"));
}

// glClear is cut to the scissor box, so the device must switch the scissor off to clear the whole
// target. It has to note that in the mirror as well, or the next apply would take the scissor for
// still on.
TEST_F(RenderDeviceTest, ClearTurnsScissorOffAndTheStateTurnsItOnAgain)
{
    xt::RasterizerStateDesc desc;
    desc.ScissorEnable = true;
    auto state = RenderDevice::createRasterizerState(desc);
    // The returned handle holds the one reference; creating the state leaves no second owner
    // behind.
    EXPECT_EQ(state.refCount(), 1);

    RenderDevice::applyRasterizerState(*state);
    EXPECT_TRUE(enabled(GL_SCISSOR_TEST));
    RenderDevice::clear(0, nullptr, 1, 0, 0, 1.0f);
    EXPECT_FALSE(enabled(GL_SCISSOR_TEST));

    GlCallRecorder rec;
    // This is the same state object as before, so a shortcut that compared only objects would
    // wrongly send nothing. Only the scissor differs from the mirror, which gives exactly one
    // glEnable.
    RenderDevice::applyRasterizerState(*state);
    EXPECT_THAT(rec.names(), ElementsAre("glEnable"));
    EXPECT_TRUE(enabled(GL_SCISSOR_TEST));
    rec.reset();
    RenderDevice::applyRasterizerState(*state);
    EXPECT_TRUE(rec.calls().empty());
}

// glClear obeys the depth mask: with depth writes off, a depth clear would leave the buffer as it
// was. The device therefore turns writes on first, and the depth test comes back on with them.
TEST_F(RenderDeviceTest, ClearRestoresDepthTestAndDepthWrites)
{
    xt::DepthStencilStateDesc desc;
    desc.DepthEnable = false;
    desc.DepthWriteMask = false;
    RenderDevice::applyDepthStencilState(*RenderDevice::createDepthStencilState(desc));
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));

    RenderDevice::clear(0, nullptr, 1, 0, 0, 1.0f);
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes, GL_TRUE);
}

TEST_F(RenderDeviceTest, CullModesAndDepthBias)
{
    struct Case
    {
        int32_t cull;
        bool culling;
        GLint face;
    };
    // Init leaves back-face culling on, so this order makes each case a real change: front, then
    // none, then back again. For CullNone the face is not compared, because GL keeps the last mode
    // while culling is off.
    for (const Case c : {Case{xt::CullFront, true, GL_FRONT}, Case{xt::CullNone, false, 0},
                         Case{xt::CullBack, true, GL_BACK}})
    {
        xt::RasterizerStateDesc desc;
        desc.CullMode = c.cull;
        RenderDevice::applyRasterizerState(*RenderDevice::createRasterizerState(desc));
        EXPECT_EQ(enabled(GL_CULL_FACE), c.culling) << c.cull;
        if (c.culling)
        {
            EXPECT_EQ(integer(GL_CULL_FACE_MODE), c.face) << c.cull;
        }
    }

    xt::RasterizerStateDesc biased;
    // The slope-scaled bias becomes GL's factor and the constant bias its units. Two different
    // values, 1.5 and 2, make a swap of the two visible.
    biased.DepthBias = 2.0f;
    biased.SlopeScaledDepthBias = 1.5f;
    RenderDevice::applyRasterizerState(*RenderDevice::createRasterizerState(biased));
    EXPECT_TRUE(enabled(GL_POLYGON_OFFSET_FILL));
    GLfloat factor = 0, units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(factor, 1.5f);
    EXPECT_EQ(units, 2.0f);

    // A default descriptor carries no bias, so applying it must switch the offset off and not
    // merely leave the old numbers in place.
    RenderDevice::applyRasterizerState(*RenderDevice::createRasterizerState(xt::RasterizerStateDesc()));
    EXPECT_FALSE(enabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(RenderDeviceTest, DescriptorIndicesSelectTheirGlConstants)
{
    // Position in these arrays is the descriptor's integer value, so reordering the device's own
    // tables or the enums breaks the test. Index 4, for example, must give GL_LESS.
    const GLint compare[8] = {GL_ALWAYS, GL_NEVER,  GL_EQUAL,   GL_NOTEQUAL,
                              GL_LESS,   GL_LEQUAL, GL_GREATER, GL_GEQUAL};
    const GLint factors[8] = {
        GL_ZERO,      GL_ONE,      GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
        GL_SRC_COLOR, GL_DST_COLOR};
    for (int32_t i = 0; i < 8; ++i)
    {
        xt::DepthStencilStateDesc depth;
        depth.DepthFunc = i;
        RenderDevice::applyDepthStencilState(*RenderDevice::createDepthStencilState(depth));
        EXPECT_EQ(integer(GL_DEPTH_FUNC), compare[i]) << i;

        // Every field gets its own index so that mixed-up arguments show. For i = 3 the colour
        // factors are 3 and 4, the alpha factors 4 and 5, the colour operation is subtract and the
        // alpha operation add.
        xt::BlendStateDesc blend;
        blend.SrcBlend = i;
        blend.DstBlend = 7 - i;
        blend.SrcBlendAlpha = (i + 1) % 8;
        blend.DstBlendAlpha = (i + 2) % 8;
        blend.BlendOp = i % 2;
        blend.BlendOpAlpha = 1 - i % 2;
        RenderDevice::applyBlendState(*RenderDevice::createBlendState(blend));
        EXPECT_EQ(integer(GL_BLEND_SRC_RGB), factors[i]) << i;
        EXPECT_EQ(integer(GL_BLEND_DST_RGB), factors[7 - i]) << i;
        EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), factors[(i + 1) % 8]) << i;
        EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), factors[(i + 2) % 8]) << i;
        EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), i % 2 ? GL_FUNC_SUBTRACT : GL_FUNC_ADD) << i;
        EXPECT_EQ(integer(GL_BLEND_EQUATION_ALPHA), i % 2 ? GL_FUNC_ADD : GL_FUNC_SUBTRACT) << i;
    }
}

TEST_F(RenderDeviceTest, BlendStateTwiceSendsNothingTheSecondTime)
{
    xt::BlendStateDesc desc;
    desc.SrcBlend = xt::BlendSrcAlpha;
    desc.DstBlend = xt::BlendInvSrcAlpha;
    desc.BlendOp = xt::BlendOpSubtract;
    desc.WriteMask[0] = xt::WriteRed | xt::WriteAlpha;
    auto state = RenderDevice::createBlendState(desc);
    GlCallRecorder rec;
    RenderDevice::applyBlendState(*state);
    EXPECT_THAT(rec.names(),
                ElementsAre("glEnable", "glBlendFuncSeparate", "glBlendEquationSeparate", "glColorMask"));
    // Entry 3 is the glColorMask call. Red and alpha were asked for, so its red, green, blue and
    // alpha arguments are 1, 0, 0, 1.
    EXPECT_THAT(rec.calls()[3].args, ElementsAre(1, 0, 0, 1));
    rec.reset();
    RenderDevice::applyBlendState(*state);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(RenderDeviceTest, ZeroWriteMaskKeepsColourUntilAColourClearRestoresIt)
{
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    RenderDevice::clear(1, red, 0, 0, 0, 1.0f);

    xt::BlendStateDesc desc;
    desc.BlendEnable[0] = false;
    desc.WriteMask[0] = 0;
    RenderDevice::applyBlendState(*RenderDevice::createBlendState(desc));
    glClear(GL_COLOR_BUFFER_BIT); // around the device: the mask holds
    EXPECT_EQ(gl().readPixel(5, 5), (gltest::Rgba{255, 0, 0, 255}));

    // glClear obeys the colour mask, so the device must open all four channels before it clears,
    // or the blue would never arrive.
    RenderDevice::clear(1, blue, 0, 0, 0, 1.0f);
    EXPECT_EQ(gl().readPixel(5, 5), (gltest::Rgba{0, 0, 255, 255}));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_THAT(mask, ElementsAre(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
}

TEST_F(RenderDeviceTest, BindTexturesActivatesOnlyUnitsWhoseBindingChanges)
{
    GLuint names[3] = {};
    glGenTextures(3, names);
    xt::TextureUnit units[2] = {{xt::Sampler2D, names[0]}, {xt::Sampler2D, names[1]}};
    RenderDevice::bindTextures(2, units);
    // Unit 0 is active at the end, so it was visited last. The next call touches unit 1 alone and
    // stays there, which shows that there is no extra switch back to unit 0.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);

    units[1].name = names[2];
    GlCallRecorder rec;
    RenderDevice::bindTextures(2, units);
    EXPECT_THAT(rec.names(), ElementsAre("glActiveTexture", "glBindTexture"));
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(names[2]));

    rec.reset();
    RenderDevice::bindTextures(2, units);
    EXPECT_TRUE(rec.calls().empty());

    // bindTexture2D works on unit 0, but the call before left unit 1 active, so the unit must be
    // switched before the bind. The recorder was just seen empty and needs no reset.
    RenderDevice::bindTexture2D(names[1]);
    EXPECT_THAT(rec.names(), ElementsAre("glActiveTexture", "glBindTexture"));
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(names[1]));
    glDeleteTextures(3, names);
}

TEST_F(RenderDeviceTest, ResetStateCacheForgetsSwitchesAndTexturesWithoutCallingGl)
{
    GLuint texture = 0, buffer = 0;
    glGenTextures(1, &texture);
    glGenBuffers(1, &buffer);
    RenderDevice::setAttribEnabled(2, true);
    RenderDevice::bindTexture2D(texture);
    RenderDevice::bindVertexBuffer(buffer);

    GlCallRecorder rec;
    // Forgetting concerns the mirror only; GL still has the attribute on and the texture bound.
    // That is why the repeated requests below are sent although they change nothing in GL.
    RenderDevice::resetStateCache();
    EXPECT_TRUE(rec.calls().empty());

    // Attribute switches and texture bindings are sent again; buffers are not forgotten.
    RenderDevice::setAttribEnabled(2, true);
    RenderDevice::bindTexture2D(texture);
    RenderDevice::bindVertexBuffer(buffer);
    EXPECT_THAT(rec.names(), ElementsAre("glEnableVertexAttribArray", "glBindTexture"));
    // The buffer is unbound through the device before it is deleted. Deleting it while bound would
    // set GL's binding to 0 and leave the mirror, which reset does not clear for buffers, with a
    // stale name.
    RenderDevice::setAttribEnabled(2, false);
    RenderDevice::bindVertexBuffer(0);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &texture);
}

TEST_F(RenderDeviceTest, ADeletedTextureNameThatGlReusesIsBoundAgain)
{
    xt::Texture2D_GLES2* first = xt::createTexture2D();
    // The name is copied out because the object is gone by the time it is needed again.
    const uint32_t name = first->glName;
    RenderDevice::bindTexture2D(name);
    delete first; // GL unbinds it
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);

    // The name comes back as a new texture, as a driver may hand it out again.
    glBindTexture(GL_TEXTURE_2D, name);
    glBindTexture(GL_TEXTURE_2D, 0);
    // GL has 0 bound now. If the mirror still held the name from before the delete, this call
    // would be skipped and the binding would stay 0.
    RenderDevice::bindTexture2D(name);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(name));
    GLuint n = name;
    glDeleteTextures(1, &n);
}

TEST_F(RenderDeviceTest, TheFramebufferBoundAtInitIsTheScreen)
{
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 8, 8);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // Init has to run while the framebuffer is bound, because it takes whatever is bound at that
    // moment as the screen.
    RenderDevice::init();
    EXPECT_EQ(RenderDevice::defaultFramebuffer(), fbo);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A null target means the screen, which here is the remembered framebuffer and not GL's 0. GL
    // was moved to 0 behind the device just before, so the bind must really be sent.
    RenderDevice::setRenderTarget(nullptr);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), GLint(fbo));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
}

TEST_F(RenderDeviceTest, PlatformAndUploadFormats)
{
    EXPECT_TRUE(RenderDevice::isCurrentPlatform(1));
    EXPECT_FALSE(RenderDevice::isCurrentPlatform(0));
    EXPECT_FALSE(RenderDevice::isCurrentPlatform(2));
    // Most formats upload as themselves. The exceptions are 7 and 10, which become 9, and 8, which
    // becomes 6.
    const int32_t expected[12] = {0, 1, 2, 3, 4, 5, 6, 9, 6, 9, 9, 11};
    for (int32_t f = 0; f < 12; ++f)
        EXPECT_EQ(RenderDevice::uploadFormat(f), expected[f]) << f;
}

// The frame driver may start the device again; GL must then hold what the
// mirror was reset to, or a binding the mirror thinks is 0 would be skipped
// (a dynamic draw would read its client pointers as offsets into a buffer).
TEST_F(RenderDeviceTest, ASecondInitPutsGlInTheStateItResetsTheMirrorTo)
{
    xt::ShaderProgramGLES2* flat = program(gltest::kFlatColorSource, __LINE__);
    GLuint buffers[2] = {};
    GLuint textures[2] = {};
    glGenBuffers(2, buffers);
    glGenTextures(2, textures);
    RenderDevice::useProgram(flat->program);
    RenderDevice::bindVertexBuffer(buffers[0]);
    RenderDevice::bindIndexBuffer(buffers[1]);
    RenderDevice::setAttribEnabled(3, true);
    const xt::TextureUnit units[2] = {{xt::Sampler2D, textures[0]}, {xt::Sampler2D, textures[1]}};
    RenderDevice::bindTextures(2, units);
    // These three calls bypass the device, so its mirror cannot know of them. Init must therefore
    // send its values outright instead of comparing with the mirror first.
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);

    RenderDevice::init();

    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    // Starts at the opposite of the expected answer, so a query that writes nothing fails the
    // check. The masks further down start at GL_FALSE for the same reason.
    GLint attribute = 1;
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribute);
    EXPECT_EQ(attribute, GL_FALSE);
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0})
    {
        // GL reports the 2D binding of the active unit only, so each unit has to be made active
        // before it is asked.
        glActiveTexture(unit);
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0) << "unit " << unit - GL_TEXTURE0;
    }
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    GLboolean colorMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_THAT(colorMask, testing::Each(GL_TRUE));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_THAT(clear, ElementsAre(0.0f, 0.0f, 0.0f, 1.0f));

    // What the mirror holds is what GL holds: binding through the device sends it again.
    GlCallRecorder rec;
    RenderDevice::bindVertexBuffer(buffers[0]);
    RenderDevice::bindVertexBuffer(0);
    EXPECT_THAT(rec.names(), ElementsAre("glBindBuffer", "glBindBuffer"));
    glDeleteBuffers(2, buffers);
    glDeleteTextures(2, textures);
}

} // namespace
