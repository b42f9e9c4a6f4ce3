// The six riders of the chooser, each seated on their bike on the bar's
// stage: the race's own riders and bikes, so that the chooser shows the
// rider the player then rides, shrunk to the chooser's close view.
#include "tools/bundle/MenuScene.h"

#include "tools/bundle/RiderModels.h"

#include <iterator>

namespace bundle
{

namespace
{

// Where the rider stands on the stage's top: left of the middle, where the
// chooser looks, so that the chooser's cards on the right leave them clear.
constexpr Vec3 kStagePoint{104, 34, -110};
// The race's rider on the bike stands about 150 units tall; the chooser's
// view holds about 100 from the stage up, and the rider takes about 55.
constexpr float kMenuScale = 0.36f;
// The seated rider's bike body sits this far above the wheels' bottoms.
constexpr float kBodyHeight = 61;

const char* const kMarkers[6] = {"YoungOrvaldSelected", "OrvaldOrvaldSelected", "RaruvurSelected",
                                 "RavedSelected",       "VuvedaviSelected",     "ZuZuvuSelected"};

// Shrinks the last node's mesh toward a point. Uniform, so its normals hold.
void shrinkLast(ModelFile& model, Vec3 about, float k)
{
    SPODMesh& mesh = model.pod().meshes[size_t(model.last().nIdx)];
    for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
    {
        float* p = reinterpret_cast<float*>(mesh.pInterleaved + podStreamOffset(mesh.sVertex) +
                                            size_t(mesh.sVertex.nStride) * v);
        p[0] = about.x + (p[0] - about.x) * k;
        p[1] = about.y + (p[1] - about.y) * k;
        p[2] = about.z + (p[2] - about.z) * k;
    }
}

} // namespace

void addMenuRiders(ModelFile& model, const std::string& characters, const std::string& wheels)
{
    static_assert(std::size(kMarkers) == kRiderLooks);
    for (int i = 0; i < kRiderLooks; ++i)
    {
        const std::string marker = kMarkers[i];
        SeatedRider r = seatedRider(i, {kStagePoint.x, kStagePoint.y + kBodyHeight, kStagePoint.z});
        model.node(marker + "-Driver", r.driver, characters);
        shrinkLast(model, kStagePoint, kMenuScale);
        model.node(marker + "-Bike", r.bike, characters);
        shrinkLast(model, kStagePoint, kMenuScale);
        model.node(marker + "-Wheels", r.wheels, wheels);
        shrinkLast(model, kStagePoint, kMenuScale);
    }
}

} // namespace bundle
