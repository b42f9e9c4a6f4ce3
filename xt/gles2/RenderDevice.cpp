/*
 * Turns engine state descriptions, bindings and draws into OpenGL ES calls, with everything kept
 * in one DeviceState. The create functions wrap a description; the apply functions compare it with
 * the StateMirror and send only the groups that differ. A draw stores its matrices in the
 * program's uniform table, then selects the program, sends the uniforms and hands over to the
 * geometry. init has to run first, because it brings GL and the mirror to the same starting point.
 * Code that changes mirrored GL state directly must bring the mirror back into line, or a later
 * change may be skipped as already in place.
 */
#include "xt/gles2/RenderDevice.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "xt/base/HashMap.h"
#include "xt/base/Mat4.h"
#include "xt/gles2/GeometryGLES2.h"
#include "xt/gles2/PixelFormat.h"
#include "xt/gles2/ShaderProgramGLES2.h"
#include "xt/gles2/TextureGLES2.h"

namespace xt
{
namespace
{

constexpr int kTextureUnits = RenderDevice::kTextureUnits;
// Second index of StateMirror::textures: a GL unit holds a 2D and a cube binding at the same time,
// so each is remembered separately.
constexpr int kTarget2D = 0;
constexpr int kTargetCube = 1;

// Indexed by the DepthFunc value of a state description, so the order here must stay in step with
// that enumeration.
const GLenum kCompareFuncs[8] = {GL_ALWAYS, GL_NEVER,  GL_EQUAL,   GL_NOTEQUAL,
                                 GL_LESS,   GL_LEQUAL, GL_GREATER, GL_GEQUAL};
// Indexed by the blend factor values of a description, for colour and alpha alike; the order must
// match their enumeration.
const GLenum kBlendFactors[8] = {
    GL_ZERO,      GL_ONE,      GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
    GL_SRC_COLOR, GL_DST_COLOR};
const GLenum kBlendOps[2] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT};

// What the device believes GL holds. The initial values equal the defaults
// init puts GL into (and a fresh context's, but for the clear colour).
struct StateMirror
{
    // Object names are mirrored as GL knows them, with 0 for nothing bound; the modes further down
    // hold the engine's enumeration values, not GL constants.
    uint32_t program = 0;
    uint32_t indexBuffer = 0;
    uint32_t vertexBuffer = 0;
    bool attribEnabled[kAttributeSlots] = {};
    int32_t activeUnit = 0;
    uint32_t textures[kTextureUnits][2] = {};
    bool scissor = false;
    int32_t cullMode = CullBack;
    // Both biases at 0 stand for polygon offset being switched off.
    float depthBias = 0.0f;
    float slopeDepthBias = 0.0f;
    bool depthTest = true;
    bool depthWrite = true;
    int32_t depthFunc = CompareLess;
    bool blend = false;
    int32_t srcBlend = BlendOne;
    int32_t dstBlend = BlendZero;
    int32_t srcBlendAlpha = BlendOne;
    int32_t dstBlendAlpha = BlendZero;
    int32_t blendOp = BlendOpAdd;
    int32_t blendOpAlpha = BlendOpAdd;
    uint8_t writeMask = WriteAll;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float clearDepth = 1.0f;
    int32_t clearStencil = 0;
};

using ProgramCache = HashMap<ShaderProgramGLES2*, uint64_t, U64KeyTraits>;

// The registry owns the programs, while the cache holds the same pointers for lookup by text.
// Programs are therefore deleted through the registry alone, and the cache is then deleted as a
// container.
struct DeviceState
{
    // Programs make no GL calls when destroyed, so this is safe after the
    // context has gone.
    ~DeviceState()
    {
        for (ShaderProgramGLES2* program : programRegistry)
            delete program;
        delete programCache;
    }

