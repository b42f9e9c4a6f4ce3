/*
 * Checks how quads from several addQuads calls gather in one batch and leave in a single draw. The
 * first test reads the batch's arrays through the returned description, so it needs no drawing.
 * The second flushes to the screen and compares every pixel, with a recorder counting the GL
 * calls. The last fills a small batch until a call is turned away.
 */
#include <GLES2/gl2.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "DeviceFixture.h"
#include "GlCallRecorder.h"
#include "xt/gles2/QuadBatcher.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/TextureGLES2.h"

using gltest::GlCallRecorder;
using gltest::kIdentity;
using gltest::Rgba;
using testing::ElementsAre;
using testing::HasSubstr;
using xt::QuadVertex;

namespace
{

// The font shader's shape: texture coordinate scale and offset, vertex
// colour and a colour uniform, all of which the batch sets.
const char* const kBatchSource = R"(
#ifdef VERTEX
attribute vec4 a_position;
attribute vec2 a_texCoord0;
attribute vec4 a_color;
uniform mat4 u_mvpMatrix;
uniform vec4 u_tex0ScaleOffset;
varying vec2 v_uv;
varying vec4 v_color;
void main()
{
    v_uv = a_texCoord0 * u_tex0ScaleOffset.xy + u_tex0ScaleOffset.zw;
    v_color = a_color;
    gl_Position = u_mvpMatrix * a_position;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D u_textureMain;
uniform vec4 u_color;
varying vec2 v_uv;
varying vec4 v_color;
void main() { gl_FragColor = texture2D(u_textureMain, v_uv) * v_color * u_color; }
#endif
)";

// Relative to the four corners of one quad; the batch adds its running vertex count.
const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Red goes in the lowest byte, so {1, 2, 3, 4} becomes 0x04030201. On a little-endian machine the
// bytes then lie in memory as r, g, b, a.
uint32_t packed(Rgba c)
{
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// The unit square placed at (x, y) with side s.
std::vector<QuadVertex> square(float x, float y, float s, Rgba colour)
{
    const uint32_t c = packed(colour);
    return {{x, y, 0, 0, 0, c}, {x + s, y, 0, 1, 0, c}, {x + s, y + s, 0, 1, 1, c}, {x, y + s, 0, 0, 1, c}};
}

class QuadBatcherTest : public gltest::DrawTest
{
};

TEST_F(QuadBatcherTest, QuadsAppendAfterTheRunningVertexCount)
{
    xt::QuadBatcher batch(4, 8, 16);
    TextureEntry page;
    page.scaleU = 0.5f;
    page.scaleV = 0.25f;
    page.offsetU = 0.5f;
    TextureEntry other;
    const Rgba tint = {1, 2, 3, 4};
    // square() returns a temporary that ends with this statement. The batch keeps its own copy of
    // the vertices, which the checks below read through desc.
    batch.addQuads(page, 2, kQuadIndices, 4, square(0, 0, 1, tint).data());
    const xt::GeometryDesc& desc = batch.addQuads(other, 2, kQuadIndices, 4, square(5, 0, 1, tint).data());

    EXPECT_EQ(batch.rangeCount, 2);
    EXPECT_EQ(batch.triangleCount, 4);
    EXPECT_EQ(batch.vertexCount, 8);
    EXPECT_THAT(std::vector<uint16_t>(desc.indices, desc.indices + 12),
                ElementsAre(0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7));
    // The description covers the full capacity, three indices for each of the eight triangles
    // asked for, although 12 are filled so far.
    EXPECT_EQ(desc.indexCount, 24);
    // Five floats and one packed colour.
    EXPECT_EQ(desc.vertexStride, 24);

    // Vertices 0 to 3 belong to the first quad and 4 to 7 to the second, so v[5] is the second
    // quad's lower right corner at x = 5 + 1.
    const QuadVertex* v = static_cast<const QuadVertex*>(desc.vertices);
    EXPECT_EQ(v[2].u, 1.0f); // (1, 1) through scale (0.5, 0.25) and offset (0.5, 0)
    EXPECT_EQ(v[2].v, 0.25f);
    EXPECT_EQ(v[0].u, 0.5f);
    EXPECT_EQ(v[6].u, 1.0f); // the identity entry leaves coordinates alone
    EXPECT_EQ(v[5].x, 6.0f);
    EXPECT_EQ(v[5].color, packed(tint));
}

TEST_F(QuadBatcherTest, AFlushDrawsAKnownPatternInOneCall)
{
    // A 2 x 2 page; each quadrant of the screen shows one texel through its
    // own entry. The first range's texture serves the whole batch.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const uint8_t blackTexel[4] = {0, 0, 0, 255};
    const void* pageLevel[1] = {texels};
    const void* blackLevel[1] = {blackTexel};
    xt::Texture2D_GLES2* page = xt::createTexture2D();
    xt::Texture2D_GLES2* black = xt::createTexture2D();
    // Nearest filtering gives each quadrant one flat colour; linear filtering would blend
    // neighbouring texels and break the exact comparison.
    page->upload("page", 2, 2, 1, xt::FormatR8G8B8A8, xt::FilterNearest, pageLevel);
    black->upload("black", 1, 1, 1, xt::FormatR8G8B8A8, xt::FilterNearest, blackLevel);

    // Quadrant 3 samples the white texel, so its yellow can come only from the vertex colour.
    const Rgba white = {255, 255, 255, 255}, yellow = {255, 255, 0, 255};
    const Rgba expected[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, yellow};
    xt::QuadBatcher batch(8, 16, 32);
    for (int k = 0; k < 4; ++k)
    {
        TextureEntry entry;
        // Later entries name the black texture on purpose: if the flush used it for their quads,
        // those quadrants would come out black.
        entry.texture = k == 0 ? page : black;
        // Each quad maps to half the page in both directions. For k = 3 both offsets are 0.5, so
        // coordinates run from 0.5 to 1 and hit the last texel.
        entry.scaleU = entry.scaleV = 0.5f;
        entry.offsetU = 0.5f * float(k % 2);
        entry.offsetV = 0.5f * float(k / 2);
        batch.addQuads(
            entry, 2, kQuadIndices, 4,
            square(32.0f * float(k % 2), 32.0f * float(k / 2), 32, k == 3 ? yellow : white).data());
    }

    xt::ShaderProgramGLES2* p = program(kBatchSource);
    // Starts after the uploads and the program creation, so their calls stay out of the log.
    GlCallRecorder rec;
    batch.flush(p, kIdentity);
    ASSERT_EQ(rec.count("glDrawElements"), 1);
    // Four quads of six indices: the draw covers what was added, not the capacity of 48.
    EXPECT_EQ(rec.named("glDrawElements")[0].args[1], 24);
    EXPECT_EQ(batch.rangeCount, 0);
    EXPECT_EQ(batch.triangleCount, 0);
    EXPECT_EQ(batch.vertexCount, 0);

    std::vector<uint8_t> pixels(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // GL returns the bottom row first, which matches the projection. Pixel (40, 10) gives
            // 0 * 2 + 1, the green quadrant.
            const Rgba want = expected[(y / 32) * 2 + x / 32];
            const uint8_t* got = &pixels[size_t(4 * (y * 64 + x))];
            // Every mismatch is counted, but the first five alone are printed to keep a broken run
            // readable.
            if (!std::equal(want.begin(), want.end(), got) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(got[0]) << "," << int(got[1])
                              << "," << int(got[2]) << "," << int(got[3]);
        }
    EXPECT_EQ(wrong, 0);

    // Empty now: a second flush sets nothing and draws nothing.
    rec.reset();
    batch.flush(p, kIdentity);
    EXPECT_TRUE(rec.calls().empty());
    delete page;
    delete black;
}

TEST_F(QuadBatcherTest, ACallThatDoesNotFitIsRefused)
{
    // Room for two triangles and six vertices. The first call uses two and four; the second would
    // need four and eight.
    xt::QuadBatcher batch(4, 2, 6);
    TextureEntry entry;
    batch.addQuads(entry, 2, kQuadIndices, 4, square(0, 0, 1, {}).data());
    // The warning goes to standard output, and capturing from here ties it to the second call.
    testing::internal::CaptureStdout();
    batch.addQuads(entry, 2, kQuadIndices, 4, square(2, 0, 1, {}).data());
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("WARNING: quad batch full"));
    // A refused call is dropped whole, so the counts still describe the first quad.
    EXPECT_EQ(batch.rangeCount, 1);
    EXPECT_EQ(batch.triangleCount, 2);
    EXPECT_EQ(batch.vertexCount, 4);
}

} // namespace
