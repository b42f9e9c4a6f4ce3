#pragma once
// A stand-in GPU geometry that counts live instances, so a volume freed twice
// or never shows up in the tests as well as under the sanitizers.

#include "state/ShadowCaster.h"
#include "xt/gles2/Geometry.h"

namespace casters_test
{

inline int liveGeometries = 0;

class CountedGeometry : public xt::StaticGeometry
{
  public:
    CountedGeometry() { ++liveGeometries; }
    ~CountedGeometry() override { --liveGeometries; }
    const xt::GeometryDesc& desc() const override { return desc_; }
    void update(const xt::GeometryDesc& d) override { desc_ = d; }

  private:
    xt::GeometryDesc desc_;
};

inline void freeCountedGeometry(xt::StaticGeometry* geometry)
{
    delete geometry;
}

// A counted stand-in in the handle a record holds, freed through the function
// it came with, as the draw side's volumes are.
inline VolumeGeometry countedVolume()
{
    return VolumeGeometry(new CountedGeometry, VolumeGeometryRelease{&freeCountedGeometry});
}

} // namespace casters_test
