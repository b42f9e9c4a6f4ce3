// The render layer on Mesa's ES 2.0 context with the real bundle: effects,
// font atlas and fonts as the game loads them. Pixels are read at a few
// chosen points, with a tolerance.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/Light.h"
#include "render/RenderContext.h"
#include "render/RenderContextData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/TempDataRoots.h"
#include "xt/base/FileSystem.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/DeviceFixture.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/ShaderProgramGLES2.h"
#include "xt/resources/ResourceManager.h"

namespace
{

using Rgba = std::array<uint8_t, 4>;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The size of the GL surface. The projection set in start() makes one unit one pixel, so sprite
// corners and read positions share these coordinates.
constexpr int kWidth = 128;
constexpr int kHeight = 96;

// The corners of [x0, x1] x [y0, y1], counter-clockwise on screen.
std::array<float, 12> square(float x0, float y0, float x1, float y1)
{
    return {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0};
}

// Column-major, so the depth is the translation in element 14, where recordDepth reads it back. A
// greater z is nearer to the viewer.
std::array<float, 16> atDepth(float z)
{
    std::array<float, 16> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m[14] = z;
    return m;
}

// Builds the whole layer for each test. start() is apart from SetUp() so that a derived fixture
// can prepare its own bundle first, or a test can start the layer again after changing the files.
class RenderLayerTest : public testing::Test
{
  protected:
    void SetUp() override { start(support::builtBundle()); }

    void start(const std::string& root)
    {
        try
        {
            gl = std::make_unique<support::GlContext>(kWidth, kHeight);
        }
        catch (const std::exception& e)
        {
            // FAIL() returns from start() alone. When SetUp() made the call, gtest sees the fatal
            // failure and skips the test body, so no test runs without a context.
            FAIL() << "no OpenGL ES 2.0 context: " << e.what();
        }
        glClearColor(0, 0, 0, 1);
        xt::RenderDevice::init();
        resources = std::make_unique<xt::ResourceManager>(&xt::IOSFileSystem::instance(), root.c_str());
        rc = std::make_unique<RenderContext>();
        // Only init() runs under the capture, so log holds just what it reported: nothing for a
        // whole bundle, one message or more for a damaged one.
        testing::internal::CaptureStdout();
        result = rc->init(*resources, root.c_str());
        log = testing::internal::GetCapturedStdout();
        glViewport(0, 0, kWidth, kHeight);
        // One unit is one pixel, with the origin at the bottom left. Depths from -100 to 100 are
        // visible, which bounds the z a test may use.
        xt::RenderDevice::setProjection(xt::orthoMatrix(0, kWidth, 0, kHeight, -100, 100));
        // Grey 0.25 is 64 in a byte, the value the tests expect wherever nothing was drawn.
        clear(0.25f);
    }

    void TearDown() override
    {
        // The reverse of start(): the layer goes before the resources it was given, and the GL
        // context last, because GL objects can only be deleted while a context is current.
        rc.reset();
        resources.reset();
        xt::RenderDevice::releaseAll();
        gl.reset();
    }

    void clear(float grey)
    {
        const float c[4] = {grey, grey, grey, 1};
        xt::RenderDevice::clear(1, c, 1, 0, 0, 1.0f);
    }

    // The corners and the matrix are locals that end with this call, while the queue is drawn
    // later, so the layer has to take what it needs from them at once. The null entry selects the
    // null texture, which leaves the colour to decide what is seen.
    void sprite(float x0, float y0, float x1, float y1, const float* color, float z = 0.0f)
    {
        const auto p = square(x0, y0, x1, y1);
        const auto m = atDepth(z);
        rc->drawSprite(p.data(), 4, nullptr, m.data(), color, nullptr);
    }

    // Compares red, green and blue only; the alpha in expected is there to complete the type.
    void expectPixel(int x, int y, Rgba expected, int tolerance = 6)
    {
        const Rgba got = gl->readPixel(x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[size_t(c)], expected[size_t(c)], tolerance)
                << "channel " << c << " at (" << x << ", " << y << ")";
    }

