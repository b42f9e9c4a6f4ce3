#pragma once
// The OpenGL ES 2.0 device: process-wide operations over one block of state.
// It takes the framebuffer bound at init as the screen, reads the driver's
// extension list once, puts GL into the engine's default state and mirrors
// every state it sets, so a state already in place is never sent again.
// Main thread only.

#include <cstdint>

#include "xt/base/Array.h"
#include "xt/base/Matrix.h"
#include "xt/base/RefPtr.h"
#include "xt/base/String.h"
#include "xt/gles2/RenderStates.h"

namespace xt
{

class FrameBuffer;
class GeometryBase;
class ShaderProgramGLES2;
struct TextureUnit;

struct RenderStats
{
    uint32_t drawCalls = 0;
    uint32_t pointIndices = 0;
    uint32_t lineIndices = 0;
    uint32_t triangleIndices = 0;
};

class RenderDevice
{
  public:
    // Texture units the mirror keeps bindings for.
    static constexpr int kTextureUnits = 8;

    // With the GL context current and the frame's target framebuffer bound.
    static void init();

    static void resetStats();
    static const RenderStats& stats();
    // Counts one draw call of indexCount indices of a primitive type.
    static void countDraw(int32_t primitive, int32_t indexCount);

    static const Array<String>& extensions();
    static bool hasExtension(const char* name);
    // Whether a vertex shader can sample a texture (ES 2.0 lets a device
    // offer no texture unit to its vertex shaders).
    static bool samplesTexturesPerVertex();

    // Destroys every shader program made; the cache starts empty again.
    static void releaseAll();

    // modelViewProjection is always projection x modelView; each draw sets
    // the model-view matrix.
    static void setProjection(const Matrix4& m);
    static const Matrix4& projection();
    static const Matrix4& modelView();
    static const Matrix4& modelViewProjection();

    // Binds a framebuffer object, or the screen for null. Sets no viewport.
    static void setRenderTarget(FrameBuffer* frameBuffer);
    static uint32_t defaultFramebuffer();

    // colorFlag bit 0 clears colour (rgba read only then); a non-zero
    // depthFlag or stencilFlag clears those buffers.
    static void clear(uint32_t colorFlag, const float* rgba, uint32_t depthFlag, uint32_t stencilFlag,
                      int32_t stencilValue, float depthValue);

    static RefPtr<RasterizerState> createRasterizerState(const RasterizerStateDesc& desc);
    static RefPtr<DepthStencilState> createDepthStencilState(const DepthStencilStateDesc& desc);
    static RefPtr<BlendState> createBlendState(const BlendStateDesc& desc);
    static void applyRasterizerState(const RasterizerState& state);
    static void applyDepthStencilState(const DepthStencilState& state);
    static void applyBlendState(const BlendState& state);
    // Sets depth writes in GL and in the mirror alike, whatever the mirror
    // believed: for code that switched them behind the device's back (the
    // shadow volumes' stencil passes) to hand GL back in a known state, so
    // the next state block that wants them off is applied.
    static void setDepthWrite(bool enabled);

    // True for 1, the platform of "GLES2" techniques.
    static bool isCurrentPlatform(int32_t platformId);

    // The format a picture of this format is converted to before upload.
    static int32_t uploadFormat(int32_t format);

    // Compiles a pass's program, or returns the one already made for the same
    // text. Throws CompileError when a stage does not compile.
    static ShaderProgramGLES2* createShaderProgram(const char* fileName, int32_t line, const char* source);

    // modelView: 16 floats, column-major.
    static void drawRange(GeometryBase* geometry, int32_t firstIndex, int32_t indexCount,
                          ShaderProgramGLES2* program, const float* modelView);
    static void draw(GeometryBase* geometry, ShaderProgramGLES2* program, const float* modelView);
    // Called just before (after false) and after (true) the GL draw of every
    // drawRange, for the benchmark's count of fragments by effect.
    using DrawObserver = void (*)(const ShaderProgramGLES2& program, bool after);
    static void setDrawObserver(DrawObserver observer);

    // Mirrored binders: GL is called only when the mirror differs.
    static void useProgram(uint32_t name);
    static void bindIndexBuffer(uint32_t name);
    static void bindVertexBuffer(uint32_t name);
    static void setAttribEnabled(int32_t slot, bool enabled);
    static void bindTextures(int32_t count, const TextureUnit* units);
    static void bindTexture2D(uint32_t name);
    // GL unbinds an object when it is deleted; the mirror forgets it with it,
    // so a recycled name is bound again.
    static void forgetTexture(uint32_t name);
    static void forgetBuffer(uint32_t name);
    // Forgets attribute switches and texture bindings without calling GL.
    static void resetStateCache();
};

} // namespace xt
