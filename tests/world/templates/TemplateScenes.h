#pragma once
// Small hand-made scenes for the template and caster tests.

#include "xt/resources/PodWriter.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace templates_test
{

// A mesh of the given positions (xyz) and triangles, interleaved.
inline uint32_t addMesh(PodScene& scene, std::initializer_list<float> positions,
                        std::initializer_list<uint16_t> triangles)
{
    PodMeshData d;
    d.positions = positions;
    d.indices = triangles;
    return podAddMesh(scene, d, true);
}

inline void addNode(PodScene& scene, const std::string& name, std::initializer_list<float> positions,
                    std::initializer_list<uint16_t> triangles, int32_t material = -1)
{
    podAddNode(scene, name, int32_t(addMesh(scene, positions, triangles)), material);
}

// A closed cube of side 2 around the origin, 24 vertices (4 per face, not
// shared between faces), outward normals.
inline PodMeshData cube()
{
    PodMeshData d;
    const float f[6][4][3] = {{{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
                              {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
                              {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
                              {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
                              {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                              {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}};
    for (int face = 0; face < 6; ++face)
    {
        const uint16_t base = uint16_t(d.positions.size() / 3);
        for (int v = 0; v < 4; ++v)
            d.positions.insert(d.positions.end(), {f[face][v][0], f[face][v][1], f[face][v][2]});
        d.indices.insert(d.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                           uint16_t(base + 2), uint16_t(base + 3)});
    }
    return d;
}

} // namespace templates_test
