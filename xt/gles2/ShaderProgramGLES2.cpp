/*
 * Builds a GL program from one source text and keeps a CPU copy of its uniforms, so that a draw
 * sends only what changed. The constructor compiles the two stages, fixes the attribute slots,
 * links, then reflects the active uniforms into records, which UniformTable::build lays out in one
 * block of 32-bit words. The setters check type and array size, store the value and set a dirty
 * bit; applyUniforms later turns the dirty bits into GL calls and binds the sampler textures. The
 * program must be current in GL when applyUniforms runs, because glUniform calls act on the
 * current program.
 */
#include "xt/gles2/ShaderProgramGLES2.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cassert>
#include <cstring>

#include "xt/base/Exception.h"
#include "xt/base/Log.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/TextureGLES2.h"

namespace xt
{
namespace
{

struct UniformTypeInfo
{
    const char* name;
    // 32-bit words in one array element; a float and an int component take one word each.
    int32_t words;
};

// Indexed by UniformType, so the order must follow the enum. Matrices are stored tightly, 9 words
// for a mat3 with no padding, as glUniformMatrix3fv reads them. UniformUnsupported is 17, just
// past the end, which is why the lookups below test the range first.
const UniformTypeInfo kUniformTypes[17] = {
    {"float", 1}, {"vec2", 2},  {"vec3", 3},  {"vec4", 4},      {"int", 1},         {"ivec2", 2},
    {"ivec3", 3}, {"ivec4", 4}, {"bool", 1},  {"bvec2", 2},     {"bvec3", 3},       {"bvec4", 4},
    {"mat2", 4},  {"mat3", 9},  {"mat4", 16}, {"texture2D", 1}, {"textureCube", 1},
};

// Indexed by StandardUniform, so a new semantic needs its entry at the same position in both.
// UniformTable::build matches on the name alone; a uniform declared with another type is turned
// away later, by fits, when a value is set.
const StandardUniformInfo kStandardUniforms[StandardUniformCount] = {
    {"u_mvMatrix", UniformMat4, false, 0},           {"u_mvpMatrix", UniformMat4, false, 0},
    {"u_projMatrix", UniformMat4, false, 0},         {"u_color", UniformVec4, false, 0},
    {"u_textureMain", UniformInt, true, 0},          {"u_tex0ScaleOffset", UniformVec4, false, 0},
    {"u_textureSpecular", UniformInt, true, 0},      {"u_tex1ScaleOffset", UniformVec4, false, 0},
    {"u_bonesPerVertex", UniformInt, false, 0},      {"u_boneMatrixArray", UniformMat4, false, 16},
    {"u_materialAmbient", UniformVec4, false, 0},    {"u_materialDiffuse", UniformVec4, false, 0},
    {"u_materialSpecular", UniformVec4, false, 0},   {"u_materialEmissive", UniformVec4, false, 0},
    {"u_materialShininess", UniformFloat, false, 0}, {"u_fogColor", UniformVec4, false, 0},
    {"u_fogMinDistance", UniformFloat, false, 0},    {"u_fogMaxDistance", UniformFloat, false, 0},
    {"u_lightPosition", UniformVec3, false, 0},      {"u_lightColor", UniformVec4, false, 0},
    {"u_shadowColor", UniformVec4, false, 0},        {"u_textureShadow", UniformInt, true, 0},
    {"u_alphaRef", UniformFloat, false, 0},
};

// A shadow sampler is reported as a plain 2D texture, so callers set both with the same type;
// samplerKindOf keeps them apart. GLSL booleans have no case here and end up as
// UniformUnsupported.
int32_t uniformTypeOf(GLenum glType)
{
    switch (glType)
    {
    case GL_FLOAT:
        return UniformFloat;
    case GL_FLOAT_VEC2:
        return UniformVec2;
    case GL_FLOAT_VEC3:
        return UniformVec3;
    case GL_FLOAT_VEC4:
        return UniformVec4;
    case GL_INT:
        return UniformInt;
    case GL_INT_VEC2:
        return UniformIVec2;
    case GL_INT_VEC3:
        return UniformIVec3;
    case GL_INT_VEC4:
        return UniformIVec4;
    case GL_FLOAT_MAT2:
        return UniformMat2;
    case GL_FLOAT_MAT3:
        return UniformMat3;
    case GL_FLOAT_MAT4:
        return UniformMat4;
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW_EXT:
        return UniformTexture2D;
    case GL_SAMPLER_CUBE:
        return UniformTextureCube;
    default:
        return UniformUnsupported;
    }
}

// SamplerNone is how reflectUniforms and applyUniforms tell a plain value from a texture.
int32_t samplerKindOf(GLenum glType)
{
    switch (glType)
    {
    case GL_SAMPLER_2D:
        return Sampler2D;
    case GL_SAMPLER_CUBE:
        return SamplerCube;
    case GL_SAMPLER_2D_SHADOW_EXT:
        return Sampler2DShadow;
    default:
        return SamplerNone;
    }
}

// The info log of a shader or program, terminated.
String infoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    Array<char> buffer;
    // One byte more than the reported length, so even an empty log has room for the terminator.
    buffer.reserve(length + 1);
    buffer.data[0] = '\0';
    if (length > 0)
    {
        if (isProgram)
            glGetProgramInfoLog(object, length, nullptr, buffer.data);
        else
            glGetShaderInfoLog(object, length, nullptr, buffer.data);
        buffer.data[length] = '\0';
    }
    return String(buffer.data);
}

// One list of dirty records shared by every program: applyUniforms is not reentrant.
Array<int32_t>& dirtyList()
{
    static Array<int32_t> list;
    return list;
}

} // namespace

