// POD files from outside: the reader must refuse or accept every input
// without a fault, and whatever it accepts must be safe to walk: world
// matrices at every frame, a template with its outline, shadow casters, and
// every byte an upload of its meshes would hand to GL.
#include "state/ShadowCaster.h"
#include "world/ElementTemplate.h"
#include "xt/resources/PodGeometry.h"
#include "xt/resources/PodScene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

// Sums what GL would read of a described mesh: each index, and each enabled
// attribute of the vertex it names. An out-of-range read is the fault.
uint32_t touchUpload(const xt::GeometryDesc& desc)
{
    static constexpr int32_t kComponentBytes[] = {0, 4, 4, 1};
    const auto* vertices = static_cast<const uint8_t*>(desc.vertices);
    uint32_t sum = 0;
    for (int32_t i = 0; i < desc.indexCount; ++i)
    {
        const uint16_t v = desc.indices[i];
        for (const xt::VertexAttribute& a : desc.attributes)
        {
            if (!a.enabled)
                continue;
            const uint8_t* p = vertices + size_t(desc.vertexStride) * v + a.offset;
            for (int32_t b = 0; b < a.components * kComponentBytes[a.componentType]; ++b)
                sum += p[b];
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PodScene scene;
    if (!scene.readFromMemory(data, size, "fuzz.pod"))
        return 0;
    for (uint32_t f = 0; f < scene.numFrames + 1 && f < 64; ++f)
    {
        scene.setFrame(float(f));
        for (uint32_t i = 0; i < scene.nodes.size(); ++i)
            scene.worldMatrix(i);
    }
    for (uint32_t i = 0; i < scene.numMeshNodes; ++i)
    {
        ShadowCaster caster;
        caster.loadFromPod(scene, scene.nodes[i].name.c_str());
        const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float light[3] = {-0.04f, -0.99f, 0.13f};
        caster.buildVolume(model, light);
    }
    for (const SPODMesh& mesh : scene.meshes)
    {
        xt::GeometryDesc desc;
        std::vector<float> converted;
        if (xt::describePodMesh(mesh, desc, converted))
        {
            volatile uint32_t sum = touchUpload(desc);
            (void)sum;
        }
    }
    std::unique_ptr<myElement> element(elementFromPodScene(scene, nullptr, true));
    return 0;
}
