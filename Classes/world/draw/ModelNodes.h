#pragma once
// Small reads of a model's nodes shared by the drawing files.

#include <cstdint>
#include <cstring>

#include "render/ModelImport.h"
#include "xt/base/Matrix.h"

namespace draw
{

inline bool nameHas(const xt::String& name, const char* part)
{
    return std::strstr(name.c_str(), part) != nullptr;
}

// The node's matrix at an animation frame, the last frame past the end.
inline xt::Matrix4 frameMatrix(const RenderModel& model, int32_t node, int32_t frame)
{
    const xt::Array<xt::Matrix4>& frames = model.frameMatrices[node];
    if (frames.count == 0)
        return xt::Matrix4::identity();
    if (frame < 0)
        frame = 0;
    return frames[frame < frames.count ? frame : frames.count - 1];
}

} // namespace draw
