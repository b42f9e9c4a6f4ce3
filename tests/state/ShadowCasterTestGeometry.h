#pragma once
// A stand-in GPU geometry that counts live instances, so a volume freed twice
// or never shows up in the tests as well as under the sanitizers.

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

} // namespace casters_test
