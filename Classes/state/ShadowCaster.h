#pragma once
// Shadow-caster record of one shadow-casting mesh, and the growable arrays it
// is made of. The record owns every array and the handle of its GPU geometry;
// copies are deep and never share the geometry, so each geometry has exactly
// one owner. The geometry is made and freed where the volumes are drawn
// (world/ShadowCasterGeometry.h); the record only holds it.

#include "state/Elements.h"
#include "xt/resources/PodScene.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace xt
{
class StaticGeometry;
}

// How a volume's geometry is freed: the function its maker gave along with it.
struct VolumeGeometryRelease
{
    void (*release)(xt::StaticGeometry*) = nullptr;
    void operator()(xt::StaticGeometry* geometry) const
    {
        if (release)
            release(geometry);
    }
};

// The GPU copy of a caster's last volume, freed by its maker's function when
// the handle lets it go.
using VolumeGeometry = std::unique_ptr<xt::StaticGeometry, VolumeGeometryRelease>;

// A growable array owned by whoever holds it: storage, entries in use,
// entries allocated. Copies go through the copy helpers below.
template <typename T> struct OwnedArray
{
    T* data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    OwnedArray() = default;
    OwnedArray(const OwnedArray&) = delete;
    OwnedArray& operator=(const OwnedArray&) = delete;
    OwnedArray(OwnedArray&& other) noexcept { swap(other); }
    OwnedArray& operator=(OwnedArray&& other) noexcept
    {
        if (this != &other)
        {
            free();
            swap(other);
        }
        return *this;
    }
    ~OwnedArray() { delete[] data; }

    void swap(OwnedArray& other) noexcept
    {
        std::swap(data, other.data);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
    }

    void free()
    {
        delete[] data;
        data = nullptr;
        count = 0;
        capacity = 0;
    }
};

// One edge of a triangle: its two vertices, the triangle it belongs to and
// the face across it (-1 for none).
struct CasterEdge
{
    uint16_t a = 0;
    uint16_t b = 0;
    int16_t face = -1;
    int16_t neighbour = -1;
};

struct CasterTriangle
{
    uint32_t index[3] = {0, 0, 0};
};

// Copy-assign: the destination's storage is freed, then it holds its own copy
// of every entry, with count and capacity equal to the source's count.
template <typename T> void copyOwnedArray(OwnedArray<T>& dst, const OwnedArray<T>& src)
{
    if (&dst == &src)
        return;
    dst.free();
    if (src.count == 0)
        return;
    dst.data = new T[src.count];
    for (uint32_t i = 0; i < src.count; ++i)
        dst.data[i] = src.data[i];
    dst.count = src.count;
    dst.capacity = src.count;
}

inline void copyUint16Array(OwnedArray<uint16_t>& dst, const OwnedArray<uint16_t>& src)
{
    copyOwnedArray(dst, src);
}
inline void copyVec3Array(OwnedArray<Vec3f>& dst, const OwnedArray<Vec3f>& src)
{
    copyOwnedArray(dst, src);
}
inline void copyIntPairArray(OwnedArray<CasterEdge>& dst, const OwnedArray<CasterEdge>& src)
{
    copyOwnedArray(dst, src);
}
inline void copyByteArray(OwnedArray<uint8_t>& dst, const OwnedArray<uint8_t>& src)
{
    copyOwnedArray(dst, src);
}

// Growth: nothing when the capacity already holds n, else max(2 x capacity,
// n) and at least 4, the old entries copied over and the new ones default
// (zero vectors, edges (0, 0, -1, -1)). The count is the caller's.
template <typename T> void reserveOwnedArray(OwnedArray<T>& a, uint32_t n)
{
    if (a.capacity >= n)
        return;
    uint32_t grown = a.capacity * 2 > n ? a.capacity * 2 : n;
    if (grown < 4)
        grown = 4;
    T* block = new T[grown]();
    for (uint32_t i = 0; i < a.count && i < a.capacity; ++i)
        block[i] = a.data[i];
    delete[] a.data;
    a.data = block;
    a.capacity = grown;
}

// One triangle mesh of a POD node that extrudes its silhouette, seen from a
// light, into a stencil shadow volume. Without a known reach, every
// silhouette edge is joined to one far point along the light direction, no
// caps. Given how far the light must carry, a closed mesh extrudes a prism
// instead: each silhouette edge drawn out to a side of that length and a far
// cap of the faces turned away from the light, so the volume ends closed
// where nothing behind it shows.
struct ShadowCaster
{
    static constexpr uint32_t kMaxNameLength = 64;
    static constexpr float kFarDistance = 1e6f;
    // What the 16-bit fields can address: vertex indices, real plus virtual
    // faces in the edge records, and the worst-case volume (1 + 6 per
    // triangle vertices).
    static constexpr uint32_t kMaxVertices = 65535;
    static constexpr uint32_t kMaxFaces = 32767;
    static constexpr uint32_t kMaxVolumeTriangles = 10922;
    // A prism holds every vertex twice, near and far; a mesh with more keeps
    // the far-point volume.
    static constexpr uint32_t kMaxPrismVertices = 32768;
    static constexpr float kWeldDistance = 1e-5f;

