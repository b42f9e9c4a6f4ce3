#pragma once
// A fresh GL context with the device started on it, as the frame driver
// starts it, and small helpers for drawing and reading back.

#include <array>
#include <cstdint>

#include "support/GlContext.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/GeometryGLES2.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/ShaderProgramGLES2.h"
#include "xt/gles2/Texture.h"

namespace gltest
{

using Rgba = std::array<uint8_t, 4>;

class DeviceTest : public support::GlTest
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Pixel-aligned 2D: one unit is one pixel, origin bottom left.
    void usePixelProjection();

    // Black, depth 1.
    void clearScreen();

    // A program from a source holding both stages.
    xt::ShaderProgramGLES2* program(const char* source, int line = 0);

    // Two triangles covering [x0, x1] x [y0, y1] at depth z (positions
    // only, slot 0), drawn through the device.
    xt::StaticGeometryGLES2* rectangle(float x0, float y0, float x1, float y1, float z = 0.0f);
};

// Pixel projection on a cleared screen, and a quad showing a texture.
class DrawTest : public DeviceTest
{
  protected:
    void SetUp() override;

    // A quad of s x s pixels at (x, y, z) showing the whole texture.
    void drawTextured(xt::Texture* texture, float x, float y, float s, float z = 0.0f);
    // The same quad showing the texture from (u0, vLow) at its lower left
    // corner to (u1, vHigh) at its upper right.
    void drawTexturedPart(xt::Texture* texture, float x, float y, float s, float z, float u0, float vLow,
                          float u1, float vHigh);
};

extern const float kIdentity[16];

// A vertex as the render layer's meshes lay it out: position, normal,
// colour and two texture coordinate sets.
struct MeshVertex
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv[4];
};
static_assert(sizeof(MeshVertex) == 44);

// Two triangles (corners 0 1 2 and 0 2 3) of four such vertices, sent to GL.
xt::StaticGeometryGLES2* meshQuad(const MeshVertex* corners, bool texCoordsFlat = false);

// The vertex stage of flat sources: position through u_mvpMatrix.
#define GLTEST_FLAT_VERTEX_STAGE                                                                             \
    "#ifdef VERTEX\n"                                                                                        \
    "attribute vec4 a_position;\n"                                                                           \
    "uniform mat4 u_mvpMatrix;\n"                                                                            \
    "void main() { gl_Position = u_mvpMatrix * a_position; }\n"                                              \
    "#endif\n"

// Vertex position through u_mvpMatrix; every fragment u_color.
extern const char* const kFlatColorSource;
// Texture coordinates from a_texCoord0; the fragment is u_textureMain.
extern const char* const kTexturedSource;

} // namespace gltest
