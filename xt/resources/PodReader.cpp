// Reading a POD file: a flat stream of (tag, length, payload) records in
// which containers have length 0 and every block ends with its end tag.
// Known containers are entered, known leaves read, anything else skipped by
// its length. Nothing read from the file is trusted: every count, offset,
// stride and index is checked against the bytes that are really there before
// a mesh record may point at them.

#include "xt/resources/PodScene.h"

#include "xt/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

namespace
{

// Set in the tag word of an end tag: block 2012 opens with 0x000007DC and closes with 0x800007DC.
constexpr uint32_t kEndBit = 0x80000000u;
constexpr char kVersion[] = "AB.POD.2.0"; // with its NUL, 11 bytes

// Block numbers as readTag returns them, with the end bit removed. tVertex to tBinormals and
// tColours to tBoneWeights must stay consecutive, because meshBlock turns their differences into
// indices of MeshRead::streams.
enum Tag : uint32_t
{
    tVersion = 1000,
    tScene = 1001,
    tNumCameras = 2002,
    tNumLights = 2003,
    tNumMeshes = 2004,
    tNumNodes = 2005,
    tNumMeshNodes = 2006,
    tNumTextures = 2007,
    tNumMaterials = 2008,
    tNumFrames = 2009,
    tCamera = 2010,
    tLight = 2011,
    tMesh = 2012,
    tNode = 2013,
    tTexture = 2014,
    tMaterial = 2015,
    tFlags = 2016,
    tFps = 2017,
    tMaterialName = 3000,
    tDiffuseTexture = 3001,
    tTextureName = 4000,
    tNodeIndex = 5000,
    tNodeName = 5001,
    tNodeMaterial = 5002,
    tNodeParent = 5003,
    tOldPosition = 5004,
    tOldRotation = 5005,
    tOldScale = 5006,
    tPosition = 5007,
    tRotation = 5008,
    tScale = 5009,
    tOldMatrix = 5010,
    tMatrix = 5011,
    tAnimFlags = 5012,
    tPositionIndex = 5013,
    tRotationIndex = 5014,
    tScaleIndex = 5015,
    tMatrixIndex = 5016,
    tNumVertices = 6000,
    tNumFaces = 6001,
    tNumUvw = 6002,
    tFaces = 6003,
    tNumStrips = 6005,
    tVertex = 6006,
    tNormals = 6007,
    tTangents = 6008,
    tBinormals = 6009,
    tUvw = 6010,
    tColours = 6011,
    tBoneIndices = 6012,
    tBoneWeights = 6013,
    tInterleaved = 6014,
    tDataType = 9000,
    tComponents = 9001,
    tStride = 9002,
    tData = 9003,
};

// Copied with memcpy because values in the file need not be aligned: the 11-byte version string
// alone shifts what follows to an odd position.
uint16_t loadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

uint32_t loadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One stream as read, before it is checked.
struct StreamRead
{
    CPODData data;
    // Set as soon as the stream's container opens, whereas hasData waits for the data tag inside
    // it. finishStream needs both from a separate stream of a mesh with vertices.
    bool present = false;
    bool hasData = false;
    uint32_t offset = 0;            // interleaved streams
    const uint8_t* bytes = nullptr; // separate streams: the payload in the file
    size_t length = 0;
};

// Gathers the blocks of one mesh until its end tag, when finishMesh can check them against counts
// that may have come later. The byte pointers refer to the parser's input and own nothing.
struct MeshRead
{
    uint32_t vertices = 0;
    uint32_t faces = 0;
    uint32_t uvwCount = 0;
    uint32_t strips = 0;
    StreamRead faceStream;
    StreamRead streams[8]; // vertex, normals, tangents, binormals, colours, bone indices, weights
    std::vector<StreamRead> uvw;
    const uint8_t* interleaved = nullptr;
    size_t interleavedLength = 0;
    bool interleavedSeen = false;
    // The meaning of a stream's data tag depends on whether interleaved data came before it. A
    // stream read first would have been taken as a payload, so meshBlock uses this flag to refuse
    // interleaved data that follows. Faces do not set it.
    bool streamSeen = false;
};

// Walks the input once with a single position and fills the scene as it goes. readContainer drives
// each level: it reads tags and passes them to the block function of that container, which reads a
// leaf, opens a nested container or asks for a skip. A false result travels straight up to parse,
// with the reason left in message. The input must outlive the parser, and a failed parse leaves
// the scene partly filled, which readFromMemory clears.
class PodParser
{
  public:
    PodParser(const uint8_t* bytes, size_t size, PodScene& out) : data(bytes), end(size), scene(out) {}

