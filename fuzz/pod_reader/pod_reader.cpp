// POD files from outside: the reader must refuse or accept every input
// without a fault, and whatever it accepts must be safe to walk: world
// matrices at every frame, a template with its outline, shadow casters.
#include "state/ShadowCaster.h"
#include "world/ElementTemplate.h"
#include "xt/resources/PodScene.h"

#include <cstddef>
#include <cstdint>
#include <memory>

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
    std::unique_ptr<myElement> element(elementFromPodScene(scene, nullptr, true));
    return 0;
}