// The position in the array is the slot number, so vertex setup must use the same numbers:
// a_texCoord0 is slot 6.
const char* const kAttributeNames[8] = {"a_position",    "a_normal",      "a_tangent",   "a_color",
                                        "a_boneIndices", "a_boneWeights", "a_texCoord0", "a_texCoord1"};

const char* uniformTypeName(int32_t type)
{
    return type >= 0 && type < 17 ? kUniformTypes[type].name : "unsupported";
}

// Gives 0 for a type out of range, so an unsupported uniform takes no room in the value store.
int32_t uniformTypeWords(int32_t type)
{
    return type >= 0 && type < 17 ? kUniformTypes[type].words : 0;
}

const StandardUniformInfo& standardUniformInfo(int32_t semantic)
{
    assert(semantic >= 0 && semantic < StandardUniformCount);
    return kStandardUniforms[semantic];
}

// Copies the records and gives each a run of words in list order: a mat4, a vec4 and a float get
// offsets 0, 16 and 20, and values then holds 21 words. Dirty bits are cleared here, so a caller
// that wants everything sent must mark the records afterwards.
void UniformTable::build(Array<UniformRecord>& reflected)
{
    records = reflected;
    int32_t words = 0;
    for (UniformRecord& r : records)
    {
        r.offset = words;
        words += uniformTypeWords(r.type) * r.size;
    }
    values.clear();
    values.reserve(words);
    values.count = words;
    if (words > 0)
        std::memset(values.data, 0, sizeof(uint32_t) * size_t(words));
    dirty.clear();
    // One bit per record, rounded up to whole words: 33 records need (33 + 31) / 32 = 2.
    const int32_t dirtyWords = (records.count + 31) / 32;
    dirty.reserve(dirtyWords);
    dirty.count = dirtyWords;
    if (dirtyWords > 0)
        std::memset(dirty.data, 0, sizeof(uint32_t) * size_t(dirtyWords));
    for (int32_t s = 0; s < StandardUniformCount; ++s)
    {
        // The index is kept in an int8_t, so the search stops after record 127. A semantic left at
        // -1 makes the standard setters do nothing.
        standardIndex[s] = -1;
        for (int32_t i = 0; i < records.count && i < 128; ++i)
            if (records[i].name == kStandardUniforms[s].name)
            {
                standardIndex[s] = int8_t(i);
                break;
            }
    }
}

bool UniformTable::fits(const UniformRecord& record, int32_t type, int32_t arraySize) const
{
    if (record.type != type || record.type == UniformUnsupported)
    {
        logPrintf("Uniform type mismatch: %s (trying to set) vs %s (actual type)\n", uniformTypeName(type),
                  uniformTypeName(record.type));
        return false;
    }
    // A shorter array may fill the front of a longer one, but a single value and an array do not
    // mix: for a record of size 16, arraySize 8 passes, while 1 and 17 are refused.
    if (record.size < arraySize || ((arraySize == 1) != (record.size == 1)))
    {
        logPrintf("Uniform array size mismatch: %d (trying to set) vs %d (actual size)\n", int(arraySize),
                  int(record.size));
        return false;
    }
    return true;
}