    std::unique_ptr<support::GlContext> gl;
    std::unique_ptr<xt::ResourceManager> resources;
    std::unique_ptr<RenderContext> rc;
    // A value other than 0, so an init() that never ran cannot pass for a success.
    int32_t result = -100;
    std::string log;
};

TEST_F(RenderLayerTest, StartsWithEveryEffectAndBothFontsOfTheBundle)
{
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log, "");
    RenderContextData& d = rc->data();
    // Counts slots and not effect ids, so the vertex-texel twin of Opaque, which has a slot of its
    // own, is checked as well.
    for (int i = 0; i < kEffectSlotCount; ++i)
        EXPECT_TRUE(d.effects[i].drawable()) << i;
    ASSERT_EQ(d.fonts.count, 2);
    for (const FontSlot& font : d.fonts)
    {
        SCOPED_TRACE(font.name);
        ASSERT_NE(font.page->texture, nullptr);
        EXPECT_GT(font.font->glyphCount(), 190);
        // This is why a text scale of 64 in the tests below draws one pixel per design pixel.
        EXPECT_FLOAT_EQ(font.font->lineHeightPixels(), 64.0f);
    }
    // One atlas page holds both fonts.
    EXPECT_EQ(d.fonts[0].page->texture, d.fonts[1].page->texture);
    EXPECT_EQ(d.currentEffect, &d.effects[EffectDepthlessOpaque]);
    EXPECT_EQ(d.currentQueue, &d.opaqueQueue);
    EXPECT_FLOAT_EQ(rc->textScale(), 1.0f);
    EXPECT_FLOAT_EQ(d.textShadowOffset[0], 2.0f);
}

TEST_F(RenderLayerTest, AnOverlaySpriteLandsAtItsPlaceInItsColour)
{
    rc->begin2D();
    rc->setEffect(EffectDepthlessAlphaBlendColorize);
    const float orange[4] = {1, 0.5f, 0, 1};
    sprite(10, 20, 30, 40, orange);
    rc->end2D();
    expectPixel(20, 30, {255, 128, 0, 255});
    // Just inside the corner at (10, 20). The next two points lie just outside the left and the
    // top edge, so a shift of a few pixels would show.
    expectPixel(11, 21, {255, 128, 0, 255});
    expectPixel(8, 30, {64, 64, 64, 255});
    expectPixel(20, 42, {64, 64, 64, 255});
}

TEST_F(RenderLayerTest, OpaqueDrawsComeFirstAndBlendedOnesBackToFront)
{
    rc->begin2D();
    // A half-transparent red queued before an opaque blue: the red still blends over the blue.
    rc->setEffect(EffectDepthlessAlphaBlendColorize);
    const float halfRed[4] = {1, 0, 0, 0.5f};
    sprite(10, 10, 40, 40, halfRed);
    rc->setEffect(EffectOpaque);
    const float blue[4] = {0, 0, 1, 1};
    sprite(10, 10, 40, 40, blue); // unlit Opaque shows half bright
    // Blended sprites by depth: the red one at z 5 is queued first and still lands on top.
    rc->setEffect(EffectDepthlessAlphaBlendColorize);
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    sprite(60, 10, 90, 40, red, 5.0f);
    sprite(60, 10, 90, 40, green, -3.0f);
    // Equal depths keep their order: the later one on top.
    sprite(60, 50, 90, 80, red, 1.0f);
    sprite(60, 50, 90, 80, green, 1.0f);
    rc->end2D();
    // The blue is drawn first and leaves (0, 0, 128). Half red over it gives 255 x 0.5 = 128 in
    // red and 128 x 0.5 = 64 in blue. Drawn as queued, the blue would have covered the red.
    expectPixel(25, 25, {128, 0, 64, 255}, 8);
    // Sorted back to front, the green at -3 goes first and the red at 5 covers it, against the
    // order of the calls.
    expectPixel(75, 25, {255, 0, 0, 255});
    expectPixel(75, 65, {0, 255, 0, 255});
}

// The depth of every draw the device makes, in the order it makes them.
std::vector<float> drawnDepths;
// The device calls an observer before and after each draw; taking only the first call gives one
// entry a draw.
void recordDepth(const xt::ShaderProgramGLES2&, bool after)
{
    if (!after)
        drawnDepths.push_back(xt::RenderDevice::modelView().m[14]);
}

