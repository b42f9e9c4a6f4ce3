#pragma once
// POD scenes converted for drawing: per mesh node, in the scene's node order,
// a static geometry, the node's name, its diffuse texture name and its world
// matrix for every animation frame.

#include <cstdint>

#include "xt/base/Array.h"
#include "xt/base/Matrix.h"
#include "xt/base/String.h"

struct PodScene;
namespace xt
{
class StaticGeometry;
}

struct RenderModel
{
    // Owned; null where the node's mesh has no vertices or no faces.
    xt::Array<xt::StaticGeometry*> geometries;
    xt::Array<xt::String> nodeNames;
    // The texture file name as the scene stores it, or "" when the node has
    // no material, no diffuse texture or its mesh no texture coordinates.
    xt::Array<xt::String> textureNames;
    // frameCount + 1 matrices a node (one when the scene is not animated).
    xt::Array<xt::Array<xt::Matrix4>> frameMatrices;

    RenderModel() = default;
    RenderModel(const RenderModel&) = delete;
    RenderModel& operator=(const RenderModel&) = delete;
    ~RenderModel() { clear(); }

    int32_t nodeCount() const { return nodeNames.count; }
    // Deletes the geometries and empties the four arrays.
    void clear();
};

// Fills the model from the POD file at path (the handle is not used). A file
// that cannot be read, or holds more animation than a model keeps, is logged
// and leaves the model as it was (empty after a clear). Needs a GL context.
void loadPodModel(void* handle, const char* path, RenderModel* model);
// The conversion of a scene already read, replacing what the model held;
// false (model untouched) when its animation is too large to keep.
bool convertPodModel(RenderModel* model, PodScene& scene);

// Makes sure a model texture can be drawn: an atlas entry of that name ends
// it, else the texture file (name up to its last ".") is loaded. A texture
// that is neither is logged and skipped. Returns 0.
int32_t ensureTextureLoaded(void* handle, const char* name);
