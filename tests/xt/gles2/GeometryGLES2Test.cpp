/*
 * Exercises static and dynamic geometry through the render device: its counters, index ranges,
 * data updates and model-view handling. The fixture builds rectangles in vectors owned by the
 * test, and the description it returns points into them. Tests draw these in white on a black
 * screen and read single pixels to learn where the shape landed. Pixels inside both the old and
 * new places are read, which tells a move from an extra copy.
 */
#include <GLES2/gl2.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "DeviceFixture.h"
#include "GlCallRecorder.h"
#include "xt/gles2/GeometryGLES2.h"
#include "xt/gles2/RenderDevice.h"

using gltest::GlCallRecorder;
using gltest::kIdentity;
using gltest::Rgba;
using xt::RenderDevice;

namespace
{

class GeometryTest : public gltest::DrawTest
{
  protected:
    void SetUp() override
    {
        gltest::DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        // The colour is set once on the program here, and the later draws of a test rely on it
        // staying there.
        flat = program(gltest::kFlatColorSource);
        const float white[4] = {1, 1, 1, 1};
        flat->uniforms().setStandardValue(xt::StdColor, xt::UniformVec4, 4, 1, white);
    }

    // Positions only, slot 0; the rectangles [x, x + 16] x [8, 24], each two triangles.
    static xt::GeometryDesc rectangles(std::vector<float>& vertices, std::vector<uint16_t>& indices,
                                       std::initializer_list<float> xs)
    {
        for (float x : xs)
        {
            // Indices start from the vertices already present. For the second rectangle 12 floats
            // are stored, so v is 4 and its indices are 4 5 6 4 6 7.
            const uint16_t v = uint16_t(vertices.size() / 3);
            vertices.insert(vertices.end(), {x, 8, 0, x + 16, 8, 0, x + 16, 24, 0, x, 24, 0});
            indices.insert(indices.end(),
                           {v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)});
        }
        xt::GeometryDesc desc;
        desc.indexCount = int32_t(indices.size());
        desc.vertexCount = int32_t(vertices.size() / 3);
        desc.vertexStride = 12;
        desc.attributes[0] = {true, 3, xt::ComponentFloat, false, 0};
        // Taken after the loop because growing a vector can move its storage. The vectors must
        // outlive the description and stay unchanged in size while it is in use.
        desc.indices = indices.data();
        desc.vertices = vertices.data();
        return desc;
    }

    // All four channels must match exactly, so a blended or partly coloured pixel counts as unlit.
    bool lit(int x, int y) { return gl().readPixel(x, y) == Rgba{255, 255, 255, 255}; }

    xt::ShaderProgramGLES2* flat = nullptr;
};

TEST_F(GeometryTest, ADrawCountsOneCallAndItsIndicesByPrimitive)
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    xt::GeometryDesc desc = rectangles(vertices, indices, {0, 16, 32, 48, 0, 16});
    ASSERT_EQ(desc.indexCount, 36);
    xt::StaticGeometryGLES2* triangles = xt::createStaticGeometry(desc);
    // One description serves all three geometries, as the primitive is changed between creations
    // and the index data stays the same.
    desc.primitive = xt::PrimitiveLines;
    xt::StaticGeometryGLES2* lines = xt::createStaticGeometry(desc);
    desc.primitive = xt::PrimitivePoints;
    xt::StaticGeometryGLES2* points = xt::createStaticGeometry(desc);

    RenderDevice::resetStats();
    RenderDevice::draw(triangles, flat, kIdentity);
    EXPECT_EQ(RenderDevice::stats().drawCalls, 1u);
    EXPECT_EQ(RenderDevice::stats().triangleIndices, 36u);

    // The counters run on from the triangle draw, giving three calls in total. Each range adds its
    // own length, 10 and 3, and not the 36 indices of its geometry.
    RenderDevice::drawRange(lines, 0, 10, flat, kIdentity);
    RenderDevice::drawRange(points, 0, 3, flat, kIdentity);
    EXPECT_EQ(RenderDevice::stats().drawCalls, 3u);
    EXPECT_EQ(RenderDevice::stats().lineIndices, 10u);
    EXPECT_EQ(RenderDevice::stats().pointIndices, 3u);

    // Created after the real draws so that its count starts at zero. An empty range must neither
    // reach GL nor raise drawCalls.
    GlCallRecorder rec;
    RenderDevice::drawRange(triangles, 0, 0, flat, kIdentity);
    EXPECT_EQ(rec.count("glDrawElements"), 0);
    EXPECT_EQ(RenderDevice::stats().drawCalls, 3u);

    RenderDevice::resetStats();
    EXPECT_EQ(RenderDevice::stats().triangleIndices, 0u);
    delete triangles;
    delete lines;
    delete points;
}

