#pragma once
// The block behind a RenderContext handle, for the render layer's own files
// and its tests. Pointers not marked owned are borrowed.

#include <cstdint>

#include "render/BitmapFont.h"
#include "render/DrawQueue.h"
#include "render/PixelRect.h"
#include "render/QuadGeometry.h"
#include "xt/base/Array.h"
#include "xt/base/Matrix.h"
#include "xt/base/RefPtr.h"
#include "xt/gles2/RenderStates.h"
#include "xt/gles2/Texture.h"

struct Light;
namespace xt
{
class Effect;
class Pass;
class ResourceManager;
class ShaderProgramGLES2;
class UniformTable;
} // namespace xt

enum RenderMode : uint32_t
{
    RenderModeNone = 0,
    RenderMode2D = 1,
    RenderMode3D = 2,
};

// The slot of the Text effect after the thirteen selectable ones, then
// Opaque's twin that samples its texture at the vertices.
constexpr int32_t kTextEffectSlot = 13;
constexpr int32_t kOpaqueVertexTexelSlot = 14;
constexpr int32_t kEffectSlotCount = 15;

// One loaded effect with what its draws need, found once: the pass, its
// program and uniform table, and the places of the uniforms set by name.
struct EffectSlot
{
    xt::RefPtr<xt::Effect> effect; // owned reference; empty when the file failed to load
    xt::Pass* pass = nullptr;
    xt::ShaderProgramGLES2* program = nullptr;
    xt::UniformTable* parameters = nullptr;
    int32_t lightDir = -1; // uniform indices, -1 when the program has none
    int32_t lightIntensity = -1;
    int32_t lightCube = -1;
    int32_t mMatrix = -1;
    int32_t texRepeat = -1;
    // The pass's rasterizer state turned to cull front faces, for the front
    // face pass of drawQueues; empty when the pass culls nothing.
    xt::RefPtr<xt::RasterizerState> frontFaceState;
    DrawQueue* queue = nullptr; // the queue setEffect selects with it
    // Depth-tested, depth-writing and unblended: its draws hide what lies
    // behind them whatever is drawn after.
    bool orderFree = false;
    // Drawn in this effect's place for a mesh whose every triangle takes one
    // texel (GeometryDesc::texCoordsFlat); null when there is none.
    const EffectSlot* vertexTexelTwin = nullptr;

    bool drawable() const { return program != nullptr; }
};

struct FontSlot
{
    const char* name = nullptr;
    xt::QuadBatcher* batcher = nullptr; // owned
    BitmapFont* font = nullptr;         // owned
    TextureEntry* page = nullptr;       // the font's page in the font atlas
};

struct RenderContextData
{
    xt::ResourceManager* resources = nullptr;
    DrawQueue* currentQueue = nullptr;
    EffectSlot* currentEffect = nullptr;
    QuadGeometry* quadGeometry = nullptr; // owned
    Light* light = nullptr;
    xt::Texture* lightCube = nullptr;
    float drawColor[4] = {1, 1, 1, 1};
    FontSlot* currentFont = nullptr;
    TextStyle textStyle;
    uint32_t mode = RenderModeNone;
    DrawQueue opaqueQueue;
    DrawQueue alphaTestQueue;
    DrawQueue blendedQueue;
    // What lies behind everything (the sky), with the projection it was
    // queued under; see RenderContext::beginBackdrop.
    DrawQueue backdropQueue;
    xt::Matrix4 backdropProjection = xt::Matrix4::identity();
    bool queuingBackdrop = false;
    bool submissionOrder = false;
    uint8_t drawLayer = kDrawLayerDefault;
    PixelRect stencilArea;
    float lightDirection[3] = {};
    EffectSlot effects[kEffectSlotCount]; // EffectId order, then Text and the twin
    TextureEntry nullTexture{nullptr, xt::String(), -1, -1, 1.0f, 1.0f, 0.0f, 0.0f};
    xt::Texture2D* nullTextureObject = nullptr; // owned
    float spriteColor[4] = {1, 1, 1, 1};
    float textShadowOffset[2] = {0, 0};
    xt::Array<FontSlot> fonts;
    xt::FrameBuffer* shadowFrameBuffer = nullptr;        // owned
    xt::DepthStencilBuffer* shadowDepthBuffer = nullptr; // owned
    TextureEntry shadowMap;
    float spriteUvs[16] = {};
    xt::RefPtr<xt::RasterizerState> defaultRasterizer; // what follows a front-face pass // the four
                                                       // coordinate sets of the last textured sprite
};
