/*
 * Builds and frees the resources behind a RenderContext and keeps the state that queued draws
 * depend on. init loads the effects, then fonts, quad geometry and the white null texture, and
 * gives the last three back if one of them fails. Selecting an effect also selects its queue, and
 * the uniform setters write to the effect selected at that moment, so setEffect comes before them.
 * The begin calls set the mode and refresh the light direction; the end calls draw the queues and
 * clear the mode.
 */
#include "render/RenderContext.h"

#include <new>

#include "render/Light.h"
#include "render/RenderContextData.h"
#include "xt/base/Exception.h"
#include "xt/base/Log.h"
#include "xt/fx/Effect.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/ShaderProgramGLES2.h"
#include "xt/gles2/TextureGLES2.h"
#include "xt/resources/ResourceManager.h"

namespace
{

// The load order of the effect files, with the slot each fills.
const struct
{
    const char* name;
    // Index into RenderContextData::effects. Rows are not in slot order: DepthlessOpaque is the
    // eighth row but fills slot 3. Each slot needs exactly one row.
    int32_t slot;
} kEffectFiles[kEffectSlotCount] = {
    {"Opaque", EffectOpaque},
    {"OpaqueShadow", EffectOpaqueShadow},
    {"OpaqueColorize", EffectOpaqueColorize},
    {"AlphaTest", EffectAlphaTest},
    {"AlphaTestAndBlendColorize", EffectAlphaTestAndBlendColorize},
    {"AdditiveAlphaTestAndBlendColorize", EffectAdditiveAlphaTestAndBlendColorize},
    {"AlphaTestAndBlendColorizeWriteDepth", EffectAlphaTestAndBlendColorizeWriteDepth},
    {"DepthlessOpaque", EffectDepthlessOpaque},
    {"DepthlessAlphaBlendColorize", EffectDepthlessAlphaBlendColorize},
    {"DepthlessMultiplyColorize", EffectDepthlessMultiplyColorize},
    {"ShadowMapOpaque", EffectShadowMapOpaque},
    {"Text", kTextEffectSlot},
    {"OpaqueVertexTexel", kOpaqueVertexTexelSlot},
    {"Test", EffectTest},
    {"Shadow", EffectShadow},
};

// Each name serves twice, as the page looked up among the loaded textures and as the .fnt file
// name. The order is the index setFont takes.
const char* const kFontNames[2] = {"Aldo_0", "Aldo_outline_0"};
const char* const kFontAtlas = "Fonts/FontAtlas";
const xt::TextureParams kGameTextureParams = {18, 0, 1};

// The blended test relies on ids 5 to 9 being contiguous, so a new blended effect numbered outside
// them would land in the opaque queue, as the Text and twin slots do.
DrawQueue* queueOf(RenderContextData& d, int32_t effectId)
{
    if (effectId == EffectAlphaTest)
        return &d.alphaTestQueue;
    if (effectId >= EffectAlphaTestAndBlendColorize && effectId <= EffectDepthlessMultiplyColorize)
        return &d.blendedQueue;
    return &d.opaqueQueue;
}

// Everything a draw needs of an effect, found once at load.
void prepareSlot(EffectSlot& slot)
{
    xt::Pass& pass = slot.effect->mainPass();
    slot.pass = &pass;
    slot.program = pass.program;
    slot.parameters = slot.effect->parameters;
    // The slot then keeps its defaults: uniform indices of -1, orderFree false and no front-face
    // state.
    if (!slot.program || !slot.parameters)
        return;
    slot.lightDir = slot.parameters->indexOf("u_lightDir");
    slot.lightIntensity = slot.parameters->indexOf("u_lightIntensity");
    slot.lightCube = slot.parameters->indexOf("u_lightCube");
    slot.mMatrix = slot.parameters->indexOf("u_mMatrix");
    slot.texRepeat = slot.parameters->indexOf("u_tex0Repeat");
    const xt::DepthStencilStateBlock* depth = pass.depthStencilBlock.get();
    const xt::BlendStateBlock* blend = pass.blendBlock.get();
    // A pass that lacks either state block counts as order-dependent, the cautious answer, since
    // orderFree promises that its draws hide whatever lies behind them.
    slot.orderFree =
        depth && depth->desc.DepthEnable && depth->desc.DepthWriteMask &&
        (depth->desc.DepthFunc == xt::CompareLess || depth->desc.DepthFunc == xt::CompareLessEqual) &&
        blend && !blend->desc.BlendEnable[0];
    // Without a block of its own the pass is judged by the default description. Only CullMode is
    // changed, so the other rasterizer settings carry over to the front-face pass.
    xt::RasterizerStateDesc front;
    if (pass.rasterizerBlock)
        front = pass.rasterizerBlock->desc;
    if (front.CullMode != xt::CullNone)
    {
        front.CullMode = xt::CullFront;
        slot.frontFaceState = xt::RenderDevice::createRasterizerState(front);
    }
}

void loadEffects(RenderContextData& d, const char* resourcePath)
{
    for (const auto& file : kEffectFiles)
    {
        EffectSlot& slot = d.effects[file.slot];
        const xt::String name = xt::concat("Effects/", file.name);
        try
        {
            slot.effect = d.resources->loadEffect(name.c_str());
            prepareSlot(slot);
        }
        catch (const xt::Exception& e)
        {
            // Drawn as nothing: the game goes on without this effect.
            xt::logPrintf("ERROR: effect %s%s.xtfx not loaded: %s\n", resourcePath, name.c_str(),
                          e.message.c_str());
            slot = EffectSlot{};
        }
        // A failed load has just emptied the slot, so its null parameters skip this step.
        if (file.slot == EffectAlphaTest && slot.parameters)
        {
            const float alphaRef = 0.3f;
            slot.parameters->setStandardValue(xt::StdAlphaRef, xt::UniformFloat, 1, 1, &alphaRef);
        }
    }
    // Where the vertices can sample, Opaque's meshes of one texel a triangle
    // are shaded by the twin: llvmpipe's fill then fetches no texel at all.
    const EffectSlot& twin = d.effects[kOpaqueVertexTexelSlot];
    // Done after the loop because both slots must be final. The pointer stays valid because
    // effects is a fixed array inside the block.
    const bool twinUsable = twin.drawable() && xt::RenderDevice::samplesTexturesPerVertex();
    d.effects[EffectOpaque].vertexTexelTwin = twinUsable ? &twin : nullptr;
}

// The font goes before the batcher it was built on. currentFont points into the array, so it is
// cleared along with it.
void releaseFonts(RenderContextData& d)
{
    for (FontSlot& slot : d.fonts)
    {
        delete slot.font;
        delete slot.batcher;
    }
    d.fonts.clear();
    d.currentFont = nullptr;
}

bool loadFonts(RenderContextData& d, const char* resourcePath)
{
    // One atlas holds both pages.
    try
    {
        // Loaded ahead of the loop below, which looks up the font pages by name. A failure here is
        // only logged, and the fonts are still built.
        d.resources->loadAtlas(kFontAtlas, kGameTextureParams);
    }
    catch (const xt::Exception& e)
    {
        xt::logPrintf("ERROR: font atlas %s%s not loaded: %s\n", resourcePath, kFontAtlas, e.message.c_str());
    }
    const xt::String folder = xt::concat(resourcePath, "Fonts/");
    d.fonts.reserve(2);
    for (const char* name : kFontNames)
    {
        FontSlot slot;
        slot.name = name;
        slot.page = d.resources->findTexture(name);
        try
        {
            slot.batcher = new xt::QuadBatcher(1024, 32768, 98304);
            const xt::String path = xt::format("%s%s.fnt", folder.c_str(), name);
            slot.font = new BitmapFont(slot.batcher, slot.page, path.c_str());
        }
        catch (const std::bad_alloc&)
        {
            // This slot has not been pushed yet, so releaseFonts cannot see its batcher. If the
            // batcher's own allocation threw, the pointer is null and the delete does nothing;
            // fonts from earlier rounds are freed by releaseFonts.
            delete slot.batcher;
            releaseFonts(d);
            return false;
        }
        d.fonts.push(slot);
    }
    d.textStyle.size = 1.0f;
    d.textShadowOffset[0] = d.textShadowOffset[1] = 2.0f;
    // Taken only after the last push, since a growing array could move its elements.
    d.currentFont = &d.fonts[0];
    return true;
}

bool createNullTexture(RenderContextData& d)
{
    xt::Texture2D_GLES2* texture = xt::createTexture2D();
    const uint32_t white = 0xFFFFFFFFu;
    const void* levels[1] = {&white};
    texture->upload("null texture", 1, 1, 1, xt::FormatR8G8B8A8, xt::FilterNearest, levels);
    // The size after the upload tells whether it worked; anything but 1 by 1 counts as failure and
    // the texture is freed here, before the block owns it.
    if (texture->width != 1 || texture->height != 1)
    {
        delete texture;
        return false;
    }
    d.nullTextureObject = texture;
    d.nullTexture = TextureEntry{texture, xt::String(), 1, 1, 1.0f, 1.0f, 0.0f, 0.0f};
    d.drawColor[0] = d.drawColor[1] = d.drawColor[2] = d.drawColor[3] = 1.0f;
    return true;
}

// The frame buffer was made over the depth buffer and goes first. shadowMap borrows the depth
// buffer's texture, so it is reset too, and the null pointers let createShadowMap build a new
// target.
void releaseShadowTarget(RenderContextData& d)
{
    delete d.shadowFrameBuffer;
    d.shadowFrameBuffer = nullptr;
    delete d.shadowDepthBuffer;
    d.shadowDepthBuffer = nullptr;
    d.shadowMap = TextureEntry{};
}

// Everything the block owns; the handle stays usable, as before init.
void releaseOwned(RenderContextData& d)
{
    // Each pointer is nulled once deleted, so this can run again, as it does when the destructor
    // follows a failed init. Effects are not touched here; their slots hold counted references.
    releaseFonts(d);
    delete d.quadGeometry;
    d.quadGeometry = nullptr;
    delete d.nullTextureObject;
    d.nullTextureObject = nullptr;
    d.nullTexture = TextureEntry{nullptr, xt::String(), -1, -1, 1.0f, 1.0f, 0.0f, 0.0f};
    releaseShadowTarget(d);
}

} // namespace

