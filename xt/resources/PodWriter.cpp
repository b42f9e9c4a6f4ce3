/*
 * Serialises a PodScene into nested tagged blocks and, for the other direction, builds scenes out
 * of plain vertex arrays. podWrite walks the scene's tables in a fixed order and collects
 * everything in one BlockWriter, whose byte vector becomes the result; podWriteFile puts those
 * bytes on disk. The podAdd functions append to the same tables and return the new index, which
 * later calls take as texture, mesh, material or parent. Mesh memory comes from the scene's
 * allocator, so an SPODMesh holds only pointers and can be copied into the table.
 */
#include "xt/resources/PodWriter.h"

#include "xt/base/Exception.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace
{

// Set on a block's identifier in its closing tag: block 2012 opens with 0x000007DC and closes with
// 0x800007DC.
constexpr uint32_t kEndBit = 0x80000000u;

// A block is an 8-byte tag (identifier, length), a payload and an 8-byte end tag of length 0.
// Containers have length 0 in the opening tag too, so only the matching end tag shows where they
// stop: begin and finish must pair up with the same identifier, innermost first.
class BlockWriter
{
  public:
    std::vector<uint8_t> bytes;

    // Copies the value as it lies in memory, so the output has the host's byte order: 1000 becomes
    // E8 03 00 00 on a little-endian machine.
    void u32(uint32_t v)
    {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void begin(uint32_t id) { tag(id, 0); }
    void finish(uint32_t id) { tag(id | kEndBit, 0); }
    // The length counts the payload alone, and nothing is padded: 5 bytes of data take 8 + 5 + 8 =
    // 21 bytes.
    void leaf(uint32_t id, const void* p, size_t n)
    {
        tag(id, uint32_t(n));
        raw(p, n);
        finish(id);
    }
    void leafU32(uint32_t id, uint32_t v) { leaf(id, &v, 4); }
    void leafI32(uint32_t id, int32_t v) { leaf(id, &v, 4); }
    // The terminating zero is part of the payload, so an empty name still writes one byte.
    void leafString(uint32_t id, const std::string& s) { leaf(id, s.c_str(), s.size() + 1); }
    // No element count is written; it follows from the length, 12 bytes meaning three floats.
    void leafFloats(uint32_t id, const std::vector<float>& v) { leaf(id, v.data(), v.size() * 4); }
    void leafU32s(uint32_t id, const std::vector<uint32_t>& v) { leaf(id, v.data(), v.size() * 4); }

  private:
    void tag(uint32_t id, uint32_t length)
    {
        u32(id);
        u32(length);
    }
};

// A stream with n of 0 leaves no block at all, which is how a mesh without normals or colours is
// expressed.
void writeStream(BlockWriter& w, uint32_t id, const SPODMesh& mesh, const CPODData& s)
{
    if (s.n == 0)
        return;
    w.begin(id);
    w.leafU32(9000, s.eType);
    w.leafU32(9001, s.n);
    w.leafU32(9002, s.nStride);
    // In an interleaved mesh pData holds an offset into the vertex record and not an address. It
    // is written as a number and must not be dereferenced.
    if (mesh.pInterleaved)
        w.leafU32(9003, podStreamOffset(s));
    else
    {
        // The last vertex counts with its own bytes and not a full stride, so nothing behind the
        // array is read: 10 vertices of 3 floats at stride 16 give 9 * 16 + 12 = 156 bytes. Zero
        // vertices are handled apart because the unsigned nNumVertex - 1 would wrap.
        const size_t length =
            mesh.nNumVertex == 0 ? 0 : size_t(mesh.nNumVertex - 1) * s.nStride + podStreamBytes(s.eType, s.n);
        w.leaf(9003, s.pData, length);
    }
    w.finish(id);
}

void writeMesh(BlockWriter& w, const SPODMesh& m)
{
    w.begin(2012);
    w.leafU32(6000, m.nNumVertex);
    w.leafU32(6001, m.nNumFaces);
    w.leafU32(6002, m.nNumUVW);
    // The position stream's stride stands for the size of the whole vertex record: 4 vertices at
    // stride 36 write 144 bytes.
    if (m.pInterleaved)
        w.leaf(6014, m.pInterleaved, size_t(m.nNumVertex) * m.sVertex.nStride);
    if (m.nNumFaces > 0)
    {
        // Type, count and stride are constants here and not read from sFaces, so the indices have
        // to be tightly packed 16-bit values, three or 6 bytes to a face.
        w.begin(6003);
        w.leafU32(9000, EPODDataUnsignedShort);
        w.leafU32(9001, 1);
        w.leafU32(9002, 2);
        w.leaf(9003, m.sFaces.pData, size_t(m.nNumFaces) * 6);
        w.finish(6003);
    }
    writeStream(w, 6006, m, m.sVertex);
    writeStream(w, 6007, m, m.sNormals);
    writeStream(w, 6008, m, m.sTangents);
    writeStream(w, 6009, m, m.sBinormals);
    for (uint32_t i = 0; i < m.nNumUVW; ++i)
    {
        // Every declared set gets its block, so the count check holds.
        w.begin(6010);
        const CPODData& s = m.psUVW[i];
        // writeStream would drop an empty set altogether, and as the blocks carry no set number,
        // the sets after it would move down one index.
        if (s.n > 0)
        {
            w.leafU32(9000, s.eType);
            w.leafU32(9001, s.n);
            w.leafU32(9002, s.nStride);
            if (m.pInterleaved)
                w.leafU32(9003, podStreamOffset(s));
            else
                w.leaf(9003, s.pData,
                       m.nNumVertex == 0
                           ? 0
                           : size_t(m.nNumVertex - 1) * s.nStride + podStreamBytes(s.eType, s.n));
        }
        w.finish(6010);
    }
    writeStream(w, 6011, m, m.sVtxColours);
    writeStream(w, 6012, m, m.sBoneIdx);
    writeStream(w, 6013, m, m.sBoneWeight);
    w.finish(2012);
}

void writeNode(BlockWriter& w, const SPODNode& n)
{
    // Values for a node without its own: no translation, the identity quaternion with w last, and
    // a scale of 1 followed by four zeros, since a scale takes seven floats.
    static const std::vector<float> kPosition = {0, 0, 0};
    static const std::vector<float> kRotation = {0, 0, 0, 1};
    static const std::vector<float> kScale = {1, 1, 1, 0, 0, 0, 0};
    w.begin(2013);
    w.leafI32(5000, n.nIdx);
    w.leafString(5001, n.name);
    w.leafI32(5002, n.nIdxMaterial);
    w.leafI32(5003, n.nIdxParent);
    w.leafU32(5012, n.nAnimFlags);
    w.leafFloats(5007, n.position.empty() ? kPosition : n.position);
    w.leafFloats(5008, n.rotation.empty() ? kRotation : n.rotation);
    w.leafFloats(5009, n.scale.empty() ? kScale : n.scale);
    if (!n.matrix.empty())
        w.leafFloats(5011, n.matrix);
    if (!n.positionIndex.empty())
        w.leafU32s(5013, n.positionIndex);
    if (!n.rotationIndex.empty())
        w.leafU32s(5014, n.rotationIndex);
    if (!n.scaleIndex.empty())
        w.leafU32s(5015, n.scaleIndex);
    if (!n.matrixIndex.empty())
        w.leafU32s(5016, n.matrixIndex);
    w.finish(2013);
}

} // namespace

// Materials, textures, meshes and nodes are written without an index of their own. Their order in
// the file is what nIdx, nIdxMaterial, nIdxParent and nIdxTexDiffuse refer to, so the loops must
// keep the order of the tables.
std::vector<uint8_t> podWrite(const PodScene& scene)
{
    BlockWriter w;
    // Ten characters and the terminating zero.
    w.leaf(1000, "AB.POD.2.0", 11);
    w.begin(1001);
    if (scene.numCameras > 0)
        w.leafU32(2002, scene.numCameras);
    if (scene.numLights > 0)
        w.leafU32(2003, scene.numLights);
    w.leafU32(2004, uint32_t(scene.meshes.size()));
    w.leafU32(2005, uint32_t(scene.nodes.size()));
    w.leafU32(2006, scene.numMeshNodes);
    w.leafU32(2007, uint32_t(scene.textures.size()));
    w.leafU32(2008, uint32_t(scene.materials.size()));
    if (scene.numFrames > 0)
        w.leafU32(2009, scene.numFrames);
    // Left out at 30, so a file without this block stands for 30.
    if (scene.fps != 30)
        w.leafU32(2017, scene.fps);
    for (const SPODMaterial& m : scene.materials)
    {
        w.begin(2015);
        w.leafString(3000, m.name);
        w.leafI32(3001, m.nIdxTexDiffuse);
        w.finish(2015);
    }
    for (const SPODTexture& t : scene.textures)
    {
        w.begin(2014);
        w.leafString(4000, t.name);
        w.finish(2014);
    }
    for (const SPODMesh& m : scene.meshes)
        writeMesh(w, m);
    for (const SPODNode& n : scene.nodes)
        writeNode(w, n);
    w.finish(1001);
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // buffer would be copied.
    return std::move(w.bytes);
}

void podWriteFile(const PodScene& scene, const std::string& path)
{
    // Built before the file is opened, so an exception while serialising does not truncate an
    // existing file.
    const std::vector<uint8_t> bytes = podWrite(scene);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr;
    if (file)
    {
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose flushes what is still buffered, so a full disk may show up only here. It stands
        // before the && so that the file is closed after a short write too.
        ok = std::fclose(file) == 0 && ok;
    }
    if (!ok)
        throw xt::IOException(("cannot write POD file " + path).c_str());
}

uint32_t podAddMesh(PodScene& scene, const PodMeshData& data, bool interleaved)
{
    const uint32_t v = uint32_t(data.positions.size() / 3);
    assert(data.normals.empty() || data.normals.size() == size_t(v) * 3);
    assert(data.uvs.empty() || data.uvs.size() == size_t(v) * 2);
    assert(data.colours.empty() || data.colours.size() == size_t(v) * 4);
    assert(data.indices.size() % 3 == 0);
    SPODMesh mesh;
    mesh.nNumVertex = v;
    mesh.nNumFaces = uint32_t(data.indices.size() / 3);
    mesh.nNumUVW = data.uvs.empty() ? 0 : 1;

    // One row per possible stream. Their order is the order inside an interleaved record, and n of
    // 0 marks a stream the caller did not supply.
    struct Part
    {
        CPODData* stream;
        uint32_t type;
        uint32_t n;
        const void* source;
    };
    // Filled like the other streams, then copied into the mesh once psUVW has been allocated.
    CPODData uvw;
    Part parts[4] = {
        {&mesh.sVertex, EPODDataFloat, 3, data.positions.data()},
        {&mesh.sNormals, EPODDataFloat, data.normals.empty() ? 0u : 3u, data.normals.data()},
        {&uvw, EPODDataFloat, data.uvs.empty() ? 0u : 2u, data.uvs.data()},
        {&mesh.sVtxColours, EPODDataUnsignedByte, data.colours.empty() ? 0u : 4u, data.colours.data()}};
    uint32_t vertexSize = 0;
    for (const Part& p : parts)
        vertexSize += podStreamBytes(p.type, p.n);

    if (interleaved)
        mesh.pInterleaved = scene.allocate(size_t(v) * vertexSize);
    uint32_t offset = 0;
    // With all four streams the record is 36 bytes, with position at 0, normal at 12, texture
    // coordinate at 24 and colour at 32. An absent stream takes no room, so without normals the
    // texture coordinate starts at 12.
    for (const Part& p : parts)
    {
        const uint32_t size = podStreamBytes(p.type, p.n);
        if (size == 0)
            continue;
        p.stream->eType = p.type;
        p.stream->n = p.n;
        p.stream->nStride = interleaved ? vertexSize : size;
        // Interleaved streams start at their offset in the shared block and step by the whole
        // record; separate ones get their own block and step by their own size. The copy loop
        // below serves both through nStride.
        uint8_t* base = interleaved ? mesh.pInterleaved + offset : scene.allocate(size_t(v) * size);
        for (uint32_t i = 0; i < v; ++i)
            std::memcpy(base + size_t(i) * p.stream->nStride,
                        static_cast<const uint8_t*>(p.source) + size_t(i) * size, size);
        p.stream->pData = interleaved ? podOffsetPointer(offset) : base;
        offset += size;
    }
    if (mesh.nNumUVW)
    {
        mesh.psUVW = scene.allocateUvw(1);
        mesh.psUVW[0] = uvw;
    }
    if (mesh.nNumFaces)
    {
        mesh.sFaces = {EPODDataUnsignedShort, 1, 2, scene.allocate(data.indices.size() * 2)};
        std::memcpy(mesh.sFaces.pData, data.indices.data(), data.indices.size() * 2);
    }
    scene.meshes.push_back(mesh);
    return uint32_t(scene.meshes.size() - 1);
}

uint32_t podAddTexture(PodScene& scene, const std::string& fileName)
{
    scene.textures.push_back({fileName});
    return uint32_t(scene.textures.size() - 1);
}

uint32_t podAddMaterial(PodScene& scene, const std::string& name, int32_t diffuseTexture)
{
    scene.materials.push_back({name, diffuseTexture});
    return uint32_t(scene.materials.size() - 1);
}

uint32_t podAddNode(PodScene& scene, const std::string& name, int32_t mesh, int32_t material, int32_t parent)
{
    SPODNode node;
    node.nIdx = mesh;
    node.name = name;
    node.nIdxMaterial = material;
    node.nIdxParent = parent;
    if (mesh >= 0)
    {
        // Holds only while no other kind of node has been added: after three mesh nodes it is 3 ==
        // 3, but one plain node more makes it 3 == 4 for the next mesh node.
        assert(scene.numMeshNodes == scene.nodes.size() && "mesh nodes come first");
        ++scene.numMeshNodes;
    }
    scene.nodes.push_back(node);
    return uint32_t(scene.nodes.size() - 1);
}
