#pragma once
// Reads one effect file by recursive descent with one token of look-ahead
// and builds its effect, techniques, passes and state blocks (not compiled).
// The first problem throws a ParseError whose text shows the file, the line,
// the message, the source line and carets under the offending token.
//
//   Effect <name> {
//       RasterizerState | DepthStencilState | BlendState <name> { key = value ... }
//       Technique <platform> { Pass <name> { Source = """...""" BlendState = <name> ... } }
//   }
//
// A pass sees only the state blocks parsed before it.

#include <cstdint>

#include "xt/base/HashMap.h"
#include "xt/base/RefPtr.h"
#include "xt/base/String.h"
#include "xt/fx/Effect.h"
#include "xt/fx/EffectTokenizer.h"

namespace xt
{

class EffectParser
{
  public:
    EffectParser();

    // text: terminated, alive during the call.
    RefPtr<Effect> parse(const String& fileName, const char* text);

    bool isKeyword(const char* word) const;
    bool acceptToken(int32_t kind);
    void expectToken(int32_t kind);
    void expectKeyword(const char* word);

    String readIdentifier();
    String readString();
    int32_t readInt();
    float readFloat();
    bool readBool();
    int32_t readCullMode();
    int32_t readCompareFunc();
    int32_t readBlendFactor();
    int32_t readBlendOp();

    RefPtr<Effect> parseEffect();
    RefPtr<Technique> parseTechnique();
    RefPtr<Pass> parsePass();
    RefPtr<RasterizerStateBlock> parseRasterizerState();
    RefPtr<DepthStencilStateBlock> parseDepthStencilState();
    RefPtr<BlendStateBlock> parseBlendState();

    // Throws the ParseError for a message at the current token; a "{token}"
    // in the message becomes the token's description.
    [[noreturn]] void fail(const String& message) const;

  private:
    // Files a parsed block under its name; kind names it in the message
    // ("rasterizer", "depth/stencil", "blend").
    template <typename Block>
    void addBlock(const RefPtr<Block>& block, Array<RefPtr<Block>>& blocks, HashMap<RefPtr<Block>>& table,
                  const char* kind);
    // A pass's "key = name" reference to a block parsed before it.
    template <typename Block>
    RefPtr<Block> readReference(const char* key, HashMap<RefPtr<Block>>& table, const char* kind);
    // A state block's key and the "=" after it, when the current token is that key.
    bool takeKey(const char* word);
    // The position of the current word in a list of words, or a ParseError.
    int32_t readWord(const char* const* words, int32_t count, const char* message);
    // The index of an indexed blend entry, checked to name a render target.
    int32_t readTargetIndex(bool showIndex);

    String fileName;
    EffectTokenizer tokenizer;
    HashMap<RefPtr<RasterizerStateBlock>> rasterizerTable{16};
    HashMap<RefPtr<DepthStencilStateBlock>> depthStencilTable{16};
    HashMap<RefPtr<BlendStateBlock>> blendTable{16};
};

} // namespace xt
