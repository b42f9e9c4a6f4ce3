/*
 * Builds a scene in memory, one node, mesh and material at a time, and saves it as a single file.
 */
#include "tools/bundle/ModelFile.h"

#include "xt/base/Exception.h"

#include <stdexcept>

namespace bundle
{

int32_t ModelFile::material(const std::string& texture)
{
    if (texture.empty())
        return -1;
    // The lookup goes through each material's diffuse texture index, so every material in the
    // scene, including one added through pod(), needs a valid index.
    for (size_t i = 0; i < scene.materials.size(); ++i)
        if (scene.textures[size_t(scene.materials[i].nIdxTexDiffuse)].name == texture)
            return int32_t(i);
    const uint32_t t = podAddTexture(scene, texture);
    return int32_t(podAddMaterial(scene, "Material-" + std::to_string(t), int32_t(t)));
}

void ModelFile::node(const std::string& name, const MeshBuilder& mesh, const std::string& texture)
{
    const int32_t m = material(texture);
    podAddNode(scene, name, int32_t(podAddMesh(scene, mesh.data(), true)), m);
}

void ModelFile::guide(const std::string& name, const std::vector<Vec2>& outline)
{
    MeshBuilder strip;
    strip.flat(outline, 0.0f);
    // -1 means no material, as material() returns for an empty name.
    podAddNode(scene, "lee_" + name, int32_t(podAddMesh(scene, strip.data(), true)), -1);
}

void ModelFile::write(const std::filesystem::path& bundle, const std::string& relative) const
{
    const std::filesystem::path path = bundle / relative;
    // relative may include a folder, as in "Constant/le_sign.pod"; folders that already exist are
    // no error.
    std::filesystem::create_directories(path.parent_path());
    try
    {
        podWriteFile(scene, path.string());
    }
    catch (const xt::Exception& e)
    {
        throw std::runtime_error(e.message.c_str());
    }
}

} // namespace bundle
