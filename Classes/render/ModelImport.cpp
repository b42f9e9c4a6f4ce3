/*
 * Converts POD scenes into RenderModel data and loads the textures that models name. loadPodModel
 * reads a file into a temporary scene and passes it to convertPodModel, which checks the size
 * before it touches the model and then fills four arrays that share the node index. The scene
 * keeps a current frame, so setFrame must come before each worldMatrix call. ensureTextureLoaded
 * works apart from this, through the engine's resource manager.
 */
#include "render/ModelImport.h"

#include "state/EngineContext.h"
#include "xt/base/Exception.h"
#include "xt/base/Log.h"
#include "xt/resources/PodGeometry.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/ResourceManager.h"

namespace
{

// Matrices a model keeps at most (64 MB): a damaged file's frame count must
// not make the game allocate without bound.
constexpr uint64_t kMaxMatrices = uint64_t(1) << 20;

} // namespace

void RenderModel::clear()
{
    // The array holds raw pointers, so the geometries must be deleted before it is emptied.
    // Deleting a null entry does nothing.
    for (int32_t i = 0; i < geometries.count; ++i)
        delete geometries.data[i];
    geometries.clear();
    nodeNames.clear();
    textureNames.clear();
    frameMatrices.clear();
}

bool convertPodModel(RenderModel* model, PodScene& scene)
{
    const uint32_t n = scene.numMeshNodes;
    const uint32_t frameCount = scene.numFrames;
    // Multiplied in 64 bits, since a 32-bit product could wrap and pass. 100 nodes with 10,485
    // frames need 1,048,600 matrices and are refused; 10,484 frames need 1,048,500 and pass.
    if (uint64_t(n) * (uint64_t(frameCount) + 1) > kMaxMatrices)
    {
        xt::logPrintf("ERROR: POD model of %u nodes and %u frames is too large to keep\n", n, frameCount);
        return false;
    }
    // Refilling never leaks what the model held.
    model->clear();
    model->geometries.reserve(int32_t(n));
    model->nodeNames.reserve(int32_t(n));
    model->textureNames.reserve(int32_t(n));
    model->frameMatrices.reserve(int32_t(n));
    model->geometries.count = model->nodeNames.count = model->textureNames.count =
        model->frameMatrices.count = int32_t(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // A POD node list starts with the mesh nodes, so an index below numMeshNodes is one of
        // them and its nIdx names a mesh.
        const SPODNode& node = scene.nodes[i];
        const SPODMesh& mesh = scene.meshes[size_t(node.nIdx)];
        scene.setFrame(0);
        model->geometries.data[i] = xt::createGeometryFromMeshData(mesh);
        model->nodeNames.data[i] = node.name.c_str();

        const char* texture = "";
        // A negative material or texture index means none, and the name then stays "".
        if (mesh.nNumUVW > 0 && node.nIdxMaterial >= 0)
        {
            const int32_t t = scene.materials[size_t(node.nIdxMaterial)].nIdxTexDiffuse;
            if (t >= 0)
                texture = scene.textures[size_t(t)].name.c_str();
        }
        model->textureNames.data[i] = texture;

        // Every frame keeps its own matrix; the extra last place repeats the
        // last frame, so a renderer that reads it sees the end pose.
        xt::Array<xt::Matrix4>& matrices = model->frameMatrices.data[i];
        matrices.clear();
        // 30 frames give 31 matrices, and a scene without frames gives one.
        const uint32_t frames = frameCount == 0 ? 1 : frameCount + 1;
        matrices.reserve(int32_t(frames));
        for (uint32_t f = 0; f < frames; ++f)
        {
            scene.setFrame(float(f));
            matrices.push(scene.worldMatrix(i));
        }
    }
    // Leaves the caller's scene at its first frame, not at the last one visited.
    scene.setFrame(0);
    return true;
}

void loadPodModel(void*, const char* path, RenderModel* model)
{
    PodScene scene;
    if (!scene.readFromFile(path))
        return;
    scene.setFrame(0);
    convertPodModel(model, scene);
}

int32_t ensureTextureLoaded(void*, const char* name)
{
    EngineContext* engine = EngineContext::instance();
    // Both this early exit and a failed load return 0, so the caller cannot tell them from
    // success.
    if (!engine || !engine->resources || !name)
        return 0;
    try
    {
        engine->resources->ensureTextureLoaded(name);
    }
    catch (const xt::Exception& e)
    {
        xt::logPrintf("ERROR: model texture %s skipped: %s\n", name, e.message.c_str());
    }
    return 0;
}
