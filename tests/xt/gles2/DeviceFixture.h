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

extern const float kIdentity[16];

// Vertex position through u_mvpMatrix; every fragment u_color.
extern const char* const kFlatColorSource;

} // namespace gltest
