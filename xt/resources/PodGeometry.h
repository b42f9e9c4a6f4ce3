#pragma once
// Static engine geometry from one mesh of a POD scene: positions, normals,
// colours and texture coordinates as present, 16-bit triangle lists.

#include <vector>

#include "xt/gles2/Geometry.h"

struct SPODMesh;

namespace xt
{

// Describes the mesh for upload: its streams, its indices and what its
// texture coordinates do. Fills `converted` when the streams must be copied
// out; false when the mesh has no vertices or no faces.
bool describePodMesh(const SPODMesh& mesh, GeometryDesc& desc, std::vector<float>& converted);

// A new geometry owned by the caller; null when the mesh has no vertices or
// no faces. The mesh's data is uploaded at once and not kept.
StaticGeometry* createGeometryFromMeshData(const SPODMesh& mesh);
// Uploads the mesh into an existing geometry; nothing for a mesh without
// vertices or faces.
void updateGeometryFromMeshData(StaticGeometry* geometry, const SPODMesh& mesh);

} // namespace xt