TEST_F(RenderLayerTest, OpaqueDrawsGoNearestFirstSoTheDepthTestHidesWhatLiesBehind)
{
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    for (const bool submission : {false, true})
    {
        SCOPED_TRACE(submission ? "in submission order" : "nearest first");
        // Both passes draw at the same places, so the second must not start from the first one's
        // picture.
        clear(0.0f);
        rc->setSubmissionOrder(submission);
        drawnDepths.clear();
        xt::RenderDevice::setDrawObserver(recordDepth);
        rc->begin2D();
        rc->setEffect(EffectOpaque);
        sprite(10, 10, 50, 50, red, -5.0f);  // far, queued first
        sprite(20, 20, 60, 60, green, 5.0f); // near
        sprite(30, 30, 70, 70, blue, 0.0f);
        rc->setEffect(EffectAlphaTest);
        sprite(80, 10, 90, 20, red, -2.0f);
        sprite(80, 30, 90, 40, red, 3.0f);
        rc->setEffect(EffectDepthlessAlphaBlendColorize);
        sprite(100, 10, 110, 20, green, 9.0f); // blended: after every opaque draw
        rc->end2D();
        // The observer is set on the device through a static call and would go on recording in
        // later draws if it were left in place.
        xt::RenderDevice::setDrawObserver(nullptr);
        rc->setSubmissionOrder(false);
        // The queues follow each other the same way in both modes: opaque, alpha-tested, blended.
        // Only the order within the first two changes: -5, 5, 0 becomes 5, 0, -5, and -2, 3
        // becomes 3, -2.
        const std::vector<float> expected =
            submission ? std::vector<float>{-5, 5, 0, -2, 3, 9} : std::vector<float>{5, 0, -5, 3, -2, 9};
        EXPECT_EQ(drawnDepths, expected);
        // The picture is the depth test's either way: the nearest square on top.
        expectPixel(15, 15, {128, 0, 0, 255});
        // All three squares cover (35, 35), and the green one at z 5 is the nearest. The points
        // before and after it lie in the red or the blue square alone.
        expectPixel(35, 35, {0, 128, 0, 255});
        expectPixel(65, 65, {0, 0, 128, 255});
    }
}

TEST_F(RenderLayerTest, ADepthlessMultiplyDarkensWhatIsBehindIt)
{
    clear(0.8f);
    rc->begin2D();
    rc->setEffect(EffectDepthlessMultiplyColorize);
    const float half[4] = {0.5f, 0.5f, 0.5f, 1};
    sprite(10, 10, 50, 50, half);
    rc->end2D();
    // 0.8 x 0.5 = 0.4, which is 102 in a byte; beside the sprite the 0.8 stays at 204.
    expectPixel(30, 30, {102, 102, 102, 255});
    expectPixel(60, 30, {204, 204, 204, 255});
}

TEST_F(RenderLayerTest, ShadowedTextShowsABlackCopyOfItsAlphaAtTheOffset)
{
    // The letter is a plain upright bar, so the middle of its box is inked and can be read as a
    // solid colour.
    const Glyph* bar = rc->data().fonts[0].font->glyphOrFallback('I');
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->width, 4);
    rc->begin2D();
    rc->setEffect(EffectDepthlessAlphaBlendColorize);
    rc->setFont(0);
    rc->setTextScale(64.0f); // one pixel per design pixel
    rc->setTextColor(1, 1, 1, 0.5f);
    // Shifted by more than its own width, the copy lies clear of the bar, and each can be read
    // against the bare background.
    const float dx = float(bar->width) + 6.0f, dy = -4.0f;
    rc->setTextShadowOffset(dx, dy);
    const float x = 20.0f, y = 80.0f;
    rc->drawTextShadowed("%c", x, y, 'I');
    rc->end2D();
    // The middle of the bar: half-transparent white over the grey, and half
    // black where only the copy lies.
    const int cx = int(x + float(bar->xoffset) + float(bar->width) / 2.0f);
    // Screen y grows upwards while a glyph's offset and height run down from the top of the line,
    // so both are subtracted.
    const int cy = int(y - float(bar->yoffset) - float(bar->height) / 2.0f);
    // White at half alpha over grey 64: 127.5 + 32 is about 160. The black copy takes the text's
    // alpha too, so it only halves the grey to 32. A copy at full alpha would give 0.
    expectPixel(cx, cy, {160, 160, 160, 255}, 8);
    expectPixel(cx + int(dx), cy + int(dy), {32, 32, 32, 255}, 8);
    expectPixel(cx + int(dx) + bar->width + 8, cy, {64, 64, 64, 255});
}