    bool parse();
    const char* error() const { return message; }

  private:
    using Handler = std::function<bool(uint32_t id, uint32_t length)>;

    bool fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    bool readTag(uint32_t& id, bool& isEnd, uint32_t& length);
    // Reads tags up to the end tag of container; the handler returns false
    // on an error, and leaves a tag it does not know to be skipped by setting
    // `unknown`.
    bool readContainer(uint32_t container, const Handler& handler);
    bool skip(uint32_t length);
    bool readU32(uint32_t length, uint32_t& value);
    bool readI32(uint32_t length, int32_t& value);
    bool readString(uint32_t length, std::string& value);
    bool readFloats(uint32_t length, uint32_t keyWidth, std::vector<float>& values);
    bool readU32List(uint32_t length, std::vector<uint32_t>& values);
    // Copies a whole list of four-byte words the tag holds.
    template <typename Word> bool readWords(uint32_t length, std::vector<Word>& values);

    bool readScene();
    bool sceneBlock(uint32_t id, uint32_t length);
    bool materialBlock(SPODMaterial& material, uint32_t id, uint32_t length);
    bool nodeBlock(SPODNode& node, uint32_t id, uint32_t length);
    bool readMesh();
    bool meshBlock(MeshRead& read, uint32_t id, uint32_t length);
    bool readStream(uint32_t container, StreamRead& stream, MeshRead& mesh);
    bool streamBlock(StreamRead& stream, bool offsetOnly, uint32_t id, uint32_t length);
    bool finishMesh(MeshRead& read);
    bool finishStream(const MeshRead& read, StreamRead& s, const char* what);
    bool checkScene();