    char name[kMaxNameLength + 1] = {};
    uint32_t nameLength = 0;
    float farDistance = kFarDistance;
    OwnedArray<uint16_t> volumeIndices; // three per volume triangle
    uint32_t volumeTriangleCount = 0;
    // The fan: the far point, then two per silhouette edge. The prism: the
    // mesh's vertices, then the same moved out.
    OwnedArray<Vec3f> volumeVertices;
    uint32_t volumeVertexCount = 0;
    OwnedArray<Vec3f> positions;   // mesh vertices, model space
    OwnedArray<Vec3f> faceNormals; // real faces, then the virtual ones
    OwnedArray<CasterTriangle> triangles;
    OwnedArray<CasterEdge> edges; // three per triangle
    OwnedArray<uint8_t> facing;   // per face: turned away from the light
    SPODMesh volumeMesh;          // describes the volume arrays after an extrusion
    bool built = false;
    bool loaded = false;
    VolumeGeometry geometry; // uploaded by extrudeShadowCaster

    ShadowCaster() = default;
    ~ShadowCaster();

    // Deep copy of every field but the geometry: the copy has none and counts
    // as not yet extruded, so it builds its own volume before it draws.
    ShadowCaster(const ShadowCaster& other);
    ShadowCaster& operator=(const ShadowCaster& other);
    // Moves hand over everything, geometry included; the source ends empty.
    ShadowCaster(ShadowCaster&& other) noexcept;
    ShadowCaster& operator=(ShadowCaster&& other) noexcept;

    // Deep copy that also takes over the other record's geometry (the other
    // keeps its arrays but no longer owns a volume). Used when records move
    // down the element list.
    void takeOver(ShadowCaster& other);

    // Lets the GPU geometry go (its maker frees it); the arrays stay.
    void releaseGeometry();

    // Back to the empty record of construction, freeing everything owned.
    void reset();

    // Copies a name of 1 to 64 characters; any other leaves the name empty.
    void setName(const char* text);
    // Fills the record from the scene's mesh node named exactly nodeName.
    // With no such node only the name changes. A mesh beyond the 16-bit
    // limits is refused with a log line and leaves the record empty.
    void loadFromPod(const PodScene& pod, const char* nodeName);
    void buildEdgeAdjacency();
    void addOpenEdgeFaces();
    // Whether real triangle face has an edge matching (a, b) either way.
    bool sharesEdge(const CasterEdge& edge, int32_t face) const;

    // The volume for a light travelling along lightDirection (world space);
    // model is the mesh's model-to-world matrix. reach: how far along the
    // light, in world units, the volume must carry to cover every receiver
    // that shows; a finite positive reach short of the far distance gives a
    // closed mesh the prism of that length. False, and the previous volume
    // kept, when the matrix cannot be inverted.
    bool buildVolume(const float* model, const float* lightDirection, float reach = INFINITY);
    // Whether a prism can be made: a loaded mesh with no open edge and room
    // in 16-bit indices for both its ends.
    bool prismFits() const;
    // Whether draw would queue anything.
    bool drawable() const { return loaded && built && volumeTriangleCount > 0 && geometry != nullptr; }

  private:
    // Empty but for the name: a mesh this record cannot hold.
    void refuse();
    // The two forms of the volume; l is the unit light direction in model
    // space, length the prism's in model units.
    void buildFan(const float* l);
    // Whether the edge record draws a side: a silhouette edge, and not the
    // dark face's copy of an edge whose lit face names it back.
    bool castsSide(const CasterEdge& e) const;
    void buildPrism(const float* l, float length);
};

// A point of a prop outline (two floats), as the prop bodies collect them.
struct EdgeVertex
{
    float x = 0.0f;
    float y = 0.0f;
};

// n records: the first min(old count, n) are taken over with what they own,
// the rest are empty; records past n are destroyed.
void resizeShadowMeshArray(OwnedArray<ShadowCaster>& list, uint32_t n);
// Every record destroyed, then n empty ones.
void reallocShadowMeshArray(OwnedArray<ShadowCaster>& list, uint32_t n);
// n bytes; the first min(old count, n) keep their value, the rest are 0.
void resizeByteArray(OwnedArray<uint8_t>& list, uint32_t n);
// n points; the first min(old count, n) keep their value, the rest are 0.
void resizeEdgeVertexArray(OwnedArray<EdgeVertex>& list, uint32_t n);