TEST_F(RenderLayerTest, TheLightIntensityIsReadWhenTheDrawReachesGl)
{
    Light light;
    light.direction[0] = 0.0f;
    light.direction[1] = 0.0f;
    // The corners of square() run counter-clockwise, which makes the sprite's normal (0, 0, 1) as
    // well, so this direction lights it in full.
    light.direction[2] = 1.0f;
    rc->setLight(&light);
    rc->begin3D();
    rc->setEffect(EffectOpaque);
    const float white[4] = {1, 1, 1, 1};
    sprite(10, 10, 40, 40, white); // queued at intensity 0
    // The queued record refers to the light itself and not to its intensity, so this later change
    // still counts: the sprite comes out at 255 and not at the half brightness of an unlit one.
    // The light must therefore live until the queues are drawn.
    rc->setLightIntensity(1.0f);
    rc->end3D();
    expectPixel(25, 25, {255, 255, 255, 255});
}

TEST_F(RenderLayerTest, TheFrontFacePassDrawsBackFacesAndLeavesCullingAsItWas)
{
    rc->begin3D();
    rc->setEffect(EffectOpaque);
    const float white[4] = {1, 1, 1, 1};
    // Clockwise on screen: a back face.
    const std::array<float, 12> back = {10, 10, 0, 10, 40, 0, 40, 40, 0, 40, 10, 0};
    rc->drawSprite(back.data(), 4, nullptr, kIdentity, white, nullptr);
    // With true the pass shows back faces, so the sprite appears, half bright because no light is
    // set. It also empties the queue, so end3D() below has only the second sprite to draw.
    rc->drawQueues(true);
    expectPixel(25, 25, {128, 128, 128, 255});
    const std::array<float, 12> backToo = {60, 10, 0, 60, 40, 0, 90, 40, 0, 90, 10, 0};
    rc->drawSprite(backToo.data(), 4, nullptr, kIdentity, white, nullptr);
    rc->end3D();
    // end3D() draws with the usual culling, which drops this back face and leaves the grey. Had
    // the pass before left its own culling behind, 128 would be read here.
    expectPixel(75, 25, {64, 64, 64, 255});
}

TEST_F(RenderLayerTest, TheShadowMapIsMadeOnceAndBoundForItsPass)
{
    rc->createShadowMap(256, 128);
    // Asks for another size on purpose: the map made first has to stay, at 256 x 128.
    rc->createShadowMap(512, 512);
    const TextureEntry* map = rc->shadowMapTexture();
    ASSERT_NE(map->texture, nullptr);
    EXPECT_EQ(map->width, 256);
    EXPECT_EQ(map->height, 128);
    GLint bound = -1;
    rc->bindShadowMap();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Compared with the device's own default framebuffer and not with 0, since on iOS the screen
    // is itself a framebuffer object.
    EXPECT_NE(GLuint(bound), xt::RenderDevice::defaultFramebuffer());
    rc->bindScreen();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), xt::RenderDevice::defaultFramebuffer());
}

// The backdrop gives the picture of drawing it first, as queued, whether it
// reaches GL after the depth-tested draws or, when a draw that writes no depth
// is queued among them, before them.
TEST_F(RenderLayerTest, TheBackdropAndOpaqueDrawsKeepTheSubmissionOrdersPicture)
{
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    const float white[4] = {1, 1, 1, 1};
    const float halfWhite[4] = {1, 1, 1, 0.5f};
    // Draws the same scene in either order and returns the whole screen, so that two runs can be
    // compared. The sprites overlap in depth and one is blended, so a wrong order would change
    // pixels.
    const auto frame = [&](bool submissionOrder, bool depthless)
    {
        rc->setSubmissionOrder(submissionOrder);
        clear(0.25f);
        rc->begin3D();
        // The backdrop under its own projection: half the screen's units, so
        // a 64 x 48 quad covers it all. At z -99.9 it lies behind everything.
        rc->beginBackdrop(xt::orthoMatrix(0, kWidth / 2, 0, kHeight / 2, -100, 100));
        rc->setEffect(EffectOpaque);
        sprite(0, 0, kWidth / 2, kHeight / 2, blue, -99.9f);
        rc->endBackdrop();
        rc->setEffect(EffectOpaque);
        sprite(10, 10, 50, 50, green, -10.0f); // far, queued first
        sprite(30, 30, 70, 70, red, 10.0f);    // near
        rc->setEffect(EffectAlphaTest);
        sprite(60, 10, 80, 40, green, 20.0f);
        if (depthless)
        {
            // This draw leaves no depth behind. A backdrop reaching GL after it would pass the
            // depth test there and paint over it, so the backdrop has to go first in this case.
            rc->setEffect(EffectDepthlessOpaque);
            sprite(90, 60, 120, 90, white, 0.0f); // it draws its texture alone
        }
        rc->setEffect(EffectDepthlessAlphaBlendColorize);
        sprite(100, 10, 120, 30, halfWhite, 50.0f);
        rc->end3D();
        std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    for (const bool depthless : {false, true})
    {
        SCOPED_TRACE(depthless ? "with a depthless draw" : "depth-tested draws only");
        const std::vector<uint8_t> queued = frame(true, depthless);
        const std::vector<uint8_t> fast = frame(false, depthless);
        // Compared byte for byte and without a tolerance, all 128 x 96 x 4 = 49152 of them; the
        // points below then show that the shared picture is also the right one.
        EXPECT_TRUE(queued == fast);
        // Unlit Opaque shows half bright.
        expectPixel(20, 20, {0, 128, 0, 255});
        expectPixel(40, 40, {128, 0, 0, 255});
        expectPixel(70, 20, {0, 128, 0, 255});
        expectPixel(5, 90, {0, 0, 128, 255});
        // Half white over the backdrop's (0, 0, 128): 127.5 in red and green, and 127.5 + 64 = 191
        // in blue.
        expectPixel(110, 20, {128, 128, 191, 255}, 8);
        expectPixel(105, 75, depthless ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 128, 255});
    }
    // The device's projection is back for what follows the backdrop.
    rc->begin2D();
    rc->setEffect(EffectDepthlessAlphaBlendColorize);
    // Under the backdrop's projection x = 100 would land at pixel 200, off a screen 128 wide, and
    // the point below would miss the sprite.
    sprite(100, 60, 120, 80, red);
    rc->end2D();
    expectPixel(110, 70, {255, 0, 0, 255});
}

