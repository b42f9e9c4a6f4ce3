/*
 * Clears a 32 by 16 context to a known colour and reads pixels back, then asks a default context
 * for its version string and its depth and stencil bits.
 */
#include "support/GlContext.h"

#include <cstring>

TEST(GlContext, ClearsToAColourAndReadsItBack)
{
    support::GlContext gl(32, 16);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 15}, std::pair{16, 8}})
    {
        auto p = gl.readPixel(x, y);
        EXPECT_EQ(p[0], 255);
        // 0.5 scales to 127.5, which may round to 127 or 128, so one step is tolerated.
        EXPECT_NEAR(p[1], 128, 1);
        EXPECT_EQ(p[2], 0);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(GlContext, AnswersAsOpenGlEs2WithDepthAndStencil)
{
    support::GlContext gl;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version, "OpenGL ES 2.0", 13), 0) << version;
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(depth, 24);
    EXPECT_EQ(stencil, 8);
}
