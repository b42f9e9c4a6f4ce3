/*
 * Gathers textured quads on the CPU side of one dynamic geometry until flush uploads and draws
 * them. addQuads copies each call's indices and vertices behind those already stored, shifting the
 * indices and mapping the texture coordinates on the way. The three running counts mark both the
 * fill level and the next write position, so they advance only after a range is fully stored.
 * flush sets them back to zero and keeps the buffers for the next batch.
 */
#include "xt/gles2/QuadBatcher.h"

#include "xt/base/Log.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/ShaderProgramGLES2.h"

namespace xt
{
namespace
{

// 16-bit indices address this many vertices.
constexpr int32_t kIndexableVertices = 65536;

GeometryDesc batchLayout(int32_t triangleCapacity, int32_t vertexCapacity)
{
    GeometryDesc desc;
    desc.primitive = PrimitiveTriangles;
    desc.indexCount = 3 * triangleCapacity;
    desc.vertexCount = vertexCapacity;
    // The offsets below follow from QuadVertex: 12 bytes of position, then 8 of texture
    // coordinate, so the colour starts at 20 and ends at the stride of 24.
    desc.vertexStride = int32_t(sizeof(QuadVertex));
    desc.attributes[0] = {true, 3, ComponentFloat, false, 0};        // a_position
    desc.attributes[6] = {true, 2, ComponentFloat, false, 12};       // a_texCoord0
    desc.attributes[3] = {true, 4, ComponentUnsignedByte, true, 20}; // a_color
    return desc;
}

} // namespace

QuadBatcher::QuadBatcher(int32_t ranges_, int32_t triangles, int32_t vertices)
    : geometry(createDynamicGeometry(batchLayout(triangles, vertices))), rangeCapacity(ranges_),
      triangleCapacity(triangles), vertexCapacity(vertices)
{
    ranges.reserve(rangeCapacity);
    // Makes every slot assignable by index; rangeCount, not ranges.count, tells how many are in
    // use.
    ranges.count = rangeCapacity;
}

QuadBatcher::~QuadBatcher()
{
    delete geometry;
}

const GeometryDesc& QuadBatcher::addQuads(const TextureEntry& entry, int32_t triangles,
                                          const uint16_t* indices, int32_t count, const QuadVertex* vertices)
{
    const GeometryDesc& desc = geometry->desc();
    // Tested before anything is written, so a refused call leaves the batch unchanged.
    if (rangeCount + 1 > rangeCapacity || triangleCount + triangles > triangleCapacity ||
        vertexCount + count > vertexCapacity || vertexCount + count > kIndexableVertices)
    {
        logPrintf("WARNING: quad batch full, %d triangles dropped\n", int(triangles));
        return desc;
    }
    ranges[rangeCount] = Range{triangles, count, entry.texture};

    uint16_t* outIndices = desc.indices + 3 * triangleCount;
    // With 4 vertices already stored, a caller's index 2 becomes 6.
    for (int32_t k = 0; k < 3 * triangles; ++k)
        outIndices[k] = uint16_t(indices[k] + vertexCount);

    QuadVertex* out = static_cast<QuadVertex*>(desc.vertices) + vertexCount;
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = vertices[i];
        // With offsetU 0.5 and scaleU 0.25, a u of 1 becomes 0.75.
        out[i].u = entry.offsetU + entry.scaleU * vertices[i].u;
        out[i].v = entry.offsetV + entry.scaleV * vertices[i].v;
    }

    ++rangeCount;
    triangleCount += triangles;
    vertexCount += count;
    return desc;
}

void QuadBatcher::flush(ShaderProgramGLES2* program, const float* matrix)
{
    if (rangeCount > 0)
    {
        static const float kNoScaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        geometry->updateVertices(0, vertexCount);
        UniformTable& table = program->uniforms();
        // One texture serves the whole batch; the texture transform is
        // already in the vertices.
        table.setStandardTexture(StdTextureMain, UniformTexture2D, 1, ranges[0].texture);
        // Scale 1 and offset 0 keep the shader from applying the texture transform a second time.
        table.setStandardValue(StdTex0ScaleOffset, UniformVec4, 4, 1, kNoScaleOffset);
        table.setStandardValue(StdColor, UniformVec4, 4, 1, kWhite);
        geometry->updateIndices(0, 3 * triangleCount);
        RenderDevice::drawRange(geometry, 0, 3 * triangleCount, program, matrix);
    }
    rangeCount = 0;
    triangleCount = 0;
    vertexCount = 0;
}

} // namespace xt