RenderContext::RenderContext() : d(new RenderContextData)
{
    for (int32_t id = 0; id < kEffectSlotCount; ++id)
        d->effects[id].queue = queueOf(*d, id);
}

RenderContext::~RenderContext()
{
    releaseOwned(*d);
    delete d;
}

int32_t RenderContext::init(xt::ResourceManager& resources, const char* resourcePath)
{
    // The shadow target goes as well, so createShadowMap must be called again after a second init.
    releaseOwned(*d); // a second init starts afresh
    d->resources = &resources;
    loadEffects(*d, resourcePath);
    d->defaultRasterizer = xt::RenderDevice::createRasterizerState(xt::RasterizerStateDesc{});

    // Each later step runs only while this is still RenderInitOk, so the first failure decides the
    // code returned.
    int32_t result = RenderInitOk;
    if (!loadFonts(*d, resourcePath))
        result = RenderInitFontsFailed;
    if (result == RenderInitOk)
    {
        try
        {
            d->quadGeometry = new QuadGeometry;
        }
        catch (const std::bad_alloc&)
        {
            result = RenderInitQuadGeometryFailed;
        }
    }
    if (result == RenderInitOk && !createNullTexture(*d))
        result = RenderInitNullTextureFailed;

    if (result != RenderInitOk)
    {
        xt::logPrintf("ERROR: render layer init failed (%d)\n", int(result));
        // Also frees the steps that succeeded: if the null texture fails, the fonts and quad
        // geometry go too.
        releaseOwned(*d);
        return result;
    }
    d->currentEffect = &d->effects[EffectDepthlessOpaque];
    d->currentQueue = &d->opaqueQueue;
    d->mode = RenderModeNone;
    return RenderInitOk;
}

