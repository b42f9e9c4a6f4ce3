#pragma once
// The render layer's shared quad geometry: sprites and free quads of a whole
// pass are written into one dynamic geometry whose index list (two triangles
// per four vertices) is built once, and drawn as index ranges of it.

#include <cstdint>

#include "xt/gles2/GeometryGLES2.h"

// 44 bytes: the layout of the quad geometry's vertex storage.
struct QuadGeometryVertex
{
    float position[3];
    float normal[3];
    uint32_t color; // RGBA8, red in the low byte
    float uv[4];    // two coordinate pairs
};
static_assert(sizeof(QuadGeometryVertex) == 44, "the quad vertex layout is 44 bytes");

// Each component c as the integer part of c x 255 + 0.5, kept to its low 8
// bits; red in the low byte. Values too large for an integer give 0.
uint32_t packColor(const float* rgba);

// The arrays of one quad call, as the callers pass them: 3 floats per
// position and normal, 4 per colour and per texture-coordinate set.
struct QuadInput
{
    const float* positions = nullptr;
    int32_t vertexCount = 0;
    const float* normals = nullptr;
    int32_t normalCount = 0;
    const float* colors = nullptr;
    int32_t colorCount = 0;
    const float* uvs = nullptr;
    int32_t uvCount = 0;
};

class QuadGeometry
{
  public:
    static constexpr int32_t kVertexCapacity = 8192;
    static constexpr int32_t kIndexCapacity = kVertexCapacity / 4 * 6;

    // Where a call's quads went; refused calls wrote nothing.
    struct Range
    {
        int32_t firstIndex = 0;
        int32_t indexCount = 0;
        int32_t quads = 0;
        uint32_t firstColor = 0xFFFFFFFFu; // packed, for the record's alpha
        bool refused = false;
    };

    // Allocates the storage (std::bad_alloc when it cannot) and fills the
    // index list.
    QuadGeometry();
    ~QuadGeometry();
    QuadGeometry(const QuadGeometry&) = delete;
    QuadGeometry& operator=(const QuadGeometry&) = delete;

    // Writes the vertex count rounded up to whole quads after those written
    // since the last reset. A partial last quad repeats its last vertex, and
    // an array shorter than a rule asks for repeats its last entry (missing
    // ones read as normal (0, 0, 1), white, coordinates 0), so no input is
    // read past its count. A call that does not fit the storage is refused
    // with a warning.
    Range write(bool mode3D, const QuadInput& in);

    // Every later write starts at vertex 0 again.
    void reset() { vertexCount = 0; }

    const QuadGeometryVertex* vertices() const
    {
        return static_cast<const QuadGeometryVertex*>(geometry->desc().vertices);
    }

    xt::DynamicGeometryGLES2* geometry;
    uint16_t vertexCount = 0; // written since the last reset
};
