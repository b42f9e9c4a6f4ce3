/*
 * Turns effect text into an effect that is ready to draw. Loading parses the text, checks that
 * there is something to draw with, and only then compiles, going from the effect through its
 * techniques to their passes. Compiling fills in the program and state objects that apply and the
 * draw use later, so it has to come first.
 */
#include "xt/fx/Effect.h"

#include "xt/base/Exception.h"
#include "xt/base/Stream.h"
#include "xt/fx/EffectParser.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/ShaderProgramGLES2.h"

namespace xt
{

int32_t platformFromName(const String& name)
{
    if (name == "GLES2")
        return PlatformGLES2;
    if (name == "D3D10")
        return PlatformD3D10;
    return PlatformNone;
}

Pass::Pass(const String& n, const String& file, int32_t sourceLine, const String& text,
           const RefPtr<RasterizerStateBlock>& rasterizer, const RefPtr<DepthStencilStateBlock>& depthStencil,
           const RefPtr<BlendStateBlock>& blend)
    : name(n), fileName(file), line(sourceLine), source(text), rasterizerBlock(rasterizer),
      depthStencilBlock(depthStencil), blendBlock(blend)
{
}

void Pass::compile()
{
    // The file name and line go along with the source, so the program is created with its place in
    // the effect file.
    program = RenderDevice::createShaderProgram(fileName.c_str(), line, source.c_str());
    // Every pass makes its own state objects, also for a block it shares.
    if (rasterizerBlock)
        rasterizerState = RenderDevice::createRasterizerState(rasterizerBlock->desc);
    if (depthStencilBlock)
        depthStencilState = RenderDevice::createDepthStencilState(depthStencilBlock->desc);
    if (blendBlock)
        blendState = RenderDevice::createBlendState(blendBlock->desc);
}

void Pass::apply() const
{
    // State objects exist only for the blocks the pass references, so a null one means there is
    // nothing to bind.
    if (rasterizerState)
        RenderDevice::applyRasterizerState(*rasterizerState);
    if (depthStencilState)
        RenderDevice::applyDepthStencilState(*depthStencilState);
    if (blendState)
        RenderDevice::applyBlendState(*blendState);
}

Technique::Technique(const String& n, const Array<RefPtr<Pass>>& list)
    : name(n), platform(platformFromName(n)), passes(list)
{
}

void Technique::compile()
{
    for (const RefPtr<Pass>& pass : passes)
        pass->compile();
}

Effect::Effect(const String& n, const Array<RefPtr<Technique>>& list,
               const Array<RefPtr<RasterizerStateBlock>>& rasterizers,
               const Array<RefPtr<DepthStencilStateBlock>>& depthStencils,
               const Array<RefPtr<BlendStateBlock>>& blends)
    : name(n), techniques(list), rasterizerBlocks(rasterizers), depthStencilBlocks(depthStencils),
      blendBlocks(blends)
{
}

void Effect::compileForPlatform()
{
    // Kept techniques move to the front in their order. For a D3D10 technique followed by a GLES2
    // one, the second is copied to place 0, place 1 is cleared and the count becomes 1.
    int32_t kept = 0;
    for (int32_t i = 0; i < techniques.count; ++i)
    {
        if (!RenderDevice::isCurrentPlatform(techniques[i]->platform))
            continue;
        techniques[i]->compile();
        if (kept != i)
            techniques[kept] = techniques[i];
        ++kept;
    }
    // Places past the count still hold their references until reused or
    // cleared; drop them now so a dropped technique goes with its passes.
    for (int32_t i = kept; i < techniques.count; ++i)
        techniques[i] = RefPtr<Technique>();
    techniques.count = kept;
    // Cleared first, so it stays null when no pass is left. Otherwise it points into a program the
    // device owns, and is valid only as long as that program.
    parameters = nullptr;
    if (kept > 0 && techniques[0]->passes.count > 0)
        parameters = &techniques[0]->passes[0]->program->uniforms();
}

RefPtr<Effect> loadEffectFromStream(InStream& in)
{
    // Held in a local so that the characters stay alive during the whole parse.
    const String text = in.readAll();
    return loadEffectFromText(in.name(), text.c_str());
}

RefPtr<Effect> loadEffectFromText(const String& fileName, const char* text)
{
    RefPtr<Effect> effect;
    {
        // The parser ends with this scope, and its tables give up their references to the state
        // blocks before anything is compiled.
        EffectParser parser;
        effect = parser.parse(fileName, text);
    }
    // The render layer draws with the first pass of the first kept
    // technique, so an effect that lacks one is refused here.
    bool drawable = false;
    // Every technique of the running platform is checked, not just the first: one without a pass
    // refuses the file even when another could draw. Techniques of other platforms may be empty.
    for (const RefPtr<Technique>& technique : effect->techniques)
    {
        if (!RenderDevice::isCurrentPlatform(technique->platform))
            continue;
        if (technique->passes.count == 0)
            throw ParseError(format("Effect file %s: technique %s has no pass", fileName.c_str(),
                                    technique->name.c_str()));
        drawable = true;
    }
    if (!drawable)
        throw ParseError(format("Effect file %s has no GLES2 technique", fileName.c_str()));
    effect->compileForPlatform();
    return effect;
}

} // namespace xt
