#pragma once
// Fixed-function render state of an effect pass: three plain descriptors,
// filled from an effect file's state blocks, and the immutable state objects
// the device builds from them and applies.

#include <cstdint>

namespace xt
{

enum CullMode : int32_t
{
    CullNone = 0,
    CullFront = 1,
    CullBack = 2,
};

// How the incoming depth is compared with the stored one.
enum CompareFunc : int32_t
{
    CompareAlways = 0,
    CompareNever = 1,
    CompareEqual = 2,
    CompareNotEqual = 3,
    CompareLess = 4,
    CompareLessEqual = 5,
    CompareGreater = 6,
    CompareGreaterEqual = 7,
};

enum BlendFactor : int32_t
{
    BlendZero = 0,
    BlendOne = 1,
    BlendSrcAlpha = 2,
    BlendInvSrcAlpha = 3,
    BlendDstAlpha = 4,
    BlendInvDstAlpha = 5,
    BlendSrcColor = 6,
    BlendDstColor = 7,
};

enum BlendOp : int32_t
{
    BlendOpAdd = 0,
    BlendOpSubtract = 1,
};

// Colour write mask bits.
enum ColorWrite : uint8_t
{
    WriteRed = 1,
    WriteGreen = 2,
    WriteBlue = 4,
    WriteAlpha = 8,
    WriteAll = 15,
};

// Member defaults are those an effect-file state block gets for a missing entry.
struct RasterizerStateDesc
{
    bool ScissorEnable = false;
    int32_t CullMode = CullBack;
    bool MultisampleEnable = true;     // kept; GLES2 has no switch for it
    float DepthBias = 0.0f;            // polygon offset units
    float SlopeScaledDepthBias = 0.0f; // polygon offset factor
};

// There is no stencil setting.
struct DepthStencilStateDesc
{
    bool DepthEnable = true;
    bool DepthWriteMask = true;
    int32_t DepthFunc = CompareLessEqual;
};

// One entry per render target; the GLES2 device applies target 0 only.
struct BlendStateDesc
{
    bool BlendEnable[8] = {true};
    uint8_t WriteMask[8] = {WriteAll};
    int32_t SrcBlend = BlendOne;
    int32_t DstBlend = BlendOne;
    int32_t SrcBlendAlpha = BlendOne;
    int32_t DstBlendAlpha = BlendOne;
    int32_t BlendOp = BlendOpAdd;
    int32_t BlendOpAlpha = BlendOpAdd;
};

class RasterizerState
{
  public:
    virtual ~RasterizerState() = default;
};

class DepthStencilState
{
  public:
    virtual ~DepthStencilState() = default;
};

class BlendState
{
  public:
    virtual ~BlendState() = default;
};

class RasterizerStateGLES2 : public RasterizerState
{
  public:
    explicit RasterizerStateGLES2(const RasterizerStateDesc& d) : desc(d) {}
    const RasterizerStateDesc desc;
};

class DepthStencilStateGLES2 : public DepthStencilState
{
  public:
    explicit DepthStencilStateGLES2(const DepthStencilStateDesc& d) : desc(d) {}
    const DepthStencilStateDesc desc;
};

class BlendStateGLES2 : public BlendState
{
  public:
    explicit BlendStateGLES2(const BlendStateDesc& d) : desc(d) {}
    const BlendStateDesc desc;
};

} // namespace xt
