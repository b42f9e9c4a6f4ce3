#pragma once
// What an effect file becomes: an effect with its techniques (one per
// graphics platform) and their passes, and the named state blocks the passes
// reference. After the parse an effect is compiled once for the running
// platform: only its "GLES2" techniques stay, each pass gets its shader
// program and its own GL state objects. Everything is shared through RefPtr;
// programs belong to the device, which keeps them until releaseAll.

#include <cstdint>

#include "xt/base/Array.h"
#include "xt/base/RefPtr.h"
#include "xt/base/String.h"
#include "xt/gles2/RenderStates.h"

namespace xt
{

class InStream;
class ShaderProgramGLES2;
class UniformTable;

enum PlatformId : int32_t
{
    PlatformNone = 0,
    PlatformGLES2 = 1,
    PlatformD3D10 = 2,
};

// "GLES2" and "D3D10" exactly; any other technique name is platform 0.
int32_t platformFromName(const String& name);

struct RasterizerStateBlock
{
    RasterizerStateBlock(const String& n, const RasterizerStateDesc& d) : name(n), desc(d) {}
    const String name;
    const RasterizerStateDesc desc;
};

struct DepthStencilStateBlock
{
    DepthStencilStateBlock(const String& n, const DepthStencilStateDesc& d) : name(n), desc(d) {}
    const String name;
    const DepthStencilStateDesc desc;
};

struct BlendStateBlock
{
    BlendStateBlock(const String& n, const BlendStateDesc& d) : name(n), desc(d) {}
    const String name;
    const BlendStateDesc desc;
};

class Pass
{
  public:
    Pass(const String& name, const String& fileName, int32_t line, const String& source,
         const RefPtr<RasterizerStateBlock>& rasterizerBlock,
         const RefPtr<DepthStencilStateBlock>& depthStencilBlock, const RefPtr<BlendStateBlock>& blendBlock);

    // Builds (or takes from the device's cache) the program and makes one GL
    // state object per referenced block. Throws CompileError.
    void compile();
    // Binds the pass's state objects, rasterizer, depth-stencil, then blend;
    // a kind the pass does not reference stays as the previous draw left it.
    // The program is bound by the draw that follows.
    void apply() const;

    String name;
    String fileName;
    int32_t line = -1; // zero-based line of the "Source" string's opening quotes
    String source;
    ShaderProgramGLES2* program = nullptr; // owned by the device
    RefPtr<RasterizerStateBlock> rasterizerBlock;
    RefPtr<RasterizerState> rasterizerState;
    RefPtr<DepthStencilStateBlock> depthStencilBlock;
    RefPtr<DepthStencilState> depthStencilState;
    RefPtr<BlendStateBlock> blendBlock;
    RefPtr<BlendState> blendState;
};

class Technique
{
  public:
    Technique(const String& name, const Array<RefPtr<Pass>>& passes);

    void compile();

    String name;
    int32_t platform = PlatformNone;
    Array<RefPtr<Pass>> passes; // in file order
};

class Effect
{
  public:
    Effect(const String& name, const Array<RefPtr<Technique>>& techniques,
           const Array<RefPtr<RasterizerStateBlock>>& rasterizerBlocks,
           const Array<RefPtr<DepthStencilStateBlock>>& depthStencilBlocks,
           const Array<RefPtr<BlendStateBlock>>& blendBlocks);

    // Keeps the techniques of the running platform, in file order, compiles
    // them and takes the uniform table of the first pass's program (none
    // when no pass is left).
    void compileForPlatform();

    // The pass every draw with this effect uses.
    Pass& mainPass() const { return *techniques[0]->passes[0]; }

    String name;
    Array<RefPtr<Technique>> techniques;
    Array<RefPtr<RasterizerStateBlock>> rasterizerBlocks;
    Array<RefPtr<DepthStencilStateBlock>> depthStencilBlocks;
    Array<RefPtr<BlendStateBlock>> blendBlocks;
    UniformTable* parameters = nullptr; // the first pass's program's, once compiled
};

// Reads the whole stream and loads it under the stream's name.
RefPtr<Effect> loadEffectFromStream(InStream& in);
// Parses and compiles; ParseError or CompileError leave through it, and
// nothing built so far is kept. An effect without a technique of the running
// platform, or with such a technique without a pass, has nothing to draw
// with: it is refused with a ParseError naming the file, before anything is
// compiled.
RefPtr<Effect> loadEffectFromText(const String& fileName, const char* text);

} // namespace xt
