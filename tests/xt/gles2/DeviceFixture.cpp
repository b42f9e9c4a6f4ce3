/*
 * Brings up the GL context and the render device for each test, takes them down again and supplies
 * small drawing helpers. Setup runs outwards from the context to the device, then to the
 * projection and the cleared screen, since each step needs the one before. The geometry helpers
 * describe four corners held in client memory and create static geometry from them.
 * drawTexturedPart goes on to draw its quad and delete it.
 */
#include "DeviceFixture.h"

#include <GLES2/gl2.h>

namespace gltest
{

// Column-major as GL expects, so entries 12 to 14 hold the translation. Serves as the model-view
// when vertices are already in pixels.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const char* const kFlatColorSource = GLTEST_FLAT_VERTEX_STAGE R"(
#ifdef FRAGMENT
precision mediump float;
uniform vec4 u_color;
void main() { gl_FragColor = u_color; }
#endif
)";

const char* const kTexturedSource = R"(
#ifdef VERTEX
attribute vec4 a_position;
attribute vec2 a_texCoord0;
uniform mat4 u_mvpMatrix;
varying vec2 v_uv;
void main() { v_uv = a_texCoord0; gl_Position = u_mvpMatrix * a_position; }
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D u_textureMain;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_textureMain, v_uv); }
#endif
)";

void DeviceTest::SetUp()
{
    support::GlTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so without this check
    // the device would start without a usable context.
    if (HasFatalFailure())
        return;
    // The frame driver's start-up frames leave this clear colour, which the
    // device's mirror starts with.
    glClearColor(0, 0, 0, 1);
    xt::RenderDevice::init();
}

void DeviceTest::TearDown()
{
    // The device lets go while the context it was started on still exists.
    xt::RenderDevice::releaseAll();
    support::GlTest::TearDown();
}

void DeviceTest::usePixelProjection()
{
    xt::RenderDevice::setProjection(xt::orthoMatrix(0, float(gl().width()), 0, float(gl().height()), -1, 1));
}

void DeviceTest::clearScreen()
{
    const float black[4] = {0, 0, 0, 1};
    xt::RenderDevice::clear(1, black, 1, 0, 0, 1.0f);
}

xt::ShaderProgramGLES2* DeviceTest::program(const char* source, int line)
{
    return xt::RenderDevice::createShaderProgram("tests/fixture.xtfx", line, source);
}

xt::StaticGeometryGLES2* DeviceTest::rectangle(float x0, float y0, float x1, float y1, float z)
{
    const float vertices[12] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    xt::GeometryDesc desc;
    desc.indexCount = 6;
    desc.vertexCount = 4;
    // Three floats of four bytes, tightly packed.
    desc.vertexStride = 12;
    desc.attributes[0] = {true, 3, xt::ComponentFloat, false, 0};
    desc.indices = indices;
    // The arrays are locals and end with this call; static geometry holds no pointer to them
    // afterwards, its own desc() having null for both.
    desc.vertices = const_cast<float*>(vertices);
    return xt::createStaticGeometry(desc);
}

xt::StaticGeometryGLES2* meshQuad(const MeshVertex* corners, bool texCoordsFlat)
{
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    xt::GeometryDesc desc;
    desc.indexCount = 6;
    desc.vertexCount = 4;
    desc.vertexStride = sizeof(MeshVertex);
    // Offsets follow MeshVertex: position at 0, normal at 12, colour at 24, coordinates at 28.
    // Slot 6 reads two of the four uv floats; the stride of 44 steps over the other two.
    desc.attributes[0] = {true, 3, xt::ComponentFloat, false, 0};
    desc.attributes[1] = {true, 3, xt::ComponentFloat, false, 12};
    desc.attributes[3] = {true, 4, xt::ComponentUnsignedByte, true, 24};
    desc.attributes[6] = {true, 2, xt::ComponentFloat, false, 28};
    desc.indices = indices;
    desc.vertices = const_cast<MeshVertex*>(corners);
    desc.texCoordsFlat = texCoordsFlat;
    return xt::createStaticGeometry(desc);
}

void DrawTest::SetUp()
{
    DeviceTest::SetUp();
    if (HasFatalFailure())
        return;
    usePixelProjection();
    clearScreen();
}

void DrawTest::drawTextured(xt::Texture* texture, float x, float y, float s, float z)
{
    drawTexturedPart(texture, x, y, s, z, 0, 0, 1, 1);
}

void DrawTest::drawTexturedPart(xt::Texture* texture, float x, float y, float s, float z, float u0,
                                float vLow, float u1, float vHigh)
{
    // Each corner is three position floats and two coordinates, 20 bytes with the coordinates at
    // byte 12. Corners run from the lower left through the lower right to the upper left, matching
    // the index order.
    float vertices[20] = {x,     y,     z, u0, vLow,  x + s, y,     z, u1, vLow,
                          x + s, y + s, z, u1, vHigh, x,     y + s, z, u0, vHigh};
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    xt::GeometryDesc desc;
    desc.indexCount = 6;
    desc.vertexCount = 4;
    desc.vertexStride = 20;
    desc.attributes[0] = {true, 3, xt::ComponentFloat, false, 0};
    desc.attributes[6] = {true, 2, xt::ComponentFloat, false, 12};
    desc.indices = indices;
    desc.vertices = vertices;
    xt::StaticGeometryGLES2* quad = xt::createStaticGeometry(desc);
    xt::ShaderProgramGLES2* textured = program(kTexturedSource);
    textured->uniforms().setStandardTexture(xt::StdTextureMain, xt::UniformTexture2D, 1, texture);
    xt::RenderDevice::draw(quad, textured, kIdentity);
    // GL completes commands already issued, so the quad need not outlive its draw call.
    delete quad;
}

} // namespace gltest