void UniformTable::setValue(int32_t index, int32_t type, int32_t words, int32_t arraySize, const void* data)
{
    UniformRecord& r = records[index];
    if (!fits(r, type, arraySize))
        return;
    assert(words == uniformTypeWords(type));
    // Covers the given elements only: 8 vec4 values are 4 * 4 * 8 = 128 bytes. Elements of the
    // record past them keep their earlier values.
    const size_t bytes = sizeof(uint32_t) * size_t(words) * size_t(arraySize);
    uint32_t* stored = values.data + r.offset;
    // Compared as raw bits, so setting the same value again costs no GL call, while -0.0 after 0.0
    // counts as a change.
    if (std::memcmp(stored, data, bytes) != 0)
    {
        std::memcpy(stored, data, bytes);
        markDirty(index);
    }
}

// Keeps the pointer, not a GL name, and marks the record without comparing. The texture must stay
// alive until applyUniforms has read its name.
void UniformTable::setTexture(int32_t index, int32_t type, int32_t arraySize, Texture* texture)
{
    UniformRecord& r = records[index];
    if (!fits(r, type, arraySize))
        return;
    r.texture = texture;
    markDirty(index);
}

// A linear search on the cut name, so an array is looked up as u_boneMatrixArray, without "[0]". A
// caller may keep the index until build runs again.
int32_t UniformTable::indexOf(const char* name) const
{
    for (int32_t i = 0; i < records.count; ++i)
        if (records[i].name == name)
            return i;
    return -1;
}

void UniformTable::setValueByName(const char* name, int32_t type, int32_t words, int32_t arraySize,
                                  const void* data)
{
    const int32_t i = indexOf(name);
    if (i >= 0)
        setValue(i, type, words, arraySize, data);
}

void UniformTable::setTextureByName(const char* name, int32_t type, int32_t arraySize, Texture* texture)
{
    const int32_t i = indexOf(name);
    if (i >= 0)
        setTexture(i, type, arraySize, texture);
}

// Needs no name search, as build has already resolved the semantic to a record index. Type and
// size are still checked by setValue.
void UniformTable::setStandardValue(int32_t semantic, int32_t type, int32_t words, int32_t arraySize,
                                    const void* data)
{
    assert(semantic >= 0 && semantic < StandardUniformCount);
    if (standardIndex[semantic] >= 0)
        setValue(standardIndex[semantic], type, words, arraySize, data);
}

void UniformTable::setStandardTexture(int32_t semantic, int32_t type, int32_t arraySize, Texture* texture)
{
    assert(semantic >= 0 && semantic < StandardUniformCount);
    if (standardIndex[semantic] >= 0)
        setTexture(standardIndex[semantic], type, arraySize, texture);
}

// A stage that does not compile throws out of here before a program object is made. A failed link
// does not throw, and reflection still runs, so the table is built either way.
ShaderProgramGLES2::ShaderProgramGLES2(const char* programName, const String& text)
    : name(programName), source(text)
{
    // The version line is ES 2.0's default; saying it also lets a desktop
    // context (the benchmark's fragment count) take the same shaders.
    vertexShader = compileStage(GL_VERTEX_SHADER, "#version 100\n#define VERTEX\n", vertexLog);
    fragmentShader = compileStage(GL_FRAGMENT_SHADER, "#version 100\n#define FRAGMENT\n", fragmentLog);

    program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    // Attribute bindings take effect at link time only, so they must come before glLinkProgram.
    for (GLuint slot = 0; slot < 8; ++slot)
        glBindAttribLocation(program, slot, kAttributeNames[slot]);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    linked = status == GL_TRUE;
    if (!linked)
    {
        linkLog = infoLog(program, true);
        logPrintf("Unable to link program:\n%s\n", linkLog.c_str());
    }
    reflectUniforms();
}

// GL joins the two strings into one source. The #version directive has to precede all other code,
// so it sits in the prefix with the stage macro, and source itself must not carry one.
uint32_t ShaderProgramGLES2::compileStage(uint32_t stage, const char* define, String& log)
{
    const GLuint shader = glCreateShader(stage);
    const char* parts[2] = {define, source.c_str()};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE)
    {
        // The failed shader object is left to the end of the context.
        log = infoLog(shader, false);
        logPrintf("Unable to compile shader %s:\n%s\n", name.c_str(), log.c_str());
        throw CompileError(format("Unable to compile shader '%s':\n%s\n", name.c_str(), log.c_str()), name,
                           source, log);
    }
    return shader;
}

