#include "state/ShadowCaster.h"

#include "xt/gles2/Geometry.h"

#include <cstring>
#include <utility>

namespace
{

// Every field but the geometry and the built flag, arrays deep.
void copyRecordFields(ShadowCaster& dst, const ShadowCaster& src)
{
    std::memcpy(dst.name, src.name, sizeof dst.name);
    dst.nameLength = src.nameLength;
    dst.farDistance = src.farDistance;
    copyUint16Array(dst.volumeIndices, src.volumeIndices);
    dst.volumeTriangleCount = src.volumeTriangleCount;
    copyVec3Array(dst.volumeVertices, src.volumeVertices);
    dst.volumeVertexCount = src.volumeVertexCount;
    copyVec3Array(dst.positions, src.positions);
    copyVec3Array(dst.faceNormals, src.faceNormals);
    copyOwnedArray(dst.triangles, src.triangles);
    copyIntPairArray(dst.edges, src.edges);
    copyByteArray(dst.facing, src.facing);
    dst.loaded = src.loaded;
}

} // namespace

ShadowCaster::~ShadowCaster()
{
    releaseGeometry();
}

ShadowCaster::ShadowCaster(const ShadowCaster& other)
{
    copyRecordFields(*this, other);
}

ShadowCaster& ShadowCaster::operator=(const ShadowCaster& other)
{
    if (this != &other)
    {
        releaseGeometry();
        built = false;
        copyRecordFields(*this, other);
    }
    return *this;
}

ShadowCaster::ShadowCaster(ShadowCaster&& other) noexcept
{
    *this = std::move(other);
}

ShadowCaster& ShadowCaster::operator=(ShadowCaster&& other) noexcept
{
    if (this == &other)
        return *this;
    reset();
    std::memcpy(name, other.name, sizeof name);
    nameLength = other.nameLength;
    farDistance = other.farDistance;
    volumeIndices = std::move(other.volumeIndices);
    volumeTriangleCount = other.volumeTriangleCount;
    volumeVertices = std::move(other.volumeVertices);
    volumeVertexCount = other.volumeVertexCount;
    positions = std::move(other.positions);
    faceNormals = std::move(other.faceNormals);
    triangles = std::move(other.triangles);
    edges = std::move(other.edges);
    facing = std::move(other.facing);
    built = other.built;
    loaded = other.loaded;
    geometry = std::exchange(other.geometry, nullptr);
    other.reset();
    return *this;
}

void ShadowCaster::takeOver(ShadowCaster& other)
{
    if (this == &other)
        return;
    *this = other;
    geometry = std::exchange(other.geometry, nullptr);
    built = std::exchange(other.built, false);
}

void ShadowCaster::releaseGeometry()
{
    delete geometry;
    geometry = nullptr;
}

void ShadowCaster::reset()
{
    releaseGeometry();
    std::memset(name, 0, sizeof name);
    nameLength = 0;
    farDistance = kFarDistance;
    volumeIndices.free();
    volumeTriangleCount = 0;
    volumeVertices.free();
    volumeVertexCount = 0;
    positions.free();
    faceNormals.free();
    triangles.free();
    edges.free();
    facing.free();
    built = false;
    loaded = false;
}

namespace
{

// New storage of n entries: the first min(old count, n) moved over, the rest
// default (empty records, zero bytes); the old storage and whatever it still
// held are freed.
template <typename T> void resizeKeeping(OwnedArray<T>& list, uint32_t n)
{
    T* fresh = n > 0 ? new T[n]() : nullptr;
    const uint32_t kept = list.count < n ? list.count : n;
    for (uint32_t i = 0; i < kept; ++i)
        fresh[i] = std::move(list.data[i]);
    delete[] list.data;
    list.data = fresh;
    list.count = n;
    list.capacity = n;
}

} // namespace

void resizeShadowMeshArray(OwnedArray<ShadowCaster>& list, uint32_t n)
{
    resizeKeeping(list, n);
}

void reallocShadowMeshArray(OwnedArray<ShadowCaster>& list, uint32_t n)
{
    list.free();
    resizeKeeping(list, n);
}

void resizeByteArray(OwnedArray<uint8_t>& list, uint32_t n)
{
    resizeKeeping(list, n);
}

void resizeEdgeVertexArray(OwnedArray<EdgeVertex>& list, uint32_t n)
{
    resizeKeeping(list, n);
}
