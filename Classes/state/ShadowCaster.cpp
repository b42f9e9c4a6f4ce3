/*
 * Turns a mesh node of a POD scene into a shadow volume that is rebuilt for each light direction
 * given. loadFromPod copies triangles and positions, then pairs every triangle edge with a
 * neighbouring face, making up a reversed face where none exists. buildVolume, which needs those
 * arrays, marks the faces turned away from the light and extrudes the edges where that mark
 * changes, as a capped prism or as a fan to one far point. volumeMesh points into the object's own
 * arrays, so copies and moves clear it. Array resizing at the end carries whole casters over by
 * moving them.
 */
#include "state/ShadowCaster.h"

#include "state/ScreenServices.h"
#include "xt/base/Log.h"
#include "xt/base/Mat4.h"
#include "xt/resources/PodGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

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
    // The description points into the arrays; the next extrusion rewrites it.
    dst.volumeMesh = SPODMesh();
    dst.loaded = src.loaded;
}

} // namespace

ShadowCaster::~ShadowCaster()
{
    releaseGeometry();
}

// A copy gets the source's arrays but neither its geometry nor its built flag, so buildVolume has
// to run on it before its volumeMesh describes anything.
ShadowCaster::ShadowCaster(const ShadowCaster& other)
{
    copyRecordFields(*this, other);
}

