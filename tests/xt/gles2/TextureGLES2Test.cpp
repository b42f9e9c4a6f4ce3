/*
 * Exercises texture upload, sampling and render targets against a live GL ES 2 context. Some tests
 * draw a texture and read pixels back, others record the GL calls that an upload makes, and the
 * refusal tests also capture stdout to check the error text. The render target tests work the
 * other way round: they draw or clear into a texture through a framebuffer and then look at what
 * arrived. Objects from the create functions belong to the test, which deletes them itself.
 */
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "GlCallRecorder.h"
#include "xt/gles2/PixelFormat.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/TextureGLES2.h"

using gltest::GlCallRecorder;
using gltest::kIdentity;
using gltest::Rgba;
using testing::ElementsAre;
using testing::HasSubstr;
using xt::RenderDevice;

namespace
{

class TextureTest : public gltest::DrawTest
{
};

// What GL shows for an RGBA colour stored in a format.
Rgba shown(int32_t format, Rgba rgba)
{
    // Four bytes hold one pixel of the widest format used here. Going through the format and back
    // gives the expectation the same losses as the upload: opaque red stored as FormatA8 keeps
    // just its alpha and comes out as {0, 0, 0, 255}.
    std::vector<uint8_t> stored(4);
    xt::PixelConverter(xt::FormatR8G8B8A8, format).convert(1, rgba.data(), stored.data());
    Rgba out{};
    xt::PixelConverter(format, xt::FormatR8G8B8A8).convert(1, stored.data(), out.data());
    if (format == xt::FormatA8)
        out[0] = out[1] = out[2] = 0; // GL reads alpha textures as black
    return out;
}

TEST_F(TextureTest, EveryUncompressedFormatUploadsWithItsMipmaps)
{
    // One solid colour per level of an 8 x 8 texture; a quad of 8 >> i
    // pixels samples level i. Channels of 0 and 255 survive every format.
    const Rgba levelColours[4] = {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {255, 255, 255, 0}};
    const int32_t formats[] = {xt::FormatL8,       xt::FormatA8,       xt::FormatL8A8,   xt::FormatR5G6B5,
                               xt::FormatR4G4B4A4, xt::FormatR5G5B5A1, xt::FormatR8G8B8, xt::FormatR8G8B8A8};
    for (int32_t format : formats)
    {
        SCOPED_TRACE(xt::pixelFormatInfo(format)->name);
        // These vectors must live until the upload, because levelData holds bare pointers into
        // them.
        std::vector<uint8_t> levels[4];
        const void* levelData[4];
        for (int i = 0; i < 4; ++i)
        {
            const int side = 8 >> i;
            std::vector<uint8_t> rgba;
            for (int p = 0; p < side * side; ++p)
                rgba.insert(rgba.end(), levelColours[i].begin(), levelColours[i].end());
            levels[i].resize(size_t(xt::levelSize(side, side, format)));
            xt::PixelConverter(xt::FormatR8G8B8A8, format)
                .convert(side * side, rgba.data(), levels[i].data());
            levelData[i] = levels[i].data();
        }
        xt::Texture2D_GLES2* texture = xt::createTexture2D();
        texture->upload("levels", 8, 8, 4, format, xt::FilterLinear, levelData);
        EXPECT_EQ(texture->levels, 4);
        EXPECT_EQ(texture->format, format);

        clearScreen();
        // The quads start at x = 2, 14, 26 and 38 and are 8, 4, 2 and 1 pixels wide, so they do
        // not overlap. Squeezing 8 texels into 8 >> i pixels is a reduction by 2^i, which makes GL
        // choose level i.
        for (int i = 0; i < 4; ++i)
            drawTextured(texture, 2.0f + 12.0f * float(i), 2.0f, float(8 >> i));
        for (int i = 0; i < 4; ++i)
        {
            // The offsets are 4, 2, 1 and 0, so the pixels read lie at x = 6, 16, 27 and 38.
            const int centre = (8 >> i) / 2;
            EXPECT_EQ(gl().readPixel(2 + 12 * i + centre, 2 + centre), shown(format, levelColours[i]))
                << "level " << i;
        }
        delete texture;
    }
}

// A width of 256 = 2^8 needs nine levels to reach one pixel. The height arrives earlier, at level
// 6, and has to be held at 1 from there on, since 64 >> 7 would be 0.
TEST_F(TextureTest, EachLevelHalvesDownToOnePixel)
{
    std::vector<uint8_t> pixels(256 * 64 * 4);
    // All nine levels point at one buffer sized for the largest. The contents do not matter, as
    // the test looks at sizes alone.
    std::vector<const void*> levelData(9, pixels.data());
    xt::Texture2D_GLES2* texture = xt::createTexture2D();
    GlCallRecorder rec;
    texture->upload("wide", 256, 64, 9, xt::FormatR8G8B8A8, xt::FilterTrilinear, levelData.data());
    std::vector<std::string> sizes;
    // Indices 2 and 3 are positions in the recorder's argument list, not in GL's signature, where
    // width and height are the fourth and fifth parameters.
    for (const gltest::GlCall& c : rec.named("glTexImage2D"))
        sizes.push_back(std::to_string(c.args[2]) + "x" + std::to_string(c.args[3]));
    EXPECT_THAT(sizes, ElementsAre("256x64", "128x32", "64x16", "32x8", "16x4", "8x2", "4x1", "2x1", "1x1"));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    delete texture;
}

// With a single level the minifying filter must not be a mipmap one, or GL ES 2 would treat the
// texture as incomplete. With five levels, filter 0 still ignores the mipmaps, and 3 gives the
// same result as 2.
TEST_F(TextureTest, FiltersFollowTheLevelCount)
{
    struct Case
    {
        int32_t levels, filter;
        GLint min, mag;
    };
    const Case cases[] = {
        {1, 0, GL_NEAREST, GL_NEAREST},
        {1, 2, GL_LINEAR, GL_LINEAR},
        {5, 0, GL_NEAREST, GL_NEAREST},
        {5, 1, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {5, 2, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {5, 3, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
    };
    std::vector<uint8_t> pixels(16 * 16);
    std::vector<const void*> levelData(5, pixels.data());
    for (const Case& c : cases)
    {
        xt::Texture2D_GLES2* texture = xt::createTexture2D();
        texture->upload("f", 16, 16, c.levels, xt::FormatL8, c.filter, levelData.data());
        GLint min = 0, mag = 0, wrap = 0;
        // These queries read whatever texture is bound, so they depend on upload leaving its
        // texture bound on the active unit.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(min, c.min) << c.levels << " levels, filter " << c.filter;
        EXPECT_EQ(mag, c.mag) << c.levels << " levels, filter " << c.filter;
        EXPECT_EQ(wrap, GL_REPEAT);
        delete texture;
    }
}

TEST_F(TextureTest, FormatsThatMustBeConvertedFirstAreRefused)
{
    std::vector<uint8_t> pixels(4 * 4 * 4);
    const void* levelData[1] = {pixels.data()};
    for (int32_t format : {xt::FormatA8R8G8B8, xt::FormatR8G8B8X8, xt::FormatB8G8R8A8, xt::FormatNone})
    {
        xt::Texture2D_GLES2* texture = xt::createTexture2D();
        GlCallRecorder rec;
        // googletest allows one stdout capture at a time, so each start here is paired with a
        // GetCapturedStdout before the next round.
        testing::internal::CaptureStdout();
        texture->upload("raw", 4, 4, 1, format, xt::FilterLinear, levelData);
        EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("ERROR: texture raw"));
        EXPECT_EQ(rec.count("glTexImage2D"), 0) << format;
        // A refused upload must leave the object as it was created, without a format or a size,
        // and not half filled in.
        EXPECT_EQ(texture->format, xt::FormatNone);
        EXPECT_EQ(texture->width, 0);
        delete texture;
    }
}

TEST_F(TextureTest, CompressedFormatsGoToTheDriverOnlyWhenItDecodesThem)
{
    // This driver has ETC1 and no PVRTC.
    std::vector<uint8_t> blocks(64, 0);
    const void* levelData[1] = {blocks.data()};
    xt::Texture2D_GLES2* pvrtc = xt::createTexture2D();
    {
        // The inner scope ends this recorder before the one for the ETC1 upload starts.
        GlCallRecorder rec;
        testing::internal::CaptureStdout();
        pvrtc->upload("pvr", 8, 8, 1, xt::FormatPVRTC4_RGBA, xt::FilterLinear, levelData);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ERROR: texture pvr: the driver does not support the compressed format PVRTC4_RGBA\n");
        EXPECT_EQ(rec.count("glCompressedTexImage2D"), 0);
        EXPECT_EQ(pvrtc->format, xt::FormatNone);
    }

    // One ETC1 block: both halves base colour (15, 0, 0), modifier +2 for
    // every pixel, so the 4 x 4 level is (255, 2, 2).
    const uint8_t etc1[8] = {0xFF, 0x00, 0x00, 0x00, 0, 0, 0, 0};
    const void* etcLevel[1] = {etc1};
    xt::Texture2D_GLES2* etc = xt::createTexture2D();
    GlCallRecorder rec;
    etc->upload("etc", 4, 4, 1, xt::FormatETC1_RGB, xt::FilterNearest, etcLevel);
    ASSERT_EQ(rec.count("glCompressedTexImage2D"), 1);
    // ETC1 packs 4 x 4 pixels into 8 bytes, so this level is exactly one block.
    EXPECT_EQ(rec.named("glCompressedTexImage2D")[0].args[4], 8); // bytes of the level
    drawTextured(etc, 8, 8, 8);
    EXPECT_EQ(gl().readPixel(12, 12), (Rgba{255, 2, 2, 255}));
    delete etc;
    delete pvrtc;
}

// A colour render buffer for tests: the engine's buffers expose their
// texture as operation 2.
class ColourBuffer : public xt::DepthStencilBuffer
{
  public:
    // Sets the inherited size, from which createFrameBuffer can take the target's size, and
    // allocates a texture without giving it pixels.
    ColourBuffer(int32_t w, int32_t h)
    {
        width = w;
        height = h;
        m_texture.allocate(w, h, xt::FormatR8G8B8A8, xt::FilterNearest);
    }
    // The cast is needed because the method is const but returns a pointer through which the
    // texture can be changed. The buffer keeps ownership, so it must outlive its users.
    xt::Texture2D* texture() const override { return const_cast<xt::Texture2D_GLES2*>(&m_texture); }

  private:
    xt::Texture2D_GLES2 m_texture;
};

TEST_F(TextureTest, ADepthTextureTargetRendersAndIsSampledBack)
{
    // This framebuffer is never drawn to. It makes the current binding something other than 0, so
    // that a creation function which reset the binding to 0 would be noticed.
    GLuint bound = 0;
    glGenFramebuffers(1, &bound);
    ColourBuffer colour(8, 8);
    glBindFramebuffer(GL_FRAMEBUFFER, bound);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           static_cast<xt::Texture2D_GLES2*>(colour.texture())->glName, 0);

    GlCallRecorder rec;
    xt::DepthStencilBufferGLES2* depth = xt::createDepthStencilBuffer(64, 64, 0);
    // Without colour buffers the size can come from the depth buffer alone, hence the 64 x 64
    // expected below.
    xt::FrameBufferGLES2* shadow = xt::createFrameBuffer(0, nullptr, depth);
    GLint after = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(GLuint(after), bound); // creation leaves the target alone
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    EXPECT_EQ(shadow->width, 64);
    EXPECT_EQ(shadow->height, 64);
    EXPECT_EQ(depth->texture()->format, xt::FormatDepth16);
    for (const gltest::GlCall& c : rec.named("glTexParameteri"))
        EXPECT_NE(c.args[1], GL_TEXTURE_COMPARE_MODE_EXT) << "no shadow samplers on this driver";

    // Depth pass: a quad at z = 0.5 writes window depth 0.25 over a clear of 1.
    RenderDevice::setRenderTarget(shadow);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // There is no colour attachment, so the colour count is 0 and the colour pointer null; the
    // pass clears depth to 1.
    RenderDevice::clear(0, nullptr, 1, 0, 0, 1.0f);
    const float white[4] = {1, 1, 1, 1};
    xt::ShaderProgramGLES2* flat = program(gltest::kFlatColorSource);
    flat->uniforms().setStandardValue(xt::StdColor, xt::UniformVec4, 4, 1, white);
    // Covers pixels 16 to 48 of the 64 x 64 target, leaving a border that keeps the cleared depth.
    xt::StaticGeometryGLES2* occluder = rectangle(16, 16, 48, 48, 0.5f);
    RenderDevice::draw(occluder, flat, kIdentity);

    // Screen pass: show the depth texture.
    RenderDevice::setRenderTarget(nullptr);
    clearScreen();
    // The target is switched back first, because sampling a texture while rendering into it is
    // undefined in GL. At 64 pixels wide the quad shows one texel per pixel, so positions match
    // those of the depth pass.
    drawTextured(depth->texture(), 0, 0, 64);
    const Rgba inside = gl().readPixel(32, 32);
    // A depth of 0.25 reads as 0.25 * 255 = 63.75. The two points outside the occluder show the
    // cleared depth of 1 as 255.
    EXPECT_NEAR(inside[0], 64, 2);
    EXPECT_EQ(gl().readPixel(4, 4)[0], 255);
    EXPECT_EQ(gl().readPixel(60, 32)[0], 255);

    delete occluder;
    // The framebuffer goes before the depth buffer it renders into.
    delete shadow;
    delete depth;
    glDeleteFramebuffers(1, &bound);
}

TEST_F(TextureTest, AColourAndDepthTargetTakesTheColourBuffersSize)
{
    ColourBuffer colour(16, 8);
    xt::DepthStencilBufferGLES2* depth = xt::createDepthStencilBuffer(16, 8, 0);
    xt::DepthStencilBuffer* colours[1] = {&colour};
    xt::FrameBufferGLES2* target = xt::createFrameBuffer(1, colours, depth);
    EXPECT_EQ(target->width, 16);
    EXPECT_EQ(target->height, 8);

    RenderDevice::setRenderTarget(target);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    const float teal[4] = {0, 0.5f, 0.5f, 1};
    RenderDevice::clear(1, teal, 1, 0, 0, 1.0f);
    // (15, 7) is the far corner of a 16 x 8 target, so the clear covered the whole area. A channel
    // of 0.5 is stored as 128.
    EXPECT_EQ(gl().readPixel(15, 7), (Rgba{0, 128, 128, 255}));
    RenderDevice::setRenderTarget(nullptr);
    // The same pixel on the screen is still black, which shows that the clear stayed inside the
    // target.
    EXPECT_EQ(gl().readPixel(15, 7), (Rgba{0, 0, 0, 255}));
    delete target;
    delete depth;
}

} // namespace