void RenderContext::setEffect(int32_t effectId)
{
    // The bound is EffectIdCount, 13, not the 15 slots, so Text and the vertex-sampling twin
    // cannot be selected from outside.
    if (effectId < 0 || effectId >= EffectIdCount)
        return;
    d->currentEffect = &d->effects[effectId];
    d->currentQueue = d->currentEffect->queue;
}

void RenderContext::setColor(float r, float g, float b, float a)
{
    d->drawColor[0] = r;
    d->drawColor[1] = g;
    d->drawColor[2] = b;
    d->drawColor[3] = a;
}

namespace
{

void copyLightDirection(RenderContextData& d)
{
    // Without a light the last copied direction stays in force.
    if (!d.light)
        return;
    for (int i = 0; i < 3; ++i)
        d.lightDirection[i] = d.light->direction[i];
}

} // namespace

void RenderContext::setLight(Light* light)
{
    // The light is borrowed and read again at each begin3D and begin2D, so it must stay alive
    // until replaced or set to null. A direction changed in between takes effect at the next
    // begin.
    d->light = light;
    copyLightDirection(*d);
}

void RenderContext::setLightIntensity(float intensity)
{
    // Writes into the caller's Light itself, so everyone sharing that light sees the change.
    if (d->light)
        d->light->intensity = intensity;
}