// Samplers get texture units in the order GL lists them: three samplers use units 0, 1 and 2. That
// assignment is sent to GL once, here, so a later texture change needs only a new binding. It is
// also why a linked program is made current first.
void ShaderProgramGLES2::reflectUniforms()
{
    GLint active = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    Array<UniformRecord> reflected;
    reflected.reserve(active);
    reflected.count = active;

    // GL refuses to make an unlinked program current; it has no uniforms anyway.
    if (linked)
        RenderDevice::useProgram(program);
    int32_t unit = 0;
    for (GLint i = 0; i < active; ++i)
    {
        char glName[128] = {};
        GLint size = 0;
        GLenum glType = 0;
        glGetActiveUniform(program, GLuint(i), sizeof glName, nullptr, &size, &glType, glName);
        // GL reports an array as name[0]; the bare array name still gives the location of element
        // 0.
        if (char* bracket = std::strstr(glName, "[0]"))
            *bracket = '\0';
        UniformRecord& r = reflected[i];
        r.name = glName;
        r.size = size;
        r.type = uniformTypeOf(glType);
        r.kind = samplerKindOf(glType);
        r.location = glGetUniformLocation(program, glName);
        if (r.kind != SamplerNone)
        {
            glUniform1i(r.location, unit);
            // From here on location holds the unit, which applyUniforms uses as an index into
            // units.
            r.location = unit++;
        }
    }
    if (unit > RenderDevice::kTextureUnits)
        logPrintf("WARNING: shader %s: %d samplers, textures are bound for the first %d only\n", name.c_str(),
                  int(unit), RenderDevice::kTextureUnits);
    // Must come before the marking below, since build clears the dirty bits.
    table.build(reflected);
    samplerCount = unit;
    units.clear();
    // One empty entry per sampler, so applyUniforms can write a unit by index.
    for (int32_t u = 0; u < samplerCount; ++u)
        units.push(TextureUnit());
    // The first draw sends every value.
    for (int32_t i = 0; i < table.records.count; ++i)
        table.markDirty(i);
}

void applyUniforms(ShaderProgramGLES2& program)
{
    UniformTable& table = program.uniforms();
    Array<int32_t>& list = dirtyList();
    list.count = 0;
    for (int32_t i = 0; i < table.records.count; ++i)
        if (table.isDirty(i))
        {
            list.push(i);
            table.clearDirty(i);
        }

    for (int32_t i : list)
    {
        const UniformRecord& r = table.records[i];
        const uint32_t* words = table.values.data + r.offset;
        if (r.kind != SamplerNone)
        {
            uint32_t glName = 0;
            // The engine makes no cube-map texture objects, so only 2D
            // textures give a name.
            if (r.texture && r.kind != SamplerCube)
                glName = static_cast<Texture2D_GLES2*>(r.texture)->glName;
            // Only the unit entry changes here; the binding itself waits until all records are
            // handled.
            program.units[r.location] = TextureUnit{r.kind, glName};
            continue;
        }
        const GLint loc = r.location;
        // The whole array is sent, even when a setter changed only its first elements.
        const GLsizei n = r.size;
        // The store is untyped words; r.type decides which of the two views is used.
        const GLfloat* f = reinterpret_cast<const GLfloat*>(words);
        const GLint* iv = reinterpret_cast<const GLint*>(words);
        switch (r.type)
        {
        case UniformFloat:
            glUniform1fv(loc, n, f);
            break;
        case UniformVec2:
            glUniform2fv(loc, n, f);
            break;
        case UniformVec3:
            glUniform3fv(loc, n, f);
            break;
        case UniformVec4:
            glUniform4fv(loc, n, f);
            break;
        case UniformInt:
            glUniform1iv(loc, n, iv);
            break;
        case UniformIVec2:
            glUniform2iv(loc, n, iv);
            break;
        case UniformIVec3:
            glUniform3iv(loc, n, iv);
            break;
        case UniformIVec4:
            glUniform4iv(loc, n, iv);
            break;
        case UniformMat2:
            // GLES2 accepts only GL_FALSE for the transpose argument, so matrices must be stored
            // column by column.
            glUniformMatrix2fv(loc, n, GL_FALSE, f);
            break;
        case UniformMat3:
            glUniformMatrix3fv(loc, n, GL_FALSE, f);
            break;
        case UniformMat4:
            glUniformMatrix4fv(loc, n, GL_FALSE, f);
            break;
        default:
            break; // booleans and unsupported types send nothing
        }
    }

    // Uniform values belong to the program, but texture bindings are shared by the whole context,
    // so the units are handed to the device on each call, even when no record was dirty.
    if (program.samplerCount >= 1)
        RenderDevice::bindTextures(program.samplerCount, program.units.data);
}

} // namespace xt
