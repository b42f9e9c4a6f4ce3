#pragma once
// Writing POD scenes, and building them: what the bundle tool and the tests
// make models with. The writer puts out exactly the blocks the reader takes
// (version, counts, materials, textures, meshes, nodes; containers and end
// tags of length 0), so a written scene reads back as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "xt/resources/PodScene.h"

// Vertex data for a new mesh: positions always, the other streams empty or
// one entry per vertex (3 floats a normal, 2 a texture coordinate, 4 bytes a
// colour); three indices per triangle.
struct PodMeshData
{
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<uint8_t> colours;
    std::vector<uint16_t> indices;
};

// Each returns the index of what it added. Interleaved meshes keep one vertex
// record (position first, at offset 0); separate ones a block per stream.
uint32_t podAddMesh(PodScene& scene, const PodMeshData& data, bool interleaved);
uint32_t podAddTexture(PodScene& scene, const std::string& fileName);
uint32_t podAddMaterial(PodScene& scene, const std::string& name, int32_t diffuseTexture);
// A node with no translation, turn or scale and no animation. A mesh node
// (mesh >= 0) must come before every other node.
uint32_t podAddNode(PodScene& scene, const std::string& name, int32_t mesh, int32_t material,
                    int32_t parent = -1);

// The file's bytes.
std::vector<uint8_t> podWrite(const PodScene& scene);
// Throws xt::IOException naming the file when it cannot be written.
void podWriteFile(const PodScene& scene, const std::string& path);
