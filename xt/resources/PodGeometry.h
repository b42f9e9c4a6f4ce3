#pragma once
// Static engine geometry from one mesh of a POD scene: positions, normals,
// colours and texture coordinates as present, 16-bit triangle lists.

#include "xt/gles2/Geometry.h"

struct SPODMesh;

namespace xt
{

// A new geometry owned by the caller; null when the mesh has no vertices or
// no faces. The mesh's data is uploaded at once and not kept.
StaticGeometry* createGeometryFromMeshData(const SPODMesh& mesh);
// Uploads the mesh into an existing geometry; nothing for a mesh without
// vertices or faces.
void updateGeometryFromMeshData(StaticGeometry* geometry, const SPODMesh& mesh);

} // namespace xt