ShadowCaster& ShadowCaster::operator=(const ShadowCaster& other)
{
    if (this != &other)
    {
        // The old geometry belongs to the record being overwritten, so it goes before the fields
        // change. The self-assignment test above matters here: without it, assigning an object to
        // itself would throw its geometry away.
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

// Unlike a copy, a move carries the geometry and the built flag along, and the source ends up
// reset rather than half emptied.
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
    // The description is not carried over. After a move built may therefore be true while
    // volumeMesh stays empty until the next buildVolume.
    volumeMesh = SPODMesh();
    built = other.built;
    loaded = other.loaded;
    geometry = std::move(other.geometry);
    other.reset();
    return *this;
}

// Sits between copy and move: the arrays are copied, so the other caster keeps its mesh data,
// while the geometry and the built flag change hands. The copy has to come first, because copy
// assignment releases this object's geometry and clears built.
void ShadowCaster::takeOver(ShadowCaster& other)
{
    if (this == &other)
        return;
    *this = other;
    geometry = std::move(other.geometry);
    built = std::exchange(other.built, false);
}

void ShadowCaster::releaseGeometry()
{
    geometry.reset();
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
    volumeMesh = SPODMesh();
    built = false;
    loaded = false;
}

// A null, empty or too long text leaves an empty name; nothing is cut short. The buffer is cleared
// before the copy, so text must not point into name itself.
void ShadowCaster::setName(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    std::memset(name, 0, sizeof name);
    if (length >= 1 && length <= kMaxNameLength)
    {
        std::memcpy(name, text, length);
        nameLength = uint32_t(length);
    }
    else
        nameLength = 0;
}

namespace
{

// Sets the count without filling the entries, so the caller has to write each one before it is
// read.
template <typename T> void setCount(OwnedArray<T>& a, uint32_t n)
{
    reserveOwnedArray(a, n);
    a.count = n;
}

Vec3f sub(Vec3f a, Vec3f b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Compares each axis on its own, so the welding region is a box and not a sphere. A NaN coordinate
// fails every comparison and welds to nothing.
bool near(Vec3f a, Vec3f b)
{
    return std::fabs(a.x - b.x) <= ShadowCaster::kWeldDistance &&
           std::fabs(a.y - b.y) <= ShadowCaster::kWeldDistance &&
           std::fabs(a.z - b.z) <= ShadowCaster::kWeldDistance;
}

} // namespace

// Drops everything loaded so far but keeps the name. The name goes through a local buffer because
// reset() zeroes the member before setName could read it.
void ShadowCaster::refuse()
{
    char kept[kMaxNameLength + 1];
    std::memcpy(kept, name, sizeof kept);
    reset();
    setName(kept);
}

void ShadowCaster::loadFromPod(const PodScene& pod, const char* nodeName)
{
    setName(nodeName);
    const SPODNode* node = nullptr;
    // With an empty name the search is skipped; otherwise a refused name would match the first
    // unnamed node.
    if (nameLength > 0)
        for (uint32_t i = 0; i < pod.numMeshNodes && i < pod.nodes.size(); ++i)
            if (pod.nodes[i].name == name)
            {
                node = &pod.nodes[i];
                break;
            }
    volumeMesh = SPODMesh();
    // A name that is not found, or a node without a valid mesh, ends here with the new name set
    // and the description emptied. Arrays from an earlier load and the loaded flag stay as they
    // were.
    if (!node || node->nIdx < 0 || size_t(node->nIdx) >= pod.meshes.size())
        return;
    const SPODMesh& mesh = pod.meshes[size_t(node->nIdx)];
    const uint32_t v = mesh.nNumVertex;
    const uint32_t f = mesh.nNumFaces;
    if (v > kMaxVertices || f > kMaxVolumeTriangles)
    {
        xt::logPrintf("ERROR: ShadowCaster %s: %u vertices and %u faces are past what 16-bit indices hold\n",
                      name, v, f);
        refuse();
        return;
    }

    // Sizes follow from f faces: 3 edge records per face, and for the fan at most 2 vertices per
    // edge plus the shared far point, hence 1 + 6f. For 12 faces that is 36 edges and 73 volume
    // vertices. The build methods reserve again for what they need.
    setCount(triangles, f);
    setCount(positions, v);
    setCount(faceNormals, f);
    setCount(edges, 3 * f);
    setCount(volumeIndices, 12 * f);
    setCount(volumeVertices, 1 + 6 * f);
    setCount(facing, f);

    for (uint32_t t = 0; t < f; ++t)
        for (uint32_t c = 0; c < 3; ++c)
        {
            // The stride counts single indices, not triangles: with 2-byte indices, corner 1 of
            // triangle 2 is index 7, at byte 14.
            const uint8_t* p = mesh.sFaces.pData + size_t(mesh.sFaces.nStride) * (3 * t + c);
            const uint32_t index = uint32_t(podComponent(mesh.sFaces.eType, p, 0));
            // Checked before the index is stored, since the normals, the edges and the volume
            // later use it to read positions without another test.
            if (index >= v)
            {
                // Scenes from the reader never hold one; a hand-made mesh might.
                xt::logPrintf("ERROR: ShadowCaster %s: index %u is past its %u vertices\n", name, index, v);
                refuse();
                return;
            }
            triangles.data[t].index[c] = index;
        }
    // Positions with fewer than three components keep 0 in the missing ones.
    const uint32_t components = mesh.sVertex.n < 3 ? mesh.sVertex.n : 3;
    for (uint32_t i = 0; i < v; ++i)
    {
        const uint8_t* p = podVertexElement(mesh, mesh.sVertex, i);
        float xyz[3] = {0, 0, 0};
        for (uint32_t c = 0; c < components; ++c)
            xyz[c] = podComponent(mesh.sVertex.eType, p, c);
        positions.data[i] = {xyz[0], xyz[1], xyz[2]};
    }
    for (uint32_t t = 0; t < f; ++t)
    {
        const uint32_t* idx = triangles.data[t].index;
        const Vec3f e1 = sub(positions.data[idx[1]], positions.data[idx[0]]);
        const Vec3f e2 = sub(positions.data[idx[2]], positions.data[idx[0]]);
        // Cross product of two sides, so the normal's direction follows the winding. A triangle
        // without area gives the zero vector, which normalizeVector3 leaves alone; buildVolume
        // then never marks it as turned away.
        float n[3] = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        normalizeVector3(n);
        faceNormals.data[t] = {n[0], n[1], n[2]};
    }
    loaded = true;
    // The order matters: open edges are known once the neighbours have been searched, and the face
    // limit can be tested once the made-up faces are counted.
    buildEdgeAdjacency();
    addOpenEdgeFaces();
    if (faceNormals.count > kMaxFaces)
    {
        xt::logPrintf(
            "ERROR: ShadowCaster %s: %u faces with the open edges are past what 16-bit faces hold\n", name,
            faceNormals.count);
        refuse();
        return;
    }
    volumeMesh = SPODMesh();
}

// Compares positions instead of indices, so faces still meet where the mesh repeats a vertex, for
// example along a texture seam. Both directions count, which also pairs faces of opposite winding.
bool ShadowCaster::sharesEdge(const CasterEdge& edge, int32_t face) const
{
    if (face < 0 || uint32_t(face) >= triangles.count)
        return false;
    const Vec3f a = positions.data[edge.a];
    const Vec3f b = positions.data[edge.b];
    const uint32_t* idx = triangles.data[face].index;
    for (int k = 0; k < 3; ++k)
    {
        const Vec3f p = positions.data[idx[k]];
        const Vec3f q = positions.data[idx[(k + 1) % 3]];
        if ((near(p, a) && near(q, b)) || (near(p, b) && near(q, a)))
            return true;
    }
    return false;
}

namespace
{

// Cells twice the weld distance wide: two welded points lie in the same or
// neighbouring cells. False for a position no cell can hold.
constexpr float kCellSize = 2.0f * ShadowCaster::kWeldDistance;

// The size limit also keeps the conversion to int64_t, and the steps to neighbouring cells, well
// inside the integer's range.
bool cellOf(Vec3f p, int64_t (&cell)[3])
{
    const float coordinates[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i)
    {
        const float c = std::floor(coordinates[i] / kCellSize);
        if (!std::isfinite(c) || std::fabs(c) > 1e15f)
            return false;
        cell[i] = int64_t(c);
    }
    return true;
}

// Different cells may share a key. That only adds candidates, because sharesEdge still compares
// the real positions.
uint64_t cellKey(int64_t x, int64_t y, int64_t z)
{
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= uint64_t(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
}

} // namespace

void ShadowCaster::buildEdgeAdjacency()
{
    const uint32_t f = triangles.count;
    // The faces with a vertex in each cell, in face order; a face that shares
    // an edge has a vertex welded to the edge's first end, so only the faces
    // around that end are tried, and the first in face order is taken, as a
    // search of every face would take it.
    std::unordered_map<uint64_t, std::vector<uint32_t>> facesByCell;
    bool gridded = true;
    for (uint32_t t = 0; t < f && gridded; ++t)
        for (uint32_t k = 0; k < 3 && gridded; ++k)
        {
            int64_t c[3];
            gridded = cellOf(positions.data[triangles.data[t].index[k]], c);
            if (!gridded)
                break;
            std::vector<uint32_t>& faces = facesByCell[cellKey(c[0], c[1], c[2])];
            // Faces are entered in ascending order, so looking at the last entry is enough to keep
            // a face with several corners in one cell from being listed twice.
            if (faces.empty() || faces.back() != t)
                faces.push_back(t);
        }
    std::vector<uint32_t> candidates;
    for (uint32_t t = 0; t < f; ++t)
        for (uint32_t k = 0; k < 3; ++k)
        {
            // Record 3t + k runs from corner k of face t to the next corner, so record 7 is the
            // edge from corner 1 to corner 2 of face 2. castsSide relies on this layout to find a
            // neighbour's edges.
            CasterEdge& e = edges.data[3 * t + k];
            e.a = uint16_t(triangles.data[t].index[k]);
            e.b = uint16_t(triangles.data[t].index[(k + 1) % 3]);
            e.face = int16_t(t);
            e.neighbour = -1;
            if (!gridded)
            {
                // Without a usable grid every face is tried for every edge, which gives the same
                // answer in quadratic time.
                for (uint32_t g = 0; g < f; ++g)
                    if (g != t && sharesEdge(e, int32_t(g)))
                    {
                        e.neighbour = int16_t(g);
                        break;
                    }
                continue;
            }
            int64_t c[3];
            cellOf(positions.data[e.a], c);
            candidates.clear();
            // Welded points can straddle a cell border. With weld distance d, the coordinates 1.9d
            // and 2.8d are 0.9d apart but fall in cells 0 and 1, so all 27 cells around the point
            // are read.
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dz = -1; dz <= 1; ++dz)
                    {
                        const auto found = facesByCell.find(cellKey(c[0] + dx, c[1] + dy, c[2] + dz));
                        if (found != facesByCell.end())
                            candidates.insert(candidates.end(), found->second.begin(), found->second.end());
                    }
            // Sorting restores face order across the cells. A face found through several cells
            // appears more than once, which merely repeats a test.
            std::sort(candidates.begin(), candidates.end());
            for (uint32_t g : candidates)
                if (g != t && sharesEdge(e, int32_t(g)))
                {
                    e.neighbour = int16_t(g);
                    break;
                }
        }
}

void ShadowCaster::addOpenEdgeFaces()
{
    const uint32_t f = triangles.count;
    uint32_t open = 0;
    for (uint32_t i = 0; i < edges.count; ++i)
        open += edges.data[i].neighbour < 0 ? 1 : 0;
    // The normals of the first f faces are read again below, so growing the array has to keep
    // them.
    setCount(faceNormals, f + open);
    setCount(facing, f + open);
    uint32_t next = f;
    for (uint32_t i = 0; i < edges.count; ++i)
    {
        CasterEdge& e = edges.data[i];
        if (e.neighbour >= 0)
            continue;
        const Vec3f n = faceNormals.data[e.face];
        // The opposite normal makes the made-up face turn away exactly when the real one faces the
        // light, so an open edge becomes a silhouette. A lone triangle gets faces 1, 2 and 3 this
        // way, one for each edge. Numbers from triangles.count up mark such faces, and they have
        // normals but no triangle.
        faceNormals.data[next] = {-n.x, -n.y, -n.z};
        // Past the 16-bit range the caster is refused right after this.
        e.neighbour = int16_t(next <= kMaxFaces ? next : 0);
        ++next;
    }
}

// Works in model space, bringing the light to the mesh instead of moving every vertex. If the
// model matrix has no inverse it returns false and leaves the previous volume untouched.
bool ShadowCaster::buildVolume(const float* model, const float* lightDirection, float reach)
{
    xt::Matrix4 inverse;
    std::memcpy(inverse.m, model, sizeof inverse.m);
    if (!xt::invertMatrix(inverse))
        return false;
    // The fourth component is 0, so the matrix's translation does not affect the direction.
    float l[4] = {lightDirection[0], lightDirection[1], lightDirection[2], 0.0f};
    const float worldLength =
        std::sqrt(lightDirection[0] * lightDirection[0] + lightDirection[1] * lightDirection[1] +
                  lightDirection[2] * lightDirection[2]);
    mat4TransformVec4(inverse.m, l);
    const float modelLength = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    if (l[0] * l[0] + l[1] * l[1] + l[2] * l[2] > 1e-5f)
        normalizeVector3(l);
    for (uint32_t i = 0; i < faceNormals.count; ++i)
    {
        const Vec3f n = faceNormals.data[i];
        // 1 means the face is turned away from the light, 0 that it is lit or edge-on.
        facing.data[i] = n.x * l[0] + n.y * l[1] + n.z * l[2] > 0.0f ? 1 : 0;
    }
    // A world length along the light covers modelLength / worldLength times
    // as much of the model's own units.
    const float prismLength = worldLength > 0.0f ? reach * modelLength / worldLength : INFINITY;
    if (prismLength > 0.0f && prismLength < farDistance && prismFits())
        buildPrism(l, prismLength);
    else
        buildFan(l);

    // Described afresh after each build, because reserving may have moved the arrays and the
    // counts change with the silhouette.
    volumeMesh = SPODMesh();
    volumeMesh.nNumVertex = volumeVertexCount;
    volumeMesh.nNumFaces = volumeTriangleCount;
    volumeMesh.sFaces = {EPODDataUnsignedShort, 1, 2, reinterpret_cast<uint8_t*>(volumeIndices.data)};
    volumeMesh.sVertex = {EPODDataFloat, 3, 12, podOffsetPointer(0)};
    volumeMesh.pInterleaved = reinterpret_cast<uint8_t*>(volumeVertices.data);
    built = true;
    return true;
}

// The prism needs a closed mesh: equal counts of normals and triangles mean that no open edge was
// given a made-up face. The vertex limit is there because the prism doubles the vertices and still
// addresses them with 16-bit indices.
bool ShadowCaster::prismFits() const
{
    return loaded && triangles.count > 0 && faceNormals.count == triangles.count &&
           positions.count <= kMaxPrismVertices;
}

// Decides whether an edge record lies on the silhouette, which is where its two faces carry
// different facing marks. An edge-on open face has 0 on both sides and casts nothing.
bool ShadowCaster::castsSide(const CasterEdge& e) const
{
    if (e.neighbour < 0 || facing.data[e.face] == facing.data[e.neighbour])
        return false;
    // A silhouette edge between two real faces that name each other has a
    // copy in each; the lit face's copy casts, the other would only draw the
    // same side again.
    if (facing.data[e.face] == 0 || uint32_t(e.neighbour) >= triangles.count)
        return true;
    for (uint32_t k = 0; k < 3; ++k)
    {
        const CasterEdge& across = edges.data[3 * uint32_t(e.neighbour) + k];
        const Vec3f a = positions.data[across.a];
        const Vec3f b = positions.data[across.b];
        const Vec3f ea = positions.data[e.a];
        const Vec3f eb = positions.data[e.b];
        // The neighbour's record must name this face as well as match the edge. Where more than
        // two faces meet, the neighbour may be paired with another face, and then this record has
        // to cast the side itself.
        if (across.neighbour == e.face && ((near(a, eb) && near(b, ea)) || (near(a, ea) && near(b, eb))))
            return false;
    }
    return true;
}

// Draws one triangle per silhouette edge, all meeting at vertex 0 far along the light, so no far
// cap is needed. The first casting edge takes vertices 1 and 2 and gives the triangle 1, 0, 2.
void ShadowCaster::buildFan(const float* l)
{
    reserveOwnedArray(volumeVertices, 1 + 2 * edges.count);
    reserveOwnedArray(volumeIndices, 3 * edges.count);
    volumeVertices.data[0] = {l[0] * farDistance, l[1] * farDistance, l[2] * farDistance};
    volumeVertexCount = 1;
    volumeTriangleCount = 0;
    for (uint32_t i = 0; i < edges.count; ++i)
    {
        const CasterEdge& e = edges.data[i];
        if (!castsSide(e))
            continue;
        const bool away = facing.data[e.face] != 0;
        const uint16_t first = uint16_t(volumeVertexCount);
        // A record from a face turned away runs against the lit side's order, so its ends are
        // swapped to give all sides the same winding.
        volumeVertices.data[volumeVertexCount++] = positions.data[away ? e.b : e.a];
        volumeVertices.data[volumeVertexCount++] = positions.data[away ? e.a : e.b];
        uint16_t* tri = volumeIndices.data + 3 * volumeTriangleCount++;
        tri[0] = first;
        tri[1] = 0;
        tri[2] = uint16_t(first + 1);
    }
}

void ShadowCaster::buildPrism(const float* l, float length)
{
    // The mesh's vertices where they are, then moved out along the light.
    const uint32_t v = positions.count;
    reserveOwnedArray(volumeVertices, 2 * v);
    // At most two triangles per edge record (meshes where more than two faces
    // meet at an edge may cast from every record) and one per face.
    reserveOwnedArray(volumeIndices, 3 * (2 * edges.count + triangles.count));
    // l has been normalised by buildVolume unless it was almost zero, so length is the distance in
    // model units.
    const Vec3f shift{l[0] * length, l[1] * length, l[2] * length};
    for (uint32_t i = 0; i < v; ++i)
    {
        const Vec3f p = positions.data[i];
        volumeVertices.data[i] = p;
        volumeVertices.data[v + i] = {p.x + shift.x, p.y + shift.y, p.z + shift.z};
    }
    volumeVertexCount = 2 * v;
    volumeTriangleCount = 0;
    const auto add = [this](uint32_t a, uint32_t b, uint32_t c)
    {
        uint16_t* tri = volumeIndices.data + 3 * volumeTriangleCount++;
        tri[0] = uint16_t(a);
        tri[1] = uint16_t(b);
        tri[2] = uint16_t(c);
    };
    // One side per silhouette edge, in the lit face's order, so the side's
    // front looks out of the volume.
    for (uint32_t i = 0; i < edges.count; ++i)
    {
        const CasterEdge& e = edges.data[i];
        if (!castsSide(e))
            continue;
        const bool away = facing.data[e.face] != 0;
        const uint32_t a = away ? e.b : e.a;
        const uint32_t b = away ? e.a : e.b;
        // Vertex v + i is vertex i moved out. With 8 positions, an edge from 2 to 3 gives the
        // triangles 2, 10, 3 and 3, 10, 11, which together form the side's quad.
        add(a, v + a, b);
        add(b, v + a, v + b);
    }
    // The far cap: the faces turned away from the light, moved out with
    // their winding, which looks out of the volume along the light.
    for (uint32_t t = 0; t < triangles.count; ++t)
        if (facing.data[t] != 0)
        {
            const uint32_t* idx = triangles.data[t].index;
            add(v + idx[0], v + idx[1], v + idx[2]);
        }
}

namespace
{

// New storage of n entries: the first min(old count, n) moved over, the rest
// default (empty records, zero bytes); the old storage and whatever it still
// held are freed.
template <typename T> void resizeKeeping(OwnedArray<T>& list, uint32_t n)
{
    // The new block is allocated before the old one is touched, and the parentheses zero plain
    // entries such as bytes. A size of 0 leaves a null pointer.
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

// Kept casters are moved, so they hold on to their geometry and built flag. Pointers to the old
// entries become invalid.
void resizeShadowMeshArray(OwnedArray<ShadowCaster>& list, uint32_t n)
{
    resizeKeeping(list, n);
}

// Freeing first means nothing is carried over: all n casters start out empty, even when the size
// does not change.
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