TEST_F(GeometryTest, ARangeStartsAtItsFirstIndexInBothKinds)
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    const xt::GeometryDesc desc = rectangles(vertices, indices, {8, 40});

    xt::StaticGeometryGLES2* uploaded = xt::createStaticGeometry(desc);
    // Uploaded data lives in GL buffers, so the static description holds no client pointers.
    EXPECT_EQ(uploaded->desc().indices, nullptr);
    EXPECT_EQ(uploaded->desc().vertices, nullptr);
    xt::DynamicGeometryGLES2* dynamic = xt::createDynamicGeometry(desc);
    // Dynamic geometry has memory of its own, which is why the test copies the data in before
    // drawing.
    EXPECT_NE(dynamic->desc().indices, desc.indices);
    std::copy(indices.begin(), indices.end(), dynamic->desc().indices);
    std::copy(vertices.begin(), vertices.end(), static_cast<float*>(dynamic->desc().vertices));

    for (xt::GeometryBase* g :
         {static_cast<xt::GeometryBase*>(uploaded), static_cast<xt::GeometryBase*>(dynamic)})
    {
        clearScreen();
        // Starting at index 6 skips the first rectangle, x from 8 to 24, and draws the second, x
        // from 40 to 56. Pixel 16 therefore stays black and pixel 48 is lit.
        RenderDevice::drawRange(g, 6, 6, flat, kIdentity);
        EXPECT_FALSE(lit(16, 16));
        EXPECT_TRUE(lit(48, 16));
    }
    // Switching between buffer and client arrays keeps both drawable.
    clearScreen();
    // The loop ended on the dynamic geometry. GL reads a pointer as a buffer offset only while a
    // buffer is bound, so this draw needs the static buffers bound again.
    RenderDevice::draw(uploaded, flat, kIdentity);
    EXPECT_TRUE(lit(16, 16));
    EXPECT_TRUE(lit(48, 16));
    delete uploaded;
    delete dynamic;
}

TEST_F(GeometryTest, AnUpdateReplacesTheStaticData)
{
    // The second rectangle gets its own vectors, because rectangles() appends and would otherwise
    // describe both places.
    std::vector<float> vertices, moved;
    std::vector<uint16_t> indices, movedIndices;
    xt::StaticGeometryGLES2* g = xt::createStaticGeometry(rectangles(vertices, indices, {8}));
    RenderDevice::draw(g, flat, kIdentity);
    EXPECT_TRUE(lit(16, 16));

    xt::updateStaticGeometry(g, rectangles(moved, movedIndices, {40}));
    clearScreen();
    RenderDevice::draw(g, flat, kIdentity);
    EXPECT_FALSE(lit(16, 16));
    EXPECT_TRUE(lit(48, 16));
    delete g;
}

TEST_F(GeometryTest, DynamicGeometryStartsZeroedAndDrawsWhatTheCallerWrites)
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    xt::GeometryDesc desc = rectangles(vertices, indices, {8});
    xt::DynamicGeometryGLES2* g = xt::createDynamicGeometry(desc);
    float* v = static_cast<float*>(g->desc().vertices);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(v[i], 0.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g->desc().indices[i], 0);

    std::copy(vertices.begin(), vertices.end(), v);
    std::copy(indices.begin(), indices.end(), g->desc().indices);
    // Both calls count whole elements: 4 vertices, not 12 floats, and 6 indices.
    g->updateVertices(0, 4);
    g->updateIndices(0, 6);
    RenderDevice::draw(g, flat, kIdentity);
    EXPECT_TRUE(lit(16, 16));

    // A step of three touches only the x values, moving the left edge from 8 to 40. No update call
    // follows, yet the next draw must show the move.
    for (int i = 0; i < 12; i += 3)
        v[i] += 32.0f; // rewritten in place for the next frame
    clearScreen();
    RenderDevice::draw(g, flat, kIdentity);
    EXPECT_FALSE(lit(16, 16));
    EXPECT_TRUE(lit(48, 16));
    delete g;
}

TEST_F(GeometryTest, TheDrawsModelViewEntersTheProductWithTheProjection)
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    xt::StaticGeometryGLES2* g = xt::createStaticGeometry(rectangles(vertices, indices, {8}));
    float moved[16];
    std::copy(kIdentity, kIdentity + 16, moved);
    // Entry 13 is the y translation, so the rectangle moves from y 8 to 24 up to 40 to 56 and
    // covers pixel (16, 48).
    moved[13] = 32.0f;
    RenderDevice::draw(g, flat, moved);
    EXPECT_TRUE(lit(16, 48));
    EXPECT_EQ(RenderDevice::modelView()[13], 32.0f);

    // A new projection keeps the last model-view.
    RenderDevice::setProjection(xt::Matrix4::identity());
    // With an identity projection the product equals the model-view. Finding 32 here, with no draw
    // in between, shows that setting the projection renews the product.
    EXPECT_EQ(RenderDevice::modelViewProjection()[13], 32.0f);
    delete g;
}

} // namespace
