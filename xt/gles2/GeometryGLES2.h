#pragma once
// GLES2 geometry: static geometry in GL buffer objects, dynamic geometry in
// CPU arrays drawn as client-side vertex arrays.

#include <cstdint>

#include "xt/gles2/Geometry.h"

namespace xt
{

class GeometryGLES2
{
  public:
    virtual ~GeometryGLES2() = default;
    // Binds the attributes and issues one draw call; nothing for indexCount < 1.
    virtual void draw(int32_t firstIndex, int32_t indexCount);

    // The geometry's own copy: static geometry's data pointers are null once
    // uploaded, dynamic geometry's point at its own arrays.
    GeometryDesc descriptor;
    uint32_t indexBuffer = 0; // GL buffer names, 0 for none
    uint32_t vertexBuffer = 0;
};

class StaticGeometryGLES2 : public StaticGeometry, public GeometryGLES2
{
  public:
    // Uploads the data at once; the caller keeps its arrays.
    explicit StaticGeometryGLES2(const GeometryDesc& desc);
    ~StaticGeometryGLES2() override;

    const GeometryDesc& desc() const override { return descriptor; }
    void update(const GeometryDesc& desc) override;
};

class DynamicGeometryGLES2 : public DynamicGeometry, public GeometryGLES2
{
  public:
    // Owns zeroed arrays of desc.indexCount indices and desc.vertexCount
    // vertices; desc's data pointers are not read.
    explicit DynamicGeometryGLES2(const GeometryDesc& desc);
    ~DynamicGeometryGLES2() override;

    const GeometryDesc& desc() const override { return descriptor; }
    void updateVertices(int32_t first, int32_t count) override;
    void updateIndices(int32_t first, int32_t count) override;
};

StaticGeometryGLES2* createStaticGeometry(const GeometryDesc& desc);
// geometry must be a StaticGeometryGLES2.
void updateStaticGeometry(StaticGeometry* geometry, const GeometryDesc& desc);
DynamicGeometryGLES2* createDynamicGeometry(const GeometryDesc& desc);

} // namespace xt
