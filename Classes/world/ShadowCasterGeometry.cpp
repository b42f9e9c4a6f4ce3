/*
 * Rebuilds a caster's volume mesh and mirrors it into geometry that the caster owns through a
 * handle carrying its own deleter.
 */
#include "world/ShadowCasterGeometry.h"

#include "state/ShadowCaster.h"
#include "xt/gles2/Geometry.h"
#include "xt/resources/PodGeometry.h"

namespace
{

void freeVolumeGeometry(xt::StaticGeometry* geometry)
{
    delete geometry;
}

} // namespace

void extrudeShadowCaster(ShadowCaster& caster, const float* model, const float* lightDirection, float reach)
{
    // No new volume was built, so the existing geometry still matches the mesh.
    if (!caster.buildVolume(model, lightDirection, reach))
        return;
    if (!caster.geometry)
        caster.geometry = VolumeGeometry(xt::createGeometryFromMeshData(caster.volumeMesh),
                                         VolumeGeometryRelease{&freeVolumeGeometry});
    else
        xt::updateGeometryFromMeshData(caster.geometry.get(), caster.volumeMesh);
}