    uint32_t defaultFramebuffer = 0;
    Array<String> extensions;
    int32_t vertexTextureUnits = 0;
    Matrix4 projection = Matrix4::identity();
    Matrix4 modelView = Matrix4::identity();
    // Derived from the two matrices above; setProjection and drawRange recompute it whenever they
    // change one of them.
    Matrix4 modelViewProjection = Matrix4::identity();
    RenderStats stats;
    ProgramCache* programCache = new ProgramCache(16);
    Array<ShaderProgramGLES2*> programRegistry;
    StateMirror mirror;
};

// Built on the first call and destroyed at process exit. No lock guards the contents afterwards.
DeviceState& device()
{
    static DeviceState state;
    return state;
}

StateMirror& mirror()
{
    return device().mirror;
}

// r = a x b.
void multiply(Matrix4& r, const Matrix4& a, const Matrix4& b)
{
    // The copy comes first and the product is then formed in place, so r must not be the same
    // matrix as b: b would be overwritten before it is read.
    r = a;
    mat4Multiply(r.m, b.m);
}

void setCap(GLenum cap, bool on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// 64-bit hash of a program text, as the engine's string keys hash.
uint64_t textKey(const String& text)
{
    return StringKeyTraits::hash(text);
}

} // namespace

void RenderDevice::init()
{
    DeviceState& d = device();
    d.stats = RenderStats();

    // The screen is not framebuffer 0 on every platform, so the name is taken from the current
    // binding. This must happen before anything else binds a framebuffer.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    d.defaultFramebuffer = uint32_t(bound);

    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString returns null on failure, for instance without a current context; the list is
    // then split from an empty text.
    d.extensions = split(list ? list : "", " ");
    GLint vertexUnits = 0;
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexUnits);
    d.vertexTextureUnits = vertexUnits;

    // Grows the table only when it is smaller, so a repeated start leaves one that has already
    // grown as it is.
    if (d.programCache->buckets.count < 64)
        d.programCache->rehash(64);
    d.programRegistry.reserve(64);

    glBindFramebuffer(GL_FRAMEBUFFER, d.defaultFramebuffer);