// A mesh whose every triangle takes one texel, drawn with Opaque, goes
// through the twin that samples at the vertices; any other mesh or effect
// keeps its own, and without the twin the flat mesh shows the same pixels.
std::vector<std::string> drawnPrograms;

// Collects the program of each draw, once a draw, so a test can tell which shader a mesh went
// through even where the pixels are the same.
void recordProgram(const xt::ShaderProgramGLES2& program, bool after)
{
    if (!after)
        drawnPrograms.push_back(program.name.c_str());
}

TEST_F(RenderLayerTest, OpaqueMeshesOfOneTexelATriangleAreShadedAtTheirVertices)
{
    // A flat mesh has the coordinate (0.5, 0.5) at all four vertices, so each triangle reads one
    // texel. Otherwise the corners get (0, 0), (1, 0), (0, 1) and (1, 1), and the texel changes
    // across the triangle.
    const auto squareMesh = [](float x0, bool flat)
    {
        gltest::MeshVertex v[4] = {};
        const float xs[4] = {x0, x0 + 30, x0 + 30, x0};
        const float ys[4] = {10, 10, 40, 40};
        for (int i = 0; i < 4; ++i)
            v[i] = {{xs[i], ys[i], 0},
                    {0, 0, 1},
                    {255, 255, 255, 255},
                    {flat ? 0.5f : float(i % 2), flat ? 0.5f : float(i / 2), 0, 0}};
        return std::unique_ptr<xt::StaticGeometry>(gltest::meshQuad(v, flat));
    };
    const std::unique_ptr<xt::StaticGeometry> flat = squareMesh(10, true);
    const std::unique_ptr<xt::StaticGeometry> varying = squareMesh(50, false);
    // Flat like the first, but drawn with OpaqueColorize, to show that a flat mesh alone is not
    // enough for the twin.
    const std::unique_ptr<xt::StaticGeometry> flatToo = squareMesh(90, true);
    EffectSlot& opaque = rc->data().effects[EffectOpaque];
    ASSERT_EQ(opaque.vertexTexelTwin, &rc->data().effects[kOpaqueVertexTexelSlot]);
    const auto frame = [&]
    {
        drawnPrograms.clear();
        clear(0.25f);
        xt::RenderDevice::setDrawObserver(recordProgram);
        rc->begin3D();
        rc->setEffect(EffectOpaque);
        rc->drawGeometry(flat.get(), nullptr, kIdentity);
        rc->drawGeometry(varying.get(), nullptr, kIdentity);
        rc->setEffect(EffectOpaqueColorize);
        rc->drawGeometry(flatToo.get(), nullptr, kIdentity);
        rc->end3D();
        xt::RenderDevice::setDrawObserver(nullptr);
        // Draws within a queue may be reordered by depth, so the names are sorted and only which
        // programs ran is compared.
        std::sort(drawnPrograms.begin(), drawnPrograms.end());
        std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    const std::vector<uint8_t> twinned = frame();
    EXPECT_EQ(drawnPrograms,
              (std::vector<std::string>{"Opaque.xtfx", "OpaqueColorize.xtfx", "OpaqueVertexTexel.xtfx"}));
    expectPixel(25, 25, {128, 128, 128, 255}); // unlit: the white texture half bright
    expectPixel(65, 25, {128, 128, 128, 255});

    opaque.vertexTexelTwin = nullptr; // a device whose vertices cannot sample
    const std::vector<uint8_t> alone = frame();
    // Without the twin the flat mesh falls back to Opaque itself, which now appears twice.
    EXPECT_EQ(drawnPrograms, (std::vector<std::string>{"Opaque.xtfx", "Opaque.xtfx", "OpaqueColorize.xtfx"}));
    EXPECT_TRUE(twinned == alone);
}

// A bundle with a broken effect, no outlined font description and no font
// atlas page: each is reported, the rest draws.
class DamagedBundleTest : public RenderLayerTest
{
  protected:
    // Does not call the base SetUp(): the copied bundle has to be damaged before start() reads it.
    // Working on a copy leaves the built bundle whole for the other tests.
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path from(support::builtBundle());
        // Without options fs::copy takes the directory and the files directly in it, but no deeper
        // ones.
        fs::copy(from / "Effects", fs::path(roots.resources()) / "Effects");
        fs::copy(from / "Fonts", fs::path(roots.resources()) / "Fonts");
        support::TempDataRoots::writeFile(roots.resources(), "Effects/DepthlessMultiplyColorize.xtfx",
                                          "Effect Broken { Technique");
        fs::remove(fs::path(roots.resources()) / "Fonts" / "Aldo_outline_0.fnt");
        start(roots.resources());
    }

    support::TempDataRoots roots;
};

