#pragma once
// Building and tearing down the engine block with the objects it points at:
// the render layer, the resource manager over the bundle, the texture
// registry, the sound system, and an empty model and POD scene in every model
// slot, so no reader meets a null model. The frame driver builds it on its
// first frame; only the asset loader's teardown destroys it.

#include <cstdint>

struct EngineContext;
namespace sys
{
struct DataFolders;
}

struct EngineSetup
{
    bool lowRes = false;
    bool shadowsOn = false;
    const char* soundDevice = nullptr; // OpenAL device name; null for the default one
};

// Creates the process-wide block (there must be none) and what it owns.
// The render layer is constructed here but set up by the first frame drawn,
// with the GL context current.
EngineContext& createEngineContext(const sys::DataFolders& folders, const EngineSetup& setup);

// Frees everything the block owns, in the reverse order of its members, then
// the block itself, and clears the process-wide pointer. Nothing happens
// without a block. The GL context must be current.
void destroyEngineContext();
