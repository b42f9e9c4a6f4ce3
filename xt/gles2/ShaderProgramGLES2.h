#pragma once
// Shader programs: one GLSL ES text holding both stages, compiled behind a
// stage macro, linked with fixed attribute slots, its active uniforms
// reflected into a UniformTable. Values are kept on the CPU side and only the
// changed ones reach GL when the program is next used for a draw.

#include <cstdint>

#include "xt/base/Array.h"
#include "xt/base/String.h"

namespace xt
{

class Texture;

enum UniformType : int32_t
{
    UniformFloat = 0,
    UniformVec2,
    UniformVec3,
    UniformVec4,
    UniformInt,
    UniformIVec2,
    UniformIVec3,
    UniformIVec4,
    UniformBool,
    UniformBVec2,
    UniformBVec3,
    UniformBVec4,
    UniformMat2,
    UniformMat3,
    UniformMat4,
    UniformTexture2D,
    UniformTextureCube,
    UniformUnsupported = 17, // a GL type the engine does not handle; never set
};

// Which texture target a sampler binds; the unit entries of a program carry it.
enum SamplerKind : int32_t
{
    Sampler2D = 0,
    SamplerCube = 1,
    Sampler2DShadow = 2, // bound like a 2D texture
    SamplerNone = 3,
};

const char* uniformTypeName(int32_t type);
int32_t uniformTypeWords(int32_t type);

enum StandardUniform : int32_t
{
    StdMvMatrix = 0,
    StdMvpMatrix,
    StdProjMatrix,
    StdColor,
    StdTextureMain,
    StdTex0ScaleOffset,
    StdTextureSpecular,
    StdTex1ScaleOffset,
    StdBonesPerVertex,
    StdBoneMatrixArray,
    StdMaterialAmbient,
    StdMaterialDiffuse,
    StdMaterialSpecular,
    StdMaterialEmissive,
    StdMaterialShininess,
    StdFogColor,
    StdFogMinDistance,
    StdFogMaxDistance,
    StdLightPosition,
    StdLightColor,
    StdShadowColor,
    StdTextureShadow,
    StdAlphaRef,
    StandardUniformCount,
};

// The expected declaration of a standard semantic (data only).
struct StandardUniformInfo
{
    const char* name;
    int32_t type;
    bool texture;
    int32_t arraySize;
};
const StandardUniformInfo& standardUniformInfo(int32_t semantic);

// Vertex attribute names bound to slots 0-7 before linking.
extern const char* const kAttributeNames[8];

struct UniformRecord
{
    String name;          // GL name with a first "[0]" cut off
    int32_t location = 0; // GL location, or the texture unit of a sampler
    int32_t type = UniformUnsupported;
    int32_t size = 0;    // array length (1 for a plain uniform)
    int32_t offset = -1; // first value word in the table's store
    int32_t kind = SamplerNone;
    Texture* texture = nullptr;
};

class UniformTable
{
  public:
    // Lays out values (zeroed) for the records and finds the standard ones.
    void build(Array<UniformRecord>& reflected);

    // Copies words x arraySize 32-bit words into the record when its type and
    // size fit; a changed value marks the record for upload.
    void setValue(int32_t index, int32_t type, int32_t words, int32_t arraySize, const void* data);
    void setTexture(int32_t index, int32_t type, int32_t arraySize, Texture* texture);

    // Unknown names and missing semantics are ignored.
    void setValueByName(const char* name, int32_t type, int32_t words, int32_t arraySize, const void* data);
    void setTextureByName(const char* name, int32_t type, int32_t arraySize, Texture* texture);
    void setStandardValue(int32_t semantic, int32_t type, int32_t words, int32_t arraySize, const void* data);
    void setStandardTexture(int32_t semantic, int32_t type, int32_t arraySize, Texture* texture);

    // Index of the first record of that name, or -1.
    int32_t indexOf(const char* name) const;

    bool isDirty(int32_t index) const { return (dirty[index >> 5] >> (index & 31)) & 1u; }
    void markDirty(int32_t index) { dirty[index >> 5] |= 1u << (index & 31); }
    void clearDirty(int32_t index) { dirty[index >> 5] &= ~(1u << (index & 31)); }

    Array<UniformRecord> records;
    Array<uint32_t> values;
    Array<uint32_t> dirty;
    int8_t standardIndex[StandardUniformCount] = {};

  private:
    bool fits(const UniformRecord& record, int32_t type, int32_t arraySize) const;
};

// A sampler unit as the device binds it.
struct TextureUnit
{
    int32_t kind = SamplerNone;
    uint32_t name = 0; // GL texture name
};

class Shader
{
  public:
    virtual ~Shader() = default;
    virtual UniformTable& uniforms() = 0;
    virtual const UniformTable& uniforms() const = 0;
};

class ShaderProgramGLES2 : public Shader
{
  public:
    // Compiles both stages and links; throws CompileError when a stage does
    // not compile. A link failure is logged and leaves linked false.
    ShaderProgramGLES2(const char* name, const String& text);

    UniformTable& uniforms() override { return table; }
    const UniformTable& uniforms() const override { return table; }

    bool linked = false;
    String name;
    String source;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    uint32_t program = 0;
    String vertexLog;
    String fragmentLog;
    String linkLog;
    int32_t samplerCount = 0;
    UniformTable table;
    Array<TextureUnit> units;

  private:
    uint32_t compileStage(uint32_t stage, const char* define, String& log);
    void reflectUniforms();
};

// Sends the changed uniforms of the current program and binds its sampler
// textures.
void applyUniforms(ShaderProgramGLES2& program);

} // namespace xt