void RenderContext::setLightCube(xt::Texture* cube)
{
    d->lightCube = cube;
}

void RenderContext::begin3D()
{
    d->mode = RenderMode3D;
    copyLightDirection(*d);
}

void RenderContext::begin2D()
{
    d->mode = RenderMode2D;
    copyLightDirection(*d);
}

void RenderContext::end3D()
{
    // The queues are drawn before the mode is cleared, so drawQueues still finds the mode the
    // draws were queued under.
    drawQueues(false);
    d->mode = RenderModeNone;
}

void RenderContext::end2D()
{
    drawQueues(false);
    d->mode = RenderModeNone;
}

void RenderContext::flush()
{
    drawQueues(false);
}

void RenderContext::createShadowMap(int32_t width, int32_t height)
{
    // An existing target is kept whatever size is asked for: after 1024 by 1024, a call for 2048
    // by 2048 changes nothing until the target is released.
    if (!d->shadowDepthBuffer)
    {
        d->shadowDepthBuffer = xt::createDepthStencilBuffer(width, height, 0);
        d->shadowMap = TextureEntry{
            d->shadowDepthBuffer->texture(), xt::String(), width, height, 1.0f, 1.0f, 0.0f, 0.0f};
    }
    if (!d->shadowFrameBuffer)
        d->shadowFrameBuffer = xt::createFrameBuffer(0, nullptr, d->shadowDepthBuffer);
}

void RenderContext::bindShadowMap()
{
    // Without a shadow target the screen's depth must not be cleared instead.
    if (!d->shadowFrameBuffer)
        return;
    // Binding comes first because the clear acts on the bound target. The target stays bound until
    // bindScreen or another setRenderTarget.
    xt::RenderDevice::setRenderTarget(d->shadowFrameBuffer);
    xt::RenderDevice::clear(0, nullptr, 1, 0, 0, 1.0f);
}

void RenderContext::bindScreen()
{
    xt::RenderDevice::setRenderTarget(nullptr);
}

TextureEntry* RenderContext::shadowMapTexture()
{
    return &d->shadowMap;
}

void RenderContext::setShadowMapUniforms(const TextureEntry* shadowMap)
{
    // Parameters are null for an effect that did not load, and there is no current effect before
    // init or setEffect; either way the call does nothing.
    xt::UniformTable* p = d->currentEffect ? d->currentEffect->parameters : nullptr;
    if (!p || !shadowMap)
        return;
    p->setTextureByName("u_shadowMap", xt::UniformTexture2D, 1, shadowMap->texture);
    // The size of one texel in texture coordinates: 1/1024 for a width of 1024. The casts matter,
    // as integer division would give 0.
    const float step[2] = {1.0f / float(shadowMap->width), 1.0f / float(shadowMap->height)};
    p->setValueByName("u_shadowMapTexelStep", xt::UniformVec2, 2, 1, step);
}

void RenderContext::setLightMatrix(const float* matrix)
{
    // Only the selected effect receives the matrix, so a second effect that needs it takes its own
    // setEffect and call.
    if (xt::UniformTable* p = d->currentEffect ? d->currentEffect->parameters : nullptr)
        p->setValueByName("u_mlpMatrix", xt::UniformMat4, 16, 1, matrix);
}

void RenderContext::setDepthRange(float a, float b)
{
    const float range[2] = {a, b};
    if (xt::UniformTable* p = d->currentEffect ? d->currentEffect->parameters : nullptr)
        p->setValueByName("u_depthRange", xt::UniformVec2, 2, 1, range);
}