TEST_F(DamagedBundleTest, ABrokenEffectOrFontIsReportedAndDrawsNothing)
{
    // A damaged part is reported in the log and does not make init() fail.
    EXPECT_EQ(result, 0);
    EXPECT_NE(log.find("ERROR: effect " + roots.resources() + "Effects/DepthlessMultiplyColorize.xtfx"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Aldo_outline_0.fnt"), std::string::npos) << log;
    EXPECT_FALSE(rc->data().effects[EffectDepthlessMultiplyColorize].drawable());

    rc->begin2D();
    rc->setEffect(EffectDepthlessMultiplyColorize);
    const float black[4] = {0, 0, 0, 1};
    // Black would stand out against the grey, so the 64 read at its place shows that an effect
    // which is not drawable skips its draws.
    sprite(10, 10, 40, 40, black);
    rc->setEffect(EffectDepthlessAlphaBlendColorize);
    const float red[4] = {1, 0, 0, 1};
    sprite(60, 10, 90, 40, red);
    // The font whose description was removed: its slot can still be chosen, but it measures 0 and
    // its text draws nothing.
    rc->setFont(1);
    rc->setTextScale(64.0f);
    rc->drawText("%s", 10.0f, 90.0f, "III");
    rc->end2D();
    expectPixel(25, 25, {64, 64, 64, 255});
    expectPixel(75, 25, {255, 0, 0, 255});
    EXPECT_FLOAT_EQ(rc->textWidth("III"), 0.0f);
}

TEST_F(DamagedBundleTest, WithoutTheFontPageTextDrawsNothing)
{
    // SetUp() has already started the layer with the page in place, so it is taken down here in
    // TearDown()'s order and started again without the page.
    rc.reset();
    resources.reset();
    xt::RenderDevice::releaseAll();
    gl.reset();
    // Both files go, so neither can serve in place of the other. Removing a file that does not
    // exist is no error for this call.
    for (const char* page : {"FontAtlas.png", "FontAtlas.pvr"})
        std::filesystem::remove(std::filesystem::path(roots.resources()) / "Fonts" / page);
    start(roots.resources());
    EXPECT_EQ(result, 0);
    EXPECT_NE(log.find("Fonts/FontAtlas"), std::string::npos) << log;
    rc->begin2D();
    rc->setEffect(EffectDepthlessAlphaBlendColorize);
    rc->setFont(0);
    rc->setTextScale(64.0f);
    rc->drawText("%s", 10.0f, 90.0f, "IIIIII");
    rc->end2D();
    for (int x = 10; x < 120; x += 7)
        expectPixel(x, 60, {64, 64, 64, 255});
    EXPECT_GT(rc->textWidth("IIIIII"), 0.0f); // the description still measures
}

} // namespace