    // The whole mirror returns to its start values, which the calls below
    // establish in GL: a second start must leave nothing bound that the
    // mirror takes for 0, or a binding of 0 would be skipped.
    d.mirror = StateMirror();
    resetStateCache();

    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (int slot = 0; slot < kAttributeSlots; ++slot)
        glDisableVertexAttribArray(GLuint(slot));
    // Counting down ends on unit 0, in agreement with the mirror's activeUnit.
    for (int unit = kTextureUnits - 1; unit >= 0; --unit)
    {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Offset factors have no effect until GL_POLYGON_OFFSET_FILL is enabled, which
    // applyRasterizerState does together with new factors.
    glPolygonOffset(0.0f, 0.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearStencil(0);

    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glClearDepthf(1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_DITHER);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_SAMPLE_COVERAGE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glActiveTexture(GL_TEXTURE0);
    // Rows of pixels are read without padding. A row of 3 RGB8 pixels has 9 bytes; under GL's
    // default alignment of 4, the next row would be expected at byte 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void RenderDevice::resetStats()
{
    device().stats = RenderStats();
}

const RenderStats& RenderDevice::stats()
{
    return device().stats;
}

void RenderDevice::countDraw(int32_t primitive, int32_t indexCount)
{
    RenderStats& s = device().stats;
    ++s.drawCalls;
    switch (primitive)
    {
    case PrimitivePoints:
        s.pointIndices += uint32_t(indexCount);
        break;
    case PrimitiveLines:
        s.lineIndices += uint32_t(indexCount);
        break;
    // Every primitive type other than points and lines counts as triangles.
    default:
        s.triangleIndices += uint32_t(indexCount);
        break;
    }
}

const Array<String>& RenderDevice::extensions()
{
    return device().extensions;
}

// Compares whole names in a linear search, so a prefix of an extension's name does not match. The
// list is empty until init has read it.
bool RenderDevice::hasExtension(const char* name)
{
    for (const String& e : device().extensions)
        if (e == name)
            return true;
    return false;
}

bool RenderDevice::samplesTexturesPerVertex()
{
    return device().vertexTextureUnits > 0;
}

// Pointers handed out earlier by createShaderProgram are dangling after this call, so holders must
// drop them and ask for their programs again.
void RenderDevice::releaseAll()
{
    DeviceState& d = device();
    for (ShaderProgramGLES2* program : d.programRegistry)
        delete program;
    d.programRegistry.clear();
    // A fresh cache, so programs made afterwards (a new context) work as before.
    delete d.programCache;
    // The old cache cannot stay: a lookup by the same text would return a deleted program.
    d.programCache = new ProgramCache(16);
}

// The product uses the model-view matrix of the latest draw, or identity before the first one; the
// next drawRange replaces it.
void RenderDevice::setProjection(const Matrix4& m)
{
    DeviceState& d = device();
    d.projection = m;
    multiply(d.modelViewProjection, d.projection, d.modelView);
}

const Matrix4& RenderDevice::projection()
{
    return device().projection;
}
const Matrix4& RenderDevice::modelView()
{
    return device().modelView;
}
const Matrix4& RenderDevice::modelViewProjection()
{
    return device().modelViewProjection;
}

// The binding is not mirrored, so GL is called each time. The cast is unchecked: a non-null
// argument must be a FrameBufferGLES2.
void RenderDevice::setRenderTarget(FrameBuffer* frameBuffer)
{
    const uint32_t name =
        frameBuffer ? static_cast<FrameBufferGLES2*>(frameBuffer)->glName : device().defaultFramebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, name);
}

uint32_t RenderDevice::defaultFramebuffer()
{
    return device().defaultFramebuffer;
}

// glClear obeys the scissor box and the colour and depth write masks, so these are opened first.
// They are not restored: the mirror records the new values, and the next apply call sends whatever
// its state block needs.
void RenderDevice::clear(uint32_t colorFlag, const float* rgba, uint32_t depthFlag, uint32_t stencilFlag,
                         int32_t stencilValue, float depthValue)
{
    StateMirror& m = mirror();
    // A clear always covers the whole target.
    if (m.scissor)
    {
        glDisable(GL_SCISSOR_TEST);
        m.scissor = false;
    }
    GLbitfield mask = 0;
    // Only bit 0 counts: a colorFlag of 2 clears no colour, and rgba may then be null.
    if (colorFlag & 1)
    {
        if (rgba[0] != m.clearColor[0] || rgba[1] != m.clearColor[1] || rgba[2] != m.clearColor[2] ||
            rgba[3] != m.clearColor[3])
        {
            glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
            std::memcpy(m.clearColor, rgba, sizeof m.clearColor);
        }
        // With a channel masked off, glClear would leave the old values in that channel.
        if (m.writeMask != WriteAll)
        {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m.writeMask = WriteAll;
        }
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depthFlag)
    {
        if (depthValue != m.clearDepth)
        {
            glClearDepthf(depthValue);
            m.clearDepth = depthValue;
        }
        if (!m.depthTest)
        {
            glEnable(GL_DEPTH_TEST);
            m.depthTest = true;
        }
        // With depth writes off, glClear would leave the depth buffer as it was.
        if (!m.depthWrite)
        {
            glDepthMask(GL_TRUE);
            m.depthWrite = true;
        }
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencilFlag)
    {
        if (stencilValue != m.clearStencil)
        {
            glClearStencil(stencilValue);
            m.clearStencil = stencilValue;
        }
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask)
        glClear(mask);
}

RefPtr<RasterizerState> RenderDevice::createRasterizerState(const RasterizerStateDesc& desc)
{
    return RefPtr<RasterizerState>(new RasterizerStateGLES2(desc));
}

RefPtr<DepthStencilState> RenderDevice::createDepthStencilState(const DepthStencilStateDesc& desc)
{
    return RefPtr<DepthStencilState>(new DepthStencilStateGLES2(desc));
}

RefPtr<BlendState> RenderDevice::createBlendState(const BlendStateDesc& desc)
{
    return RefPtr<BlendState>(new BlendStateGLES2(desc));
}

// Takes a state made by createRasterizerState, since the downcast is unchecked. Scissor, culling
// and depth bias are compared separately, so a change in one group does not resend the others.
void RenderDevice::applyRasterizerState(const RasterizerState& state)
{
    const RasterizerStateDesc& desc = static_cast<const RasterizerStateGLES2&>(state).desc;
    StateMirror& m = mirror();
    if (desc.ScissorEnable != m.scissor)
    {
        setCap(GL_SCISSOR_TEST, desc.ScissorEnable);
        m.scissor = desc.ScissorEnable;
    }
    if (desc.CullMode != m.cullMode)
    {
        assert(desc.CullMode >= CullNone && desc.CullMode <= CullBack);
        if (desc.CullMode == CullNone)
            glDisable(GL_CULL_FACE);
        else
        {
            // Needed when coming from CullNone; between front and back it merely repeats a switch
            // that is already on.
            glEnable(GL_CULL_FACE);
            glCullFace(desc.CullMode == CullFront ? GL_FRONT : GL_BACK);
        }
        m.cullMode = desc.CullMode;
    }
    if (desc.DepthBias != m.depthBias || desc.SlopeScaledDepthBias != m.slopeDepthBias)
    {
        // Switching the offset off leaves the old factors in GL. They cannot leak into a later
        // state, because a non-zero bias differs from the mirrored zeros and sends both factors
        // again.
        if (desc.DepthBias == 0.0f && desc.SlopeScaledDepthBias == 0.0f)
            glDisable(GL_POLYGON_OFFSET_FILL);
        else
        {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // GL takes the slope factor first and the constant units second: a DepthBias of 2 with
            // a slope bias of 1.5 becomes glPolygonOffset(1.5, 2).
            glPolygonOffset(desc.SlopeScaledDepthBias, desc.DepthBias);
        }
        m.depthBias = desc.DepthBias;
        m.slopeDepthBias = desc.SlopeScaledDepthBias;
    }
    // MultisampleEnable has no ES 2.0 switch.
}

void RenderDevice::setDepthWrite(bool enabled)
{
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
    mirror().depthWrite = enabled;
}

// Test, write mask and comparison are mirrored independently. The function is sent even while the
// test is off, so that enabling the test later finds the right comparison in place.
void RenderDevice::applyDepthStencilState(const DepthStencilState& state)
{
    const DepthStencilStateDesc& desc = static_cast<const DepthStencilStateGLES2&>(state).desc;
    StateMirror& m = mirror();
    if (desc.DepthEnable != m.depthTest)
    {
        setCap(GL_DEPTH_TEST, desc.DepthEnable);
        m.depthTest = desc.DepthEnable;
    }
    if (desc.DepthWriteMask != m.depthWrite)
    {
        glDepthMask(desc.DepthWriteMask ? GL_TRUE : GL_FALSE);
        m.depthWrite = desc.DepthWriteMask;
    }
    if (desc.DepthFunc != m.depthFunc)
    {
        assert(desc.DepthFunc >= 0 && desc.DepthFunc < 8);
        glDepthFunc(kCompareFuncs[desc.DepthFunc]);
        m.depthFunc = desc.DepthFunc;
    }
}

// Reads just the first entry of BlendEnable and WriteMask. Factors, equations and the channel mask
// are kept up to date even while blending is off; the channel mask takes effect regardless of
// blending.
void RenderDevice::applyBlendState(const BlendState& state)
{
    const BlendStateDesc& desc = static_cast<const BlendStateGLES2&>(state).desc;
    StateMirror& m = mirror();
    if (desc.BlendEnable[0] != m.blend)
    {
        setCap(GL_BLEND, desc.BlendEnable[0]);
        m.blend = desc.BlendEnable[0];
    }
    // One GL call sets all four factors, so a change in any of them resends the whole set.
    if (desc.SrcBlend != m.srcBlend || desc.DstBlend != m.dstBlend || desc.SrcBlendAlpha != m.srcBlendAlpha ||
        desc.DstBlendAlpha != m.dstBlendAlpha)
    {
        assert(desc.SrcBlend >= 0 && desc.SrcBlend < 8 && desc.DstBlend >= 0 && desc.DstBlend < 8);
        assert(desc.SrcBlendAlpha >= 0 && desc.SrcBlendAlpha < 8 && desc.DstBlendAlpha >= 0 &&
               desc.DstBlendAlpha < 8);
        // The asserts above guard the table lookups in debug builds only; with NDEBUG, a value
        // outside 0 to 7 would read past the table.
        glBlendFuncSeparate(kBlendFactors[desc.SrcBlend], kBlendFactors[desc.DstBlend],
                            kBlendFactors[desc.SrcBlendAlpha], kBlendFactors[desc.DstBlendAlpha]);
        m.srcBlend = desc.SrcBlend;
        m.dstBlend = desc.DstBlend;
        m.srcBlendAlpha = desc.SrcBlendAlpha;
        m.dstBlendAlpha = desc.DstBlendAlpha;
    }
    if (desc.BlendOp != m.blendOp || desc.BlendOpAlpha != m.blendOpAlpha)
    {
        assert(desc.BlendOp >= 0 && desc.BlendOp < 2 && desc.BlendOpAlpha >= 0 && desc.BlendOpAlpha < 2);
        glBlendEquationSeparate(kBlendOps[desc.BlendOp], kBlendOps[desc.BlendOpAlpha]);
        m.blendOp = desc.BlendOp;
        m.blendOpAlpha = desc.BlendOpAlpha;
    }
    if (desc.WriteMask[0] != m.writeMask)
    {
        const uint8_t w = desc.WriteMask[0];
        // Each flag bit opens one channel: a mask of WriteRed | WriteAlpha gives true, false,
        // false, true.
        glColorMask((w & WriteRed) != 0, (w & WriteGreen) != 0, (w & WriteBlue) != 0, (w & WriteAlpha) != 0);
        m.writeMask = w;
    }
}

bool RenderDevice::isCurrentPlatform(int32_t platformId)
{
    return platformId == 1;
}

// Core ES 2.0 uploads take neither ARGB nor BGRA byte order, so both become RGBA. The X8 layout
// loses its unused byte, and other formats pass through unchanged.
int32_t RenderDevice::uploadFormat(int32_t format)
{
    switch (format)
    {
    case FormatA8R8G8B8:
    case FormatB8G8R8A8:
        return FormatR8G8B8A8;
    case FormatR8G8B8X8:
        return FormatR8G8B8;
    default:
        return format;
    }
}

ShaderProgramGLES2* RenderDevice::createShaderProgram(const char* fileName, int32_t line, const char* source)
{
    StringBuilder builder(64);
    builder.append(format("#line %d 0\n", int(line)).c_str());
    builder.append(source ? source : "");
    const String text = builder.toString();

    const char* shortName = fileName ? fileName : "";
    // Keeps what follows the last slash or backslash: "fx/water/a.fx" becomes "a.fx". A name
    // without either stays whole, and null becomes an empty name.
    for (const char* p = shortName; *p; ++p)
        if (*p == '/' || *p == '\\')
            shortName = p + 1;

    DeviceState& d = device();
    const uint64_t key = textKey(text);
    // The file name is not part of the key, so a cached program keeps the name it was first
    // created with. The caller does not own the result in either case.
    if (ShaderProgramGLES2** cached = d.programCache->find(key))
        return *cached;
    // A throwing constructor frees the object; nothing is cached then.
    ShaderProgramGLES2* program = new ShaderProgramGLES2(shortName, text);
    d.programCache->insert(key, program);
    d.programRegistry.push(program);
    return program;
}

namespace
{
// Kept outside DeviceState, so init and releaseAll leave it set; null means that no one is
// watching.
RenderDevice::DrawObserver drawObserver = nullptr;
} // namespace

// Besides drawing, this makes modelView the device's current matrix, which modelViewProjection()
// reports until the next draw or projection change. The matrices are stored even when the program
// turns out not to be linked.
void RenderDevice::drawRange(GeometryBase* geometry, int32_t firstIndex, int32_t indexCount,
                             ShaderProgramGLES2* program, const float* modelView)
{
    assert(program != nullptr);
    DeviceState& d = device();
    std::memcpy(d.modelView.m, modelView, sizeof d.modelView.m);
    multiply(d.modelViewProjection, d.projection, d.modelView);

    UniformTable& table = program->uniforms();
    table.setStandardValue(StdMvMatrix, UniformMat4, 16, 1, d.modelView.m);
    table.setStandardValue(StdMvpMatrix, UniformMat4, 16, 1, d.modelViewProjection.m);
    table.setStandardValue(StdProjMatrix, UniformMat4, 16, 1, d.projection.m);
    // GL keeps the previous program when asked to use one that did not
    // link, so such a draw would come out in someone else's shader.
    if (!program->linked)
        return;
    // Must come before applyUniforms, because glUniform calls write to the program in use.
    useProgram(program->program);
    applyUniforms(*program);

    // A null geometry or one of another class fails the cast. Nothing is drawn then and the
    // observer is not called, though the program and its uniforms are already in place.
    if (GeometryGLES2* gles2 = dynamic_cast<GeometryGLES2*>(geometry))
    {
        if (drawObserver)
            drawObserver(*program, false);
        gles2->draw(firstIndex, indexCount);
        if (drawObserver)
            drawObserver(*program, true);
    }
}

void RenderDevice::setDrawObserver(DrawObserver observer)
{
    drawObserver = observer;
}

// Covers every index of the descriptor. Unlike drawRange, it reads the geometry at once, so null
// is not allowed.
void RenderDevice::draw(GeometryBase* geometry, ShaderProgramGLES2* program, const float* modelView)
{
    drawRange(geometry, 0, geometry->desc().indexCount, program, modelView);
}

void RenderDevice::useProgram(uint32_t name)
{
    StateMirror& m = mirror();
    if (m.program != name)
    {
        glUseProgram(name);
        m.program = name;
    }
}

void RenderDevice::bindIndexBuffer(uint32_t name)
{
    StateMirror& m = mirror();
    if (m.indexBuffer != name)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
        m.indexBuffer = name;
    }
}

void RenderDevice::bindVertexBuffer(uint32_t name)
{
    StateMirror& m = mirror();
    if (m.vertexBuffer != name)
    {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        m.vertexBuffer = name;
    }
}

// A name may sit in either binding point, so both are checked. Call it when the buffer is deleted,
// since GL has then reverted those bindings to 0.
void RenderDevice::forgetBuffer(uint32_t name)
{
    StateMirror& m = mirror();
    if (m.indexBuffer == name)
        m.indexBuffer = 0;
    if (m.vertexBuffer == name)
        m.vertexBuffer = 0;
}

// The switch is per slot and persists between draws, so a slot enabled for one geometry stays on
// until someone turns it off here.
void RenderDevice::setAttribEnabled(int32_t slot, bool enabled)
{
    assert(slot >= 0 && slot < kAttributeSlots);
    StateMirror& m = mirror();
    if (m.attribEnabled[slot] != enabled)
    {
        if (enabled)
            glEnableVertexAttribArray(GLuint(slot));
        else
            glDisableVertexAttribArray(GLuint(slot));
        m.attribEnabled[slot] = enabled;
    }
}

void RenderDevice::bindTextures(int32_t count, const TextureUnit* units)
{
    assert(count >= 0);
    StateMirror& m = mirror();
    // The mirror covers units 0-7, the units every ES 2.0 driver has; the
    // samplers of an effect that declares more stay unbound past the eighth.
    for (int32_t unit = std::min(count, kTextureUnits) - 1; unit >= 0; --unit)
    {
        const TextureUnit& u = units[unit];
        // An unused entry leaves its unit's earlier texture bound.
        if (u.kind == SamplerNone)
            continue;
        const int target = u.kind == SamplerCube ? kTargetCube : kTarget2D;
        if (m.textures[unit][target] == u.name)
            continue;
        // The active unit changes only when a bind really follows, so textures already in place
        // cost no GL calls.
        if (m.activeUnit != unit)
        {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            m.activeUnit = unit;
        }
        glBindTexture(target == kTargetCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, u.name);
        m.textures[unit][target] = u.name;
    }
}

void RenderDevice::bindTexture2D(uint32_t name)
{
    StateMirror& m = mirror();
    // Unit 0 is made active even if the texture is already bound there: texture uploads and
    // parameter calls act on the active unit and would otherwise reach another texture.
    if (m.activeUnit != 0)
    {
        glActiveTexture(GL_TEXTURE0);
        m.activeUnit = 0;
    }
    if (m.textures[0][kTarget2D] != name)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        m.textures[0][kTarget2D] = name;
    }
}

// One texture can be bound to several units at once, so every entry is searched.
void RenderDevice::forgetTexture(uint32_t name)
{
    StateMirror& m = mirror();
    for (auto& unit : m.textures)
        for (uint32_t& bound : unit)
            if (bound == name)
                bound = 0;
}

// Program, buffers, active unit and the other state stay as mirrored. Afterwards, enabling an
// attribute or binding a non-zero texture reaches GL again even if it was already in place. The
// zeros claim that nothing is bound or enabled, which init makes true with the calls that follow.
void RenderDevice::resetStateCache()
{
    StateMirror& m = mirror();
    for (bool& enabled : m.attribEnabled)
        enabled = false;
    for (auto& unit : m.textures)
        unit[kTarget2D] = unit[kTargetCube] = 0;
}

} // namespace xt
