/*
 * Turns one POD mesh into the GeometryDesc that the static geometry is built or updated from.
 * describePodMesh does the work: it points the description straight at the mesh's interleaved
 * record when GL can read that as it stands, and otherwise converts the streams into one tightly
 * packed float record per vertex. The description only borrows its memory from the mesh and from
 * the converted vector, so both must outlive the upload; the two public upload functions keep the
 * vector on their stack for that reason.
 */
#include "xt/resources/PodGeometry.h"

#include "xt/gles2/GeometryGLES2.h"
#include "xt/resources/PodScene.h"

#include <vector>

namespace xt
{

namespace
{

// Indices into GeometryDesc's attributes array, so they must agree with the slots the rest of the
// engine binds.
constexpr int kSlotPosition = 0;
constexpr int kSlotNormal = 1;
constexpr int kSlotColour = 3;
constexpr int kSlotUv0 = 6;
constexpr int kSlotUv1 = 7;

void setSlot(GeometryDesc& desc, int slot, uint32_t components, int32_t type, uint32_t offset)
{
    VertexAttribute& a = desc.attributes[slot];
    a.enabled = true;
    a.components = int32_t(components);
    a.componentType = type;
    // Normalizing maps byte colours from 0..255 to 0..1; GL ignores the flag for float components.
    a.normalized = true;
    a.offset = int32_t(offset);
}

bool isFloatStream(const CPODData& s)
{
    return s.n >= 1 && s.n <= 4 && s.eType == EPODDataFloat;
}

bool isByteStream(const CPODData& s)
{
    // The element size equals the component count only when a component takes one byte, so this
    // accepts byte types without listing them.
    return s.n >= 1 && s.n <= 4 && podStreamBytes(s.eType, s.n) == s.n;
}

// The interleaved record can go to GL as it is when every stream that is
// used has a type GL reads the same way and one stride.
bool interleavedUsable(const SPODMesh& mesh)
{
    if (!mesh.pInterleaved || !isFloatStream(mesh.sVertex))
        return false;
    const uint32_t stride = mesh.sVertex.nStride;
    // Entry 1, the colours, must be bytes and the others floats; the loop below tells them apart
    // by this position. An entry that is null or has no data is passed over and does not rule out
    // the direct path.
    const CPODData* optional[4] = {&mesh.sNormals, &mesh.sVtxColours,
                                   mesh.nNumUVW >= 1 ? &mesh.psUVW[0] : nullptr,
                                   mesh.nNumUVW >= 2 ? &mesh.psUVW[1] : nullptr};
    for (int i = 0; i < 4; ++i)
    {
        const CPODData* s = optional[i];
        if (!s || !s->pData)
            continue;
        const bool typeOk = i == 1 ? isByteStream(*s) : isFloatStream(*s);
        // One GL stride serves the whole record, so a stream with a different one cannot be
        // described this way.
        if (!typeOk || s->nStride != stride)
            return false;
    }
    return true;
}

uint32_t glComponents(const CPODData& s)
{
    // A GL vertex attribute has at most four components.
    return s.n > 4 ? 4 : s.n;
}

// The first texture set and how many of its components (u, v) to read; null
// when the mesh has none.
const CPODData* firstTexCoords(const SPODMesh& mesh, uint32_t* components)
{
    // The data pointer is tested for separate streams only, where it is an address; in an
    // interleaved mesh it carries an offset.
    if (mesh.nNumUVW < 1 || (!mesh.pInterleaved && !mesh.psUVW[0].pData))
        return nullptr;
    const CPODData& uv = mesh.psUVW[0];
    *components = glComponents(uv) < 2 ? glComponents(uv) : 2;
    return &uv;
}

// Whether a coordinate of the first texture set leaves 0..1.
bool texCoordsRepeat(const SPODMesh& mesh)
{
    uint32_t n = 0;
    const CPODData* set = firstTexCoords(mesh, &n);
    if (!set)
        return false;
    const CPODData& uv = *set;
    for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
    {
        const uint8_t* p = podVertexElement(mesh, uv, v);
        for (uint32_t c = 0; c < n; ++c)
        {
            const float x = podComponent(uv.eType, p, c);
            // Written as a negation so that a NaN, which fails both comparisons, also counts as
            // leaving the range. Exactly 1.0 stays inside, while 1.25 or -0.1 ends the scan with
            // true.
            if (!(x >= 0.0f && x <= 1.0f))
                return true;
        }
    }
    return false;
}

// Whether the three corners of every triangle have the same coordinates of
// the first texture set. A corner index out of the mesh says no.
bool texCoordsFlat(const SPODMesh& mesh)
{
    uint32_t n = 0;
    const CPODData* set = firstTexCoords(mesh, &n);
    if (!set || !mesh.sFaces.pData)
        return false;
    const CPODData& uv = *set;
    const uint16_t* corners = reinterpret_cast<const uint16_t*>(mesh.sFaces.pData);
    for (uint32_t f = 0; f < mesh.nNumFaces; ++f)
    {
        float first[2] = {};
        for (uint32_t k = 0; k < 3; ++k)
        {
            const uint32_t v = corners[f * 3 + k];
            if (v >= mesh.nNumVertex)
                return false;
            const uint8_t* p = podVertexElement(mesh, uv, v);
            for (uint32_t c = 0; c < n; ++c)
            {
                const float x = podComponent(uv.eType, p, c);
                // The first corner is stored and the other two are compared with it exactly. Three
                // corners at (0.5, 0.25) keep the mesh flat; one corner at (0.5, 0.26) makes the
                // whole answer false.
                if (k == 0)
                    first[c] = x;
                else if (x != first[c])
                    return false;
            }
        }
    }
    // A set without components compares nothing, so it must not pass as flat.
    return n > 0;
}

} // namespace

bool describePodMesh(const SPODMesh& mesh, GeometryDesc& desc, std::vector<float>& converted)
{
    // Returns before desc or converted is touched, so a refused mesh leaves the caller's values
    // alone.
    if (mesh.nNumVertex == 0 || mesh.nNumFaces == 0 || !mesh.sFaces.pData)
        return false;
    // Starting from a fresh description keeps slots enabled by an earlier mesh from staying on.
    desc = GeometryDesc();
    desc.primitive = PrimitiveTriangles;
    desc.indexCount = int32_t(mesh.nNumFaces * 3);
    desc.vertexCount = int32_t(mesh.nNumVertex);
    desc.indices = reinterpret_cast<uint16_t*>(mesh.sFaces.pData);
    desc.texCoordsRepeat = texCoordsRepeat(mesh);
    desc.texCoordsFlat = texCoordsFlat(mesh);

    if (interleavedUsable(mesh))
    {
        // The attribute offsets set below count from the start of this record, so converted stays
        // unused on this path.
        desc.vertices = mesh.pInterleaved;
        desc.vertexStride = int32_t(mesh.sVertex.nStride);
        setSlot(desc, kSlotPosition, mesh.sVertex.n, ComponentFloat, podStreamOffset(mesh.sVertex));
        if (mesh.sNormals.pData)
            setSlot(desc, kSlotNormal, mesh.sNormals.n, ComponentFloat, podStreamOffset(mesh.sNormals));
        if (mesh.sVtxColours.pData)
            setSlot(desc, kSlotColour, mesh.sVtxColours.n, ComponentUnsignedByte,
                    podStreamOffset(mesh.sVtxColours));
        if (mesh.nNumUVW >= 1 && mesh.psUVW[0].pData)
            setSlot(desc, kSlotUv0, mesh.psUVW[0].n, ComponentFloat, podStreamOffset(mesh.psUVW[0]));
        if (mesh.nNumUVW >= 2 && mesh.psUVW[1].pData)
            setSlot(desc, kSlotUv1, mesh.psUVW[1].n, ComponentFloat, podStreamOffset(mesh.psUVW[1]));
        return true;
    }

    // One float record a vertex: position, normal, first texture set, each
    // converted from its own type.
    const CPODData empty;
    // An absent stream is replaced by a default CPODData, so the component counts below come from
    // one place and the copy loop can pass over it.
    const CPODData& normals =
        mesh.sNormals.n > 0 && (mesh.pInterleaved || mesh.sNormals.pData) ? mesh.sNormals : empty;
    const CPODData& uv =
        mesh.nNumUVW >= 1 && (mesh.pInterleaved || mesh.psUVW[0].pData) ? mesh.psUVW[0] : empty;
    const uint32_t np = glComponents(mesh.sVertex), nn = glComponents(normals), nu = glComponents(uv);
    // With three position, three normal and two texture components this is 8 floats: the stride is
    // 32 bytes, normals start at byte 12 and texture coordinates at byte 24.
    const uint32_t perVertex = np + nn + nu;
    converted.resize(size_t(perVertex) * mesh.nNumVertex);
    float* out = converted.data();
    for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
    {
        const CPODData* streams[3] = {&mesh.sVertex, &normals, &uv};
        const uint32_t counts[3] = {np, nn, nu};
        for (int s = 0; s < 3; ++s)
        {
            if (counts[s] == 0)
                continue;
            const uint8_t* p = podVertexElement(mesh, *streams[s], v);
            for (uint32_t c = 0; c < counts[s]; ++c)
                *out++ = podComponent(streams[s]->eType, p, c);
        }
    }
    // Taken after the resize, since that may move the vector's storage; resizing it again before
    // the upload would leave this pointer dangling.
    desc.vertices = converted.data();
    desc.vertexStride = int32_t(4 * perVertex);
    setSlot(desc, kSlotPosition, np, ComponentFloat, 0);
    if (nn)
        setSlot(desc, kSlotNormal, nn, ComponentFloat, 4 * np);
    if (nu)
        setSlot(desc, kSlotUv0, nu, ComponentFloat, 4 * (np + nn));
    return true;
}

StaticGeometry* createGeometryFromMeshData(const SPODMesh& mesh)
{
    GeometryDesc desc;
    std::vector<float> converted;
    if (!describePodMesh(mesh, desc, converted))
        return nullptr;
    return createStaticGeometry(desc);
}

void updateGeometryFromMeshData(StaticGeometry* geometry, const SPODMesh& mesh)
{
    GeometryDesc desc;
    std::vector<float> converted;
    if (!geometry || !describePodMesh(mesh, desc, converted))
        return;
    geometry->update(desc);
}

} // namespace xt
