/*
 * Uploads geometry to GL buffers or keeps it in CPU arrays, and draws both kinds through one
 * draw(). A buffer name of 0 tells that method to take the data from the descriptor's arrays,
 * while any other name turns the same pointers into byte offsets. Buffers are bound through
 * RenderDevice, and the GL calls that follow act on whatever is bound, so each bind must come
 * directly before its upload or attribute setup. Creating, updating, drawing and destroying static
 * geometry all need a current GL context.
 */
#include "xt/gles2/GeometryGLES2.h"

#include <GLES2/gl2.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "xt/gles2/RenderDevice.h"

namespace xt
{
namespace
{

// Both tables are indexed by the enum values of PrimitiveType and ComponentType and must keep
// their order.
const GLenum kPrimitives[3] = {GL_POINTS, GL_LINES, GL_TRIANGLES};
const GLenum kComponentTypes[4] = {0, GL_FLOAT, GL_FIXED, GL_UNSIGNED_BYTE};

// Serves the constructor and update alike: glBufferData replaces the whole store, so the new data
// may differ in size from the old.
void sendStatic(GeometryGLES2& g, const GeometryDesc& desc)
{
    g.descriptor = desc;
    RenderDevice::bindIndexBuffer(g.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(desc.indexCount) * 2, desc.indices, GL_STATIC_DRAW);
    RenderDevice::bindVertexBuffer(g.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(desc.vertexStride) * desc.vertexCount, desc.vertices,
                 GL_STATIC_DRAW);
    // The data now lives in GL; the caller keeps its arrays.
    g.descriptor.indices = nullptr;
    g.descriptor.vertices = nullptr;
}

void deleteBuffer(uint32_t name)
{
    if (name == 0)
        return;
    const GLuint n = name;
    glDeleteBuffers(1, &n);
    // GL may hand a deleted name out again, so RenderDevice is told that this one is gone.
    RenderDevice::forgetBuffer(name);
}

} // namespace

void GeometryGLES2::draw(int32_t firstIndex, int32_t indexCount)
{
    if (indexCount < 1)
        return;
    RenderDevice::bindIndexBuffer(indexBuffer);
    RenderDevice::bindVertexBuffer(vertexBuffer);
    // With a buffer bound, GL reads the attribute pointer as an offset into it, so the base is
    // null and only a.offset remains.
    const uint8_t* base = vertexBuffer ? nullptr : static_cast<const uint8_t*>(descriptor.vertices);
    for (int32_t slot = 0; slot < kAttributeSlots; ++slot)
    {
        const VertexAttribute& a = descriptor.attributes[slot];
        // Disabled slots are passed on too, since an array enabled for an earlier draw would
        // otherwise stay on.
        RenderDevice::setAttribEnabled(slot, a.enabled);
        if (!a.enabled)
            continue;
        assert(a.componentType >= 0 && a.componentType < 4);
        glVertexAttribPointer(GLuint(slot), a.components, kComponentTypes[a.componentType],
                              a.normalized ? GL_TRUE : GL_FALSE, descriptor.vertexStride, base + a.offset);
    }
    assert(descriptor.primitive >= 0 && descriptor.primitive < 3);
    // Indices are 2 bytes each, so firstIndex 6 starts at byte 12 of the buffer.
    const void* start = indexBuffer ? reinterpret_cast<const void*>(uintptr_t(firstIndex) * 2)
                                    : static_cast<const void*>(descriptor.indices + firstIndex);
    glDrawElements(kPrimitives[descriptor.primitive], indexCount, GL_UNSIGNED_SHORT, start);
    RenderDevice::countDraw(descriptor.primitive, indexCount);
}

StaticGeometryGLES2::StaticGeometryGLES2(const GeometryDesc& desc)
{
    GLuint names[2] = {};
    glGenBuffers(2, names);
    indexBuffer = names[0];
    vertexBuffer = names[1];
    sendStatic(*this, desc);
}

StaticGeometryGLES2::~StaticGeometryGLES2()
{
    deleteBuffer(indexBuffer);
    deleteBuffer(vertexBuffer);
}

void StaticGeometryGLES2::update(const GeometryDesc& desc)
{
    sendStatic(*this, desc);
}

DynamicGeometryGLES2::DynamicGeometryGLES2(const GeometryDesc& desc)
{
    // Copies the layout and counts; the two data pointers that come along are replaced below.
    descriptor = desc;
    const size_t vertexBytes = size_t(desc.vertexStride) * size_t(desc.vertexCount);
    // Zeroed by the system's fresh pages: a batch sized for the busiest
    // screen takes memory only where it is written.
    descriptor.indices = static_cast<uint16_t*>(std::calloc(size_t(desc.indexCount), sizeof(uint16_t)));
    descriptor.vertices = std::calloc(vertexBytes, 1);
    if (!descriptor.indices || !descriptor.vertices)
        throw std::bad_alloc();
}

DynamicGeometryGLES2::~DynamicGeometryGLES2()
{
    std::free(descriptor.indices);
    std::free(descriptor.vertices);
}

void DynamicGeometryGLES2::updateVertices(int32_t first, int32_t count)
{
    if (vertexBuffer == 0 || count < 1)
        return; // drawn straight from the CPU array
    RenderDevice::bindVertexBuffer(vertexBuffer);
    const size_t stride = size_t(descriptor.vertexStride);
    // The range is in vertices: with a stride of 20, first 4 and count 2 send 40 bytes to offset
    // 80, read from the same offset of the CPU array.
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(stride * size_t(first)), GLsizeiptr(stride * size_t(count)),
                    static_cast<const uint8_t*>(descriptor.vertices) + stride * size_t(first));
}

void DynamicGeometryGLES2::updateIndices(int32_t first, int32_t count)
{
    if (indexBuffer == 0 || count < 1)
        return;
    RenderDevice::bindIndexBuffer(indexBuffer);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(first) * 2, GLsizeiptr(count) * 2,
                    descriptor.indices + first);
}

StaticGeometryGLES2* createStaticGeometry(const GeometryDesc& desc)
{
    return new StaticGeometryGLES2(desc);
}

void updateStaticGeometry(StaticGeometry* geometry, const GeometryDesc& desc)
{
    // The type is checked in debug builds only; the update itself is a virtual call.
    assert(dynamic_cast<StaticGeometryGLES2*>(geometry) != nullptr);
    geometry->update(desc);
}

DynamicGeometryGLES2* createDynamicGeometry(const GeometryDesc& desc)
{
    return new DynamicGeometryGLES2(desc);
}

} // namespace xt
