#pragma once
// A POD scene ("AB.POD.2.0") as the game reads it: mesh nodes with their
// parents and animation, meshes with their vertex streams, materials and
// texture names. The scene owns every byte its meshes point into; mesh
// records are views and stay valid while the scene lives (and when it moves).
//
// Meshes keep the layout of the file. With interleaved data, each stream's
// pData holds the byte offset of the stream inside one vertex (0 for the
// first), as the format stores it; without, it points to the stream's own
// bytes. Faces are always a tight list of 16-bit indices (type 3, stride 2).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "xt/base/Matrix.h"

// Data type codes of a vertex or index stream.
enum PodDataType : uint32_t
{
    EPODDataNone = 0,
    EPODDataFloat = 1,
    EPODDataInt = 2,
    EPODDataUnsignedShort = 3,
    EPODDataRGBA = 4,
    EPODDataARGB = 5,
    EPODDataD3DCOLOR = 6,
    EPODDataUBYTE4 = 7,
    EPODDataDEC3N = 8,
    EPODDataFixed16_16 = 9,
    EPODDataUnsignedByte = 10,
    EPODDataShort = 11,
    EPODDataShortNorm = 12,
    EPODDataByte = 13,
    EPODDataByteNorm = 14,
    EPODDataUnsignedByteNorm = 15,
    EPODDataUnsignedShortNorm = 16,
    EPODDataUnsignedInt = 17,
    EPODDataABGR = 18,
};

// Bytes one vertex of the stream takes: element size times the elements
// that n components need (packed types hold 3 or 4 components in one word).
// 0 for an unknown type or n = 0.
uint32_t podStreamBytes(uint32_t type, uint32_t n);
// Component c (below n) of the element starting at p, as a float.
float podComponent(uint32_t type, const uint8_t* p, uint32_t c);

struct CPODData
{
    uint32_t eType = EPODDataNone;
    uint32_t n = 0;       // components per vertex; 0 when the stream is absent
    uint32_t nStride = 0; // bytes from one vertex's element to the next
    uint8_t* pData = nullptr;
};

// Byte offset of an interleaved stream (its pData).
inline uint32_t podStreamOffset(const CPODData& d)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d.pData));
}
inline uint8_t* podOffsetPointer(uint32_t offset)
{
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(offset));
}

struct SPODMesh
{
    uint32_t nNumVertex = 0;
    uint32_t nNumFaces = 0; // triangles
    uint32_t nNumUVW = 0;
    CPODData sFaces;
    uint32_t nNumStrips = 0; // always 0: only triangle lists are read
    CPODData sVertex;
    CPODData sNormals;
    CPODData sTangents;
    CPODData sBinormals;
    CPODData* psUVW = nullptr; // nNumUVW sets
    CPODData sVtxColours;
    CPODData sBoneIdx;
    CPODData sBoneWeight;
    uint8_t* pInterleaved = nullptr; // null: every stream has its own bytes
};

// Where vertex v's element of a stream starts (interleaved or not).
inline const uint8_t* podVertexElement(const SPODMesh& mesh, const CPODData& stream, uint32_t v)
{
    const uint8_t* base = mesh.pInterleaved ? mesh.pInterleaved + podStreamOffset(stream) : stream.pData;
    return base + size_t(stream.nStride) * v;
}

// Animation channels a node's flags mark as one key per frame.
enum PodAnimationFlag : uint32_t
{
    ePODHasPositionAni = 0x1,
    ePODHasRotationAni = 0x2,
    ePODHasScaleAni = 0x4,
    ePODHasMatrixAni = 0x8,
};

struct SPODNode
{
    int32_t nIdx = -1; // mesh index of a mesh node
    std::string name;
    int32_t nIdxMaterial = -1;
    int32_t nIdxParent = -1;
    uint32_t nAnimFlags = 0;
    // Keys: 3 floats a position, 4 a rotation (x, y, z, w, stored as the
    // format stores it), 7 a scale (the first 3 used), 16 a matrix. Empty
    // channels read as no translation, no turn, unit scale; a node with
    // matrix keys takes its matrix and ignores the other three.
    std::vector<float> position;
    std::vector<float> rotation;
    std::vector<float> scale;
    std::vector<float> matrix;
    // Optional per-frame float offsets into the key arrays.
    std::vector<uint32_t> positionIndex;
    std::vector<uint32_t> rotationIndex;
    std::vector<uint32_t> scaleIndex;
    std::vector<uint32_t> matrixIndex;
};

struct SPODMaterial
{
    std::string name;
    int32_t nIdxTexDiffuse = -1;
};

struct SPODTexture
{
    std::string name; // the file name as stored, extension included
};

struct PodScene
{
    static constexpr uint32_t kMaxFrames = 65536;

    uint32_t numCameras = 0; // cameras and lights are counted, not read
    uint32_t numLights = 0;
    uint32_t numMeshNodes = 0; // nodes [0, numMeshNodes) are mesh nodes
    uint32_t numFrames = 0;    // 0: no animation
    uint32_t fps = 30;
    std::vector<SPODNode> nodes;
    std::vector<SPODMesh> meshes;
    std::vector<SPODMaterial> materials;
    std::vector<SPODTexture> textures;

    PodScene() = default;
    PodScene(const PodScene&) = delete;
    PodScene& operator=(const PodScene&) = delete;
    PodScene(PodScene&&) = default;
    PodScene& operator=(PodScene&&) = default;

    // Reads a file; on any fault logs "ERROR: POD <path>: <what>" and leaves
    // the scene empty. True when the scene was read.
    bool readFromFile(const char* path);
    // The same for bytes in memory; name is what messages call them.
    bool readFromMemory(const uint8_t* data, size_t size, const char* name);
    // Back to an empty scene, freeing what it owns.
    void clear();

    // The frame later world matrices are taken at: the whole part of frame,
    // kept within [0, numFrames - 1].
    void setFrame(float frame);
    uint32_t frame() const { return currentFrame; }
    // The node's own transform at the current frame.
    xt::Matrix4 localMatrix(uint32_t node) const;
    // The node's transform times every ancestor's.
    xt::Matrix4 worldMatrix(uint32_t node) const;

    // Storage the meshes point into: n zeroed bytes (builders use it too).
    uint8_t* allocate(size_t n);
    CPODData* allocateUvw(uint32_t sets);

  private:
    uint32_t currentFrame = 0;
    std::vector<std::vector<uint8_t>> storage;
    std::vector<std::vector<CPODData>> uvwStorage;
};
