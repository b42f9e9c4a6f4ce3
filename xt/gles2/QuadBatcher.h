#pragma once
// Collects textured, coloured quads (font glyphs) into one dynamic geometry
// and draws them in one call with the first range's texture.

#include <cstdint>

#include "xt/base/Array.h"
#include "xt/gles2/GeometryGLES2.h"
#include "xt/gles2/Texture.h"

namespace xt
{

class ShaderProgramGLES2;

// Six 32-bit words: position, texture coordinate, packed RGBA colour (bytes
// R, G, B, A in memory).
struct QuadVertex
{
    float x, y, z;
    float u, v;
    uint32_t color;
};
static_assert(sizeof(QuadVertex) == 24, "the batch vertex layout is 24 bytes");

class QuadBatcher
{
  public:
    struct Range
    {
        int32_t triangles = 0;
        int32_t vertices = 0;
        Texture* texture = nullptr;
    };

    QuadBatcher(int32_t rangeCapacity, int32_t triangleCapacity, int32_t vertexCapacity);
    ~QuadBatcher();
    QuadBatcher(const QuadBatcher&) = delete;
    QuadBatcher& operator=(const QuadBatcher&) = delete;

    // Appends one range: indices (3 x triangles, relative to this call's
    // first vertex) and vertices, whose texture coordinates are mapped
    // through the entry. A call that does not fit the batch is refused with
    // a warning. Returns the geometry's descriptor.
    const GeometryDesc& addQuads(const TextureEntry& entry, int32_t triangles, const uint16_t* indices,
                                 int32_t vertexCount, const QuadVertex* vertices);

    // Draws the batch, if any, and empties it.
    void flush(ShaderProgramGLES2* program, const float* matrix);

    DynamicGeometryGLES2* geometry;
    int32_t rangeCapacity;
    int32_t triangleCapacity;
    int32_t vertexCapacity;
    int32_t rangeCount = 0;
    int32_t triangleCount = 0;
    int32_t vertexCount = 0;
    Array<Range> ranges;
};

} // namespace xt
