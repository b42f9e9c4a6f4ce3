#pragma once
// The engine's geometry interfaces: indexed vertex data described by one
// GeometryDesc. Static geometry lives in GL buffers; dynamic geometry keeps
// CPU arrays the caller rewrites every frame. The GLES2 implementations are in
// GeometryGLES2.h. Owners delete a geometry through its virtual destructor.

#include <cstdint>

namespace xt
{

// GL primitive of a descriptor.
enum PrimitiveType : int32_t
{
    PrimitivePoints = 0,
    PrimitiveLines = 1,
    PrimitiveTriangles = 2,
};

// Component type of a vertex attribute (0 has no GL type).
enum ComponentType : int32_t
{
    ComponentNone = 0,
    ComponentFloat = 1,
    ComponentFixed = 2, // 16.16 fixed point
    ComponentUnsignedByte = 3,
};

// Number of vertex attribute slots; slot names are fixed at program link time.
constexpr int kAttributeSlots = 8;

struct VertexAttribute
{
    bool enabled = false;
    int32_t components = 0; // 1 to 4
    int32_t componentType = ComponentNone;
    bool normalized = false;
    int32_t offset = 0; // byte offset in the vertex
};

struct GeometryDesc
{
    int32_t primitive = PrimitiveTriangles;
    int32_t indexCount = 0;
    int32_t vertexCount = 0;
    int32_t vertexStride = 0; // bytes
    VertexAttribute attributes[kAttributeSlots];
    uint16_t* indices = nullptr;
    void* vertices = nullptr;
    // Some coordinate of the first texture set lies outside 0..1: the
    // texture repeats across the surface.
    bool texCoordsRepeat = false;
    // The three corners of every triangle share one coordinate of the first
    // texture set: each triangle shows one texel colour all over, which the
    // vertices can sample as well as every fragment.
    bool texCoordsFlat = false;
};

class GeometryBase
{
  public:
    virtual ~GeometryBase() = default;
    virtual const GeometryDesc& desc() const = 0;

  protected:
    GeometryBase() = default;
    GeometryBase(const GeometryBase&) = delete;
    GeometryBase& operator=(const GeometryBase&) = delete;
};

// Uploaded once; update replaces the descriptor and both buffers.
class StaticGeometry : public GeometryBase
{
  public:
    virtual void update(const GeometryDesc& desc) = 0;
};

// Vertices and indices in CPU arrays reached through desc(); the update calls
// push a range to GL buffers when the geometry has them.
class DynamicGeometry : public GeometryBase
{
  public:
    virtual void updateVertices(int32_t first, int32_t count) = 0;
    virtual void updateIndices(int32_t first, int32_t count) = 0;
};

} // namespace xt