    const uint8_t* data;
    size_t end;
    // Stays at or below end, because every advance is checked first; the subtraction end - pos
    // therefore cannot wrap.
    size_t pos = 0;
    // Block functions return the value of the assignment unknown = true, which reports success and
    // asks readContainer to skip the payload in one step.
    bool unknown = false;
    // Cameras and lights: every block inside is skipped.
    const Handler skipAll = [this](uint32_t, uint32_t) { return unknown = true; };
    PodScene& scene;
    char message[256] = {};
    // Zero until the count tags are read, so a count has to come before the blocks it counts; a
    // block without one is refused as exceeding 0.
    uint32_t declared[6] = {}; // cameras, lights, meshes, nodes, textures, materials
    uint32_t numCameras = 0;
    uint32_t numLights = 0;
};

bool PodParser::fail(const char* fmt, ...)
{
    // Only the first failure is kept, since it is the closest to the cause. When readFloats
    // rejects an old-style scale, for instance, its message survives the second fail call in
    // nodeBlock. The result is false so that callers can return the call itself.
    if (message[0] == '\0')
    {
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(message, sizeof message, fmt, args);
        va_end(args);
    }
    return false;
}

bool PodParser::readTag(uint32_t& id, bool& isEnd, uint32_t& length)
{
    // A tag is two 32-bit words, the number with its end bit and then the payload length; pos ends
    // up on the payload.
    if (end - pos < 8)
        return fail("ends inside a block tag at byte %zu", pos);
    uint32_t word;
    std::memcpy(&word, data + pos, 4);
    std::memcpy(&length, data + pos + 4, 4);
    pos += 8;
    isEnd = (word & kEndBit) != 0;
    id = word & ~kEndBit;
    return true;
}

bool PodParser::skip(uint32_t length)
{
    // Compared with the bytes that remain instead of adding length to pos, so a huge length cannot
    // wrap past the check.
    if (length > end - pos)
        return fail("block of %u bytes at byte %zu runs past the end of the file", length, pos);
    pos += length;
    return true;
}

// Nested containers recurse through the handler, and the inner call consumes the inner end tag.
// Back here, the next tag read belongs to this container again.
bool PodParser::readContainer(uint32_t container, const Handler& handler)
{
    for (;;)
    {
        // Running out of input is an error even between two blocks, because the container's own
        // end tag is still due.
        if (pos == end)
            return fail("ends inside block %u", container);
        uint32_t id = 0, length = 0;
        bool isEnd = false;
        if (!readTag(id, isEnd, length))
            return false;
        if (isEnd)
        {
            if (id == container)
                return true;
            // The end tag of a leaf that was read or skipped.
            if (!skip(length))
                return false;
            continue;
        }
        // Reset for each block, since an earlier one may have left it set.
        unknown = false;
        if (!handler(id, length))
            return false;
        // After a nested container the flag may still be true from its last inner block; the skip
        // then moves by the length of the container's own tag, which is 0.
        if (unknown && !skip(length))
            return false;
    }
}

bool PodParser::readU32(uint32_t length, uint32_t& value)
{
    // The declared length must be exactly 4, so a shorter or longer leaf is an error and is not
    // cut or padded.
    if (length != 4 || end - pos < 4)
        return fail("block at byte %zu should hold 4 bytes, holds %u", pos, length);
    std::memcpy(&value, data + pos, 4);
    pos += 4;
    return true;
}

bool PodParser::readI32(uint32_t length, int32_t& value)
{
    uint32_t u = 0;
    if (!readU32(length, u))
        return false;
    // Indices use -1 for none, stored in the file as 0xFFFFFFFF.
    value = int32_t(u);
    return true;
}

bool PodParser::readString(uint32_t length, std::string& value)
{
    const size_t at = pos;
    if (!skip(length))
        return false;
    const char* text = reinterpret_cast<const char*>(data + at);
    // Ends at the first NUL or at the payload's end, whichever comes first, so a string without a
    // terminator is read whole and no further.
    value.assign(text, strnlen(text, length));
    return true;
}

// The caller must have checked that length is a multiple of 4. With a length of 10 the vector
// would get 8 bytes of room and the copy would write 10.
template <typename Word> bool PodParser::readWords(uint32_t length, std::vector<Word>& values)
{
    static_assert(sizeof(Word) == 4);
    const size_t at = pos;
    // Done before the resize, so a false length is refused before it can cause a large allocation.
    if (!skip(length))
        return false;
    values.resize(length / 4);
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (length > 0)
        std::memcpy(values.data(), data + at, length);
    return true;
}

bool PodParser::readFloats(uint32_t length, uint32_t keyWidth, std::vector<float>& values)
{
    // For positions a key is 3 floats or 12 bytes: 24 bytes make two keys, while 20 leave a
    // remainder of 8 and fail.
    if (length % (4 * keyWidth) != 0)
        return fail("key list at byte %zu of %u bytes is not whole keys of %u floats", pos, length, keyWidth);
    return readWords(length, values);
}

bool PodParser::readU32List(uint32_t length, std::vector<uint32_t>& values)
{
    if (length % 4 != 0)
        return fail("index list at byte %zu of %u bytes is not whole entries", pos, length);
    return readWords(length, values);
}

// Checks the version block, enters the one scene and skips other top-level blocks, then compares
// the scene as a whole. The cross-checks wait until the end because blocks may refer to others
// that come later in the file.
bool PodParser::parse()
{
    // Eight bytes cover the first tag, so the word read next is inside the input.
    if (end < 8)
        return fail("too short to be a POD file (%zu bytes)", end);
    // The first tag is tVersion, 1000 or 0x000003E8; with its bytes in the opposite order it reads
    // as 0xE8030000. The loaders copy words without swapping, so such a file cannot be read.
    if (loadU32(data) == 0xe8030000u)
        return fail("byte-swapped file");
    uint32_t id = 0, length = 0;
    bool isEnd = false;
    if (!readTag(id, isEnd, length))
        return false;
    // The comparison includes the terminating NUL, so a longer version string with the same
    // beginning does not pass.
    if (isEnd || id != tVersion || length != sizeof kVersion || end - pos < sizeof kVersion ||
        std::memcmp(data + pos, kVersion, sizeof kVersion) != 0)
        return fail("not a POD 2.0 file (no version block)");
    pos += length;
    bool sceneSeen = false;
    // End tags of the version block and of skipped blocks also arrive here and are passed over by
    // their length; the scene's own end tag has already been consumed by readContainer.
    while (pos < end)
    {
        if (!readTag(id, isEnd, length))
            return false;
        if (!isEnd && id == tScene)
        {
            if (sceneSeen)
                return fail("holds a second scene");
            if (!readScene())
                return false;
            sceneSeen = true;
        }
        else if (!skip(length))
            return false;
    }
    if (!sceneSeen)
        return fail("holds no scene");
    return checkScene();
}

bool PodParser::readScene()
{
    return readContainer(tScene, [this](uint32_t id, uint32_t length) { return sceneBlock(id, length); });
}

// Stores the counts and opens the child containers. A block beyond its declared count is refused
// before anything is added for it, so the scene's lists cannot outgrow the declared numbers.
bool PodParser::sceneBlock(uint32_t id, uint32_t length)
{
    switch (id)
    {
    case tNumCameras:
        return readU32(length, declared[0]);
    case tNumLights:
        return readU32(length, declared[1]);
    case tNumMeshes:
        return readU32(length, declared[2]);
    case tNumNodes:
        return readU32(length, declared[3]);
    case tNumTextures:
        return readU32(length, declared[4]);
    case tNumMaterials:
        return readU32(length, declared[5]);
    case tNumMeshNodes:
        return readU32(length, scene.numMeshNodes);
    case tNumFrames:
        return readU32(length, scene.numFrames);
    case tFps:
        return readU32(length, scene.fps);
    case tFlags:
    {
        uint32_t flags = 0;
        if (!readU32(length, flags))
            return false;
        return (flags & 1) ? fail("fixed-point files are not read") : true;
    }
    case tCamera:
        // Cameras and lights are only counted, and their contents are skipped, so a counter stands
        // in for the list size used for the other kinds.
        if (++numCameras > declared[0])
            return fail("more cameras than the %u declared", declared[0]);
        return readContainer(tCamera, skipAll);
    case tLight:
        if (++numLights > declared[1])
            return fail("more lights than the %u declared", declared[1]);
        return readContainer(tLight, skipAll);
    case tMesh:
        // The list grows only in finishMesh, so its size here is the number of finished meshes and
        // also the index of the one about to be read.
        if (scene.meshes.size() >= declared[2])
            return fail("more meshes than the %u declared", declared[2]);
        return readMesh();
    case tNode:
        if (scene.nodes.size() >= declared[3])
            return fail("more nodes than the %u declared", declared[3]);
        scene.nodes.emplace_back();
        // The new node stays the last one while its container is open, so back() in the handler
        // keeps naming it.
        return readContainer(tNode,
                             [this](uint32_t i, uint32_t n) { return nodeBlock(scene.nodes.back(), i, n); });
    case tTexture:
        if (scene.textures.size() >= declared[4])
            return fail("more textures than the %u declared", declared[4]);
        scene.textures.emplace_back();
        return readContainer(
            tTexture, [this](uint32_t i, uint32_t n)
            { return i == tTextureName ? readString(n, scene.textures.back().name) : (unknown = true); });
    case tMaterial:
        if (scene.materials.size() >= declared[5])
            return fail("more materials than the %u declared", declared[5]);
        scene.materials.emplace_back();
        return readContainer(tMaterial, [this](uint32_t i, uint32_t n)
                             { return materialBlock(scene.materials.back(), i, n); });
    default:
        return unknown = true;
    }
}

bool PodParser::materialBlock(SPODMaterial& material, uint32_t id, uint32_t length)
{
    if (id == tMaterialName)
        return readString(length, material.name);
    if (id == tDiffuseTexture)
        return readI32(length, material.nIdxTexDiffuse);
    return unknown = true;
}

// The old and new tags for a transform fill the same list, so if a node holds both, the later one
// in the file replaces the earlier. The number passed to readFloats is the width of one key: 3
// floats for a position, 4 for a rotation, 7 for a scale and 16 for a matrix.
bool PodParser::nodeBlock(SPODNode& node, uint32_t id, uint32_t length)
{
    switch (id)
    {
    case tNodeIndex:
        return readI32(length, node.nIdx);
    case tNodeName:
        return readString(length, node.name);
    case tNodeMaterial:
        return readI32(length, node.nIdxMaterial);
    case tNodeParent:
        return readI32(length, node.nIdxParent);
    case tAnimFlags:
        return readU32(length, node.nAnimFlags);
    case tPosition:
    case tOldPosition:
        return readFloats(length, 3, node.position);
    case tRotation:
    case tOldRotation:
        return readFloats(length, 4, node.rotation);
    case tScale:
        return readFloats(length, 7, node.scale);
    case tOldScale:
        // Three floats; widened to one key of seven.
        if (!readFloats(length, 3, node.scale) || node.scale.size() != 3)
            return fail("old-style scale of node %zu is not 3 floats", scene.nodes.size() - 1);
        // An old scale of (2, 2, 2) becomes the seven floats (2, 2, 2, 0, 0, 0, 0), so readers of
        // the list find the same key width as with tScale.
        node.scale.resize(7, 0.0f);
        return true;
    case tMatrix:
    case tOldMatrix:
        return readFloats(length, 16, node.matrix);
    case tPositionIndex:
        return readU32List(length, node.positionIndex);
    case tRotationIndex:
        return readU32List(length, node.rotationIndex);
    case tScaleIndex:
        return readU32List(length, node.scaleIndex);
    case tMatrixIndex:
        return readU32List(length, node.matrixIndex);
    default:
        return unknown = true;
    }
}

// Serves vertex streams and faces alike. The choice between offset and payload is made once, when
// the container opens, and is copied into the handler.
bool PodParser::readStream(uint32_t container, StreamRead& stream, MeshRead& mesh)
{
    stream.present = true;
    if (container != tFaces)
        mesh.streamSeen = true;
    // Faces always hold their indices; streams of interleaved meshes an offset.
    const bool offsetOnly = mesh.interleavedSeen && container != tFaces;
    return readContainer(container, [&, offsetOnly](uint32_t id, uint32_t length)
                         { return streamBlock(stream, offsetOnly, id, length); });
}

bool PodParser::streamBlock(StreamRead& stream, bool offsetOnly, uint32_t id, uint32_t length)
{
    switch (id)
    {
    case tDataType:
        return readU32(length, stream.data.eType);
    case tComponents:
        return readU32(length, stream.data.n);
    case tStride:
        return readU32(length, stream.data.nStride);
    case tData:
        stream.hasData = true;
        // In an interleaved mesh this tag holds one 32-bit offset into the record instead of the
        // vertex data.
        if (offsetOnly)
            return readU32(length, stream.offset);
        // Only the place in the input is noted; the copy waits for finishStream or finishMesh,
        // where the counts are known.
        stream.bytes = data + pos;
        stream.length = length;
        return skip(length);
    default:
        return unknown = true;
    }
}

// finishMesh runs only if the mesh's end tag was reached without an error, and it alone appends to
// the scene.
bool PodParser::readMesh()
{
    MeshRead read;
    return readContainer(tMesh, [&](uint32_t id, uint32_t length) { return meshBlock(read, id, length); }) &&
           finishMesh(read);
}

bool PodParser::meshBlock(MeshRead& read, uint32_t id, uint32_t length)
{
    switch (id)
    {
    case tNumVertices:
        return readU32(length, read.vertices);
    case tNumFaces:
        return readU32(length, read.faces);
    case tNumUvw:
        return readU32(length, read.uvwCount);
    case tNumStrips:
        return readU32(length, read.strips);
    case tFaces:
        return readStream(tFaces, read.faceStream, read);
    case tVertex:
    case tNormals:
    case tTangents:
    case tBinormals:
        // tVertex, 6006, gives index 0 and tBinormals, 6009, index 3. The next case goes on from
        // there: tColours gives 4 and tBoneWeights 6.
        return readStream(id, read.streams[id - tVertex], read);
    case tColours:
    case tBoneIndices:
    case tBoneWeights:
        return readStream(id, read.streams[id - tColours + 4], read);
    case tUvw:
        // The count has to precede the sets; without it the first set already exceeds 0.
        if (read.uvw.size() >= read.uvwCount)
            return fail("more texture-coordinate sets than the %u declared", read.uvwCount);
        read.uvw.emplace_back();
        return readStream(tUvw, read.uvw.back(), read);
    case tInterleaved:
        if (read.streamSeen)
            return fail("interleaved data of mesh %zu follows its streams", scene.meshes.size());
        read.interleavedSeen = true;
        read.interleaved = data + pos;
        read.interleavedLength = length;
        return skip(length);
    default:
        return unknown = true;
    }
}

// Checks one stream against the bytes that were read and makes its data pointer final: an offset
// in an interleaved mesh, otherwise a copy in memory taken from the scene. The parameter what only
// names the stream in messages.
bool PodParser::finishStream(const MeshRead& read, StreamRead& s, const char* what)
{
    const size_t meshIndex = scene.meshes.size();
    if (!s.present || s.data.n == 0)
    {
        // Drops a type or stride left by a stream without components, so absent and empty streams
        // look the same afterwards.
        s.data = CPODData();
        return true;
    }
    const uint32_t bytes = podStreamBytes(s.data.eType, s.data.n);
    if (bytes == 0)
        return fail("%s of mesh %zu has the unknown data type %u", what, meshIndex, s.data.eType);
    if (s.data.nStride < bytes)
        return fail("%s of mesh %zu: stride %u is smaller than its element (%u bytes)", what, meshIndex,
                    s.data.nStride, bytes);
    const uint64_t vertices = read.vertices;
    if (read.interleaved)
    {
        // The end of the last vertex's element. Three vertices with stride 32, offset 12 and
        // 12-byte elements need 2 * 32 + 12 + 12 = 88 bytes. The 64-bit vertex count keeps the
        // product from wrapping.
        const uint64_t last = vertices == 0 ? 0 : (vertices - 1) * s.data.nStride + s.offset + bytes;
        // The first test keeps the element inside a single record, so that it cannot run into the
        // next vertex.
        if (uint64_t(s.offset) + bytes > s.data.nStride || last > read.interleavedLength)
            return fail("%s of mesh %zu lies outside its interleaved data", what, meshIndex);
        s.data.pData = podOffsetPointer(s.offset);
        return true;
    }
    if (vertices == 0)
    {
        s.data.pData = nullptr;
        return true;
    }
    // The last element needs no padding behind it: three 12-byte elements with stride 16 fit in 2
    // * 16 + 12 = 44 bytes.
    if (!s.hasData || (vertices - 1) * s.data.nStride + bytes > s.length)
        return fail("%s of mesh %zu holds fewer than its %u vertices", what, meshIndex, read.vertices);
    s.data.pData = scene.allocate(s.length);
    std::memcpy(s.data.pData, s.bytes, s.length);
    return true;
}

// Validates what readMesh gathered and builds the mesh record. The streams go first, as their
// checked descriptions are copied into the mesh, and the mesh joins the scene on the last step, so
// a failure adds no half-built one.
bool PodParser::finishMesh(MeshRead& read)
{
    const size_t meshIndex = scene.meshes.size();
    if (read.strips != 0)
        return fail("mesh %zu is made of triangle strips, which are not read", meshIndex);
    // meshBlock already refuses a set too many, so this mainly finds sets that are missing.
    if (read.uvw.size() != read.uvwCount)
        return fail("mesh %zu declares %u texture-coordinate sets and holds %zu", meshIndex, read.uvwCount,
                    read.uvw.size());
    if (read.vertices > 0 && (!read.streams[0].present || read.streams[0].data.n == 0))
        return fail("mesh %zu has vertices but no positions", meshIndex);
    // Stricter than finishStream, which ignores padding after the last element: three vertices
    // with stride 32 need the full 96 bytes, although a 12-byte position at offset 0 would end at
    // byte 76.
    if (read.interleaved && read.streams[0].present &&
        uint64_t(read.vertices) * read.streams[0].data.nStride > read.interleavedLength)
        return fail("interleaved data of mesh %zu is shorter than its %u vertices", meshIndex, read.vertices);

    static const char* const names[8] = {"positions", "normals",      "tangents",    "binormals",
                                         "colours",   "bone indices", "bone weights"};
    for (int i = 0; i < 7; ++i)
        if (!finishStream(read, read.streams[i], names[i]))
            return false;
    for (StreamRead& uvw : read.uvw)
        if (!finishStream(read, uvw, "texture coordinates"))
            return false;

    SPODMesh mesh;
    mesh.nNumVertex = read.vertices;
    mesh.nNumFaces = read.faces;
    mesh.nNumUVW = read.uvwCount;
    if (read.interleaved)
    {
        // The streams hold offsets, so they stay valid for this copy without adjustment.
        mesh.pInterleaved = scene.allocate(read.interleavedLength);
        std::memcpy(mesh.pInterleaved, read.interleaved, read.interleavedLength);
    }
    mesh.sVertex = read.streams[0].data;
    mesh.sNormals = read.streams[1].data;
    mesh.sTangents = read.streams[2].data;
    mesh.sBinormals = read.streams[3].data;
    mesh.sVtxColours = read.streams[4].data;
    mesh.sBoneIdx = read.streams[5].data;
    mesh.sBoneWeight = read.streams[6].data;
    if (read.uvwCount > 0)
    {
        mesh.psUVW = scene.allocateUvw(read.uvwCount);
        for (uint32_t i = 0; i < read.uvwCount; ++i)
            mesh.psUVW[i] = read.uvw[i].data;
    }

    // Faces: 16- or 32-bit indices, stored as one tight 16-bit list.
    if (read.faces > 0)
    {
        StreamRead& f = read.faceStream;
        // Without a face stream the type is 0, which ends in the error below instead of reading a
        // null pointer.
        const uint32_t type = f.present ? f.data.eType : 0;
        const uint32_t size = type == EPODDataUnsignedShort ? 2 : type == EPODDataUnsignedInt ? 4 : 0;
        if (size == 0)
            return fail("faces of mesh %zu are not 16- or 32-bit indices (type %u)", meshIndex, type);
        // A stride of 0 is taken as tightly packed indices.
        const uint32_t stride = f.data.nStride == 0 ? size : f.data.nStride;
        if (stride < size)
            return fail("faces of mesh %zu: stride %u is smaller than an index", meshIndex, stride);
        const uint64_t count = uint64_t(read.faces) * 3;
        if (!f.hasData || (count - 1) * stride + size > f.length)
            return fail("faces of mesh %zu hold fewer than %u triangles", meshIndex, read.faces);
        auto* indices = reinterpret_cast<uint16_t*>(scene.allocate(size_t(count) * 2));
        for (uint64_t i = 0; i < count; ++i)
        {
            const uint8_t* p = f.bytes + i * stride;
            const uint32_t index = size == 2 ? uint32_t(loadU16(p)) : loadU32(p);
            // Both limits are needed: in a mesh of 70000 vertices index 65535 passes, while 65536
            // names an existing vertex but would become 0 in the 16-bit list.
            if (index >= read.vertices || index > 0xffff)
                return fail("faces of mesh %zu: index %u is past its %u vertices", meshIndex, index,
                            read.vertices);
            indices[i] = uint16_t(index);
        }
        // Describes the list as rewritten, whatever width and stride the file used; PodGeometry
        // reads it as tight uint16_t corners.
        mesh.sFaces.eType = EPODDataUnsignedShort;
        mesh.sFaces.n = 1;
        mesh.sFaces.nStride = 2;
        mesh.sFaces.pData = reinterpret_cast<uint8_t*>(indices);
    }
    scene.meshes.push_back(mesh);
    return true;
}

bool PodParser::checkScene()
{
    const char* kinds[6] = {"cameras", "lights", "meshes", "nodes", "textures", "materials"};
    const size_t found[6] = {numCameras,
                             numLights,
                             scene.meshes.size(),
                             scene.nodes.size(),
                             scene.textures.size(),
                             scene.materials.size()};
    // An excess was refused while reading, so a difference here usually means that blocks are
    // missing. The order of the three arrays must match the indices sceneBlock uses for declared.
    for (int i = 0; i < 6; ++i)
        if (found[i] != declared[i])
            return fail("declares %u %s and holds %zu", declared[i], kinds[i], found[i]);
    scene.numCameras = numCameras;
    scene.numLights = numLights;
    if (scene.numMeshNodes > scene.nodes.size())
        return fail("declares %u mesh nodes but holds %zu nodes", scene.numMeshNodes, scene.nodes.size());
    if (scene.numFrames > PodScene::kMaxFrames)
        return fail("declares %u animation frames, more than %u", scene.numFrames, PodScene::kMaxFrames);
    for (size_t i = 0; i < scene.materials.size(); ++i)
    {
        const int32_t t = scene.materials[i].nIdxTexDiffuse;
        // -1 stands for no texture and is accepted; other negative values are errors.
        if (t < -1 || (t >= 0 && size_t(t) >= scene.textures.size()))
            return fail("material %zu names texture %d of %zu", i, t, scene.textures.size());
    }
    const size_t n = scene.nodes.size();
    for (size_t i = 0; i < n; ++i)
    {
        const SPODNode& node = scene.nodes[i];
        // Only the first numMeshNodes nodes must refer to a mesh, so the index of a later node is
        // not compared with the mesh list.
        if (i < scene.numMeshNodes && (node.nIdx < 0 || size_t(node.nIdx) >= scene.meshes.size()))
            return fail("mesh node %zu names mesh %d of %zu", i, node.nIdx, scene.meshes.size());
        if (node.nIdxMaterial < -1 ||
            (node.nIdxMaterial >= 0 && size_t(node.nIdxMaterial) >= scene.materials.size()))
            return fail("node %zu names material %d of %zu", i, node.nIdxMaterial, scene.materials.size());
        if (node.nIdxParent < -1 || (node.nIdxParent >= 0 && size_t(node.nIdxParent) >= n))
            return fail("node %zu names parent %d of %zu", i, node.nIdxParent, n);
        // Walking up more steps than there are nodes means a cycle.
        int32_t parent = node.nIdxParent;
        for (size_t steps = 0; parent >= 0; ++steps)
        {
            if (steps >= n)
                return fail("node %zu is its own ancestor", i);
            parent = scene.nodes[size_t(parent)].nIdxParent;
        }
    }
    return true;
}

} // namespace

// The scene keeps copies of what it needs, so the bytes may be released after the call. Earlier
// contents are dropped first, and a failed parse clears the scene again, which leaves it empty and
// not partly read.
bool PodScene::readFromMemory(const uint8_t* bytes, size_t size, const char* name)
{
    clear();
    PodParser parser(bytes, size, *this);
    if (parser.parse())
        return true;
    xt::logPrintf("ERROR: POD %s: %s\n", name ? name : "(memory)", parser.error());
    clear();
    return false;
}

// The previous contents are gone even when the file cannot be opened or read. An empty file passes
// zero bytes on and fails in parse as too short.
bool PodScene::readFromFile(const char* path)
{
    clear();
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
    {
        xt::logPrintf("ERROR: POD %s: cannot be opened\n", path);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 both at the end of the file and on an error, so the two are told apart here,
    // before fclose ends the use of the handle.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        xt::logPrintf("ERROR: POD %s: cannot be read\n", path);
        return false;
    }
    return readFromMemory(bytes.data(), bytes.size(), path);
}
