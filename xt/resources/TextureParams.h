#pragma once
// What a texture or atlas load is given: the pixel format (FormatLoaderChoice
// lets the loader choose), a value the loader does not read, and the filter
// (0 nearest, 1 linear, 2 trilinear). The game always passes {18, 0, 1}.

#include <cstdint>

#include "xt/gles2/PixelFormat.h"

namespace xt
{

struct TextureParams
{
    uint32_t format = FormatLoaderChoice;
    uint32_t unused = 0;
    uint32_t filter = 1;
};

} // namespace xt
